#pragma once
// The panel placement pass: puts every parameter frame and the controls in it back to its base
// place and size in layout units, places the right-hand column and sets the panel's fonts. It
// reads no family, mode or parameter value, and running it twice gives the same geometry.

#include "mainwin/core/layout_values.h"
#include "mainwin/core/panel_model.h"

// The smallest font the panel draws, points.
inline constexpr double kMinPanelFont = 8.0;

// Recomputes `lay.base_font_size` and `lay.lay_btn_top` from `screen`; the units stay as set.
void place_panel_controls(PanelModel& pm, LayoutValues& lay, const ScreenSize& screen);
