/*
 * Checks how parse_frames cuts a byte stream into frames and how find_reply and find_damaged_reply
 * search the result. The parser unstuffs each frame, marks whether its length fits (whole) and
 * whether its CRC holds (crc_ok), and reports through consumed how far it got. Bytes of a frame
 * still arriving stay outside both frames and consumed. The search functions then work on the
 * frame list alone, by status code and by the echoed request code in the first data byte.
 */
#include <gtest/gtest.h>

#include "link/frames.h"
#include "link/link_crc.h"
#include "wire.h"

namespace {
Bytes ecg_packet(std::uint8_t fill = 0x40) { return build_frame(kCodeEcgPacket, Bytes(34, fill)); }
// Code 07, length 2, data 35 00, then the CRC 41ED with its low byte first and the terminator:
// seven bytes on the wire.
const Bytes kIdleMarker = hex("07 02 35 00 ED 41 FF");
Bytes first_bytes(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + n); }
}  // namespace

TEST(ParseFrames, SplitsAStreamPairAndAReply) {
  const Bytes reply = build_frame(4, hex("0E 01 02 03 04"));
  const Bytes input = cat({ecg_packet(), kIdleMarker, reply});
  const FrameSplit s = parse_frames(input);
  ASSERT_EQ(s.frames.size(), 3u);
  EXPECT_EQ(s.consumed, input.size());
  EXPECT_EQ(s.frames[0].code, kCodeEcgPacket);
  EXPECT_EQ(s.frames[0].data.size(), 34u);
  EXPECT_EQ(s.frames[1].code, kCodeMarkerFrame);
  EXPECT_EQ(s.frames[1].data, hex("35 00"));
  EXPECT_EQ(s.frames[2].data, hex("0E 01 02 03 04"));
  for (const Frame& f : s.frames) EXPECT_TRUE(f.whole && f.crc_ok);
  // begin and end are offsets in the stuffed input, with end exclusive: the packet fills 0 to 38
  // (34 data bytes plus 5), the marker 39 to 45.
  EXPECT_EQ(s.frames[1].begin, 39u);
  EXPECT_EQ(s.frames[1].end, 46u);
}

TEST(ParseFrames, UnstuffsEscapedBytesAndDoesNotSplitAtAnEscapedEnd) {
  // Both special values occur in the data: 5C, the escape itself, and FF, the terminator. An FF
  // behind an escape must not end the frame, and the closing FF tests this right before the CRC.
  const Bytes data = hex("5C FF 5C 00 FF");
  const Bytes wire = build_frame(4, data);
  const FrameSplit s = parse_frames(wire);
  ASSERT_EQ(s.frames.size(), 1u);
  EXPECT_EQ(s.frames[0].data, data);
  EXPECT_TRUE(s.frames[0].crc_ok);
  // The CRC bytes themselves escaped: F5 01 FF has CRC E9FF.
  const FrameSplit t = parse_frames(hex("F5 01 5C FF 5C FF E9 FF"));
  ASSERT_EQ(t.frames.size(), 1u);
  // bytes holds the frame without escapes and without its terminator, CRC included.
  EXPECT_EQ(t.frames[0].bytes, hex("F5 01 FF FF E9"));
  EXPECT_TRUE(t.frames[0].crc_ok);
}

TEST(ParseFrames, KeepsAFrameStillArrivingOutOfTheResult) {
  const Bytes reply = build_frame(4, hex("0E 01 02 03 04"));
  // The last three bytes of the reply are missing. consumed stops at 7, behind the marker, so a
  // caller can keep the rest and parse it again once more bytes have come.
  const Bytes input = cat({kIdleMarker, Bytes(reply.begin(), reply.end() - 3)});
  const FrameSplit s = parse_frames(input);
  ASSERT_EQ(s.frames.size(), 1u);
  EXPECT_EQ(s.consumed, kIdleMarker.size());
  // An escape as the very last byte belongs to the frame still arriving.
  const FrameSplit e = parse_frames(cat({kIdleMarker, hex("04 01 5C")}));
  EXPECT_EQ(e.frames.size(), 1u);
  EXPECT_EQ(e.consumed, kIdleMarker.size());
}

