/*
 * Turns the waiting input into frames and searches them for a matching reply, a test the wait
 * repeats until it succeeds or ends.
 */
#include "link/reply_wait.h"

bool holds_reply(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> codes,
                 std::initializer_list<std::uint8_t> statuses, bool damaged_counts) {
  const FrameSplit split = parse_frames(bytes);
  for (std::uint8_t code : codes) {
    if (find_reply(split.frames, code, statuses)) return true;
    if (damaged_counts && find_damaged_reply(split.frames, code, statuses)) return true;
  }
  // An empty code list also ends here, so a wait on one never succeeds.
  return false;
}

bool wait_for_reply(PortIo& port, std::initializer_list<std::uint8_t> codes, int timeout_ms,
                    std::initializer_list<std::uint8_t> statuses, bool damaged_counts) {
  // Each check parses all the waiting bytes afresh, so a reply arriving in pieces matches once
  // whole; peeking leaves it for the caller to read.
  return port.wait_until(
      [&] { return holds_reply(port.peek_input(), codes, statuses, damaged_counts); }, timeout_ms);
}
