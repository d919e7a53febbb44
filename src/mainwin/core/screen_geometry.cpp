#include "mainwin/core/screen_geometry.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "mainwin/core/twips.h"

LayoutValues layout_units(double panel_width, double panel_height) {
  LayoutValues lay;
  lay.col_unit = panel_width / 3.2;
  lay.row_unit = panel_height / 6.3;
  lay.lay_gap = 4;
  lay.lay_vgap = 3;
  lay.lay_w6 = 12 * (lay.col_unit / 2);
  lay.lay_h6 = 6 * lay.row_unit;
  return lay;
}

void screen_adjust(PanelModel& pm, LayoutValues& lay, const ScreenSize& screen,
                   const WindowMetrics& win) {
  PanelControl& window = pm[Ctl::main_form];
  window.left = 0;
  window.top = 0;
  window.width = screen.width_px;
  window.height = screen.height_px;
  const double W = win.client_width;
  const double H = win.client_height;
  pm.client_width = W;
  const double below_toolbar = win.toolbar_top + win.toolbar_height + 6;

  PanelControl& parameter_panel = pm[Ctl::parameter_panel];
  parameter_panel.left = 3;
  parameter_panel.top = below_toolbar;
  parameter_panel.width = 0.77 * W;
  parameter_panel.height = 0.58 * H;

  PanelControl& strip = pm[Ctl::ecg_picture];
  strip.left = parameter_panel.left;
  strip.top = parameter_panel.top + parameter_panel.height + 3;
  strip.height = win.statusbar_top - strip.top - 35;
  strip.width = parameter_panel.width;

  pm[Ctl::ecg_size_button].left = strip.width - 3;
  pm[Ctl::ecg_size_button].top = strip.top;

  PanelControl& interrogate = pm[Ctl::interrogate_button];
  interrogate.top = below_toolbar;

  PanelControl& list = pm[Ctl::command_log_list];
  list.left = parameter_panel.width + 6;
  // Below the tallest of the three command buttons (Program and Cancel are higher than
  // Interrogate), so that none of them lies over the list.
  list.top = interrogate.top +
             std::max({interrogate.height, pm[Ctl::program_button].height, pm[Ctl::cancel_button].height}) +
             3;
  list.width = W - (parameter_panel.left + parameter_panel.width) - 3;
  pm.list1_col0_width = static_cast<double>(num::to_whole(list.width * (screen.twips_px_x - 2)));
  list.height = std::floor(0.6 * parameter_panel.height);

  // The three command buttons share the width of the list, their two 5-pixel gaps included, so
  // that Cancel ends with the list and not past the client's edge.
  const double b = (list.width - 10) / 3;
  PanelControl& program = pm[Ctl::program_button];
  PanelControl& cancel = pm[Ctl::cancel_button];
  interrogate.width = program.width = cancel.width = b;
  interrogate.left = list.left;
  program.left = interrogate.left + interrogate.width + 5;
  program.top = interrogate.top;
  cancel.left = program.left + program.width + 5;
  cancel.top = interrogate.top;

  const LayoutValues units = layout_units(parameter_panel.width, parameter_panel.height);
  lay.col_unit = units.col_unit;
  lay.row_unit = units.row_unit;
  lay.lay_gap = units.lay_gap;
  lay.lay_vgap = units.lay_vgap;
  lay.lay_w6 = units.lay_w6;
  lay.lay_h6 = units.lay_h6;

  // From here on the window's horizontal origin is 6.
  const double shift = 6 - pm.window_origin_x;
  pm.window_origin_x = 6;
  for (Ctl c : PanelModel::all())
    if (c != Ctl::main_form && ctl_info(c).parent == Ctl::main_form) pm[c].left += shift;
}

double base_font_for(const ScreenSize& screen) {
  const double w = screen.width_twips() / kTwipsPerPixel;
  const double h = screen.height_twips() / kTwipsPerPixel;
  const double s = (w / 800 + h / 600) / 2;
  if (s == 1) return 7;
  return 6 + 10 * (s - 1);
}

double button_top_for(const ScreenSize& screen) {
  return screen.width_twips() > 9000 ? 390 : 290;
}