struct BadFrameCase {
  const char* name;
  Bytes wire;
  // True when the length byte matches the data present, even if the CRC is wrong.
  bool whole;
};

class ParseBadFrames : public testing::TestWithParam<BadFrameCase> {};

// Each input ends in a terminator, so it has to give exactly one frame, reported as invalid and
// not dropped.
TEST_P(ParseBadFrames, IsNeverValid) {
  const FrameSplit s = parse_frames(GetParam().wire);
  ASSERT_EQ(s.frames.size(), 1u);
  EXPECT_EQ(s.frames[0].whole, GetParam().whole);
  EXPECT_FALSE(s.frames[0].crc_ok);
}

// The sound frame behind the first four cases is 06 03 0C 00 00 34 32 FF. The first two spoil only
// the CRC and stay whole; the next two declare 4 or 2 data bytes where 3 are present. In the tail
// case 00 would be the code and 34 a length of 52, which cannot fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseBadFrames,
    testing::Values(BadFrameCase{"crc_damaged", hex("06 03 0C 00 00 34 33 FF"), true},
                    BadFrameCase{"crc_swapped", hex("06 03 0C 00 00 32 34 FF"), true},
                    BadFrameCase{"length_too_large", hex("06 04 0C 00 00 34 32 FF"), false},
                    BadFrameCase{"length_too_small", hex("06 02 0C 00 00 34 32 FF"), false},
                    BadFrameCase{"tail_of_a_frame_joined_late", hex("00 34 32 FF"), false},
                    BadFrameCase{"lone_terminator", hex("FF"), false},
                    BadFrameCase{"code_only", hex("06 FF"), false},
                    BadFrameCase{"garbage_longer_than_any_frame", cat({Bytes(600, 0x11), hex("FF")}), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseFrames, ResynchronisesAfterGarbage) {
  // The garbage has no terminator of its own: the marker frame it runs into is still found.
  const Bytes input = cat({hex("12 34 00 35 00"), kIdleMarker, kIdleMarker});
  const FrameSplit s = parse_frames(input);
  ASSERT_EQ(s.frames.size(), 3u);
  EXPECT_FALSE(s.frames[0].crc_ok);
  // The garbage frame ends at 5, where the marker begins, although the first terminator in the
  // input comes only at the end of that marker.
  EXPECT_EQ(s.frames[0].end, 5u);
  EXPECT_TRUE(s.frames[1].crc_ok);
  EXPECT_EQ(s.frames[1].code, kCodeMarkerFrame);
  EXPECT_TRUE(s.frames[2].crc_ok);
}

// Whatever stands before a reply without a terminator of its own: the reply is still found,
// whole, and what came before it is one invalid frame.
struct LeadInCase {
  const char* name;
  Bytes before;
};

class ReplyAfterLeadIn : public testing::TestWithParam<LeadInCase> {};

TEST_P(ReplyAfterLeadIn, IsFoundWhole) {
  const Bytes reply = build_frame(4, hex("0E 03 0C 04 D2"));
  // The markers on both sides check that parsing is in step before the lead-in and again after the
  // reply.
  const Bytes input = cat({kIdleMarker, GetParam().before, reply, kIdleMarker});
  const FrameSplit s = parse_frames(input);
  const Frame* r = find_reply(s.frames, 0x0E);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->data, hex("0E 03 0C 04 D2"));
  // A stray escape just before the reply is read as escaping its status byte: the frame then
  // starts at that escape.
  const std::size_t reply_at = kIdleMarker.size() + GetParam().before.size();
  EXPECT_EQ(r->end, reply_at + reply.size());
  EXPECT_LE(r->begin, reply_at);
  EXPECT_GE(r->begin + 1, reply_at);
  EXPECT_EQ(s.consumed, input.size());
  EXPECT_TRUE(s.frames.back().crc_ok);
}

