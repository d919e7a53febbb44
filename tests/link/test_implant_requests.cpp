/*
 * Checks, byte by byte, the requests that are built for an implant from the program state. Each
 * builder fills tx_buf with code, length and data; complete_request_frame then turns this into the
 * wire form in tx_str, with CRC and terminator. Most tests compare the unfinished frame through
 * tx, a few the finished one through wire_of. Model code, identification byte, serial bytes and
 * param_buf have to be set in the state before a builder is called, since the frames are filled
 * from them.
 */
#include <gtest/gtest.h>

#include "common/program_state.h"
#include "link/implant_requests.h"
#include "link/link_crc.h"
#include "models/nominal_sets.h"
#include "wire.h"

namespace {

Bytes tx(const LinkState& st) {
  // The length byte counts the data only, so code and length add 2; the CRC is not yet in tx_buf.
  const int len = st.tx_buf[1] + 2;
  return Bytes(st.tx_buf.begin(), st.tx_buf.begin() + len);
}

Bytes wire_of(LinkState& st) {
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
  // Bytes does not allow.
  EXPECT_TRUE(complete_request_frame(st));
  return st.tx_str;
}

}  // namespace

TEST(ImplantRequests, InterrogationOfFamily28OnTheWire) {
  ProgramState st;
  // The returned count, 25, is also the last data byte, 0x19. The two 1C bytes have different
  // sources: the first is the identification byte 28, the second the operation, also 28 for this
  // family.
  EXPECT_EQ(build_interrogation(st, 28, 0), 25);
  EXPECT_EQ(wire_of(st), hex("01 0D 27 02 03 05 01 1C 01 01 01 F4 1C 02 19 E4 C0 FF"));
}

TEST(ImplantRequests, InterrogationOperationAndCountByIdentificationByte) {
  struct Case { int id; int previous; int op; int count; };
  const Case cases[] = {
      {6, 0, 156, 12}, {7, 0, 156, 12}, {8, 0, 156, 12}, {9, 0, 156, 12}, {26, 0, 156, 12},
      {14, 0, 156, 9}, {46, 0, 156, 14}, {12, 0, 28, 16}, {24, 0, 28, 16}, {13, 0, 28, 14},
      {25, 0, 28, 14}, {27, 0, 28, 14}, {29, 0, 28, 14}, {30, 0, 28, 14}, {16, 0, 28, 25},
      {19, 0, 28, 25}, {21, 0, 28, 25}, {28, 0, 28, 25},
      // a byte without an entry keeps the previous attempt's count (0 on the first)
      {5, 0, 156, 0}, {5, 14, 156, 14}, {99, 25, 156, 25}};
  for (const Case& c : cases) {
    ProgramState st;
    EXPECT_EQ(build_interrogation(st, c.id, c.previous), c.count) << c.id;
    EXPECT_EQ(tx(st), (Bytes{1, 13, 39, 2, 3, 5, 1, std::uint8_t(c.id), 1, 1, 1, 244,
                             std::uint8_t(c.op), 2, std::uint8_t(c.count)}))
        << c.id;
  }
}

// Recomputes length and CRC from the data alone, so a change to one of the constant frames that
// leaves its CRC behind shows up here.
TEST(ImplantRequests, FixedInterrogationFramesCarryTheirOwnCrc) {
  EXPECT_EQ(build_frame(2, hex("27 02 03")), Bytes(kIdentifyFrame.begin(), kIdentifyFrame.end()));
  EXPECT_EQ(build_frame(6, hex("0C 00 00")),
            Bytes(kHandshakeStep1Frame.begin(), kHandshakeStep1Frame.end()));
  EXPECT_EQ(build_frame(18, hex("0B")),
            Bytes(kHandshakeStep2Frame.begin(), kHandshakeStep2Frame.end()));
}

