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
  PanelControl& window = pm[Ctl::auto1];
  window.left = 0;
  window.top = 0;
  window.width = screen.width_px;
  window.height = screen.height_px;
  const double W = win.client_width;
  const double H = win.client_height;
  pm.client_width = W;
  const double below_toolbar = win.toolbar_top + win.toolbar_height + 6;

  PanelControl& fpar = pm[Ctl::fpar];
  fpar.left = 3;
  fpar.top = below_toolbar;
  fpar.width = 0.77 * W;
  fpar.height = 0.58 * H;

  PanelControl& strip = pm[Ctl::Picture1];
  strip.left = fpar.left;
  strip.top = fpar.top + fpar.height + 3;
  strip.height = win.statusbar_top - strip.top - 35;
  strip.width = fpar.width;

  pm[Ctl::ecgSize].left = strip.width - 3;
  pm[Ctl::ecgSize].top = strip.top;

  PanelControl& interrogate = pm[Ctl::tbLvint];
  interrogate.top = below_toolbar;

  PanelControl& list = pm[Ctl::list1];
  list.left = fpar.width + 6;
  // Below the tallest of the three command buttons (Program and Cancel are higher than
  // Interrogate), so that none of them lies over the list.
  list.top = interrogate.top +
             std::max({interrogate.height, pm[Ctl::tbLvprg].height, pm[Ctl::tbLvcancel].height}) +
             3;
  list.width = W - (fpar.left + fpar.width) - 3;
  pm.list1_col0_width = static_cast<double>(num::to_whole(list.width * (screen.twips_px_x - 2)));
  list.height = std::floor(0.6 * fpar.height);

  // The three command buttons share the width of the list, their two 5-pixel gaps included, so
  // that Cancel ends with the list and not past the client's edge.
  const double b = (list.width - 10) / 3;
  PanelControl& program = pm[Ctl::tbLvprg];
  PanelControl& cancel = pm[Ctl::tbLvcancel];
  interrogate.width = program.width = cancel.width = b;
  interrogate.left = list.left;
  program.left = interrogate.left + interrogate.width + 5;
  program.top = interrogate.top;
  cancel.left = program.left + program.width + 5;
  cancel.top = interrogate.top;

  const LayoutValues units = layout_units(fpar.width, fpar.height);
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
    if (c != Ctl::auto1 && ctl_info(c).parent == Ctl::auto1) pm[c].left += shift;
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
  const double left = pm.right(Ctl::fpar) + 7;
  pm[Ctl::Frcount].left = left;
  pm[Ctl::Frecg].left = left;
  pm[Ctl::frmMrk].left = left;
  pm[Ctl::Frecg].visible = true;
  pm[Ctl::frmMrk].visible = false;
}

void place_right_column_rest(PanelModel& pm) {
  pm[Ctl::frmMrk].top = pm[Ctl::Picture1].top + 30;
  pm[Ctl::Frecg].top = pm[Ctl::frmMrk].top;
  // Below whichever of the two frames sharing that place is taller (the settings frame is).
  pm[Ctl::Frcount].top = std::max(pm.bottom(Ctl::frmMrk), pm.bottom(Ctl::Frecg)) + 15;

  PanelControl& info = pm[Ctl::fraPacerInfo];
  info.left = pm[Ctl::list1].left + 6;
  info.top = pm.bottom(Ctl::list1) + 3;
  info.width = pm[Ctl::list1].width;
  info.height = pm[Ctl::frmMrk].top - info.top;
  pm[Ctl::lblPacerInfo].left = 100;
  pm[Ctl::lblPacerInfo].top = 250;

  // Inside the client area: the frames keep their drawn widths where the screen leaves room for
  // them, and give up what would lie past the client's right edge (3 pixels of margin, as the
  // list keeps). The heart and its rate stay right of the interval frame.
  if (pm.client_width > 0) {
    const double edge = pm.client_width - 3 + pm.window_origin_x;
    info.width = std::max(0.0, edge - info.left);
    for (Ctl c : {Ctl::Frecg, Ctl::frmMrk})
      pm[c].width = std::min(c == Ctl::Frecg ? kFrecgWidth : kFrmMrkWidth, edge - pm[c].left);
    pm[Ctl::Frcount].width =
        std::min(kFrcountWidth, edge - 5 - pm[Ctl::lblHR].width - pm[Ctl::Frcount].left);
  }

  pm[Ctl::picHR].left = pm.right(Ctl::Frcount) + 5;
  pm[Ctl::picHR].top = pm[Ctl::Frcount].top + 10;
  pm[Ctl::lblHR].left = pm.right(Ctl::Frcount) + 5;
  pm[Ctl::lblHR].top = pm.bottom(Ctl::picHR) + 2;
}

void adjust_AT_NIT(PanelModel& pm) {
  const bool rr = pm[Ctl::fRRPARA].visible;
  const bool at = pm[Ctl::frmatachy].visible;
  const bool night = pm[Ctl::frmNitePara].visible;
  if (at) pm[Ctl::frmatachy].top = rr ? pm.bottom(Ctl::fRRPARA) : pm[Ctl::frmAT].top;
  if (night) pm[Ctl::frmNitePara].top = at ? pm.bottom(Ctl::frmatachy) : pm[Ctl::frmNight].top;
}
