/*
 * Lays out the parameter panel's frames on a grid of column and row units, then sizes and places
 * the controls inside them, then sets fonts and the common button top. Everything is written
 * straight into the PanelModel, and most positions are chained: a left or top is computed from the
 * edge of a neighbour placed just before, so statement order is part of the layout. Frames are
 * measured in pixels, their contents in twips. The units in LayoutValues and the panel, strip and
 * list geometry must already be set, as screen_adjust does; the font size and button top are
 * computed here from the screen.
 */
#include "mainwin/core/panel_placement.h"

#include <algorithm>
#include <initializer_list>

#include "mainwin/core/screen_geometry.h"
#include "mainwin/core/twips.h"

namespace {

using C = Ctl;

// The frames of the panel grid, their units in pixels.
void place_frames(PanelModel& p, const LayoutValues& lay) {
  // With a panel 960 pixels wide, layout_units gives U = 300, so column A is 304 pixels wide and
  // the ordinary frames 150. V is the height of one row without the vg below it.
  const double U = lay.col_unit, V = lay.row_unit, g = lay.lay_gap, vg = lay.lay_vgap;
  auto width = [&](std::initializer_list<Ctl> cs, double w) {
    for (Ctl c : cs) p[c].width = w;
  };
  // Reads the neighbour's left and width at the moment of the call, so the neighbour must be final
  // first. That is why all widths are set before any left, and why the calls below run from left
  // to right.
  auto left_after = [&](Ctl c, Ctl neighbour) { p[c].left = p.right(neighbour) + g; };

  // 1. Widths. Column A is U + g wide, columns B to E U / 2.
  width({C::serial_model_frame, C::rate_frame}, U + g);
  width({C::battery_frame, C::mode_frame, C::polarity_frame, C::rate_response_show_frame, C::antitachy_show_frame, C::night_show_frame, C::amplitude_frame, C::pulse_width_frame,
         C::sensing_frame, C::refractory_frame, C::blanking_frame, C::ventricular_amplitude_frame, C::ventricular_pulse_width_frame, C::pvarp_frame, C::rate_drop_frame, C::ventricular_sensing_frame,
         C::ventricular_refractory_frame, C::auto_measure_frame, C::lv_amplitude_frame, C::lv_pulse_width_frame, C::a_lv_delay_frame, C::bivent_frame},
        U / 2);
  p[C::model_name_frame].width = 1;
  // Copies the rate frame's width, so it has to follow the assignment of U + g above.
  width({C::hysteresis_frame, C::upper_rate_frame, C::rate_drop_detection_frame, C::av_delay_frame, C::rate_drop_rate_frame, C::rate_drop_limits_frame},
        p[C::rate_frame].width);
  p[C::dynamic_av_delay_frame].width = 2 * p[C::rate_frame].width;
  width({C::rate_response_frame, C::atrial_tachy_frame, C::night_rate_frame}, 2 * (U / 2) + 20);

  // 2. Lefts.
  left_after(C::battery_frame, C::serial_model_frame);
  // The chain starts at serial_model_frame, whose own left is not set in this pass. Moving that
  // frame moves the whole first row, toggles included.
  left_after(C::mode_frame, C::battery_frame);
  left_after(C::polarity_frame, C::mode_frame);
  left_after(C::rate_response_show_frame, C::polarity_frame);
  // The three toggle frames share one left and form a column; their tops are separated in step 5.
  left_after(C::antitachy_show_frame, C::polarity_frame);
  left_after(C::night_show_frame, C::polarity_frame);
  // The toggle column takes the room up to the panel's edge, so that its longest caption
  // ("Antitachycardia Therapy") is not cut.
  if (const double edge = p[C::parameter_panel].width - g; edge > p.right(C::rate_response_show_frame))
    width({C::rate_response_show_frame, C::antitachy_show_frame, C::night_show_frame}, edge - p[C::rate_response_show_frame].left);
  p[C::model_name_frame].left = 1;
  left_after(C::amplitude_frame, C::rate_frame);
  left_after(C::pulse_width_frame, C::amplitude_frame);
  // The first frames of the lower rows (rate, hysteresis, upper rate, AV delay) also keep the left
  // they have in the model, and the rest of each row hangs on them.
  left_after(C::sensing_frame, C::hysteresis_frame);
  left_after(C::refractory_frame, C::sensing_frame);
  left_after(C::blanking_frame, C::refractory_frame);
  left_after(C::ventricular_amplitude_frame, C::upper_rate_frame);
  left_after(C::ventricular_pulse_width_frame, C::ventricular_amplitude_frame);
  left_after(C::pvarp_frame, C::ventricular_pulse_width_frame);
  p[C::rate_drop_frame].left = p[C::sensing_frame].left;
  left_after(C::ventricular_sensing_frame, C::av_delay_frame);
  left_after(C::ventricular_refractory_frame, C::ventricular_sensing_frame);
  left_after(C::auto_measure_frame, C::ventricular_refractory_frame);
  // Takes the same left as the dynamic AV delay frame and, in step 5, the same top. The two occupy
  // one place, and nothing here decides which of them is visible.
  p[C::lv_amplitude_frame].left = p[C::dynamic_av_delay_frame].left;
  left_after(C::lv_pulse_width_frame, C::lv_amplitude_frame);
  left_after(C::a_lv_delay_frame, C::lv_pulse_width_frame);
  // Same left as auto_measure_frame, but step 5 puts this one a row lower, so the two do not cover
  // each other.
  left_after(C::bivent_frame, C::ventricular_refractory_frame);
  // The detail frames hang left of the toggle frames.
  p[C::rate_response_frame].left = p[C::rate_response_show_frame].left - p[C::rate_response_frame].width;
  // Uses the toggle's final left and the detail frame's own width, so the right edge of the detail
  // frame meets the left edge of its toggle.
  p[C::atrial_tachy_frame].left = p[C::antitachy_show_frame].left - p[C::atrial_tachy_frame].width;
  p[C::night_rate_frame].left = p[C::night_show_frame].left - p[C::night_rate_frame].width;

  // 3. Right-hand column, first step.
  place_right_column_lefts(p);

  // 4. Heights.
  for (Ctl c : PanelModel::children(C::parameter_panel))
    if (ctl_info(c).kind == CtlKind::Frame && c != C::features_frame) p[c].height = V;
  // Must follow the loop, which has just given this frame a single row. The detail heights build
  // on each other: with V = 100 the rate response frame gets 200, the anti-tachy frame 205 and the
  // night frame 215.
  p[C::polarity_frame].height = 2 * V;
  p[C::rate_response_frame].height = 2 * p[C::dynamic_av_delay_frame].height;
  p[C::atrial_tachy_frame].height = p[C::rate_response_frame].height + 5;
  p[C::night_rate_frame].height = p[C::rate_response_frame].height + 15;

  // 5. Tops: rows 1 to 5, the rate-drop frames, then the toggles and the first detail frame.
  auto top_below = [&](std::initializer_list<Ctl> cs, Ctl above) {
    // One top is taken for the whole row before any frame is written. Rows must be placed from top
    // to bottom, since each reads the bottom of the one above. With V = 100, vg = 3 and
    // serial_model_frame at 10, the next rows start at 113 and 216.
    const double t = p.bottom(above) + vg;
    for (Ctl c : cs) p[c].top = t;
  };
  top_below({C::rate_frame, C::amplitude_frame, C::pulse_width_frame}, C::serial_model_frame);
  top_below({C::hysteresis_frame, C::sensing_frame, C::refractory_frame, C::blanking_frame}, C::rate_frame);
  top_below({C::upper_rate_frame, C::ventricular_amplitude_frame, C::ventricular_pulse_width_frame, C::pvarp_frame}, C::hysteresis_frame);
  top_below({C::av_delay_frame, C::ventricular_sensing_frame, C::ventricular_refractory_frame}, C::upper_rate_frame);
  p[C::auto_measure_frame].top = p[C::ventricular_refractory_frame].top;
  top_below({C::dynamic_av_delay_frame, C::lv_amplitude_frame, C::lv_pulse_width_frame, C::a_lv_delay_frame}, C::av_delay_frame);
  top_below({C::bivent_frame}, C::ventricular_refractory_frame);
  // The rate-drop frames lie over grid rows already placed: this one has the left of the sensing
  // column and the top of the ventricular amplitude row. Their tops are copied, so they must come
  // after those rows.
  p[C::rate_drop_frame].top = p[C::ventricular_amplitude_frame].top;
  p[C::rate_drop_detection_frame].top = p[C::rate_drop_frame].top;
  p[C::rate_drop_rate_frame].top = p[C::av_delay_frame].top;
  p[C::rate_drop_limits_frame].top = p[C::av_delay_frame].top;
  p[C::rate_response_show_frame].top = p[C::polarity_frame].top;
  p[C::rate_response_frame].top = p[C::rate_response_show_frame].top;
  // The toggles are stacked from the top of the polarity frame, the second directly under the
  // first and the third 5 pixels further down.
  p[C::antitachy_show_frame].top = p.bottom(C::rate_response_show_frame);
  p[C::night_show_frame].top = p.bottom(C::antitachy_show_frame) + 5;

  // 6, 7.
  align_antitachy_and_night_frames(p);
  // Needs the lefts from step 3: once the client width is known, the widths of the right-hand
  // frames are cut to what remains between their left and the client's edge.
  place_right_column_rest(p);
}

// The controls inside the frames, in twips of their frame.
void place_controls(PanelModel& p, const LayoutValues& lay) {
  // The gaps are the same numbers as in place_frames but count as twips here, so vg = 3 separates
  // stacked controls by 3 twips, not 3 pixels.
  const double g = lay.lay_gap, vg = lay.lay_vgap, W6 = lay.lay_w6, H6 = lay.lay_h6;
  auto size = [&](std::initializer_list<Ctl> cs, double w, double h) {
    for (Ctl c : cs) {
      p[c].width = w;
      p[c].height = h;
    }
  };
  auto left_after = [&](Ctl c, Ctl neighbour, double gap) {
    p[c].left = p.right(neighbour) + gap;
  };

  // One-row frames.
  size({C::serial_label, C::model_label, C::battery_label, C::mode_button, C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::pulse_width_button, C::hysteresis_button, C::hysteresis_interval_button,
        C::hysteresis_search_box, C::sensitivity_button, C::refractory_button, C::blanking_button, C::upper_rate_button, C::upper_rate_mode_button, C::ventricular_amplitude_button, C::ventricular_pulse_width_button, C::pvarp_button,
        C::ventricular_sensitivity_button, C::ventricular_refractory_button, C::bivent_button, C::auto_measure_button, C::lv_pulse_width_button, C::lv_amplitude_button, C::a_lv_delay_button},
       W6, H6);
  // Three buttons share this row, hence the narrower width. With W6 = 1800 each is about 1385
  // twips, and the three side by side without gaps take about 4154.
  size({C::paced_av_delay_button, C::sensed_av_delay_button, C::dynamic_av_delay_button}, W6 / 1.3, H6);
  // Has to come before the width below, which subtracts this left from the frame's width. The
  // frame is measured in pixels and converted, so place_frames must have run.
  left_after(C::model_label, C::serial_label, 80);
  // The model name takes the frame's room right of the serial number: the longest names do not
  // fit a value button's width.
  p[C::model_label].width = std::max(W6, px_to_twips(p[C::serial_model_frame].width) - p[C::model_label].left - 120);
  left_after(C::rate_ms_button, C::rate_bpm_button, 60);
  left_after(C::hysteresis_interval_button, C::hysteresis_button, 60);
  // The search box gets the same left as the interval button, and both get the same top from
  // set_button_tops, so they occupy one place in the frame.
  left_after(C::hysteresis_search_box, C::hysteresis_button, 60);
  left_after(C::upper_rate_mode_button, C::upper_rate_button, 60);
  left_after(C::sensed_av_delay_button, C::paced_av_delay_button, 0);
  left_after(C::dynamic_av_delay_button, C::sensed_av_delay_button, 0);

  // Rate-drop frames and the toggles keep their design tops.
  size({C::rate_drop_button, C::rate_drop_rate_button, C::rate_drop_duration_button, C::rate_drop_upper_button, C::rate_drop_lower_button, C::rate_drop_detection1_button, C::rate_drop_detection2_button,
        C::rate_response_show_box, C::antitachy_show_box, C::night_show_box},
       W6, H6);
  left_after(C::rate_drop_duration_button, C::rate_drop_rate_button, 60);
  left_after(C::rate_drop_lower_button, C::rate_drop_upper_button, 60);
  left_after(C::rate_drop_detection2_button, C::rate_drop_detection1_button, 60);

  // Polarity column.
  size({C::atrial_polarity_button, C::ventricular_polarity_button, C::sensing_polarity_button, C::lead_monitor_button}, W6, H6);
  // The column hangs on the drawn top of the atrial button, which set_button_tops leaves alone.
  // With H6 = 600 and vg = 3 each button starts 603 twips below the previous one.
  p[C::ventricular_polarity_button].top = p.bottom(C::atrial_polarity_button) + vg;
  p[C::sensing_polarity_button].top = p.bottom(C::ventricular_polarity_button) + vg;
  // The Auto Pol box and the Lead Monitor button share the fourth row.
  p[C::auto_polarity_box].top = p[C::lead_monitor_button].top = p.bottom(C::sensing_polarity_button) + vg;

  // Dynamic AV delay table.
  p[C::dynamic_low_label].width = p[C::dynamic_high_label].width = W6 / 1.3;
  p[C::dynamic_mid_label].width = W6 / 1.3 + 65;
  size({C::dynamic_rate1_button, C::dynamic_rate2_button, C::dynamic_av_delay_0, C::dynamic_av_delay_1, C::dynamic_av_delay_2}, W6 / 1.3, H6);
  p[C::dynamic_low_label].height = H6 + 5;
  p[C::dynamic_mid_label].height = p[C::dynamic_high_label].height = H6;
  p[C::dynamic_mid_label].top = p[C::dynamic_low_label].top;
  p[C::dynamic_high_label].top = p[C::dynamic_mid_label].top;
  p[C::dynamic_rate1_button].top = p[C::dynamic_low_label].top;
  p[C::dynamic_rate2_button].top = p[C::dynamic_high_label].top;
  left_after(C::dynamic_rate1_button, C::dynamic_low_label, 0);
  // With g = 4 this gap is 480 twips on either side of the mid label, while the high label follows
  // its button after only 24.
  left_after(C::dynamic_mid_label, C::dynamic_rate1_button, 120 * g);
  left_after(C::dynamic_rate2_button, C::dynamic_mid_label, 120 * g);
  left_after(C::dynamic_high_label, C::dynamic_rate2_button, 6 * g);
  // The delay buttons form the second row, each under its item of the upper row. The outer two are
  // moved 12 twips outwards and the middle one 4 to the right, with g = 4.
  p[C::dynamic_av_delay_0].left = p[C::dynamic_rate1_button].left - 3 * g;
  p[C::dynamic_av_delay_0].top = p.bottom(C::dynamic_rate1_button);
  p[C::dynamic_av_delay_1].left = p[C::dynamic_mid_label].left + g;
  p[C::dynamic_av_delay_1].top = p.bottom(C::dynamic_mid_label);
  p[C::dynamic_av_delay_2].left = p[C::dynamic_rate2_button].left + 3 * g;
  p[C::dynamic_av_delay_2].top = p.bottom(C::dynamic_rate2_button);

  // Detail frames: a column of labels, a value button right of each.
  auto column = [&](std::initializer_list<std::pair<Ctl, Ctl>> rows, double extra_step) {
    // Null for the first row, which therefore keeps the label top it has in the model; every later
    // row is measured from the label before it.
    const std::pair<Ctl, Ctl>* prev = nullptr;
    for (const auto& row : rows) {
      // Measured from the label and not the button, since some labels are taller than their
      // button. Label sizes must therefore be set before column is called.
      if (prev) p[row.first].top = p.bottom(prev->first) + vg + extra_step;
      p[row.second].width = W6 / 1.3;
      p[row.second].height = H6;
      p[row.second].left = p.right(row.first);
      p[row.second].top = p[row.first].top;
      // Points into the caller's initializer list, which lives until the call ends.
      prev = &row;
    }
  };
  for (Ctl c : {C::sensor_rate_label, C::rate_up_time_label, C::rate_down_time_label, C::rate_slope_label, C::at_rate_label, C::at_entry_label,
                C::at_exit_label, C::night_rate_label, C::night_time_label, C::day_time_label}) {
    p[c].width = W6;
    p[c].height = H6;
  }
  // These labels get 65 twips more, which pushes the next row down. With H6 = 600 and vg = 3 the
  // row after the sensor rate starts 668 twips lower, and the row after the anti-tachy rate 753,
  // because of the extra 85.
  for (Ctl c : {C::sensor_rate_label, C::at_rate_label, C::at_exit_label, C::night_rate_label}) p[c].height = H6 + 65;
  column({{C::sensor_rate_label, C::sensor_rate_button}, {C::rate_up_time_label, C::rate_up_time_button}, {C::rate_down_time_label, C::rate_down_time_button},
          {C::rate_slope_label, C::rate_slope_button}},
         0);
  left_after(C::arc_box, C::sensor_rate_button, 40);
  column({{C::at_rate_label, C::at_rate_button}, {C::at_entry_label, C::at_entry_button}, {C::at_exit_label, C::at_exit_button}}, 85);
  left_after(C::antitachy_box, C::at_rate_button, 40);

  // Night rate: night rate, then night and day time as hours ":" minutes. The rows keep their
  // drawn places while these leave room; a taller row pushes the rows below it down, buttons and
  // colon with their label, so that no two rows overlap.
  {
    // Tops are the drawn ones, in twips. count tells how many buttons are used; the night rate row
    // has one and repeats it only to fill the array.
    struct Row {
      Ctl label;
      double top;
      Ctl buttons[2];
      double button_tops[2];
      int count;
    };
    const Row rows[] = {{C::night_rate_label, 360, {C::night_rate_button, C::night_rate_button}, {360, 360}, 1},
                        {C::night_time_label, 720, {C::night_hour_button, C::night_minute_button}, {720, 735}, 2},
                        {C::day_time_label, 1080, {C::day_hour_button, C::day_minute_button}, {1080, 1095}, 2}};
    double next = 0;
    for (const Row& r : rows) {
      // With H6 = 600 and vg = 3 the first row stays at 360 and ends at 1025, so the second moves
      // from 720 to 1028 and the third from 1080 to 1631. With H6 = 250 the first row needs space
      // only up to 678, and all rows keep their drawn tops.
      const double top = std::max(r.top, next);
      p[r.label].top = top;
      // Shifts each button by as much as its label, which keeps the minute buttons 15 twips lower
      // than the hours. Starting from the drawn constants and not the current tops keeps repeated
      // runs from adding up.
      for (int i = 0; i < r.count; ++i) p[r.buttons[i]].top = r.button_tops[i] + (top - r.top);
      next = p.bottom(r.label) + vg;
    }
  }
  p[C::auto_day_rate_box].top = p.bottom(C::day_time_label) + vg;
  // Sizes must be set before the lefts below, which go hour, colon, minute and read each right
  // edge in turn.
  size({C::night_rate_button, C::night_hour_button, C::night_minute_button, C::day_hour_button, C::day_minute_button}, W6 / 2, H6);
  p[C::night_colon_label].height = p[C::day_colon_label].height = H6 - 30;
  left_after(C::night_rate_button, C::night_rate_label, 0);
  left_after(C::night_box, C::night_rate_button, 10);
  left_after(C::night_hour_button, C::night_time_label, 0);
  left_after(C::day_hour_button, C::day_time_label, 0);
  // Reads the hour button's top, so it must follow the row loop.
  p[C::night_colon_label].top = p[C::night_hour_button].top - 50;
  left_after(C::night_colon_label, C::night_hour_button, 0);
  p[C::day_colon_label].top = p[C::day_hour_button].top;
  left_after(C::day_colon_label, C::day_hour_button, 0);
  left_after(C::night_minute_button, C::night_colon_label, 0);
  left_after(C::day_minute_button, C::day_colon_label, 0);
}

// F is the base size; smaller texts are given as F minus a fixed number of points. Those
// differences can shrink or vanish on small screens, because the last loop raises everything in
// the panel to kMinPanelFont.
void set_fonts(PanelModel& p, double F) {
  auto font = [&](std::initializer_list<Ctl> cs, double f) {
    for (Ctl c : cs) p[c].font_size = f;
  };
  // Covers only frames directly in the panel, and unlike the height loop in place_frames it
  // includes features_frame.
  for (Ctl c : PanelModel::children(C::parameter_panel))
    if (ctl_info(c).kind == CtlKind::Frame) p[c].font_size = F;
  font({C::lv_first_box, C::lv_only_box}, F);

  font({C::serial_label, C::mode_button, C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::pulse_width_button, C::hysteresis_button, C::hysteresis_interval_button, C::hysteresis_search_box, C::sensitivity_button,
        C::refractory_button, C::blanking_button, C::upper_rate_button, C::upper_rate_mode_button, C::ventricular_amplitude_button, C::ventricular_pulse_width_button, C::pvarp_button, C::ventricular_sensitivity_button, C::ventricular_refractory_button, C::bivent_button,
        C::auto_measure_button, C::lv_pulse_width_button, C::lv_amplitude_button, C::a_lv_delay_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::dynamic_av_delay_button},
       F);
  font({C::model_label}, F - 3);
  font({C::battery_label}, F - 1);
  font({C::rate_drop_button, C::rate_drop_rate_button, C::rate_drop_duration_button, C::rate_drop_upper_button, C::rate_drop_lower_button, C::rate_drop_detection1_button, C::rate_drop_detection2_button},
       F);
  font({C::rate_response_show_box, C::antitachy_show_box, C::night_show_box}, F - 3);
  font({C::sensing_polarity_button, C::atrial_polarity_button, C::ventricular_polarity_button}, F);
  font({C::lead_monitor_button}, F - 4);
  font({C::auto_polarity_box}, F - 5);
  font({C::dynamic_low_label, C::dynamic_mid_label, C::dynamic_high_label, C::dynamic_rate1_button, C::dynamic_rate2_button, C::dynamic_av_delay_0, C::dynamic_av_delay_1, C::dynamic_av_delay_2}, F);
  font({C::sensor_rate_label, C::rate_up_time_label, C::rate_down_time_label, C::rate_slope_label}, F - 2);
  font({C::sensor_rate_button, C::rate_up_time_button, C::rate_down_time_button, C::rate_slope_button}, F);
  font({C::at_rate_label, C::at_entry_label, C::at_exit_label, C::at_rate_button}, F - 2);
  font({C::at_entry_button, C::at_exit_button}, F);
  font({C::night_rate_label, C::night_time_label, C::day_time_label, C::night_rate_button, C::night_hour_button, C::night_minute_button,
        C::day_hour_button, C::day_minute_button},
       F - 2);
  // The colons between hours and minutes in the size of their buttons: an 18-point colon is
  // taller than the row it stands in.
  font({C::night_colon_label, C::day_colon_label}, F - 2);
  // Never below a legible size: the formula gives 3.8 pt for the smallest texts at 1024 x 768.
  for (Ctl c : PanelModel::all()) {
    // Accepts controls directly in the panel, those one frame deeper, and those in the AV delay
    // picker. The parent != c test stops a control that is its own parent from counting as nested.
    const Ctl parent = ctl_info(c).parent;
    const bool in_panel = parent == C::parameter_panel || (parent != c && ctl_info(parent).parent == C::parameter_panel) ||
                          parent == C::av_delay_picker;
    // With F = 8.8 the texts at F - 1 and below all end at 8, while those at F stay 8.8. This has
    // to remain the last step, or a later assignment could go below the minimum.
    if (in_panel && c != C::parameter_panel) p[c].font_size = std::max(p[c].font_size, kMinPanelFont);
  }
}

// Gives the controls of the one-row frames a common top in twips, 390 or 290 depending on the
// screen width. The polarity column, rate-drop buttons, toggles, dynamic table and detail frames
// are left out because their tops are set or kept elsewhere.
void set_button_tops(PanelModel& p, double T) {
  for (Ctl c : {C::serial_label, C::model_label, C::battery_label, C::mode_button, C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::pulse_width_button, C::hysteresis_button,
                C::hysteresis_interval_button, C::hysteresis_search_box, C::sensitivity_button, C::refractory_button, C::blanking_button, C::upper_rate_button, C::upper_rate_mode_button, C::ventricular_amplitude_button, C::ventricular_pulse_width_button,
                C::pvarp_button, C::ventricular_sensitivity_button, C::ventricular_refractory_button, C::bivent_button, C::auto_measure_button, C::lv_pulse_width_button, C::lv_amplitude_button, C::a_lv_delay_button,
                C::paced_av_delay_button, C::sensed_av_delay_button, C::dynamic_av_delay_button})
    p[c].top = T;
}

}  // namespace

// Frames go first because the model label's width is derived from its frame. The font size and
// button top are stored in lay before use, so the caller finds the applied values there
// afterwards.
void place_panel_controls(PanelModel& pm, LayoutValues& lay, const ScreenSize& screen) {
  place_frames(pm, lay);
  place_controls(pm, lay);
  lay.base_font_size = base_font_for(screen);
  set_fonts(pm, lay.base_font_size);
  lay.lay_btn_top = button_top_for(screen);
  set_button_tops(pm, lay.lay_btn_top);
}
