#include "link/urgent_first.h"

#include "link/frames.h"
#include "link/receive_event.h"

namespace {

const CommandState* watched = nullptr;

// Beyond this a cut-off tail cannot be a frame still arriving.
constexpr std::size_t kLongestCarry = 2 * (255 + 4) + 1;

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
  carry_.erase(carry_.begin(), carry_.begin() + std::ptrdiff_t(split.consumed));
  if (carry_.size() > kLongestCarry) carry_.clear();
  return found;
}
