#include <algorithm>
// Window geometry, font base and the panel placement pass.

#include <gtest/gtest.h>

#include "mainwin/core/panel_placement.h"
#include "mainwin/core/screen_geometry.h"
#include "mainwin/core/twips.h"

namespace {

using C = Ctl;

ScreenSize screen(double w, double h, double tpp = 15) { return {w, h, tpp, tpp}; }

struct FontCase {
  double w, h, tpp, font;
};

TEST(FontBase, FollowsTheScreenCountedAtFifteenTwipsPerPixel) {
  const FontCase cases[] = {
      {800, 600, 15, 7},           {1024, 768, 15, 8.8},         {1280, 1024, 15, 12.533333},
      {1920, 1080, 15, 17},        {640, 480, 15, 4},
      {1000, 750, 12, 7},          // 12 twips per pixel: counted as 800 x 600
      {801, 600, 15, 6.00625},     // just above 800 x 600 falls to just above 6
      {1200, 300, 15, 7},          // w / 800 + h / 600 exactly 2
  };
  for (const FontCase& c : cases)
    EXPECT_NEAR(base_font_for(screen(c.w, c.h, c.tpp)), c.font, 1e-5) << c.w << "x" << c.h;
}

TEST(ButtonTop, IsLowerOnlyOnScreensWiderThan9000Twips) {
  EXPECT_EQ(button_top_for(screen(600, 480)), 290);
  EXPECT_EQ(button_top_for(screen(601, 480)), 390);
  EXPECT_EQ(button_top_for(screen(750, 600, 12)), 290);
  EXPECT_EQ(button_top_for(screen(1024, 768)), 390);
}

TEST(Twips, FifteenToThePixel) {
  EXPECT_EQ(px_to_twips(10), 150);
  EXPECT_EQ(twips_to_px(390), 26);
}

// The main areas of a 1024-wide window whose panel comes out 403.1 pixels high.
class ScreenAdjust : public ::testing::Test {
 protected:
  void SetUp() override {
    win.client_width = 1000;
    win.client_height = 695;  // panel 0.58 x 695 = 403.1
    win.toolbar_top = 0;
    win.toolbar_height = 28;
    win.statusbar_top = 670;
    screen_adjust(pm, lay, scr, win);
  }
  PanelModel pm;
  LayoutValues lay;
  ScreenSize scr = screen(1024, 768, 12);
  WindowMetrics win;
};

TEST_F(ScreenAdjust, SizesTheAreasAsFractionsOfTheClientArea) {
  // Lefts read 6 larger than the physical position once the origin has moved.
  EXPECT_EQ(pm.window_origin_x, 6);
  EXPECT_DOUBLE_EQ(pm[C::parameter_panel].left, 9);
  EXPECT_DOUBLE_EQ(pm[C::parameter_panel].top, 34);
  EXPECT_DOUBLE_EQ(pm[C::parameter_panel].width, 770);
  EXPECT_DOUBLE_EQ(pm[C::parameter_panel].height, 403.1);
  EXPECT_DOUBLE_EQ(pm[C::ecg_picture].left, 9);
  EXPECT_DOUBLE_EQ(pm[C::ecg_picture].top, 34 + 403.1 + 3);
  EXPECT_DOUBLE_EQ(pm[C::ecg_picture].height, 670 - (34 + 403.1 + 3) - 35);
  EXPECT_DOUBLE_EQ(pm[C::ecg_size_button].left, 770 - 3 + 6);
  EXPECT_DOUBLE_EQ(pm[C::interrogate_button].top, 34);
  EXPECT_DOUBLE_EQ(pm[C::command_log_list].left, 776 + 6);
  // Below Program and Cancel, the taller command buttons (30 pixels), not Interrogate (22).
  EXPECT_DOUBLE_EQ(pm[C::command_log_list].top, 34 + 30 + 3);
  EXPECT_DOUBLE_EQ(pm[C::command_log_list].width, 1000 - 773 - 3);
  EXPECT_DOUBLE_EQ(pm[C::command_log_list].height, 241);  // 0.6 x 403.1 = 241.86, whole pixels down
  EXPECT_DOUBLE_EQ(pm.list1_col0_width, 224 * 10);  // 12 twips per pixel: width x 10
}

TEST_F(ScreenAdjust, CommandButtonsShareTheListsWidthInsideTheClient) {
  const double b = (224 - 10) / 3.0;
  EXPECT_DOUBLE_EQ(pm[C::interrogate_button].width, b);
  EXPECT_DOUBLE_EQ(pm[C::program_button].left, pm.right(C::interrogate_button) + 5);
  EXPECT_DOUBLE_EQ(pm[C::cancel_button].left, pm.right(C::program_button) + 5);
  EXPECT_DOUBLE_EQ(pm[C::program_button].top, 34);
  EXPECT_DOUBLE_EQ(pm[C::cancel_button].top, 34);
  EXPECT_NEAR(pm.right(C::cancel_button), pm.right(C::command_log_list), 1e-9);
  EXPECT_LE(pm.right(C::cancel_button) - pm.window_origin_x, 1000 + 1e-9);
}

TEST_F(ScreenAdjust, DerivesTheLayoutUnitsFromThePanel) {
  EXPECT_DOUBLE_EQ(lay.col_unit, 770 / 3.2);
  EXPECT_DOUBLE_EQ(lay.row_unit, 403.1 / 6.3);
  EXPECT_EQ(lay.lay_gap, 4);
  EXPECT_EQ(lay.lay_vgap, 3);
  EXPECT_DOUBLE_EQ(lay.lay_w6, 6 * lay.col_unit);
  EXPECT_DOUBLE_EQ(lay.lay_h6, 6 * lay.row_unit);
}

// The placement pass over a panel of 788 x 403 pixels.
class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    lay = layout_units(788, 403);
    pm[C::parameter_panel].left = 9;
    pm[C::parameter_panel].width = 788;
    pm[C::ecg_picture].top = 450;
    pm[C::command_log_list].left = 803;
    pm[C::command_log_list].top = 60;
    pm[C::command_log_list].width = 200;
    pm[C::command_log_list].height = 241;
    place_panel_controls(pm, lay, scr);
  }
  PanelModel pm;
  LayoutValues lay;
  ScreenSize scr = screen(1024, 768);
};

