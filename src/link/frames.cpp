#include "link/frames.h"

#include <algorithm>

#include "link/link_crc.h"

namespace {

// Code, L up to 255, data and CRC: nothing longer can be a frame, so a longer run of garbage
// is not kept byte by byte.
constexpr std::size_t kLongestFrame = 255 + 4;

Frame finish(std::vector<std::uint8_t>&& bytes, bool too_long, std::size_t begin, std::size_t end) {
  Frame f;
  f.begin = begin;
  f.end = end;
  if (bytes.size() >= 1) f.code = bytes[0];
  if (bytes.size() >= 2) {
    f.length = bytes[1];
    const std::size_t stop = std::min(bytes.size(), std::size_t(f.length) + 2);
    f.data.assign(bytes.begin() + 2, bytes.begin() + std::max<std::size_t>(stop, 2));
  }
  f.whole = !too_long && bytes.size() >= 2 && bytes.size() == std::size_t(f.length) + 4;
  f.crc_ok = f.whole && VARIFYCRC(bytes, 0);
  f.bytes = std::move(bytes);
  return f;
}

}  // namespace

FrameSplit parse_frames(std::span<const std::uint8_t> bytes) {
  FrameSplit out;
  std::vector<std::uint8_t> current;
  bool escape = false;
  bool too_long = false;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (!escape && b == kFrameEscape) {
      escape = true;
      continue;
    }
    if (!escape && b == kFrameEnd) {
      out.frames.push_back(finish(std::move(current), too_long, begin, i + 1));
      current = {};
      too_long = false;
      begin = i + 1;
      out.consumed = i + 1;
      continue;
    }
    escape = false;
    if (current.size() < kLongestFrame)
      current.push_back(b);
    else
      too_long = true;
  }
  return out;
}

const Frame* find_reply(const std::vector<Frame>& frames, std::uint8_t request_code,
                        std::initializer_list<std::uint8_t> statuses) {
  for (const Frame& f : frames) {
    if (!f.crc_ok || f.data.empty() || f.data[0] != request_code) continue;
    if (std::find(statuses.begin(), statuses.end(), f.code) != statuses.end()) return &f;
  }
  return nullptr;
}

const Frame* find_damaged_reply(const std::vector<Frame>& frames, std::uint8_t request_code,
                                std::initializer_list<std::uint8_t> statuses) {
  for (const Frame& f : frames) {
    if (f.crc_ok || f.data.empty() || f.data[0] != request_code) continue;
    if (std::find(statuses.begin(), statuses.end(), f.code) != statuses.end()) return &f;
  }
  return nullptr;
}
