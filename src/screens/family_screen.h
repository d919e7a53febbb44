#pragma once
// The family screens: after the display update's common reset, change marking and family block,
// the screen of the implant's family shows and hides the groups and buttons its family and
// pacing mode use, resets the working values the mode does not use, captions every value button
// from its working value, shows the battery, reports magnet and noise once (message box and a
// note in log_msg) and writes the longevity texts.

#include "common/program_state.h"
#include "mainwin/core/panel_model.h"
#include "screens/screen_host.h"

// Runs the screen of st.model_code; false when the family has none (0, 1, unknown codes).
// After the working set was replaced (st.params_reloaded) the feature boxes are first ticked from
// the new values, so the screen judges by this implant's values, not by boxes another implant
// or family left ticked.
bool run_family_screen(ProgramState& st, PanelModel& pm, ScreenHost& host);

// Ticks every feature box from its working value, without running the boxes' click behaviour
// (the values are already what the boxes stand for). The Show/Hide boxes of the optional groups
// are display choices and stay as they are. The Bivent box is ticked only on the family that
// shows it.
void tick_feature_boxes(const ProgramState& st, PanelModel& pm);

// The screens one by one, by family group.
void marvik_screen(ProgramState& st, PanelModel& pm, ScreenHost& host);      // 5, 6, 7, 8, 10
void MarvikDR_screen(ProgramState& st, PanelModel& pm, ScreenHost& host);    // 12, 24
void MarvikDR_N_screen(ProgramState& st, PanelModel& pm, ScreenHost& host);  // 21, 28
void SSIR_N_screen(ProgramState& st, PanelModel& pm, ScreenHost& host);      // 16, 19
void QorvR_screen(ProgramState& st, PanelModel& pm, ScreenHost& host);       // 13, 25, 27, 29, 30
void qorvN5274_screen(ProgramState& st, PanelModel& pm, ScreenHost& host);   // 2, 3, 4, 9, 11
