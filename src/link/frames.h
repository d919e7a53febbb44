#pragma once
// Whole-frame parsing of the interface's byte stream: unstuff, split at each unescaped 0xFF,
// check the length byte and the CRC. Replies, events and stream frames are all taken from here.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

// Status codes of a reply frame.
inline constexpr std::uint8_t kStatusReport = 3;
inline constexpr std::uint8_t kStatusAccepted = 4;
inline constexpr std::uint8_t kStatusRefused = 5;
// Codes of the unsolicited frames.
inline constexpr std::uint8_t kCodeEcgPacket = 6;
inline constexpr std::uint8_t kCodeMarkerFrame = 7;
inline constexpr std::uint8_t kCodeEvent = 8;
inline constexpr std::uint8_t kEcgPacketLength = 34;

struct Frame {
  std::uint8_t code = 0;    // request, status, event or stream code
  std::uint8_t length = 0;  // the length byte L as received
  std::vector<std::uint8_t> data;  // the L data bytes (what stood there when not whole)
  std::vector<std::uint8_t> bytes;  // unstuffed frame without terminator: code, L, data, CRC
  bool whole = false;   // exactly L + 4 bytes stood before the terminator
  bool crc_ok = false;  // whole and its CRC matches: the only frames anyone acts on
  std::size_t begin = 0;  // wire position where the frame starts in the parsed input
  std::size_t end = 0;    // wire position just after the terminator
};

struct FrameSplit {
  std::vector<Frame> frames;  // every terminated frame, in order, valid or not
  std::size_t consumed = 0;   // bytes up to and including the last terminator; the rest is a
                              // frame still arriving
};

// A frame cut off at the end of one read is kept for the next; a kept tail longer than this (a
// whole frame of 255 data bytes, every byte escaped) cannot be a frame still arriving.
inline constexpr std::size_t kLongestFrameCarry = 2 * (255 + 4) + 1;

// Splits raw port bytes into frames. Bytes before the first terminator of a stream joined in the
// middle of a frame come out as one invalid frame. An escape byte takes the next byte literally.
FrameSplit parse_frames(std::span<const std::uint8_t> bytes);

// The reply to a request: the first CRC-valid frame whose status is one of `statuses` and whose
// first data byte echoes `request_code`; nullptr when there is none.
const Frame* find_reply(const std::vector<Frame>& frames, std::uint8_t request_code,
                        std::initializer_list<std::uint8_t> statuses = {kStatusAccepted,
                                                                        kStatusRefused});

// A terminated frame that reads like that reply (status and echo match) but is not whole or fails
// its CRC; nullptr when there is none. Tells a damaged reply from no reply at all.
const Frame* find_damaged_reply(const std::vector<Frame>& frames, std::uint8_t request_code,
                                std::initializer_list<std::uint8_t> statuses = {kStatusAccepted,
                                                                                kStatusRefused});
