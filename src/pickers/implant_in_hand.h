#pragma once
// What a click that asks a question box started from: the implant in hand and its values. The
// box waits for the user; meanwhile the wand's key may read another implant, or the same one
// again. An answer is acted on only while all of it is still what it was.

#include "common/program_state.h"

struct ImplantInHand {
  int model_code = 0;
  int serial_no = 0;
  ParamSet par;
  ParamSet pm;

  static ImplantInHand of(const ProgramState& st) { return {st.model_code, st.serial_no, st.par, st.pm}; }
  bool still_in(const ProgramState& st) const {
    return st.model_code == model_code && st.serial_no == serial_no && st.par == par && st.pm == pm;
  }
};
