#pragma once
// The question which implant is under the wand (the identification request), asked before a set
// that goes to whichever implant is there.

#include <optional>

#include "link/command_cycle.h"

// Nothing named when no whole answer came within the short bound (a refusal, a damaged or a
// missing reply); `port_gone` when the port failed or closed meanwhile.
struct WandAnswer {
  std::optional<NamedImplant> who;
  bool port_gone = false;
};
WandAnswer ask_under_wand(CommandContext& c);

// Whether the implant named is the implant in hand (read, and not ended by another one named since).
bool is_in_hand(const ProgramState& st, const NamedImplant& who);
