/*
 * Turns two received frames into one bounded view; a frame of the wrong code or a short packet
 * leaves its part empty. The spans point into the frames, which must outlive the pair.
 */
#include "ecg/stream_pair.h"

#include <algorithm>

std::span<const std::uint8_t> StreamPair::marker_bytes() const {
  if (marker_len < 3) return {};
  const std::size_t n = std::min<std::size_t>(marker_len - 2u, marker_data.size());
  return marker_data.first(n);
}

StreamPair make_stream_pair(const Frame& packet, const Frame& marker) {
  StreamPair p;
  if (packet.code == kCodeEcgPacket && packet.data.size() >= kSamplesPerPacket + 1u) {
    p.samples = std::span<const std::uint8_t>(packet.data).first(kSamplesPerPacket);
    p.stamp = packet.data[kSamplesPerPacket];
  }
  if (marker.code == kCodeMarkerFrame) {
    p.marker_len = marker.length;
    p.marker_data = marker.data;
  }
  return p;
}