TEST_F(Placement, FramesFormSixRowsAndFiveColumns) {
  const double U = 246.25, V = 403 / 6.3;
  EXPECT_DOUBLE_EQ(lay.col_unit, U);
  EXPECT_NEAR(lay.row_unit, 63.968, 1e-3);
  // Column lefts A..E along row 0 and the rightmost frame edge.
  const struct {
    Ctl frame;
    double left;
  } columns[] = {{C::serial_model_frame, 8}, {C::battery_frame, 262.25}, {C::mode_frame, 389.375},
                 {C::polarity_frame, 516.5}, {C::rate_response_show_frame, 643.625}};
  for (const auto& c : columns) EXPECT_DOUBLE_EQ(pm[c.frame].left, c.left) << int(c.frame);
  // The toggle column reaches to the panel's edge (less the gap): its captions fit.
  EXPECT_DOUBLE_EQ(pm.right(C::rate_response_show_frame), 788 - 4);
  // Row tops down column A, the last row ending at 398.81.
  const struct {
    Ctl frame;
    double top;
  } rows[] = {{C::serial_model_frame, 0},       {C::rate_frame, 66.97},  {C::hysteresis_frame, 133.94},
              {C::upper_rate_frame, 200.90},   {C::av_delay_frame, 267.87}, {C::dynamic_av_delay_frame, 334.84}};
  for (const auto& r : rows) EXPECT_NEAR(pm[r.frame].top, r.top, 0.005) << int(r.frame);
  EXPECT_NEAR(pm.bottom(C::dynamic_av_delay_frame), 398.81, 0.005);
  EXPECT_DOUBLE_EQ(pm[C::polarity_frame].height, 2 * V);
  // The frames sharing a place: rate drop on ventricular_amplitude_frame's row, AM beside ventricular_refractory_frame, BiVent below it.
  EXPECT_DOUBLE_EQ(pm[C::rate_drop_frame].left, pm[C::sensing_frame].left);
  EXPECT_DOUBLE_EQ(pm[C::rate_drop_frame].top, pm[C::ventricular_amplitude_frame].top);
  EXPECT_DOUBLE_EQ(pm[C::auto_measure_frame].left, 516.5);  // column D
  EXPECT_DOUBLE_EQ(pm[C::auto_measure_frame].top, pm[C::ventricular_refractory_frame].top);
  EXPECT_DOUBLE_EQ(pm[C::bivent_frame].left, 516.5);
  EXPECT_DOUBLE_EQ(pm[C::bivent_frame].top, pm.bottom(C::ventricular_refractory_frame) + 3);
  EXPECT_DOUBLE_EQ(pm[C::dynamic_av_delay_frame].width, 2 * (U + 4));
  EXPECT_DOUBLE_EQ(pm[C::lv_amplitude_frame].left, 8);
  EXPECT_DOUBLE_EQ(pm[C::lv_pulse_width_frame].left, 135.125);
  EXPECT_DOUBLE_EQ(pm[C::a_lv_delay_frame].left, 262.25);
  EXPECT_DOUBLE_EQ(pm[C::rate_drop_detection_frame].left, 568);  // design left kept
  EXPECT_DOUBLE_EQ(pm[C::model_name_frame].left, 1);
  EXPECT_DOUBLE_EQ(pm[C::model_name_frame].top, 64);
}

