#pragma once
// The parameter set a threshold step sends. The implant keeps its programmed values for everything
// the test does not set: a step carries the implant's twin values, with only the test's own
// values taken from the working set: the test mode (not on 5..8, 10, whose test runs in the
// programmed mode), the values the window's row shows and the value under test. Edits made
// elsewhere and not yet programmed never reach the implant through a test.

#include "common/program_state.h"
#include "models/codecs.h"
#include "threshold/threshold_window_model.h"

// The value a main-window button that the row shows stands for ("rate_bpm_button", "pulse_width_button",
// "ventricular_pulse_width_button", "lv_pulse_width_button", "amplitude_button", "ventricular_amplitude_button",
// "lv_amplitude_button", "sensitivity_button", "ventricular_sensitivity_button", "paced_av_delay_button",
// "sensed_av_delay_button", "upper_rate_button") on family `model_code`, copied from `from` into
// `into` (the implant's set) whole: with the switch that is part of what the button shows (the
// 3.5 V output of 7 and 8), and, where the value itself differs from `into`'s, what a choice of it
// sets beside it (Auto Measure switched off by an amplitude outside its range, the paired AV
// delay, family 4's atrial refractory that follows the rate). False for another name.
bool copy_shown_value(ParamSet& into, const ParamSet& from, std::string_view source, int model_code);

enum class StepSet {
  Test,        // a step: the programmed values with the test's own values
  Programmed,  // the end on 5..8, 10: the programmed values alone
};

// Encodes the step's set into param_buf (encode_params, or encode_plus_params on the plus families); the
// working set is left as it was. `encoded`, when given, receives the set encoded.
CodecResult encode_step_image(ProgramState& st, const ThresholdWindowModel& w, StepSet set,
                              ParamSet* encoded = nullptr);