// Several lead-ins look like frames: 04 is itself a reply status, and 04 05 0E 03 matches the
// first four bytes of the real reply. The parser therefore cannot settle on the first plausible
// start; the frame that ends at the terminator with a valid CRC has to win.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyAfterLeadIn,
    testing::Values(
        LeadInCase{"three_stray_bytes", hex("11 22 33")},
        LeadInCase{"one_stray_byte", hex("04")},
        LeadInCase{"stray_escape_last", hex("11 5C")},
        LeadInCase{"start_of_a_reply_cut_short", hex("04 05 0E 03")},
        LeadInCase{"stream_packet_cut_short", first_bytes(ecg_packet(), 20)},
        LeadInCase{"marker_frame_without_terminator", hex("07 02 35 00 ED 41")},
        LeadInCase{"garbage_longer_than_any_frame", Bytes(700, 0x21)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseFrames, ADamagedReplyAfterStrayBytesIsStillTold) {
  Bytes damaged = build_frame(4, hex("01 2A 01 02"));
  damaged[damaged.size() - 2] ^= 0x01;  // the CRC high byte
  const FrameSplit s = parse_frames(cat({hex("11 22"), damaged}));
  EXPECT_EQ(find_reply(s.frames, 1), nullptr);
  const Frame* d = find_damaged_reply(s.frames, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->data, hex("01 2A 01 02"));
}

// Seven frames compete, and the order decides. The damaged one, the packet, the event and the echo
// of 14 drop out for request 1. Without a status list the report (3) is passed over as well, so
// the refusal (5) wins over the later acceptance (4); with a list, only the statuses named in it
// count.
TEST(FindReply, TakesTheFirstValidFrameWithMatchingStatusAndEcho) {
  const Bytes damaged = hex("04 02 01 99 00 00 FF");
  const Bytes event = build_frame(kCodeEvent, hex("01 0C"));
  const Bytes other_echo = build_frame(4, hex("0E 01"));
  const Bytes report = build_frame(3, hex("01 07"));
  const Bytes refused = build_frame(5, hex("01 4F"));
  const Bytes accepted = build_frame(4, hex("01 2A 01 02"));
  const FrameSplit s =
      parse_frames(cat({damaged, ecg_packet(0x04), event, other_echo, report, refused, accepted}));

  const Frame* r = find_reply(s.frames, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->code, kStatusRefused);
  EXPECT_EQ(r->data, hex("01 4F"));

  r = find_reply(s.frames, 1, {kStatusAccepted});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->data, hex("01 2A 01 02"));

  r = find_reply(s.frames, 1, {kStatusReport});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->data, hex("01 07"));

  EXPECT_EQ(find_reply(s.frames, 2), nullptr);
  EXPECT_NE(find_reply(s.frames, 14), nullptr);
}

// find_damaged_reply reports only frames whose CRC fails: an intact reply gives null there, just
// as a damaged one gives null from find_reply. The echo code still has to match.
TEST(FindReply, ADamagedReplyIsToldApartFromNone) {
  Bytes damaged = build_frame(4, hex("01 2A 01 02"));
  damaged[damaged.size() - 3] ^= 0x10;  // a CRC byte
  const FrameSplit s = parse_frames(cat({kIdleMarker, damaged}));
  EXPECT_EQ(find_reply(s.frames, 1), nullptr);
  const Frame* d = find_damaged_reply(s.frames, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->code, kStatusAccepted);
  EXPECT_EQ(find_damaged_reply(s.frames, 2), nullptr);
  EXPECT_EQ(find_damaged_reply(parse_frames(build_frame(4, hex("01 2A"))).frames, 1), nullptr);
}

TEST(FindReply, IgnoresReplyBytesInsideStreamSamples) {
  // ECG samples that spell an accepted reply to request 1.
  Bytes samples(34, 0x40);
  // Status 4, length 3, echo 1: read on their own these bytes would start a reply, but they lie
  // inside a valid packet and must not be taken out of it.
  samples[5] = 4;
  samples[6] = 3;
  samples[7] = 1;
  const FrameSplit s = parse_frames(cat({build_frame(kCodeEcgPacket, samples), kIdleMarker}));
  EXPECT_EQ(find_reply(s.frames, 1), nullptr);
}
