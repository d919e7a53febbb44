/*
 * Lets retries check a borrowed command state, and cuts whole urgent result frames out of bytes
 * arriving in pieces.
 */
#include "link/urgent_first.h"

#include "link/frames.h"
#include "link/receive_event.h"

namespace {

// Not owned: the state must outlive its use here.
const CommandState* watched = nullptr;

}  // namespace

void watch_urgent_for_retries(const CommandState* st) { watched = st; }

bool retry_dropped_for_urgent() { return watched && watched->urgent_waits; }

std::vector<std::vector<std::uint8_t>> UrgentResultWatch::feed(
    std::span<const std::uint8_t> bytes) {
  carry_.insert(carry_.end(), bytes.begin(), bytes.end());
  const FrameSplit split = parse_frames(carry_);
  std::vector<std::vector<std::uint8_t>> found;
  for (const Frame& f : split.frames)
    if (classify_event(f) == LinkEvent::UrgentResult)
      found.emplace_back(carry_.begin() + std::ptrdiff_t(f.begin),
                         carry_.begin() + std::ptrdiff_t(f.end));
  // Frame offsets index carry_, so erase only after copying; the unconsumed tail waits for the
  // next call.
  carry_.erase(carry_.begin(), carry_.begin() + std::ptrdiff_t(split.consumed));
  // A tail over the limit is dropped whole, which bounds the buffer.
  if (carry_.size() > kLongestFrameCarry) carry_.clear();
  return found;
}
