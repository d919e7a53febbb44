#include "link/frames.h"

#include <algorithm>

#include "link/extract_data.h"
#include "link/link_crc.h"

namespace {

// Code, L up to 255, data and CRC: nothing longer can be a frame, so a longer run of garbage
// is not kept byte by byte.
constexpr std::size_t kLongestFrame = 255 + 4;

bool is_reply_status(std::uint8_t code) {
  return code == kStatusReport || code == kStatusAccepted || code == kStatusRefused;
}

// The bytes between two terminators, unstuffed, with the wire position where each one starts
// (its escape byte, when it had one). Only the last kLongestFrame bytes are kept: a frame is
// never longer, and it always ends at the terminator.
struct Chunk {
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> at;
  bool cut = false;  // bytes were dropped from the front

  void push(std::uint8_t b, std::size_t wire_pos) {
    if (bytes.size() == kLongestFrame) {
      bytes.erase(bytes.begin());
      at.erase(at.begin());
      cut = true;
    }
    bytes.push_back(b);
    at.push_back(wire_pos);
  }
};

Frame make_frame(std::vector<std::uint8_t>&& bytes, bool cut, std::size_t begin, std::size_t end) {
  Frame f;
  f.begin = begin;
  f.end = end;
  if (bytes.size() >= 1) f.code = bytes[0];
  if (bytes.size() >= 2) {
    f.length = bytes[1];
    const std::size_t stop = std::min(bytes.size(), std::size_t(f.length) + 2);
    f.data.assign(bytes.begin() + 2, bytes.begin() + std::max<std::size_t>(stop, 2));
  }
  f.whole = !cut && bytes.size() >= 2 && bytes.size() == std::size_t(f.length) + 4;
  f.crc_ok = f.whole && verify_crc(bytes, 0);
  f.bytes = std::move(bytes);
  return f;
}

// Start of the frame that ends a chunk which is not one frame itself: stray bytes, the tail of
// a frame joined late or a frame cut short stand before it. A CRC-valid frame is looked for
// first; failing that, a damaged reply whose length fits, so that it is told apart from none.
std::size_t frame_start_in(const std::vector<std::uint8_t>& b) {
  const std::size_t n = b.size();
  for (std::size_t s = 1; s + 4 <= n; ++s)
    if (std::size_t(b[s + 1]) + 4 == n - s && verify_crc(b, s)) return s;
  for (std::size_t s = 1; s + 5 <= n; ++s)
    if (std::size_t(b[s + 1]) + 4 == n - s && is_reply_status(b[s]) && is_reply_echo_code(b[s + 2]))
      return s;
  return 0;
}

void finish(FrameSplit& out, Chunk&& c, std::size_t begin, std::size_t end) {
  const bool whole = !c.cut && c.bytes.size() >= 2 && c.bytes.size() == std::size_t(c.bytes[1]) + 4;
  const std::size_t s = whole && verify_crc(c.bytes, 0) ? 0 : frame_start_in(c.bytes);
  if (s == 0) {
    out.frames.push_back(make_frame(std::move(c.bytes), c.cut, begin, end));
    return;
  }
  const std::size_t split_at = c.at[s];
  std::vector<std::uint8_t> head(c.bytes.begin(), c.bytes.begin() + std::ptrdiff_t(s));
  std::vector<std::uint8_t> tail(c.bytes.begin() + std::ptrdiff_t(s), c.bytes.end());
  out.frames.push_back(make_frame(std::move(head), true, begin, split_at));
  out.frames.push_back(make_frame(std::move(tail), false, split_at, end));
}

}  // namespace

FrameSplit parse_frames(std::span<const std::uint8_t> bytes) {
  FrameSplit out;
  Chunk current;
  bool escape = false;
  std::size_t begin = 0;
  std::size_t byte_start = 0;  // wire position of the byte being read (its escape, if any)
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (!escape && b == kFrameEscape) {
      escape = true;
      byte_start = i;
      continue;
    }
    if (!escape && b == kFrameEnd) {
      finish(out, std::move(current), begin, i + 1);
      current = {};
      begin = i + 1;
      out.consumed = i + 1;
      continue;
    }
    current.push(b, escape ? byte_start : i);
    escape = false;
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