// n is the number of image bytes. They are copied from param_buf[19] on to the same index in
// tx_buf, between a 19-byte head and a 15-byte tail. For n = 7 the length is 39, the tail starts
// at p = 26 and the frame has 41 bytes.
TEST(ImplantRequests, ProgrammingLayoutByFamily) {
  struct Case { int model_code; int n; };
  const Case cases[] = {{1, 7}, {4, 7}, {9, 12}, {11, 10}, {5, 11}, {10, 11}, {13, 11}, {30, 11},
                        {12, 15}, {24, 15}, {16, 24}, {19, 24}, {21, 24}, {28, 24}};
  for (const Case& c : cases) {
    ProgramState st;
    st.model_code = c.model_code;
    st.model_id_var = 0x2A;
    st.sn_hi = 0x12;
    st.sn_lo = 0x34;
    // Neighbouring values differ by 7 modulo 256, so an image shifted by one place would be
    // noticed; the mask keeps every value within a byte.
    for (int k = 0; k < 151; ++k) st.param_buf[k] = (k * 7) & 0xFF;
    ASSERT_TRUE(build_programming(st)) << c.model_code;
    const int n = c.n, p = n + 19;
    Bytes want = {4, std::uint8_t(n + 32), 39, 3, 3, 5, 3, 0x2A, 0x12, 0x34, 1, 1, 1, 244, 99,
                  1, std::uint8_t(n), 1, 244};
    for (int k = 19; k < p; ++k) want.push_back(std::uint8_t(st.param_buf[k]));
    // n appears twice more in the tail, besides the head and the length byte; all of them have to
    // change together.
    for (int b : {3, n, 4, 17, n, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6}) want.push_back(std::uint8_t(b));
    EXPECT_EQ(tx(st), want) << c.model_code;
    EXPECT_EQ(int(want.size()), p + 15);  // last element p + 14 = L + 1
  }
}

TEST(ImplantRequests, ProgrammingFamily9HasL44) {
  ProgramState st;
  st.model_code = 9;
  for (int k = 19; k <= 30; ++k) st.param_buf[k] = 100 + k;
  ASSERT_TRUE(build_programming(st));
  EXPECT_EQ(st.tx_buf[1], 44);
  for (int k = 19; k <= 30; ++k) EXPECT_EQ(st.tx_buf[k], 100 + k);
  EXPECT_EQ(Bytes(st.tx_buf.begin() + 31, st.tx_buf.begin() + 46),
            (Bytes{3, 12, 4, 17, 12, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6}));
}

TEST(ImplantRequests, ProgrammingRefusesWhatItCannotSend) {
  ProgramState st;
  st.model_code = 28;
  // Index 30 lies inside the image of family 28, which covers 19 to 42.
  st.param_buf[30] = 256;  // not a byte
  st.tx_buf.fill(0xAA);
  EXPECT_FALSE(build_programming(st));
  st.param_buf[30] = 0;
  st.model_code = 0;  // no layout
  EXPECT_FALSE(build_programming(st));
  // The fill pattern is intact after both refusals, so the checks come before the first write to
  // tx_buf.
  for (std::uint8_t b : st.tx_buf) EXPECT_EQ(b, 0xAA);
}

// The urgent head has no serial bytes and is two shorter than the programming head: param_buf[19]
// lands in tx_buf[17]. With 15 image bytes the length is 15 + 30 = 45, and the tail starts at 32.
TEST(ImplantRequests, UrgentAddressedFamily12CopiesTheImage) {
  ProgramState st;
  st.model_code = 12;
  st.model_id_var = 12;
  for (int k = 19; k <= 33; ++k) st.param_buf[k] = k;
  ASSERT_EQ(urgent_byte_count(12), 15);
  ASSERT_TRUE(build_urgent_addressed(st, 15));
  EXPECT_EQ(st.tx_buf[0], 11);
  EXPECT_EQ(st.tx_buf[1], 45);
  EXPECT_EQ(Bytes(st.tx_buf.begin() + 2, st.tx_buf.begin() + 17),
            (Bytes{39, 3, 3, 5, 1, 12, 1, 1, 1, 244, 99, 1, 15, 1, 244}));
  for (int k = 0; k < 15; ++k) EXPECT_EQ(st.tx_buf[17 + k], 19 + k);
  EXPECT_EQ(Bytes(st.tx_buf.begin() + 32, st.tx_buf.begin() + 47),
            (Bytes{3, 15, 4, 15, 15, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6}));
}

