#pragma once
// Where a picker opens: beside the click point inside the pressed button.

#include "mainwin/core/panel_model.h"
#include "mainwin/core/twips.h"

namespace panel {

struct PickerPlace {
  double left = 0;  // screen twips
  double top = 0;
};

// The frame's and the panel's positions and the toolbar height are pixels, scaled to twips;
// the button's place in its frame and the click point are twips, added as they are; `dx`, `dy`
// are the opener's offsets. The result is not clamped to the screen.
PickerPlace picker_place(const PanelModel& pm, Ctl button, double tb1_height_px, double mouse_x,
                         double mouse_y, double dy, double dx = 0,
                         double twips_px_x = kTwipsPerPixel, double twips_px_y = kTwipsPerPixel);

}  // namespace panel
