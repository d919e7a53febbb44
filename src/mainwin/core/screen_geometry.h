#pragma once
// Main-window geometry: the areas sized as fractions of the client area, the layout units,
// the font base and button top for the screen, the right-hand column below the log list, and
// the stacking of the three optional detail frames.

#include "mainwin/core/layout_values.h"
#include "mainwin/core/panel_model.h"

// Drawn widths of the frames right of the strip, pixels.
inline constexpr double kFrecgWidth = 289;
inline constexpr double kFrmMrkWidth = 209;
inline constexpr double kFrcountWidth = 209;

// The layout units of a parameter panel of the given size (pixels).
LayoutValues layout_units(double panel_width, double panel_height);

// Sizes the window's areas and sets the layout units; once, while the window loads. Afterwards
// the window's horizontal origin is 6: every left read on the window is 6 larger than the
// physical client position.
void screen_adjust(PanelModel& pm, LayoutValues& lay, const ScreenSize& screen,
                   const WindowMetrics& win);

// Font size of the panel for the screen: 7 at exactly 800 x 600 (counted at 15 twips per pixel
// whatever the screen's own), else 6 + 10 x (scale - 1), unrounded.
double base_font_for(const ScreenSize& screen);

// Top of the buttons in the one-row frames, twips: 390 on screens wider than 9000 twips.
double button_top_for(const ScreenSize& screen);

// Right-hand column, first step: lefts of the interval, ECG-settings and marker frames; the
// ECG-settings frame shown, the marker frame hidden.
void place_right_column_lefts(PanelModel& pm);

// Right-hand column, remaining steps: marker, interval and ECG-settings tops, the information
// panel, the heart-rate picture and label.
void place_right_column_rest(PanelModel& pm);

// Stacks the visible detail frames (rate response, anti-tachy, night rate) without gaps.
void align_antitachy_and_night_frames(PanelModel& pm);