TEST_F(Placement, DetailFramesHangLeftOfTheToggles) {
  const double V = lay.row_unit;
  for (Ctl c : {C::rate_response_frame, C::atrial_tachy_frame, C::night_rate_frame}) {
    EXPECT_DOUBLE_EQ(pm[c].left, 377.375);
    EXPECT_DOUBLE_EQ(pm[c].width, 266.25);
  }
  EXPECT_DOUBLE_EQ(pm[C::rate_response_frame].height, 2 * V);
  EXPECT_DOUBLE_EQ(pm[C::atrial_tachy_frame].height, 2 * V + 5);
  EXPECT_DOUBLE_EQ(pm[C::night_rate_frame].height, 2 * V + 15);
  EXPECT_DOUBLE_EQ(pm[C::antitachy_show_frame].top, pm.bottom(C::rate_response_show_frame));
  EXPECT_DOUBLE_EQ(pm[C::night_show_frame].top, pm.bottom(C::antitachy_show_frame) + 5);
  EXPECT_DOUBLE_EQ(pm[C::rate_response_frame].top, pm[C::rate_response_show_frame].top);
}

TEST_F(Placement, ButtonUnitsInTwips) {
  EXPECT_DOUBLE_EQ(lay.lay_w6, 1477.5);
  EXPECT_NEAR(lay.lay_h6, 383.81, 0.005);
  EXPECT_NEAR(pm[C::paced_av_delay_button].width, 1136.54, 0.005);
  EXPECT_DOUBLE_EQ(pm[C::mode_button].width, 1477.5);
  EXPECT_DOUBLE_EQ(pm[C::mode_button].left, 120);
  EXPECT_DOUBLE_EQ(pm[C::mode_button].top, 390);
  EXPECT_DOUBLE_EQ(pm[C::battery_label].left, 150);
  EXPECT_DOUBLE_EQ(pm[C::rate_ms_button].left, 120 + 1477.5 + 60);
  EXPECT_DOUBLE_EQ(pm[C::model_label].left, 120 + 1477.5 + 80);
  EXPECT_DOUBLE_EQ(pm[C::hysteresis_search_box].left, pm[C::hysteresis_interval_button].left);
  EXPECT_DOUBLE_EQ(pm[C::dynamic_av_delay_button].left, pm.right(C::sensed_av_delay_button));
  EXPECT_DOUBLE_EQ(pm[C::rate_drop_lower_button].left, 195 + 1477.5 + 60);
  EXPECT_DOUBLE_EQ(pm[C::rate_drop_lower_button].top, 330);  // design top kept
}

