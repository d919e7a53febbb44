#include "pacing_wait.h"

#include "link/frames.h"

namespace explorer {

// The pacing run reads the input only when a pair's pacing report is whole: an event that came
// behind one (the interface's urgent result, a key) waits unread for the next pair, while the
// frames it came with already count, so it would be reported as not sent at all.
bool pacing_waits_for_clinician(const PacingNow& now,
                                const std::function<std::vector<std::uint8_t>()>& unread_input) {
  return now.until_cancel && !now.urgent_waits && !now.wand_key_command_waits && !event_unread(unread_input());
}

bool event_unread(std::span<const std::uint8_t> input) {
  for (const Frame& f : parse_frames(input).frames)
    if (f.crc_ok && f.code == kCodeEvent) return true;
  return false;
}

}  // namespace explorer
