// Step frames of the threshold test, byte by byte.

#include <gtest/gtest.h>

#include <vector>

#include "link/implant_requests.h"
#include "link/link_crc.h"
#include "threshold/step_frame.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a state whose bytes can be traced in a frame: serial 0x1234 splits into 0x12 and 0x34,
// and image element k holds 100 + k, so a frame byte of 119 came from element 19. The highest,
// 149, still fits a byte.
ProgramState implant(int family, int serial = 0x1234) {
  ProgramState st;
  st.model_code = family;
  st.model_id_var = 0x42;
  st.sn_hi = serial >> 8;
  st.sn_lo = serial & 0xFF;
  st.serial_no = serial;
  for (int k = 19; k <= 49; ++k) st.param_buf[k] = 100 + k;  // recognisable image bytes
  return st;
}

// The length byte counts what follows it, so the code and the length itself add two. The CRC is
// not part of this slice.
Bytes frame_of(const ProgramState& st) {
  const int L = st.tx_buf[1];
  return Bytes(st.tx_buf.begin(), st.tx_buf.begin() + L + 2);
}

// The wire form ends the frame, and its CRC is the link's over code, length and data.
void expect_complete(const ProgramState& st) {
  // The CRC is taken over the plain bytes and appended low byte first; stuffing comes last and so
  // covers the CRC too.
  const Bytes f = frame_of(st);
  const std::uint16_t crc = frame_crc(f);
  Bytes whole = f;
  whole.push_back(crc & 0xFF);
  whole.push_back(crc >> 8);
  EXPECT_EQ(st.tx_str, stuff_frame(whole));
}

// Codes 0, 14, 26 and 31 belong to no group. For such a family crcheck must fail and leave the
// send string empty, so that there is nothing to transmit.
TEST(ThresholdGroups, EveryFamilyCode) {
  const std::pair<int, ThrGroup> cases[] = {
      {0, ThrGroup::None},      {1, ThrGroup::Single},    {9, ThrGroup::Single},
      {11, ThrGroup::Single},   {5, ThrGroup::Dual},      {10, ThrGroup::Dual},
      {12, ThrGroup::DualRR},   {24, ThrGroup::DualRR},   {13, ThrGroup::SingleRR},
      {30, ThrGroup::SingleRR}, {16, ThrGroup::Plus},     {28, ThrGroup::Plus},
      {14, ThrGroup::None},     {26, ThrGroup::None},     {31, ThrGroup::None}};
  for (const auto& [code, group] : cases) EXPECT_EQ(thr_group(code), group) << code;
  ProgramState st;
  st.model_code = 14;
  EXPECT_FALSE(crcheck(st, ThrOption::Amplitude, 0).ok);
  EXPECT_TRUE(st.tx_str.empty());
}

// These requests are constants, so their CRC is not worked out when they are sent: an edit to the
// first five bytes needs bytes 5 and 6 recomputed, low byte first. Byte 7 stays 0xFF.
TEST(ThresholdFixedRequests, CarryTheLinkCrc) {
  for (const auto& req : {kThrNextRequest, kThrEndRequest}) {
    const Bytes body(req.begin(), req.begin() + 5);
    const std::uint16_t crc = frame_crc(body);
    EXPECT_EQ(req[5], crc & 0xFF);
    EXPECT_EQ(req[6], crc >> 8);
    EXPECT_EQ(req[7], 0xFF);
  }
}

// Expected layout of one family: n image bytes, L the length byte, op the byte at 14, pointer the
// last byte.
struct OpeningCase {
  int family;
  int n;
  int L;
  int op;
  int pointer;
};