void place_right_column_lefts(PanelModel& pm) {
  const double left = pm.right(Ctl::parameter_panel) + 7;
  pm[Ctl::interval_frame].left = left;
  pm[Ctl::ecg_frame].left = left;
  pm[Ctl::marker_frame].left = left;
  pm[Ctl::ecg_frame].visible = true;
  pm[Ctl::marker_frame].visible = false;
}

void place_right_column_rest(PanelModel& pm) {
  pm[Ctl::marker_frame].top = pm[Ctl::ecg_picture].top + 30;
  pm[Ctl::ecg_frame].top = pm[Ctl::marker_frame].top;
  // Below whichever of the two frames sharing that place is taller (the settings frame is).
  pm[Ctl::interval_frame].top = std::max(pm.bottom(Ctl::marker_frame), pm.bottom(Ctl::ecg_frame)) + 15;

  PanelControl& info = pm[Ctl::implant_info_frame];
  info.left = pm[Ctl::command_log_list].left + 6;
  info.top = pm.bottom(Ctl::command_log_list) + 3;
  info.width = pm[Ctl::command_log_list].width;
  info.height = pm[Ctl::marker_frame].top - info.top;
  pm[Ctl::implant_info_label].left = 100;
  pm[Ctl::implant_info_label].top = 250;

  // Inside the client area: the frames keep their drawn widths where the screen leaves room for
  // them, and give up what would lie past the client's right edge (3 pixels of margin, as the
  // list keeps). The heart and its rate stay right of the interval frame.
  if (pm.client_width > 0) {
    const double edge = pm.client_width - 3 + pm.window_origin_x;
    info.width = std::max(0.0, edge - info.left);
    for (Ctl c : {Ctl::ecg_frame, Ctl::marker_frame})
      pm[c].width = std::min(c == Ctl::ecg_frame ? kFrecgWidth : kFrmMrkWidth, edge - pm[c].left);
    pm[Ctl::interval_frame].width =
        std::min(kFrcountWidth, edge - 5 - pm[Ctl::heart_rate_label].width - pm[Ctl::interval_frame].left);
  }

  pm[Ctl::heart_rate_picture].left = pm.right(Ctl::interval_frame) + 5;
  pm[Ctl::heart_rate_picture].top = pm[Ctl::interval_frame].top + 10;
  pm[Ctl::heart_rate_label].left = pm.right(Ctl::interval_frame) + 5;
  pm[Ctl::heart_rate_label].top = pm.bottom(Ctl::heart_rate_picture) + 2;
}

void align_antitachy_and_night_frames(PanelModel& pm) {
  const bool rr = pm[Ctl::rate_response_frame].visible;
  const bool at = pm[Ctl::atrial_tachy_frame].visible;
  const bool night = pm[Ctl::night_rate_frame].visible;
  if (at) pm[Ctl::atrial_tachy_frame].top = rr ? pm.bottom(Ctl::rate_response_frame) : pm[Ctl::antitachy_show_frame].top;
  // Where the polarity column reaches below the toggles (the sensing polarity, the Lead Monitor
  // button, the Auto Pol box), the anti-tachy frame folds out under it, not over its controls.
  const PanelControl& pol = pm[Ctl::polarity_frame];
  PanelControl& tachy = pm[Ctl::atrial_tachy_frame];
  double column_bottom = 0;
  for (Ctl c : {Ctl::atrial_polarity_button, Ctl::ventricular_polarity_button, Ctl::sensing_polarity_button,
                Ctl::lead_monitor_button, Ctl::auto_polarity_box}) {
    const PanelControl& b = pm[c];
    if (b.visible) column_bottom = std::max(column_bottom, pol.top + (b.top + b.height) / kTwipsPerPixel);
  }
  if (at && !rr && pol.visible && column_bottom > tachy.top &&
      tachy.left < pol.left + pol.width && pol.left < tachy.left + tachy.width)
    tachy.top = std::max(tachy.top, pm.bottom(Ctl::polarity_frame) + 5);
  if (night) pm[Ctl::night_rate_frame].top = at ? pm.bottom(Ctl::atrial_tachy_frame) : pm[Ctl::night_show_frame].top;
}