TEST_F(Placement, InnerControlsFollowTheirNeighbours) {
  const double vg = 3, g = 4, H6 = lay.lay_h6;
  // Polarity column.
  EXPECT_DOUBLE_EQ(pm[C::atrial_polarity_button].top, 240);
  EXPECT_DOUBLE_EQ(pm[C::ventricular_polarity_button].top, 240 + H6 + vg);
  EXPECT_DOUBLE_EQ(pm[C::sensing_polarity_button].top, 240 + 2 * (H6 + vg));
  EXPECT_DOUBLE_EQ(pm[C::auto_polarity_box].top, pm.bottom(C::sensing_polarity_button) + vg);
  EXPECT_DOUBLE_EQ(pm[C::lead_monitor_button].top, pm[C::auto_polarity_box].top);
  // Dynamic AV delay table.
  EXPECT_DOUBLE_EQ(pm[C::dynamic_mid_label].width, pm[C::dynamic_low_label].width + 65);
  EXPECT_DOUBLE_EQ(pm[C::dynamic_low_label].height, H6 + 5);
  EXPECT_DOUBLE_EQ(pm[C::dynamic_mid_label].left, pm.right(C::dynamic_rate1_button) + 480);
  EXPECT_DOUBLE_EQ(pm[C::dynamic_high_label].left, pm.right(C::dynamic_rate2_button) + 24);
  EXPECT_DOUBLE_EQ(pm[C::dynamic_av_delay_0].left, pm[C::dynamic_rate1_button].left - 3 * g);
  EXPECT_DOUBLE_EQ(pm[C::dynamic_av_delay_1].top, pm.bottom(C::dynamic_mid_label));
  EXPECT_DOUBLE_EQ(pm[C::dynamic_av_delay_2].left, pm[C::dynamic_rate2_button].left + 3 * g);
  // Detail columns: taller first labels, the anti-tachy rows 85 twips further apart.
  for (Ctl c : {C::sensor_rate_label, C::at_rate_label, C::at_exit_label, C::night_rate_label})
    EXPECT_DOUBLE_EQ(pm[c].height, H6 + 65);
  EXPECT_DOUBLE_EQ(pm[C::rate_up_time_label].top, 255 + H6 + 65 + vg);
  EXPECT_DOUBLE_EQ(pm[C::at_entry_label].top, 375 + H6 + 65 + vg + 85);
  EXPECT_DOUBLE_EQ(pm[C::rate_slope_button].top, pm[C::rate_slope_label].top);
  EXPECT_DOUBLE_EQ(pm[C::rate_slope_button].left, pm.right(C::rate_slope_label));
  EXPECT_DOUBLE_EQ(pm[C::arc_box].left, pm.right(C::sensor_rate_button) + 40);
  EXPECT_DOUBLE_EQ(pm[C::antitachy_box].left, pm.right(C::at_rate_button) + 40);
  // Night rate: the night colon 50 twips above its buttons, the day colon level.
  EXPECT_DOUBLE_EQ(pm[C::night_colon_label].top, pm[C::night_hour_button].top - 50);
  EXPECT_DOUBLE_EQ(pm[C::day_colon_label].top, pm[C::day_hour_button].top);
  EXPECT_DOUBLE_EQ(pm[C::night_minute_button].left, pm.right(C::night_colon_label));
  EXPECT_DOUBLE_EQ(pm[C::night_rate_button].width, lay.lay_w6 / 2);
  // Rows that would overlap at their drawn places stack below one another, buttons with them.
  EXPECT_GE(pm[C::night_time_label].top, pm.bottom(C::night_rate_label));
  EXPECT_GE(pm[C::day_time_label].top, pm.bottom(C::night_time_label));
  EXPECT_DOUBLE_EQ(pm[C::night_hour_button].top, pm[C::night_time_label].top);
  EXPECT_DOUBLE_EQ(pm[C::night_minute_button].top, pm[C::night_time_label].top + 15);
  EXPECT_DOUBLE_EQ(pm[C::day_minute_button].top, pm[C::day_time_label].top + 15);
  EXPECT_DOUBLE_EQ(pm[C::auto_day_rate_box].top, pm.bottom(C::day_time_label) + vg);
  EXPECT_DOUBLE_EQ(pm[C::night_box].left, pm.right(C::night_rate_button) + 10);
}

TEST_F(Placement, FontsFollowTheFontBase) {
  const double F = 8.8;
  EXPECT_NEAR(lay.base_font_size, F, 1e-9);
  const struct {
    Ctl c;
    double font;
  } fonts[] = {{C::rate_frame, F},          {C::features_frame, F},  {C::mode_button, F},
               {C::model_label, F - 3},      {C::battery_label, F - 1},     {C::rate_response_show_box, F - 3},
               {C::lead_monitor_button, F - 4},   {C::auto_polarity_box, F - 5}, {C::sensor_rate_label, F - 2},
               {C::sensor_rate_button, F},          {C::at_rate_button, F - 2},  {C::at_entry_button, F},
               {C::night_minute_button, F - 2}, {C::night_colon_label, F - 2},  {C::lv_first_box, F}};
  // Never below 8 points: the smaller texts of the formula are not legible.
  for (const auto& f : fonts)
    EXPECT_NEAR(pm[f.c].font_size, std::max(8.0, f.font), 1e-9) << int(f.c);
}

