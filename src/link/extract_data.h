#pragma once
// Reply extraction for the commands that read the port themselves.

#include <cstdint>

#include "common/state/link_state.h"

// Request codes whose replies extract_frame takes.
bool is_reply_echo_code(std::uint8_t code);

struct ExtractResult {
  int copied = 0;         // reply frames copied into rx_buf
  bool overflow = false;  // a further reply did not fit into rx_buf and was left out
};

// Parses rx_raw[0..n_rx] (never past its end) whole and copies every CRC-valid reply frame
// (status 3, 4 or 5, a listed echo code, L at most 99) unstuffed, with its terminator, into
// rx_buf from index 0, in order. rx_buf is cleared first, so rx_buf[0] starts the first valid
// reply or, when none came, verify_crc(rx_buf, 0) fails. Stream frames, events and damaged frames
// are passed over; the rx_raw bytes of each copied frame are set to 0.
ExtractResult extract_frame(LinkState& st);