// The frame is 19 head bytes, n image bytes, a block of five that names n twice, then the tail.
// For family 1, n is 7: the image fills 19 to 25, the five bytes 26 to 30, and the tail 31 to 57.
// Its pointer 47 counts from the byte before the data, so the 40 sits at index 48.
TEST(ThresholdOpeningForm, LayoutPerFamily) {
  const OpeningCase cases[] = {{1, 7, 56, 116, 47},   {4, 7, 56, 116, 47},   {9, 12, 61, 116, 52},
                               {11, 10, 59, 116, 50}, {12, 15, 57, 116, 48}, {24, 15, 57, 116, 48},
                               {13, 11, 54, 90, 48},  {30, 11, 54, 90, 48},  {16, 24, 60, 116, 54},
                               {21, 24, 60, 116, 54}};
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(c.family);
    ProgramState st = implant(c.family);
    ASSERT_TRUE(crcheck(st, ThrOption::Amplitude, 1).ok);
    const Bytes f = frame_of(st);
    ASSERT_EQ(int(f.size()), c.L + 2);
    const Bytes head = {
        27, std::uint8_t(c.L), 39, 3,  3, 5, 3, 0x42, 0x12, 0x34, 1, 1, 1, 244, std::uint8_t(c.op),
        1,  std::uint8_t(c.n), 1,  244};
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 19), head);
    // The image goes out unbroken and in order from element 19.
    for (int k = 0; k < c.n; ++k) EXPECT_EQ(f[19 + k], 119 + k);
    const int i = 19 + c.n;
    EXPECT_EQ(Bytes(f.begin() + i, f.begin() + i + 5),
              (Bytes{3, std::uint8_t(c.n), 4, 17, std::uint8_t(c.n)}));
    EXPECT_EQ(f[c.L + 1], c.pointer);
    // The pointer names the data position of the 40 that opens the last block.
    EXPECT_EQ(f[c.pointer + 1], 40);
    expect_complete(st);
  }
}

// Each slice starts at 19 + n + 5, right after the part LayoutPerFamily checks: 31, 35 and 39.
// Families 1 and 13 carry the block that begins with 16 both before and after the 40; family 12
// has it only after.
TEST(ThresholdOpeningForm, TailsAsListed) {
  ProgramState s1 = implant(1);
  ASSERT_TRUE(crcheck(s1, ThrOption::Amplitude, -1).ok);
  EXPECT_EQ(Bytes(s1.tx_buf.begin() + 31, s1.tx_buf.begin() + 58),
            (Bytes{1, 1, 1, 244, 54, 3,   1, 5, 1, 6, 16, 139, 3, 1,
                   5, 1, 6, 40,  16, 139, 3, 1, 5, 1, 6,  6,   47}));
  ProgramState s13 = implant(13);
  ASSERT_TRUE(crcheck(s13, ThrOption::Amplitude, -1).ok);
  EXPECT_EQ(Bytes(s13.tx_buf.begin() + 35, s13.tx_buf.begin() + 56),
            (Bytes{1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 16, 91, 2, 1, 40, 16, 91, 2, 1, 6, 48}));
  ProgramState s12 = implant(12);
  ASSERT_TRUE(crcheck(s12, ThrOption::Amplitude, 0).ok);
  EXPECT_EQ(Bytes(s12.tx_buf.begin() + 39, s12.tx_buf.begin() + 59),
            (Bytes{1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 40, 16, 139, 3, 1, 5, 1, 6, 6, 48}));
}

// In DDD the code follows the chamber: 53, 54 and 55 for 0, 1 and 2. In the other modes listed the
// mode wins: VVI gives 54 even with chamber 0, and AAI 53 even with chamber 2. The tail starts at
// 19 + 24 + 5 = 48, so the code is its second byte; length and pointer do not change with it.
TEST(ThresholdOpeningForm, PlusChamberCode) {
  struct Case {
    int mode;
    int chamber;
    int code;
  };
  const Case cases[] = {{kModeDDD, 2, 55}, {kModeDDD, 1, 54}, {kModeDDD, 0, 53},
                        {kModeVVI, 0, 54}, {kModeAAI, 2, 53}, {kModeVDD, -1, 55}};
  for (const Case& c : cases) {
    ProgramState st = implant(21);
    st.par.mode_idx = c.mode;
    ASSERT_TRUE(crcheck(st, ThrOption::Sensitivity, c.chamber).ok);
    EXPECT_EQ(st.tx_buf[49], c.code) << c.mode << " " << c.chamber;
    EXPECT_EQ(st.tx_buf[48], 16);
    EXPECT_EQ(st.tx_buf[1], 60);
    EXPECT_EQ(st.tx_buf[61], 54);
  }
}

// Element 22 lies within the seven image bytes family 1 sends, and 300 does not fit in one. The
// whole frame must be refused, not sent with a truncated value.
TEST(ThresholdOpeningForm, RefusesAnImageByteOutOfRange) {
  ProgramState st = implant(1);
  st.param_buf[22] = 300;
  EXPECT_FALSE(crcheck(st, ThrOption::Amplitude, -1).ok);
  EXPECT_TRUE(st.tx_str.empty());
}

// Setting the running flag is what selects the follow-up form over the opening one. The flag stays
// set on the caller's state, so later calls on it are follow-ups too.
Bytes followup(ProgramState& st, ThrOption o, int chamber) {
  st.thr.running = true;
  EXPECT_TRUE(crcheck(st, o, chamber).ok);
  expect_complete(st);
  return frame_of(st);
}