TEST_F(Placement, RightHandColumnFollowsStripAndList) {
  EXPECT_DOUBLE_EQ(pm[C::interval_frame].left, 9 + 788 + 7);
  EXPECT_DOUBLE_EQ(pm[C::ecg_frame].left, pm[C::interval_frame].left);
  EXPECT_TRUE(pm[C::ecg_frame].visible);
  EXPECT_FALSE(pm[C::marker_frame].visible);
  EXPECT_DOUBLE_EQ(pm[C::marker_frame].top, 480);
  EXPECT_DOUBLE_EQ(pm[C::ecg_frame].top, 480);
  // Below the settings frame (89 high), which shares its place with the marker frame (73).
  EXPECT_DOUBLE_EQ(pm[C::interval_frame].top, 480 + 89 + 15);
  EXPECT_DOUBLE_EQ(pm[C::implant_info_frame].left, 809);
  EXPECT_DOUBLE_EQ(pm[C::implant_info_frame].top, 60 + 241 + 3);
  EXPECT_DOUBLE_EQ(pm[C::implant_info_frame].height, 480 - 304);
  EXPECT_DOUBLE_EQ(pm[C::heart_rate_picture].left, pm.right(C::interval_frame) + 5);
  EXPECT_DOUBLE_EQ(pm[C::heart_rate_label].top, pm.bottom(C::heart_rate_picture) + 2);

  // The ECG size button moved the strip: the next pass follows it, the strip stays.
  pm[C::ecg_picture].top = 300;
  pm[C::marker_frame].visible = true;
  place_panel_controls(pm, lay, scr);
  EXPECT_DOUBLE_EQ(pm[C::ecg_picture].top, 300);
  EXPECT_DOUBLE_EQ(pm[C::marker_frame].top, 330);
  EXPECT_DOUBLE_EQ(pm[C::implant_info_frame].height, 330 - 304);
  EXPECT_FALSE(pm[C::marker_frame].visible);
}

TEST_F(Placement, NextPassPutsMovedFramesBack) {
  const PanelControl am = pm[C::auto_measure_frame], bv = pm[C::bivent_frame];
  pm[C::auto_measure_frame].left = pm[C::blanking_frame].left;
  pm[C::auto_measure_frame].top = pm[C::blanking_frame].top;
  pm[C::bivent_frame].top = pm[C::ventricular_refractory_frame].top;
  pm[C::features_frame].left = 123;
  pm[C::mode_button].caption = QStringLiteral("VVI");
  place_panel_controls(pm, lay, scr);
  EXPECT_DOUBLE_EQ(pm[C::auto_measure_frame].left, am.left);
  EXPECT_DOUBLE_EQ(pm[C::auto_measure_frame].top, am.top);
  EXPECT_DOUBLE_EQ(pm[C::bivent_frame].top, bv.top);
  EXPECT_DOUBLE_EQ(pm[C::features_frame].left, 123);  // placed by the family screens only
  EXPECT_EQ(pm[C::mode_button].caption, QStringLiteral("VVI"));
}

TEST_F(Placement, RunningTwiceGivesTheSameGeometry) {
  PanelModel again = pm;
  place_panel_controls(again, lay, scr);
  for (Ctl c : PanelModel::all()) {
    EXPECT_EQ(again[c].left, pm[c].left) << PanelModel::key(c).toStdString();
    EXPECT_EQ(again[c].top, pm[c].top) << PanelModel::key(c).toStdString();
    EXPECT_EQ(again[c].width, pm[c].width) << PanelModel::key(c).toStdString();
    EXPECT_EQ(again[c].height, pm[c].height) << PanelModel::key(c).toStdString();
    EXPECT_EQ(again[c].font_size, pm[c].font_size) << PanelModel::key(c).toStdString();
  }
}

// Which detail frames are open, and where each visible one lands.
struct StackCase {
  bool rr, at, night;
  const char* at_top;     // "rr" under rate response, "toggle" level with antitachy_show_frame
  const char* night_top;  // "at" under anti-tachy, "toggle" level with night_show_frame
};

