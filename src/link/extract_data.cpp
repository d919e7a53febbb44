/*
 * Pulls the replies out of the raw receive bytes for commands that read the port themselves.
 * parse_frames splits and checks them; a frame that passes the reply test is copied to rx_buf and
 * its raw bytes are blanked. Both buffers belong to the caller's LinkState.
 */
#include "link/extract_data.h"

#include <algorithm>
#include <array>

#include "link/frames.h"

namespace {
constexpr std::array<std::uint8_t, 24> kEchoCodes = {1,  2,  4,  6,  7,  8,  9,  10, 11, 13, 14, 17,
                                                     18, 21, 24, 25, 26, 27, 28, 29, 97, 98, 100, 101};
constexpr int kLongestReplyData = 99;
}  // namespace

bool is_reply_echo_code(std::uint8_t code) {
  return std::find(kEchoCodes.begin(), kEchoCodes.end(), code) != kEchoCodes.end();
}

ExtractResult extract_frame(LinkState& st) {
  ExtractResult result;
  st.rx_buf.fill(0);
  if (st.n_rx < 0) return result;
  // n_rx is read as a last index, so 6 means seven bytes; the clamp covers a value equal to the
  // buffer size.
  const std::size_t usable = std::min(st.rx_raw.size(), std::size_t(st.n_rx) + 1);
  const FrameSplit split = parse_frames(std::span(st.rx_raw.data(), usable));

  std::size_t k = 0;
  for (const Frame& f : split.frames) {
    const bool reply = f.crc_ok &&
                       (f.code == kStatusReport || f.code == kStatusAccepted || f.code == kStatusRefused) &&
                       f.length >= 1 && f.length <= kLongestReplyData && is_reply_echo_code(f.data[0]);
    if (!reply) continue;
    // The extra 1 is for the terminator, which f.bytes lacks; a frame that does not fit stays in
    // rx_raw.
    if (k + f.bytes.size() + 1 > st.rx_buf.size()) {
      result.overflow = true;
      break;
    }
    std::copy(f.bytes.begin(), f.bytes.end(), st.rx_buf.begin() + k);
    k += f.bytes.size();
    st.rx_buf[k++] = 0xFF;
    std::fill(st.rx_raw.begin() + f.begin, st.rx_raw.begin() + f.end, std::uint8_t(0));
    ++result.copied;
  }
  return result;
}
