#pragma once
// Whether temporary pacing counts as the program waiting for the clinician, as the idle report
// judges it (driver.cpp's IdleReporter).

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace explorer {

// What the program holds while the pacing window is open.
struct PacingNow {
  bool until_cancel = false;            // the interface paces and the run waits only for Cancel
  bool urgent_waits = false;            // an urgent call is owed
  bool wand_key_command_waits = false;  // a wand key's command is owed
};

// Temporary pacing the interface has taken holds the gate until the clinician ends it: no reply
// is awaited meanwhile, unless an urgent call or a wand key's command is owed (which ends it), or
// an event lies unread in the link's input. `unread_input` is asked only when the rest holds.
bool pacing_waits_for_clinician(const PacingNow& now,
                                const std::function<std::vector<std::uint8_t>()>& unread_input);

// A whole event frame with a good CRC (the interface's urgent result, a key) stands in `input`.
bool event_unread(std::span<const std::uint8_t> input);

}  // namespace explorer