TEST_F(Placement, DetailFramesStackWithoutGaps) {
  const StackCase cases[] = {
      {true, true, true, "rr", "at"},
      {true, false, true, "-", "toggle"},
      {false, true, false, "toggle", "-"},
      {false, true, true, "toggle", "at"},
      {true, true, false, "rr", "-"},
  };
  for (const StackCase& c : cases) {
    PanelModel m = pm;
    m[C::atrial_tachy_frame].top = -1;  // a hidden frame keeps this
    m[C::night_rate_frame].top = -1;
    m[C::rate_response_frame].visible = c.rr;
    m[C::atrial_tachy_frame].visible = c.at;
    m[C::night_rate_frame].visible = c.night;
    // A polarity column with nothing shown beside the fold-outs (the stacking alone).
    for (Ctl c : {C::atrial_polarity_button, C::ventricular_polarity_button, C::sensing_polarity_button,
                  C::lead_monitor_button, C::auto_polarity_box})
      m[c].visible = false;
    align_antitachy_and_night_frames(m);
    const std::string at = c.at_top, night = c.night_top;
    const double at_expect = at == "rr" ? m.bottom(C::rate_response_frame) : at == "toggle" ? m[C::antitachy_show_frame].top : -1;
    const double night_expect = night == "at"       ? m.bottom(C::atrial_tachy_frame)
                                : night == "toggle" ? m[C::night_show_frame].top
                                                    : -1;
    EXPECT_DOUBLE_EQ(m[C::atrial_tachy_frame].top, at_expect) << c.rr << c.at << c.night;
    EXPECT_DOUBLE_EQ(m[C::night_rate_frame].top, night_expect) << c.rr << c.at << c.night;
  }
  // Families 12 and 24: no Lead Monitor button, but the sensing polarity and the Auto Pol box
  // reach below the toggles: the anti-tachy frame folds out under the column all the same.
  {
    PanelModel m = pm;
    m[C::polarity_frame].visible = m[C::auto_polarity_box].visible = true;
    for (Ctl c : {C::atrial_polarity_button, C::ventricular_polarity_button, C::sensing_polarity_button, C::lead_monitor_button})
      m[c].visible = false;
    m[C::auto_polarity_box].top = (m[C::antitachy_show_frame].top - m[C::polarity_frame].top) * 15 + 30;
    m[C::rate_response_frame].visible = false;
    m[C::atrial_tachy_frame].visible = true;
    align_antitachy_and_night_frames(m);
    EXPECT_DOUBLE_EQ(m[C::atrial_tachy_frame].top, m.bottom(C::polarity_frame) + 5);
  }
  // The plus families' polarity column reaches below the toggles with its Lead Monitor button:
  // the anti-tachy frame folds out under the column, the night frame under it; below the
  // rate-response frame it stays where it was.
  for (const bool rr : {false, true}) {
    PanelModel m = pm;
    m[C::polarity_frame].visible = m[C::lead_monitor_button].visible = true;
    m[C::lead_monitor_button].top = (m[C::antitachy_show_frame].top - m[C::polarity_frame].top) * 15 + 30;
    m[C::rate_response_frame].visible = rr;
    m[C::atrial_tachy_frame].visible = m[C::night_rate_frame].visible = true;
    align_antitachy_and_night_frames(m);
    EXPECT_DOUBLE_EQ(m[C::atrial_tachy_frame].top,
                     rr ? m.bottom(C::rate_response_frame) : m.bottom(C::polarity_frame) + 5);
    EXPECT_DOUBLE_EQ(m[C::night_rate_frame].top, m.bottom(C::atrial_tachy_frame));
  }
}

TEST(PanelModelKeys, ControlsAreFoundByTheirFormNames) {
  EXPECT_EQ(PanelModel::find(u"rate_bpm_button"), C::rate_bpm_button);
  EXPECT_EQ(PanelModel::find(u"polarity_button(1)"), C::sensing_polarity_button);
  EXPECT_EQ(PanelModel::find(u"dynamic_av_delay(2)"), C::dynamic_av_delay_2);
  EXPECT_FALSE(PanelModel::find(u"polarity_button").has_value());
  EXPECT_FALSE(PanelModel::find(u"nothing").has_value());
  EXPECT_EQ(PanelModel::key(C::dynamic_av_delay_0), QStringLiteral("dynamic_av_delay(0)"));
  for (Ctl c : PanelModel::all()) EXPECT_EQ(PanelModel::find(PanelModel::key(c)), c);
  EXPECT_EQ(ctl_unit(C::parameter_panel), CtlUnit::WindowPixels);
  EXPECT_EQ(ctl_unit(C::rate_frame), CtlUnit::PanelPixels);
  EXPECT_EQ(ctl_unit(C::rate_bpm_button), CtlUnit::Twips);
  EXPECT_EQ(ctl_unit(C::lv_first_box), CtlUnit::Twips);
}

}  // namespace
