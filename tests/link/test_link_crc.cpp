/*
 * Pins the link's CRC and framing to fixed byte vectors, from single table entries up to whole
 * frames. The CRC starts at 0xFFFF and runs over code, length and data; its low byte goes out
 * first. complete_request_frame appends it to the plain bytes in tx_buf and puts the escaped,
 * FF-terminated form in tx_str, while build_frame must reach the same wire bytes from code and
 * data alone. verify_crc works on plain, unescaped bytes, so a completed tx_buf can be fed
 * straight back to it.
 */
#include <gtest/gtest.h>

#include <string>

#include "link/frames.h"
#include "link/link_crc.h"
#include "wire.h"

TEST(Crc, TableEntriesAndStandardCheckValue) {
  EXPECT_EQ(crc_entry(0), 0x0000);
  // Entry 1 equals the CCITT polynomial 0x1021 itself, so a wrong polynomial shows here first.
  EXPECT_EQ(crc_entry(1), 0x1021);
  EXPECT_EQ(crc_entry(0x80), 0x9188);
  EXPECT_EQ(crc_entry(0xFF), 0x1EF0);
  const std::string digits = "123456789";
  EXPECT_EQ(frame_crc(Bytes(digits.begin(), digits.end())), 0x29B1);
}

TEST(Crc, RunningValueOverTheHandshakeRequest) {
  const Bytes frame = hex("06 03 0C 00 00");
  // One value per byte, so a failure tells at which byte the sum goes astray. The last, 0x3234,
  // travels as 34 32.
  const std::uint16_t expected[] = {0x8136, 0x87CA, 0xEAE3, 0xBF64, 0x3234};
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    crc = crc_byte(crc, frame[i]);
    EXPECT_EQ(crc, expected[i]) << "after byte " << i;
  }
}

struct WireCase {
  const char* name;
  // The length byte L counts the data only: in "12 01 0B" it is 1, for 0B.
  const char* unstuffed;  // code, L, data
  // In data and CRC alike, 5C and FF are each preceded by 5C, which leaves a bare FF to mean end
  // of frame. F5 01 FF has CRC 0xE9FF, hence 5C FF, 5C FF, E9, then the closing FF.
  const char* wire;
};

class CrccalWire : public testing::TestWithParam<WireCase> {};