// The count is 11 or 15 for seven of the codes and 0 for the others tried. The unaddressed frame
// is built from a fresh state, so it needs neither model nor serial.
TEST(ImplantRequests, UrgentFormByFamily) {
  for (int code : {5, 6, 7, 8, 10}) EXPECT_EQ(urgent_byte_count(code), 11) << code;
  for (int code : {12, 24}) EXPECT_EQ(urgent_byte_count(code), 15) << code;
  for (int code : {0, 1, 2, 9, 11, 13, 16, 25, 28, 30}) EXPECT_EQ(urgent_byte_count(code), 0) << code;
  ProgramState st;
  build_urgent_unaddressed(st);
  EXPECT_EQ(wire_of(st), hex("0B 1E 10 4B 01 01 01 F4 4C 01 01 01 F4 36 03 01 25 43 16 05 01 06 06 "
                             "1B 1E 01 05 01 06 13 00 00 28 8A FF"));
}

TEST(ImplantRequests, ResetOfFamily25) {
  ProgramState st;
  // Has to run before build_reset: the identification byte 0x19, family 25, gets into the frame
  // through the state it prepares.
  POR_qorR(st);
  ASSERT_TRUE(build_reset(st));
  EXPECT_EQ(tx(st), hex("0A 0D 27 02 03 05 01 19 01 01 01 F4 1C 02 0E"));
}

// reset_defined and build_reset must agree on each code from 0 to 46. For a code without a reset
// the first byte of tx_buf stays 0, so no frame is begun.
TEST(ImplantRequests, ResetOnlyForItsFamilies) {
  for (int code = 0; code <= 46; ++code) {
    const bool defined = code == 13 || code == 16 || code == 19 || code == 21 || code == 25 ||
                         code == 27 || code == 28 || code == 29 || code == 30;
    ProgramState st;
    st.model_code = code;
    st.model_id_var = code;
    EXPECT_EQ(reset_defined(code), defined) << code;
    EXPECT_EQ(build_reset(st), defined) << code;
    if (!defined) { EXPECT_EQ(st.tx_buf[0], 0) << code; }
  }
}

// The two serial bytes follow the identification byte 25. As in the programming frame, the byte
// before it is 3; the frames without a serial have 1 there.
TEST(ImplantRequests, ResetConfirmationIsAddressedWithTheSerial) {
  ProgramState st;
  st.model_id_var = 25;
  st.sn_hi = 0x01;
  st.sn_lo = 0xF4;
  build_reset_confirmation(st);
  EXPECT_EQ(tx(st), (Bytes{9, 28, 39, 3, 3, 5, 3, 25, 0x01, 0xF4, 1, 1, 1, 244, 151, 3, 1, 5, 1,
                           151, 1, 1, 1, 244, 151, 3, 1, 5, 1, 6}));
}

TEST(ImplantRequests, ActivityLongFormOnlyForFamilies13And25) {
  struct Case { int code; Bytes tail; };
  const Case cases[] = {{13, {1, 1, 1, 244, 122, 2, 2}}, {25, {1, 1, 1, 244, 122, 2, 2}},
                        {28, {16, 169, 2, 1}}, {27, {16, 169, 2, 1}}, {16, {16, 169, 2, 1}}};
  for (const Case& c : cases) {
    ProgramState st;
    st.model_code = c.code;
    st.model_id_var = c.code;
    st.sn_hi = 0x12;
    st.sn_lo = 0x34;
    build_activity(st);
    // The addressed part is 8 bytes long, so the length is 15 with the seven-byte tail and 12 with
    // the four-byte one.
    Bytes want = {101, std::uint8_t(8 + c.tail.size()), 39, 3, 3, 5, 3, std::uint8_t(c.code), 0x12,
                  0x34};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(tx(st), want) << c.code;
  }
}
