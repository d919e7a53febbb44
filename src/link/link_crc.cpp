/*
 * Computes the frame check value and turns frames into wire bytes. Bytes are folded into the CRC
 * one at a time, each table entry being worked out when needed. Both frame builders take the CRC
 * over the unstuffed code, length and data and stuff afterwards, so the CRC bytes are escaped too;
 * verify_crc likewise needs a frame whose escapes are already removed.
 */
#include "link/link_crc.h"

namespace {
constexpr std::uint16_t kPolynomial = 0x1021;
}

std::uint16_t crc_entry(std::uint8_t x) {
  std::uint32_t a = std::uint32_t(x) << 8;
  std::uint32_t c = 0;
  for (int bit = 0; bit < 8; ++bit) {
    // For x = 1 the top bit stays clear for seven rounds; the eighth finds it set and leaves
    // 0x1021.
    if ((c ^ a) & 0x8000)
      c = ((c << 1) ^ kPolynomial) & 0xFFFF;
    else
      c = (c << 1) & 0xFFFF;
    a = (a << 1) & 0xFFFF;
  }
  return std::uint16_t(c);
}

std::uint16_t crc_byte(std::uint16_t crc, std::uint8_t b) {
  const std::uint8_t x = std::uint8_t((crc >> 8) ^ b);
  return std::uint16_t((crc << 8) ^ crc_entry(x));
}

std::uint16_t frame_crc(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0xFFFF;
  for (std::uint8_t b : bytes) crc = crc_byte(crc, b);
  return crc;
}

std::vector<std::uint8_t> stuff_frame(std::span<const std::uint8_t> frame) {
  std::vector<std::uint8_t> out;
  // Room for the worst case: every byte escaped, plus the end mark.
  out.reserve(frame.size() * 2 + 1);
  for (std::uint8_t b : frame) {
    if (b == kFrameEscape || b == kFrameEnd) out.push_back(kFrameEscape);
    out.push_back(b);
  }
  out.push_back(kFrameEnd);
  return out;
}

bool complete_request_frame(LinkState& st) {
  // The caller must have put code, length and data into tx_buf before this.
  const int L = st.tx_buf[1];
  if (L > kMaxRequestData) {
    st.tx_str.clear();
    return false;
  }
  const std::uint16_t crc = frame_crc(std::span(st.tx_buf.data(), std::size_t(L) + 2));
  st.tx_buf[L + 2] = std::uint8_t(crc & 0xFF);
  st.tx_buf[L + 3] = std::uint8_t(crc >> 8);
  st.tx_str = stuff_frame(std::span(st.tx_buf.data(), std::size_t(L) + 4));
  return true;
}

bool verify_crc(std::span<const std::uint8_t> frame, std::size_t start) {
  if (start + 1 >= frame.size()) return false;
  const std::size_t L = frame[start + 1];
  // The highest index read below is start + L + 3, so even L = 0 needs four bytes from start.
  if (start + L + 3 >= frame.size()) return false;
  const std::uint16_t crc = frame_crc(frame.subspan(start, L + 2));
  return frame[start + L + 2] == (crc & 0xFF) && frame[start + L + 3] == (crc >> 8);
}

std::vector<std::uint8_t> build_frame(std::uint8_t code, std::span<const std::uint8_t> data) {
  if (data.size() > 255) return {};
  std::vector<std::uint8_t> f;
  f.reserve(data.size() + 4);
  f.push_back(code);
  f.push_back(std::uint8_t(data.size()));
  f.insert(f.end(), data.begin(), data.end());
  const std::uint16_t crc = frame_crc(f);
  f.push_back(std::uint8_t(crc & 0xFF));
  f.push_back(std::uint8_t(crc >> 8));
  return stuff_frame(f);
}
