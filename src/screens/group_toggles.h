#pragma once
// The Show/Hide boxes of the optional groups (anti-tachy, night rate, rate response) and the
// stacking of those groups. No working value changes here.

#include "mainwin/core/panel_model.h"
// The stacking of the three groups (adjust_AT_NIT) is the main window's geometry.
#include "mainwin/core/screen_geometry.h"

// Caption "Hide" / "Show" by the box, its group frame shown exactly while ticked, then the
// stacking above.
void change_AT_But_State(PanelModel& pm);     // butAT, frmatachy
void change_night_But_State(PanelModel& pm);  // butNight, frmNitePara
void change_RR_But_State(PanelModel& pm);     // butRR, fRRPARA
