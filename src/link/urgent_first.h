#pragma once
// Urgent comes first. An urgent programming never waits behind an older exchange: while one is
// owed (CommandState::urgent_waits) whatever holds the gate ends, and no older command's Retry
// sends its set again (it would go out after the urgent set, or be undone by it). The interface's
// own urgent result that a command read off the port with its reply is found here, so that it is
// owed at once and read once the gate frees, never dropped.

#include <cstdint>
#include <span>
#include <vector>

#include "common/state/command_state.h"

// The state whose urgent_waits a Retry of a change looks at (the application's; none by default,
// and then every Retry is asked as usual).
void watch_urgent_for_retries(const CommandState* st);
// True while an urgent programming waits: a Retry that would send a change again is answered as
// Cancel, without a box.
bool retry_dropped_for_urgent();

// The interface's urgent result frames among bytes a reader other than the receive event took off
// the port (a command's reply read, a cleared input). Frames cut at the end of one read are
// completed by the next.
class UrgentResultWatch {
 public:
  // Each whole urgent result frame these bytes complete, as it stood on the wire.
  std::vector<std::vector<std::uint8_t>> feed(std::span<const std::uint8_t> bytes);

 private:
  std::vector<std::uint8_t> carry_;
};
