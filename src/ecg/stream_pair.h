#pragma once
// One streamed pair as the receive event hands it over: the ECG packet (code 6, 33 samples and a
// stamp) and the marker frame after it. Every read is bounded by the bytes that arrived.

#include <cstdint>
#include <span>

#include "link/frames.h"

inline constexpr int kSamplesPerPacket = 33;
inline constexpr int kColumnsPerPacket = 11;

struct StreamPair {
  std::span<const std::uint8_t> samples;      // 33 bytes, or empty when the packet is short
  std::uint8_t stamp = 0;                     // 0.5 ms ticks, modulo 256
  std::uint8_t marker_len = 0;                // the marker frame's length byte L
  std::span<const std::uint8_t> marker_data;  // the L data bytes as they arrived (may be fewer)

  bool has_packet() const { return samples.size() == kSamplesPerPacket; }
  // The marker bytes proper: the first L - 2 data bytes (none when L is below 3), cut to what
  // arrived.
  std::span<const std::uint8_t> marker_bytes() const;
};

StreamPair make_stream_pair(const Frame& packet, const Frame& marker);

// (second - first) modulo 256.
inline int absdiff(std::uint8_t first, std::uint8_t second) { return std::uint8_t(second - first); }
