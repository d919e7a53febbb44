#pragma once
// Link frame CRC (CRC-16/CCITT-FALSE: polynomial 0x1021, start 0xFFFF, MSB first, no final XOR)
// and byte stuffing: every 0x5C or 0xFF of code, length, data and CRC is preceded by 0x5C,
// and one unescaped 0xFF ends the frame.

#include <cstdint>
#include <span>
#include <vector>

#include "common/state/link_state.h"

inline constexpr std::uint8_t kFrameEscape = 0x5C;
inline constexpr std::uint8_t kFrameEnd = 0xFF;
inline constexpr int kMaxRequestData = 147;  // tx_buf holds code, L, data and two CRC bytes

// Table entry of index byte x, derived bit by bit (entry 1 = 0x1021, entry 0x80 = 0x9188).
std::uint16_t crc_entry(std::uint8_t x);
// The running CRC after one more byte b.
std::uint16_t crc_byte(std::uint16_t crc, std::uint8_t b);
// CRC of a whole byte range, from 0xFFFF.
std::uint16_t frame_crc(std::span<const std::uint8_t> bytes);

// Stuffed, terminated wire form of an unstuffed frame (code, L, data, CRC low, CRC high).
std::vector<std::uint8_t> stuff_frame(std::span<const std::uint8_t> frame);

// Completes the request in tx_buf: CRC of elements 0..L + 1 into L + 2 (low) and L + 3 (high),
// then tx_str = the stuffed, terminated frame. Returns false, with tx_str emptied and tx_buf
// untouched, when L is larger than tx_buf can hold.
bool complete_request_frame(LinkState& st);

// True when the two bytes after the data of the unstuffed frame at `start` are its CRC, low byte
// first. A pure check: no buffer is written. A frame that runs past the end of `frame` is false.
bool verify_crc(std::span<const std::uint8_t> frame, std::size_t start);

// Wire bytes of a frame with this code and data (CRC and stuffing added); empty when
// the data is longer than the length byte can say (255).
std::vector<std::uint8_t> build_frame(std::uint8_t code, std::span<const std::uint8_t> data);
