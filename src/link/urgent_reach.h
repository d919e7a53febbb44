#pragma once
// An urgent set and the Ends threshold tests owe: on 5..8 and 10 an End gives back the values from
// before the test, so it must never give them back over an urgent set. An implant that took the
// set by evidence has its End settled where the set is filed; an implant that may have taken it
// (the set went out and no evidence has named its taker: its answer was lost, or it was the
// interface's own key, or no program listened) has the values of the set made no evidence of the
// test (urgent_set_may_hold). A clear refusal puts back what the set's going out changed.

#include <array>
#include <optional>
#include <vector>

#include "common/program_state.h"

// What an implant of `family` holds after an urgent set (its family's stored safe bytes, as a read
// of them decodes them), twins' form; none for a family without such a set.
std::optional<ParamSet> urgent_set_held(int family);

// What the Ends an urgent set may reach held of it before it went out.
struct UrgentReach {
  struct Was {
    int model_id = 0, serial_no = 0;
    std::array<std::optional<double>, kParamFieldCount> urgent{};
  };
  std::vector<Was> was;
};

// An urgent set goes out addressed to identification byte `address` (none: to any implant under
// the wand, as the unaddressed set and the interface's own key): from here every implant it can
// reach that owes an End of 5..8 or 10 may hold it. Returns what to put back when it is refused.
UrgentReach urgent_set_may_reach(ProgramState& st, std::optional<int> address);
// The set was refused: no implant took it.
void put_back_urgent_reach(ProgramState& st, const UrgentReach& reach);

// A read of the implant in hand has just put its image into st.param_buf. Where it owes an End
// that an urgent set may have reached, the read is the evidence: an urgent set writes the whole
// set, so an implant holding its family's urgent set byte for byte may have taken it (its values
// stay no evidence of the test), and one holding anything else does not hold it (every value the
// test left is evidence again, whatever it equals).
void judge_urgent_set_by_read(ProgramState& st);