// Byte 13 is a check byte that brings register, value and itself to a multiple of 256: 45 + 6 +
// 205 = 256. These offsets do not fit the short form, which has its register at 4 and its value at
// 11.
void expect_value(const Bytes& f, int reg, int value) {
  EXPECT_EQ(f[3], reg);
  EXPECT_EQ(f[8], value);
  EXPECT_EQ((f[3] + f[8] + f[13]) % 256, 0);
}

// Bytes 8 and 13 are copied from the frame under test, so this pins only the fixed bytes around
// them; the value tests cover those two. In both forms the closing 18 points to the 40 at index
// 19.
TEST(ThresholdFollowUpForm, FixedBytes) {
  ProgramState st = implant(1);
  st.par.amp_a_idx = 3;
  const Bytes f = followup(st, ThrOption::Amplitude, -1);
  EXPECT_EQ(f, (Bytes{27, 27, 16, 45, 1,  1,  1,   244, f[8], 1, 1, 1, 244, f[13], 3,
                      1,  5,  1,  6,  40, 16, 139, 3,   1,    5, 1, 6, 6,   18}));
  ProgramState p = implant(16);
  const Bytes g = followup(p, ThrOption::Amplitude, 1);
  EXPECT_EQ(g, (Bytes{27,    24, 16, 45, 1, 1, 1,  244, g[8], 1, 1, 1, 244,
                      g[13], 3,  1,  5,  1, 6, 40, 16,  139,  2, 1, 6, 18}));
}

// The codes below are the value lists' as the pickers' buttons carry them: amplitude Tags by
// position (5: 198, 10: 203, 39: 232), the pulse-width Tag at 4 (5) and the sensitivity Tag at
// 3 (32).
TEST(ThresholdFollowUpForm, SingleChamberValuesComeFromTheListCodes) {
  // Single-chamber families take their values from the atrial fields, with chamber -1. The list's
  // code is sent, not the index: pulse-width index 4 goes out as 5.
  ProgramState st = implant(2);
  st.par.amp_a_idx = 5;
  st.par.pw_a_idx = 4;
  st.par.sens_a_idx = 3;
  // 198 And 63 = 6; check byte 256 - 45 - 6.
  EXPECT_EQ(followup(st, ThrOption::Amplitude, -1),
            (Bytes{27, 27, 16, 45, 1, 1, 1, 244, 6, 1, 1, 1, 244, 205, 3,
                   1,  5,  1,  6,  40, 16, 139, 3, 1, 5, 1, 6, 6, 18}));
  expect_value(followup(st, ThrOption::PulseWidth, -1), 23, 5);
  expect_value(followup(st, ThrOption::Sensitivity, -1), 26, 32 / 32);
}

// The ventricular channel adds 128 after the mask: 232 And 63 is 40, sent as 168 with check byte
// 43. The atrial value has no channel bit, so 11 goes out alone.
TEST(ThresholdFollowUpForm, DualRateResponsiveAmplitudeAboveIndex31) {
  ProgramState st = implant(12);
  st.par.amp_v_idx = 33;  // index 33 is the list's button 39: Tag 232, And 63 = 40
  expect_value(followup(st, ThrOption::Amplitude, 1), 45, 40 | 128);
  st.par.amp_a_idx = 10;  // Tag 203, And 63 = 11
  const Bytes f = followup(st, ThrOption::Amplitude, 0);
  expect_value(f, 45, 11);
  EXPECT_EQ(f[13], 256 - 45 - 11);
}

