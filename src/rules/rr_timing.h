#pragma once
// The timing values the dual-chamber rate-responsive families and the plus families read alike:
// from the working indexes on the scales the two share, each not read where its button shows
// "---".

#include "common/program_state.h"
#include "mainwin/core/panel_model.h"
#include "rules/reading.h"

namespace rules {

struct RrTiming {
  Reading basic, p_basic, ur, p_ur, tur, p_tur;
  Reading avd, savd, a_ref, v_ref, pvarp, av_hyst, rate_hyst, at_rate, blanking;
};

RrTiming rr_timing(const ProgramState& st, const PanelModel& panel);

}  // namespace rules
