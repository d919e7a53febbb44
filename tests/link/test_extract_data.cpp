/*
 * Checks how extract_frame picks valid replies out of raw link bytes and lays them, unstuffed,
 * into rx_buf. The tests load wire bytes into a LinkState through read, run the extraction and
 * compare the start of rx_buf with a frame rebuilt by unstuffed. The copied count and verify_crc
 * at offset 0 have to agree: when nothing was copied, the check on the buffer fails.
 */
#include <gtest/gtest.h>

#include "link/extract_data.h"
#include "link/frames.h"
#include "link/link_crc.h"
#include "wire.h"

namespace {

Bytes ecg_packet() { return build_frame(kCodeEcgPacket, Bytes(34, 0x40)); }
Bytes marker_one() { return build_frame(kCodeMarkerFrame, hex("35")); }  // 07 01 35 ..

// The reader's side: rx_raw holds what was read, n_rx the bound (count or count - 1).
LinkState read(const Bytes& input, bool count_minus_one = false) {
  LinkState st;
  st.rx_raw = input;
  st.n_rx = int(input.size()) - (count_minus_one ? 1 : 0);
  return st;
}

Bytes rx(const LinkState& st, std::size_t n) { return Bytes(st.rx_buf.begin(), st.rx_buf.begin() + n); }

// Unstuffed frame with terminator, as it stands in rx_buf.
Bytes unstuffed(std::uint8_t code, const Bytes& data) {
  Bytes f = {code, std::uint8_t(data.size())};
  f.insert(f.end(), data.begin(), data.end());
  // The CRC covers code, length and data in unstuffed form, so it is taken before the CRC bytes
  // (low byte first) and the terminator are appended.
  const std::uint16_t crc = frame_crc(f);
  f.push_back(crc & 0xFF);
  f.push_back(crc >> 8);
  f.push_back(0xFF);
  return f;
}

}  // namespace

// Both bounds must give the same result, so a bound one short of the count may not lose the
// reply's terminator. Five data bytes plus code, length, two CRC bytes and terminator make the 10
// bytes compared; rx_buf[2] is the echo byte.
TEST(ExtractData, PassesOverThePacketAndMarkerFrameToTheReply) {
  const Bytes reply = hex("0E 01 02 03 04");
  for (bool minus_one : {false, true}) {
    LinkState st = read(cat({ecg_packet(), marker_one(), build_frame(4, reply)}), minus_one);
    const ExtractResult r = extract_frame(st);
    EXPECT_EQ(r.copied, 1);
    EXPECT_EQ(rx(st, 10), unstuffed(4, reply));
    EXPECT_TRUE(verify_crc(st.rx_buf, 0));
    EXPECT_EQ(st.rx_buf[2], 0x0E);
  }
}

TEST(ExtractData, UnstuffsAnEscapedByteInTheReply) {
  const Bytes reply = hex("01 5C 07 08");
  const Bytes wire = build_frame(4, reply);
  ASSERT_EQ(wire[3], 0x5C);
  ASSERT_EQ(wire[4], 0x5C);
  LinkState st = read(wire);
  extract_frame(st);
  EXPECT_EQ(rx(st, 9), unstuffed(4, reply));  // single 0x5C, the rest shifted down by one
}

TEST(ExtractData, AReplyCutShortIsNotTakenAndTheCheckFails) {
  const Bytes wire = build_frame(4, hex("01 02 03 04"));
  LinkState st = read(wire);
  // Only the bound is shortened; the full frame still stands in rx_raw, so a copy here would mean
  // the bound was ignored.
  st.n_rx = int(wire.size()) - 4;  // the CRC bytes lie beyond the reader's bound
  EXPECT_EQ(extract_frame(st).copied, 0);
  EXPECT_FALSE(verify_crc(st.rx_buf, 0));
  EXPECT_EQ(rx(st, 8), Bytes(8, 0));
}

