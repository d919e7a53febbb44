#pragma once
// The ECG settings beside the live strip: the gain slider (steps of the interface's gain), the
// detection-level slider (moves ecg_scale), freeze, and the strip's two sizes.

#include "common/program_state.h"
#include "link/gain_step.h"
#include "link/port_io.h"

// Detection-level change per slider step for the gain shown: 2, 4, 6 for gain 0, 1, 2; 0 (the
// slider does nothing) for any other gain.
int level_step_for_gain(int gain);

// ecgGain.Click with the slider's new position: one gain step per position moved, at most two.
// Stops at a port error (the caller then runs the link-lost exit) and returns it.
GainStepResult gain_slider_click(ProgramState& st, PortIo& port, GainEffects& fx, int position);

// ecgSldr.Click with the slider's new position.
void level_slider_click(ProgramState& st, int position);

// FREZ.Click: the strip stops or resumes scrolling; decoding and recording go on.
inline void toggle_freeze(ProgramState& st) { st.ecg_freeze_on = !st.ecg_freeze_on; }

struct StripPlacement {
  int top = 0;
  int height = 0;
};

// ecg_size_button.Click: toggles ecg_big_on and returns the strip's new top and height, in the main
// window's pixels: over the lower half of the parameter panel when big, below it otherwise,
// down to 3 pixels above the status bar.
StripPlacement toggle_strip_size(ProgramState& st, int panel_top, int panel_height,
                                 int status_bar_top);