// The value is the index plus channel bits: none for the atrium, 128 for the ventricle, 64 for the
// LV. Family 19's pulse width is 5 + 128 = 133. The mode does not settle the channel alone: under
// AAI family 28 sends the atrial sensitivity, while family 21 with chamber 1 sends the ventricular
// one.
TEST(ThresholdFollowUpForm, ChannelBitsByGroupModeAndChamber) {
  struct Case {
    int family;
    int mode;
    int chamber;
    ThrOption o;
    int reg;
    int value;
  };
  // Working indexes below: pw a 3, v 5, lv 6; sens a 2, v 4; amp a 7, v 9, lv 11.
  const Case cases[] = {
      {28, kModeDDD, 0, ThrOption::PulseWidth, 23, 3},
      {19, kModeAAI, 0, ThrOption::PulseWidth, 23, 5 | 128},
      {21, kModeDDD, 2, ThrOption::PulseWidth, 23, 6 | 64},
      {21, kModeDDD, 2, ThrOption::Amplitude, 45, 11 | 64},
      {21, kModeVVI, 0, ThrOption::Amplitude, 45, 9 | 128},
      {21, kModeAAI, 1, ThrOption::Sensitivity, 26, 4 | 128},
      {28, kModeAAI, 0, ThrOption::Sensitivity, 26, 2},
      {12, kModeDDD, 1, ThrOption::PulseWidth, 23, 5 | 128},
      {24, kModeDDD, 0, ThrOption::Sensitivity, 26, 2},
      {24, kModeDDD, 1, ThrOption::Sensitivity, 26, 4 | 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family * 100 + c.mode * 10 + c.chamber);
    ProgramState st = implant(c.family);
    st.par.mode_idx = c.mode;
    // Within each option the indexes differ by channel, so a value taken from the wrong one shows.
    st.par.pw_a_idx = 3;
    st.par.pw_v_idx = 5;
    st.par.pw_lv_idx = 6;
    st.par.sens_a_idx = 2;
    st.par.sens_v_idx = 4;
    st.par.amp_a_idx = 7;
    st.par.amp_v_idx = 9;
    st.par.amp_lv_idx = 11;
    expect_value(followup(st, c.o, c.chamber), c.reg, c.value);
  }
}

// The short form reads the parameter image, not the working indexes. Family 25 with serial 1500
// sends 45 with bit 128 added, 173; with serial 2000 it sends plain 45. For family 27 the
// amplitude loses its top two bits, so 0xC0 + 17 goes out as 17, but the sensitivity 96 passes
// whole: a six-bit mask would make it 32.
TEST(ThresholdShortFollowUpForm, ValueFromTheImage) {
  ProgramState st = implant(25, 1500);
  st.param_buf[20] = 45;
  st.thr.running = true;
  ASSERT_TRUE(crcheck(st, ThrOption::PulseWidth, -1).ok);
  EXPECT_EQ(frame_of(st),
            (Bytes{27, 17, 13, 16, 23, 2, 1, 1, 1, 1, 244, 173, 40, 16, 91, 2, 1, 6, 11}));
  expect_complete(st);
  ProgramState s2 = implant(25, 2000);
  s2.param_buf[20] = 45;
  s2.thr.running = true;
  ASSERT_TRUE(crcheck(s2, ThrOption::PulseWidth, -1).ok);
  EXPECT_EQ(s2.tx_buf[11], 45);
  ProgramState s3 = implant(27);
  s3.param_buf[21] = 0xC0 | 17;
  s3.param_buf[24] = 96;
  s3.thr.running = true;
  ASSERT_TRUE(crcheck(s3, ThrOption::Amplitude, -1).ok);
  EXPECT_EQ(s3.tx_buf[4], 45);
  EXPECT_EQ(s3.tx_buf[11], 17);
  ASSERT_TRUE(crcheck(s3, ThrOption::Sensitivity, -1).ok);
  EXPECT_EQ(s3.tx_buf[4], 26);
  EXPECT_EQ(s3.tx_buf[11], 96);
}

// Family 7 gets the same request whether or not the test is running, so each of its steps carries
// all 11 image bytes. Unlike the other forms, this one ends without a pointer byte.
TEST(ThresholdProgrammingForm, IsTheProgrammingRequest) {
  for (bool running : {false, true}) {
    ProgramState st = implant(7);
    st.thr.running = running;
    ASSERT_TRUE(crcheck(st, ThrOption::PulseWidth, 1).ok);
    const Bytes f = frame_of(st);
    ASSERT_EQ(f.size(), 45u);
    EXPECT_EQ(f[0], 4);
    EXPECT_EQ(f[1], 43);
    EXPECT_EQ(Bytes(f.begin() + 14, f.begin() + 19), (Bytes{99, 1, 11, 1, 244}));
    for (int k = 0; k < 11; ++k) EXPECT_EQ(f[19 + k], 119 + k);
    EXPECT_EQ(Bytes(f.begin() + 30, f.end()),
              (Bytes{3, 11, 4, 17, 11, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6}));
    expect_complete(st);
  }
}

// The running flag is set by hand because followup() expects success. Index 200 has no code in the
// pulse-width list, so the step must fail with nothing left to send.
TEST(ThresholdFollowUpForm, RefusesAnIndexOutsideItsList) {
  ProgramState st = implant(1);
  st.par.pw_a_idx = 200;
  st.thr.running = true;
  EXPECT_FALSE(crcheck(st, ThrOption::PulseWidth, -1).ok);
  EXPECT_TRUE(st.tx_str.empty());
}

}  // namespace