// Each reply takes 2 + 5 = 7 bytes, so 14 bytes without a gap show that the marker frame between
// them leaves no trace in rx_buf.
TEST(ExtractData, CopiesTwoRepliesOneAfterTheOther) {
  const Bytes a = hex("06 01");
  const Bytes b = hex("12 01");
  LinkState st = read(cat({build_frame(4, a), marker_one(), build_frame(4, b)}));
  EXPECT_EQ(extract_frame(st).copied, 2);
  EXPECT_EQ(rx(st, 14), cat({unstuffed(4, a), unstuffed(4, b)}));
}

// Each rejected frame fails for its own reason: wrong CRC, a length of 100, an echo code outside
// the list, a code that is no reply status. Status 5 is taken just like status 4.
TEST(ExtractData, PassesOverFramesThatAreNotValidReplies) {
  const Bytes damaged = hex("04 02 01 00 12 34 FF");
  const Bytes long_reply = build_frame(4, cat({hex("01"), Bytes(99, 0)}));  // L = 100
  const Bytes unlisted_echo = build_frame(4, hex("03 00"));
  const Bytes event = build_frame(kCodeEvent, hex("01"));  // an event echoing nothing
  const Bytes good = hex("01 22 01 02");
  LinkState st = read(cat({damaged, long_reply, unlisted_echo, event, build_frame(5, good)}));
  EXPECT_EQ(extract_frame(st).copied, 1);
  EXPECT_EQ(rx(st, 9), unstuffed(5, good));
}

TEST(ExtractData, ClearsTheBufferFirstSoAnOldReplyIsNeverTaken) {
  LinkState st = read(build_frame(4, hex("01 22")));
  extract_frame(st);
  ASSERT_TRUE(verify_crc(st.rx_buf, 0));
  st.rx_raw = cat({ecg_packet(), marker_one()});
  st.n_rx = int(st.rx_raw.size());
  EXPECT_EQ(extract_frame(st).copied, 0);
  EXPECT_FALSE(verify_crc(st.rx_buf, 0));
}

TEST(ExtractData, NeverWritesPastTheBuffer) {
  // The second big reply would end at byte 132 and does not fit. It must not be copied in part,
  // hence the zero at index 66, and the short third reply is not copied after it either.
  const Bytes big = cat({hex("07"), Bytes(60, 0x33)});  // 66 bytes in rx_buf
  LinkState st = read(cat({build_frame(4, big), build_frame(4, big), build_frame(4, hex("01"))}));
  const ExtractResult r = extract_frame(st);
  EXPECT_EQ(r.copied, 1);
  EXPECT_TRUE(r.overflow);
  EXPECT_EQ(rx(st, 66), unstuffed(4, big));
  EXPECT_EQ(st.rx_buf[66], 0);
}

// Zeroing the copied bytes in rx_raw keeps a second extraction from finding the same reply again;
// bytes of skipped frames stay as they were.
TEST(ExtractData, ClearsTheRawBytesItCopied) {
  const Bytes marker = marker_one();
  const Bytes reply = build_frame(4, hex("01 22"));
  LinkState st = read(cat({marker, reply}));
  extract_frame(st);
  EXPECT_EQ(Bytes(st.rx_raw.begin(), st.rx_raw.begin() + marker.size()), marker);
  EXPECT_EQ(Bytes(st.rx_raw.begin() + marker.size(), st.rx_raw.end()), Bytes(reply.size(), 0));
}

TEST(ExtractData, ABoundBeyondTheBytesReadIsHarmless) {
  LinkState st = read(build_frame(4, hex("01 22")));
  st.n_rx = 5000;
  EXPECT_EQ(extract_frame(st).copied, 1);
  st.n_rx = -3;
  EXPECT_EQ(extract_frame(st).copied, 0);
}

TEST(ReplyEchoCodes, AreTheListedRequestCodes) {
  int count = 0;
  // The bool result adds 0 or 1, so count is the number of accepted codes over the whole byte
  // range.
  for (int c = 0; c < 256; ++c) count += is_reply_echo_code(std::uint8_t(c));
  EXPECT_EQ(count, 24);
  for (int c : {1, 2, 4, 14, 101}) EXPECT_TRUE(is_reply_echo_code(std::uint8_t(c)));
  for (int c : {0, 3, 5, 12, 99, 102}) EXPECT_FALSE(is_reply_echo_code(std::uint8_t(c)));
}
