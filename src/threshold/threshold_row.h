#pragma once
// The threshold window's parameter row and the test's choice of value: which buttons and options
// show for the family and the test mode, the captions they copy from the main window, the value
// a following step lowers and the text of the value under test.

#include "common/program_state.h"
#include "link/command_effects.h"
#include "link/command_log.h"
#include "threshold/threshold_host.h"
#include "threshold/threshold_window_model.h"

// The pacing mode the test runs in, for the families that set it (the dual-chamber families 5..8
// and 10 keep theirs): AAI, DDD, VDD or VVI. A mapped mode maps to itself.
int thr_test_mode(int model_code, int mode_idx);

// update_test_rows: sets the test mode (an ordinary pending change), runs the display update and the
// encoder, and rebuilds the row from the family, the test mode (or the image's mode code on
// 5..8, 10) and the chamber. `screen_current`: the display update has just shown (and checked)
// the working set; it runs again only when the test mode changes it.
void update_test_rows(ProgramState& st, CommandEffects& fx, const ThresholdHost& host,
                ThresholdWindowModel& w, bool screen_current = false);

// The working index a following step lowers by one; nullptr where the test lowers nothing
// (amplitude on 5..8, 10: the step repeats the values).
int ParamSet::*lowered_field(const ProgramState& st, ThrOption option, int chamber);
int* lowered_index(ProgramState& st, ThrOption option, int chamber);

// Sensitivity option clicked: the test starts from the least sensitive setting of the chamber it
// lowers.
void set_starting_sensitivity(ProgramState& st, int chamber);

// step_text_from_caption: thr_step_text from the caption of the main-window button under test.
void step_text_from_caption(ProgramState& st, const ThresholdHost& host, const ThresholdWindowModel& w);
