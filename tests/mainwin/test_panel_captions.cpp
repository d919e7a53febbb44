// Serial label, the panel's common reset and the frame captions.

#include <gtest/gtest.h>

#include "mainwin/core/panel_captions.h"
#include "mainwin/core/screen_geometry.h"

namespace {

using C = Ctl;

// Replaces the string table by a function that returns its own argument, so a caption tells which
// entry was asked for: 132 gives "t132". The tests disturb a bare panel model, call one of the
// caption, reset or move functions on it and read the controls back. A caption without the "t" is
// a fixed text that doesn't come from the table.
QString numbered(int n) { return QStringLiteral("t%1").arg(n); }

TEST(SerialLabel, FamilyLetterThenBlankAndNumber) {
  // Families 25 and 0 have no letter but keep the blank, so 3390 becomes " 3390".
  const struct {
    int model_code, serial;
    const char* text;
  } cases[] = {{28, 1234, "K 1234"}, {21, 7, "W 7"},       {19, 40000, "R 40000"},
               {16, 12, "Q 12"},     {25, 65535, " 65535"}, {0, 3390, " 3390"}};
  for (const auto& c : cases)
    EXPECT_EQ(sno_text(c.model_code, c.serial), QString::fromLatin1(c.text)) << c.model_code;
}

TEST(CommonReset, BringsTheSharedGroupsBack) {
  PanelModel pm;
  const LayoutValues lay = layout_units(788, 403);
  // The dual chamber group is hidden and the other controls are set against their expected state
  // first, so that the checks below see the work of the reset.
  hide_dual_chamber_group(pm);
  pm[C::auto_measure_frame].visible = true;
  pm[C::sensed_av_delay_button].enabled = true;
  pm[C::rate_ms_button].enabled = false;
  pm[C::atrial_tachy_frame].visible = false;
  pm[C::lv_amplitude_button].width = 1;
  reset_panel_common(pm, lay, numbered);
  for (Ctl c : {C::ventricular_amplitude_frame, C::ventricular_refractory_frame, C::av_delay_frame, C::dynamic_av_delay_frame, C::ventricular_amplitude_button, C::upper_rate_mode_button, C::atrial_polarity_button})
    EXPECT_TRUE(pm[c].visible) << PanelModel::key(c).toStdString();
  for (Ctl c : {C::auto_measure_frame, C::bivent_frame, C::features_frame, C::hysteresis_search_box, C::lv_polarity_button, C::night_show_frame})
    EXPECT_FALSE(pm[c].visible) << PanelModel::key(c).toStdString();
  EXPECT_FALSE(pm[C::atrial_tachy_frame].visible);  // left to the family
  EXPECT_FALSE(pm[C::sensed_av_delay_button].enabled);
  EXPECT_TRUE(pm[C::rate_ms_button].enabled);
  // The width of 1 is replaced by six column units: 788 / 3.2 = 246.25, times 6 gives 1477.5.
  EXPECT_DOUBLE_EQ(pm[C::lv_amplitude_button].width, lay.lay_w6);
  EXPECT_EQ(pm[C::av_delay_frame].caption, QStringLiteral("AVI (Pace/Sen)"));
  EXPECT_EQ(pm[C::rate_drop_button].caption, QStringLiteral("t132"));

  // Disabled after the first reset, so only the second one, `reset_panel_after_marking`, can
  // enable it.
  pm[C::hysteresis_button].enabled = false;
  reset_panel_after_marking(pm, numbered);
  EXPECT_TRUE(pm[C::hysteresis_button].enabled);
  EXPECT_EQ(pm[C::hysteresis_frame].caption, QStringLiteral("t9"));
}

TEST(CommonReset, FramesMoveIntoSharedPlaces) {
  PanelModel pm;
  pm[C::blanking_frame].left = 500;
  pm[C::blanking_frame].top = 130;
  pm[C::pvarp_frame].left = 640;
  pm[C::ventricular_refractory_frame].top = 268;
  move_to_frblk(pm, C::auto_measure_frame);
  EXPECT_EQ(pm[C::auto_measure_frame].left, 500);
  EXPECT_EQ(pm[C::auto_measure_frame].top, 130);
  // Takes its two coordinates from different frames: left 640 from the PVARP frame, top 268 from
  // the ventricular refractory frame. The move before it copies both from the blanking frame.
  move_to_pvarp_frvref(pm, C::bivent_frame);
  EXPECT_EQ(pm[C::bivent_frame].left, 640);
  EXPECT_EQ(pm[C::bivent_frame].top, 268);
}

TEST(FrameCaptions, ComeFromTheStringTable) {
  PanelModel pm;
  show_frame_captions(pm, numbered);
  // Built from two table entries, 1 and 3, joined by a fixed word.
  EXPECT_EQ(pm[C::serial_model_frame].caption, QStringLiteral("t1  and  t3"));
  EXPECT_EQ(pm[C::cancel_button].caption, QStringLiteral("t128"));
  EXPECT_EQ(pm[C::ventricular_amplitude_frame].caption, QStringLiteral("t6"));
  EXPECT_EQ(pm[C::ventricular_sensing_frame].caption, QStringLiteral("t8"));
  EXPECT_EQ(pm[C::rate_drop_rate_frame].caption, QStringLiteral("t28"));
  EXPECT_EQ(pm[C::interval_frame].caption, QStringLiteral("t58"));
  EXPECT_EQ(pm[C::auto_measure_frame].caption, QStringLiteral("Auto Measure"));
}

}  // namespace
