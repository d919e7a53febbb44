/*
 * Sums the nested offsets of panel, frame, button and click point into one top-left corner in
 * twips for a picker.
 */
#include "panel/placement.h"

namespace panel {

PickerPlace picker_place(const PanelModel& pm, Ctl button, double tb1_height_px, double mouse_x,
                         double mouse_y, double dy, double dx, double twips_px_x,
                         double twips_px_y) {
  const Ctl frame = ctl_info(button).parent;
  const PanelControl& f = pm[frame];
  const PanelControl& p = pm[Ctl::parameter_panel];
  const PanelControl& b = pm[button];
  PickerPlace at;
  // Both pixel positions are summed and scaled first, because the terms after them are already
  // twips.
  at.left = (f.left + p.left) * twips_px_x + b.left + mouse_x + dx;
  at.top = (tb1_height_px + f.top + p.top) * twips_px_y + b.top + mouse_y + dy;
  return at;
}

}  // namespace panel
