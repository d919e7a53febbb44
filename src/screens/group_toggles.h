#pragma once
// The Show/Hide boxes of the optional groups (anti-tachy, night rate, rate response) and the
// stacking of those groups. No working value changes here.

#include "mainwin/core/panel_model.h"
// The stacking of the three groups (align_antitachy_and_night_frames) is the main window's geometry.
#include "mainwin/core/screen_geometry.h"

// Caption "Hide" / "Show" by the box, its group frame shown exactly while ticked, then the
// stacking above.
void toggle_antitachy_frame(PanelModel& pm);     // antitachy_show_box, atrial_tachy_frame
void toggle_night_frame(PanelModel& pm);  // night_show_box, night_rate_frame
void toggle_rate_response_frame(PanelModel& pm);     // rate_response_show_box, rate_response_frame