TEST_P(CrccalWire, RequestGoesOnTheWireAsExpected) {
  const WireCase& c = GetParam();
  LinkState st;
  const Bytes req = hex(c.unstuffed);
  // Only code, length and data are placed; the two CRC bytes after them are for
  // complete_request_frame to write.
  std::copy(req.begin(), req.end(), st.tx_buf.begin());
  ASSERT_TRUE(complete_request_frame(st));
  EXPECT_EQ(st.tx_str, hex(c.wire));
  const int L = req[1];
  EXPECT_TRUE(verify_crc(st.tx_buf, 0));
  EXPECT_EQ(build_frame(req[0], Bytes(req.begin() + 2, req.begin() + 2 + L)), hex(c.wire));
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, CrccalWire,
    testing::Values(
        WireCase{"handshake_first_step", "06 03 0C 00 00", "06 03 0C 00 00 34 32 FF"},
        WireCase{"handshake_second_step", "12 01 0B", "12 01 0B C5 63 FF"},
        WireCase{"identify", "02 03 27 02 03", "02 03 27 02 03 04 9B FF"},
        WireCase{"interface_version", "0E 01 0B", "0E 01 0B C7 55 FF"},
        WireCase{"ecg_gain_down", "15 02 2C F2", "15 02 2C F2 94 C1 FF"},
        WireCase{"escaped_data_5C", "F5 01 5C", "F5 01 5C 5C 76 6C FF"},
        WireCase{"escaped_data_and_crc_FF", "F5 01 FF", "F5 01 5C FF 5C FF E9 FF"},
        WireCase{"interrogate_model_28", "01 0D 27 02 03 05 01 1C 01 01 01 F4 1C 02 19",
                 "01 0D 27 02 03 05 01 1C 01 01 01 F4 1C 02 19 E4 C0 FF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Crccal, EmptyRequestIsFourBytesAndTerminated) {
  LinkState st;
  st.tx_buf[0] = 0x30;
  st.tx_buf[1] = 0;
  ASSERT_TRUE(complete_request_frame(st));
  const std::uint16_t crc = frame_crc(hex("30 00"));
  // With no data the CRC directly follows the length byte, at indexes 2 and 3.
  EXPECT_EQ(st.tx_buf[2], crc & 0xFF);
  EXPECT_EQ(st.tx_buf[3], crc >> 8);
  EXPECT_EQ(st.tx_str.back(), 0xFF);
  EXPECT_EQ(st.tx_str, stuff_frame(Bytes(st.tx_buf.begin(), st.tx_buf.begin() + 4)));
}

TEST(Crccal, LongestRequestFitsAndLongerIsRefused) {
  LinkState st;
  st.tx_buf[0] = 4;
  st.tx_buf[1] = kMaxRequestData;
  EXPECT_TRUE(complete_request_frame(st));
  EXPECT_TRUE(verify_crc(st.tx_buf, 0));

  st.tx_buf[1] = kMaxRequestData + 1;
  // Copied after the length is raised, so the last check proves that a refusal writes nothing to
  // tx_buf. tx_str still held the accepted frame, so finding it empty shows the refusal clears it.
  const auto with_long_length = st.tx_buf;
  EXPECT_FALSE(complete_request_frame(st));
  EXPECT_TRUE(st.tx_str.empty());
  EXPECT_EQ(st.tx_buf, with_long_length);
}

TEST(Varifycrc, ChecksBothBytesLowFirst) {
  const Bytes good = hex("06 03 0C 00 00 34 32");
  EXPECT_TRUE(verify_crc(good, 0));
  EXPECT_FALSE(verify_crc(hex("06 03 0C 00 00 32 34"), 0));  // swapped
  EXPECT_FALSE(verify_crc(hex("06 03 0C 00 00 34 33"), 0));  // high byte wrong
  EXPECT_FALSE(verify_crc(hex("06 03 0C 00 00 35 32"), 0));  // low byte wrong
  // At an offset, with bytes after it.
  EXPECT_TRUE(verify_crc(cat({hex("AA BB"), good, hex("FF 00")}), 2));
}

TEST(Varifycrc, SwappedCrcPassesOnlyWhenBothBytesAreEqual) {
  // Find a one-byte frame whose CRC has equal bytes: swapping them changes nothing.
  bool found = false;
  for (int code = 0; code < 256 && !found; ++code)
    for (int d = 0; d < 256 && !found; ++d) {
      const Bytes f = {std::uint8_t(code), 1, std::uint8_t(d)};
      const std::uint16_t crc = frame_crc(f);
      // Low and high byte must match, otherwise the reversed order appended below would rightly
      // fail.
      if ((crc & 0xFF) != (crc >> 8)) continue;
      found = true;
      EXPECT_TRUE(verify_crc(cat({f, {std::uint8_t(crc >> 8), std::uint8_t(crc & 0xFF)}}), 0));
    }
  // Without this, a search that found no such frame would pass having checked nothing.
  EXPECT_TRUE(found);
}

TEST(Varifycrc, FrameRunningPastTheBufferIsFalse) {
  // L = 3 calls for 2 + 3 + 2 = 7 bytes and only 6 are there.
  EXPECT_FALSE(verify_crc(hex("06 03 0C 00 00 34"), 0));  // high CRC byte missing
  EXPECT_FALSE(verify_crc(hex("06"), 0));
  EXPECT_FALSE(verify_crc(Bytes{}, 0));
  // Offset 7 equals the size, so not even the code byte can be read.
  EXPECT_FALSE(verify_crc(hex("06 03 0C 00 00 34 32"), 7));
  // L = 255 would need 259 bytes.
  EXPECT_FALSE(verify_crc(hex("06 FF 0C 00 00 34 32"), 0));
}

// Checking a reply must not spoil a request built meanwhile.
TEST(Varifycrc, LeavesTheTransmitBuffersAlone) {
  LinkState st;
  const Bytes req = hex("12 01 0B");
  std::copy(req.begin(), req.end(), st.tx_buf.begin());
  ASSERT_TRUE(complete_request_frame(st));
  const auto tx_buf = st.tx_buf;
  const auto tx_str = st.tx_str;
  EXPECT_TRUE(verify_crc(hex("06 03 0C 00 00 34 32"), 0));
  EXPECT_EQ(st.tx_buf, tx_buf);
  EXPECT_EQ(st.tx_str, tx_str);
}

TEST(BuildFrame, DataLongerThanTheLengthByteIsRefused) {
  // 256 does not fit in the one-byte length; 255 is the largest that does, and must survive the
  // round trip through parse_frames.
  EXPECT_TRUE(build_frame(4, Bytes(256, 1)).empty());
  const Bytes longest = build_frame(4, Bytes(255, 1));
  const FrameSplit s = parse_frames(longest);
  ASSERT_EQ(s.frames.size(), 1u);
  EXPECT_TRUE(s.frames[0].crc_ok);
  EXPECT_EQ(s.frames[0].data, Bytes(255, 1));
}
