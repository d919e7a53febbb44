#pragma once
// Link buffers and link flags. One request at a time uses the buffers.

#include <array>
#include <cstdint>
#include <vector>

struct LinkState {
  // The request being built: code at 0, length L at 1, data at 2..L + 1, CRC at L + 2, L + 3.
  std::array<std::uint8_t, 151> tx_buf{};
  // The stuffed, terminated frame handed to the port; emptied once written.
  std::vector<std::uint8_t> tx_str;
  // The raw (still stuffed) bytes a reader has just taken from the port.
  std::vector<std::uint8_t> rx_raw;
  // Reader's bound for extract_frame: index of the last byte of rx_raw it may use
  // (readers set it to the byte count - 1 or to the byte count; both cover every byte read).
  int n_rx = 0;
  // Unstuffed reply frames, each with its terminator, from index 0.
  std::array<std::uint8_t, 101> rx_buf{};

  int lang_ofs = 0;  // language block offset into the string table; 0 = English

  bool link_seen = false;             // the interface has been heard from since start
  bool link_trouble_pending = false;  // the receive event met the link-trouble event
  int marker_frame_len = 0;           // length byte of the marker frame after the packet in hand
  // A request addressed to the implant in hand came back refused as another implant's, or the
  // interface named another implant under the wand: the patient the stream carries may be
  // another's. No recording takes the stream, and no threshold test labels it with its step,
  // until a reply names the implant in hand under the wand again (link/command_cycle.h).
  bool stream_of_another = false;
};
