#pragma once
// The Show/Hide boxes of the optional groups (anti-tachy, night rate, rate response) and the
// stacking of those groups. No working value changes here.

#include "mainwin/core/panel_model.h"

// Stacks the anti-tachy group under the rate-response group when both show (else at the top of
// frmAT), then the night-rate group under the anti-tachy group when both show (else at the top
// of frmNight).
void adjust_AT_NIT(PanelModel& pm);

// Caption "Hide" / "Show" by the box, its group frame shown exactly while ticked, then the
// stacking above.
void change_AT_But_State(PanelModel& pm);     // butAT, frmatachy
void change_night_But_State(PanelModel& pm);  // butNight, frmNitePara
void change_RR_But_State(PanelModel& pm);     // butRR, fRRPARA
