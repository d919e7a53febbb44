#pragma once
// Builds the packet and marker frames the receive event hands over, for decoder tests.

#include <cstdint>
#include <vector>

#include "ecg/stream_pair.h"
#include "link/frames.h"

struct PairFrames {
  Frame packet;
  Frame marker;
  StreamPair pair() const { return make_stream_pair(packet, marker); }
};

// Marker bytes are followed by the two trailing bytes the system ignores; L counts both.
inline PairFrames make_pair(std::uint8_t stamp, std::vector<std::uint8_t> markers,
                            std::uint8_t sample = 0x80) {
  PairFrames p;
  p.packet.code = kCodeEcgPacket;
  p.packet.length = kEcgPacketLength;
  p.packet.data.assign(33, sample);
  p.packet.data.push_back(stamp);
  p.packet.whole = p.packet.crc_ok = true;
  p.marker.code = kCodeMarkerFrame;
  markers.push_back(0x35);
  markers.push_back(0x00);
  p.marker.length = std::uint8_t(markers.size());
  p.marker.data = markers;
  p.marker.whole = p.marker.crc_ok = true;
  return p;
}

// A marker frame of exactly length L with these data bytes (for the threshold decoder, which
// reads by length).
inline PairFrames make_pair_len(std::uint8_t stamp, std::uint8_t len,
                                std::vector<std::uint8_t> data) {
  PairFrames p = make_pair(stamp, {});
  p.marker.length = len;
  p.marker.data = data;
  return p;
}
