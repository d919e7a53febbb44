// Statistics requests as built in tx_buf and the decoding of the counter and page replies.
#include <gtest/gtest.h>

#include <vector>

#include "link/link_crc.h"
#include "logs/command_log_format.h"
#include "stats/stat_protocol.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// L at position 1 counts the bytes behind it, so code, L and body take L + 2 positions. For {7,
// 15} that is 17 bytes: the two in front, the 12 of header() and a three-byte operation. What lies
// behind them in tx_buf is not compared.
Bytes request(ProgramState& st) {
  const int L = st.tx_buf[1];
  return Bytes(st.tx_buf.begin(), st.tx_buf.begin() + L + 2);
}

// The defaults for id, hi and lo are the same 0x1C, 0x12 and 0x34 that header() writes out. Change
// them in both places or the request comparisons fail.
ProgramState implant(int family, int id = 0x1C, int hi = 0x12, int lo = 0x34) {
  ProgramState st;
  st.model_code = family;
  st.model_id_var = id;
  st.sn_hi = hi;
  st.sn_lo = lo;
  return st;
}

// The twelve bytes put in front of an operation in the expected requests. Only the tenth varies: 1
// for the single reads, pages and reset, 4 for the areas of a counter block.
Bytes header(std::uint8_t op_count) {
  return {39, 3, 3, 5, 3, 0x1C, 0x12, 0x34, 1, op_count, 1, 244};
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// An rx_buf of 101 positions holding the given frames (code, L, data, CRC, 0xFF) from 0.
std::array<std::uint8_t, 101> rx(std::initializer_list<Bytes> frames) {
  // Positions behind the last frame stay 0. A frame takes its own size plus four positions
  // (length, two CRC bytes, 0xFF), and the tests below work out start positions from that.
  std::array<std::uint8_t, 101> b{};
  std::size_t at = 0;
  for (const Bytes& f : frames) {
    // The caller gives code and data only; L is the count of data bytes, the echo of the request
    // included. {4, 7, 1, 2} therefore becomes 4, 3, 7, 1, 2 before the CRC.
    Bytes fr = {f[0], std::uint8_t(f.size() - 1)};
    fr.insert(fr.end(), f.begin() + 1, f.end());
    // The CRC is taken over code, length and data, before the trailer is added, and goes in low
    // byte first.
    const std::uint16_t crc = frame_crc(fr);
    fr.push_back(std::uint8_t(crc & 0xFF));
    fr.push_back(std::uint8_t(crc >> 8));
    fr.push_back(0xFF);
    // at() throws once the frames need more than 101 positions, so an oversized case fails instead
    // of writing past the array.
    for (std::uint8_t x : fr) b.at(at++) = x;
  }
  return b;
}

// Low byte first, as the single-chamber areas hold their counts; be() is the mirror for the dual
// reply. The width is given per call because the fields are 3, 4 or 5 bytes wide.
void le(Bytes& b, std::int64_t v, int w) {
  for (int k = 0; k < w; ++k) b.push_back(std::uint8_t((v >> (8 * k)) & 0xFF));
}
void be(Bytes& b, std::int64_t v, int w) {
  for (int k = w - 1; k >= 0; --k) b.push_back(std::uint8_t((v >> (8 * k)) & 0xFF));
}

}  // namespace

// The 27 asked for is the size of the dual counter block that the DualLayout test builds: 4 x 4 +
// 4 + 3 + 4 bytes.
TEST(StatRequest, DualFamiliesAskOneReadOf27Bytes) {
  for (int family : {5, 6, 7, 8, 10, 12, 24}) {
    ProgramState st = implant(family);
    build_stat_request(st);
    EXPECT_EQ(request(st), cat({{7, 15}, header(1), {201, 2, 27}})) << family;
  }
}

// The last numbers of a, b and c are the sizes of the areas: 17 + 17 + 18 = 52 bytes for families
// 13 and 11, 3 x 12 = 36 for 1, 9 and 0. The reply tests split Long52 and Short36 at the same
// places. The second number is where the area starts (0, 17, 34), and the second, third and fourth
// add up to 256 in every row, as in 17 + 16 + 223.
TEST(StatRequest, SingleFamiliesAskThreeAreasOfTheirCounterBlock) {
  struct Case {
    int family;
    Bytes a, b, c;
  };
  const Case cases[] = {
      {13, {53, 0, 16, 240, 2, 17}, {53, 17, 16, 223, 2, 17}, {53, 34, 17, 205, 2, 18}},
      {11, {53, 0, 16, 240, 2, 17}, {53, 17, 16, 223, 2, 17}, {53, 34, 17, 205, 2, 18}},
      {1, {53, 0, 11, 245, 2, 12}, {53, 12, 11, 233, 2, 12}, {53, 24, 11, 221, 2, 12}},
      {9, {53, 0, 11, 245, 2, 12}, {53, 12, 11, 233, 2, 12}, {53, 24, 11, 221, 2, 12}},
      {0, {53, 0, 11, 245, 2, 12}, {53, 12, 11, 233, 2, 12}, {53, 24, 11, 221, 2, 12}},
  };
  for (const Case& c : cases) {
    ProgramState st = implant(c.family);
    build_stat_request(st);
    // L is 56: three headers of 12, three operations of 6 and the two bytes 13 that separate them.
    EXPECT_EQ(request(st),
              cat({{7, 56}, header(4), c.a, {13}, header(4), c.b, {13}, header(4), c.c}))
        << c.family;
  }
}

// One state serves four requests in a row, so every build has to write its own code and length
// over the previous request. The reset operation is a byte longer than a page read, hence 16 in
// place of 15.
TEST(StatRequest, PageAndResetFrames) {
  ProgramState st = implant(28);
  build_page_request(st, 6);
  EXPECT_EQ(request(st), cat({{7, 15}, header(1), {203, 2, 15}}));
  build_page_request(st, 0);
  EXPECT_EQ(request(st), cat({{7, 15}, header(1), {201, 2, 40}}));
  build_page_request(st, 1);
  EXPECT_EQ(request(st), cat({{7, 15}, header(1), {202, 2, 40}}));
  build_reset_request(st);
  EXPECT_EQ(request(st), cat({{8, 16}, header(1), {85, 7, 0, 10}}));
}

// The dual block is big-endian and arrives in one frame. The same bytes are decoded twice, since
// only the family decides whether the fifth field is one 32-bit count or two 16-bit ones:
// 0x00050006 is 327686 on family 12, and 5 and 6 on family 24.
TEST(StatReply, DualLayoutAndTheAfCountOfFamily24) {
  Bytes d = {7};
  be(d, 1001, 4);        // V paced
  be(d, 1002, 4);        // V sensed
  be(d, 1003, 4);        // A paced
  be(d, 1004, 4);        // A sensed
  be(d, 0x00050006, 4);  // AT (32 bits), or AF 5 / AT 6 on family 24
  // 70000 does not fit in 16 bits, so a decoder that took only two of the three bytes would show
  // here.
  be(d, 70000, 3);       // noise
  be(d, 1007, 4);        // noise pacing
  const auto b = rx({cat({{4}, d})});

  StatCounts c;
  // Family 12 has no source for these two counters in its reply. The preset values prove that
  // decoding leaves them as they were.
  c.cnt_sens_120_140 = 77;
  c.cnt_sens_gt140 = 88;
  EXPECT_EQ(decode_stat_reply(b, 12, c), StatLayout::Dual);
  EXPECT_EQ(c.cnt_pace, 1001);
  EXPECT_EQ(c.cnt_sens_lt80, 1002);
  EXPECT_EQ(c.cnt_sens_80_100, 1003);
  EXPECT_EQ(c.cnt_sens_100_120, 1004);
  EXPECT_EQ(c.cnt_extra_sys, 0x00050006);
  EXPECT_EQ(c.cnt_noise, 70000);
  EXPECT_EQ(c.cnt_noise_pace, 1007);
  EXPECT_EQ(c.cnt_sens_120_140, 77);
  EXPECT_EQ(c.cnt_sens_gt140, 88);

  // Decodes into the same c, so cnt_sens_gt140 must now change from 88 to the upper half of the
  // split field.
  EXPECT_EQ(decode_stat_reply(b, 24, c), StatLayout::Dual);
  EXPECT_EQ(c.cnt_extra_sys, 6);
  EXPECT_EQ(c.cnt_sens_gt140, 5);
}

// Thirteen little-endian counts of four bytes, cut at 17 and 34 so that two fields straddle a
// frame border. 0x01020304 has byte 16 in the first frame and 17 to 19 in the second; 0x0A0B0C0D
// is split two and two between the second and third. Their bytes all differ, so a wrong join gives
// a wrong number.
TEST(StatReply, LongLayoutJoinsFieldsAcrossFrames) {
  Bytes area;
  for (std::int64_t v : std::initializer_list<std::int64_t>{10, 20, 30, 40, 0x01020304, 5, 6, 7,
                                                            0x0A0B0C0D, 9, 11, 12, 4000000000LL})
    le(area, v, 4);
  ASSERT_EQ(area.size(), 52u);
  const auto b = rx({cat({{3, 7}, Bytes(area.begin(), area.begin() + 17)}),
                     cat({{3, 7}, Bytes(area.begin() + 17, area.begin() + 34)}),
                     cat({{4, 7}, Bytes(area.begin() + 34, area.end())})});
  // Pins the positions: L is 18 (echo and 17 bytes), so the first frame fills 0 to 22. The second
  // starts at 23 with its data at 26, the third at 46 with its data at 49.
  ASSERT_EQ(b[1], 18);
  ASSERT_EQ(b[26], area[17]);
  ASSERT_EQ(b[49], area[34]);
  StatCounts c;
  EXPECT_EQ(decode_stat_reply(b, 13, c), StatLayout::Long52);
  // The pace count of this layout is the sum of the first five fields, not a field of its own.
  EXPECT_EQ(c.cnt_pace, 10 + 20 + 30 + 40 + 0x01020304);
  EXPECT_EQ(c.cnt_noise, 5);
  EXPECT_EQ(c.cnt_noise_pace, 6);
  EXPECT_EQ(c.cnt_extra_sys, 7);
  EXPECT_EQ(c.cnt_sens_lt80, 0x0A0B0C0D);
  EXPECT_EQ(c.cnt_sens_80_100, 9);
  EXPECT_EQ(c.cnt_sens_100_120, 11);
  EXPECT_EQ(c.cnt_sens_120_140, 12);
  // A count of 2^31 or more is kept, not taken as a failure.
  EXPECT_EQ(c.cnt_sens_gt140, 4000000000);
}

// Pace takes five bytes and noise three, then seven counts of four follow: 5 + 3 + 28 = 36. The
// cuts at 12 and 24 fall between fields here.
TEST(StatReply, ShortLayoutWithItsFortyBitPaceCount) {
  Bytes area;
  // The fifth byte is 1, so a decoder stopping at 32 bits would report 7.
  le(area, 0x0100000000LL + 7, 5);
  le(area, 300, 3);
  for (std::int64_t v : {4, 5, 6, 7, 8, 9, 10}) le(area, v, 4);
  ASSERT_EQ(area.size(), 36u);
  const auto b = rx({cat({{3, 7}, Bytes(area.begin(), area.begin() + 12)}),
                     cat({{3, 7}, Bytes(area.begin() + 12, area.begin() + 24)}),
                     cat({{4, 7}, Bytes(area.begin() + 24, area.end())})});
  StatCounts c;
  EXPECT_EQ(decode_stat_reply(b, 1, c), StatLayout::Short36);
  EXPECT_EQ(c.cnt_pace, 0x0100000000LL + 7);
  EXPECT_EQ(c.cnt_noise, 300);
  EXPECT_EQ(c.cnt_noise_pace, 4);
  EXPECT_EQ(c.cnt_extra_sys, 5);
  EXPECT_EQ(c.cnt_sens_lt80, 6);
  EXPECT_EQ(c.cnt_sens_80_100, 7);
  EXPECT_EQ(c.cnt_sens_100_120, 8);
  EXPECT_EQ(c.cnt_sens_120_140, 9);
  EXPECT_EQ(c.cnt_sens_gt140, 10);
}

// Two data bytes fit no layout of family 1. The result is None and the earlier count of 5
// survives, so a caller has to look at the return value to know whether the counters are fresh.
TEST(StatReply, UnknownLayoutLeavesTheCounters) {
  StatCounts c;
  c.cnt_pace = 5;
  EXPECT_EQ(decode_stat_reply(rx({{4, 7, 1, 2}}), 1, c), StatLayout::None);
  EXPECT_EQ(c.cnt_pace, 5);
}

TEST(StatReply, RefusalScanWalksTheFramesUpToPosition90) {
  EXPECT_EQ(scan_stat_refusal(std::array<std::uint8_t, 101>{}), StatRefusal::None);
  // Behind a frame of length 7 the refusal starts at position 12.
  auto b = rx({{4, 7, 1, 2, 3, 4, 5, 6}, {5, 7, 79}});
  // L is 7, so the first frame fills positions 0 to 11: code, length, seven data bytes, CRC and
  // 0xFF.
  ASSERT_EQ(b[12], 5);
  EXPECT_EQ(scan_stat_refusal(b), StatRefusal::NotInterrogated);
  // Refusals of both kinds: the lower one decides.
  EXPECT_EQ(scan_stat_refusal(rx({{5, 7, 78}, {5, 7, 79}})), StatRefusal::ReadError);
  // Counter bytes that happen to read like a refusal are counters.
  EXPECT_EQ(scan_stat_refusal(rx({{4, 7, 5, 0, 7, 79, 0}})), StatRefusal::None);
  // A refusal starting at 91 is past the scan; one at 90 is not.
  Bytes long_frame = {4, 7};
  long_frame.resize(87, 0);  // L = 86: the next frame starts at 91
  EXPECT_EQ(scan_stat_refusal(rx({long_frame, {5, 7, 100}})), StatRefusal::None);
  // One byte less gives L = 85 and a frame of 86 + 4 = 90 positions, so the refusal starts exactly
  // on the last position scanned.
  long_frame.resize(86);
  EXPECT_EQ(scan_stat_refusal(rx({long_frame, {5, 7, 100}})), StatRefusal::ReadError);
}

// The scan steps over a whole statistics reply (echo 7) to reach the reset's own answer (echo 8).
// In the last case 4, 0, 8 are data inside such a reply and must not pass for a finished reset.
TEST(StatReply, ResetReplyScan) {
  EXPECT_EQ(scan_reset_reply(rx({{4, 8}})), ResetReply::Done);
  EXPECT_EQ(scan_reset_reply(rx({{4, 7, 1, 2}, {4, 8}})), ResetReply::Done);
  EXPECT_EQ(scan_reset_reply(rx({{5, 8, 79}})), ResetReply::NotInterrogated);
  EXPECT_EQ(scan_reset_reply(rx({{5, 8, 100}})), ResetReply::Refused);
  EXPECT_EQ(scan_reset_reply(rx({{4, 7, 4, 0, 8}})), ResetReply::None);
}

// "#" and seven base-62 digits reach 62^7 - 1, about 3.5 x 10^12, which covers 40 bits in eight
// characters. "#6laZE" has the digits 6, 47, 36, 35, 14: 6 x 62^4 + 47 x 62^3 + 36 x 62^2 + 35 x
// 62 + 14 = 100000000.
TEST(StatCounterTexts, EveryDigitKeptInEightCharacters) {
  // Up to eight digits the plain text; beyond, "#" and base-62 digits (0-9, A-Z, a-z).
  struct Case {
    std::int64_t count;
    const char* text;
  } cases[] = {{0, "0"},
               {42, "42"},
               {99'999'999, "99999999"},
               {100'000'000, "#6laZE"},
               {100'070'234, "#6lsq2"},
               {123'456'789, "#8M0kX"},
               {4'294'967'295, "#4gfFC3"},
               {1'099'511'627'775, "#JMAIjoV"},  // the widest count a reply carries: 40 bits
               {-5, "0"}};
  for (const Case& k : cases) {
    StatCounts c;
    c.cnt_pace = k.count;
    c.cnt_sens_gt140 = k.count;
    const auto t = stat_counter_texts(c);
    EXPECT_EQ(t[0], k.text) << k.count;
    EXPECT_EQ(t[8], k.text) << k.count;
    EXPECT_LE(t[0].size(), 8);
    // Reading the text back must give the count again. The negative count is written as "0" and
    // comes back as 0, hence the max.
    EXPECT_EQ(stat_counter_value(t[0]), std::max<std::int64_t>(k.count, 0)) << k.count;
  }
  // Fields as older entries hold them, blank-padded, read as before.
  EXPECT_EQ(stat_counter_value("1234    "), 1234);
  EXPECT_EQ(stat_counter_value("        "), 0);
}

// The counts are big-endian: bytes 3 to 5 (00 01 00) give 256 and the last three (01 00 00) give
// 65536. The first count is 5, from 00 05 alone; bytes 0 to 2 read together would be 1280.
TEST(StatPages, OtherCountsExampleAndBlockSearch) {
  const Bytes page = {0x00, 0x05, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                      0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
  auto b = rx({{4, 7, 0, 0, 0}, cat({{4, 7}, page})});
  // The first frame is no page-6 block (its length byte is 4); the second one is.
  const auto at = find_page_block(b, 6);
  ASSERT_TRUE(at.has_value());
  // The first frame is five bytes plus four, so the block starts at 9. The decoder gets the data
  // from at + 3, behind code, length and echo.
  EXPECT_EQ(*at, 9u);
  StatCounts_N s;
  decode_page(std::span<const std::uint8_t>(b.data() + *at + 3, 15), 6, s);
  EXPECT_EQ(s.other_cnts, (std::array<std::int64_t, 5>{5, 256, 10, 0, 65536}));
  EXPECT_FALSE(find_page_block(rx({{4, 7, 1}}), 6).has_value());
}

// Entry type 61 holds four histograms of five big-endian counts, 20 bytes apiece. Type 65 stores
// its twelve episodes field by field, one byte each: all start days, later all start minutes, and
// so on. An unknown type such as 9 is refused.
TEST(StatPages, StoredEntriesDecodeLikeThePages) {
  std::array<std::uint8_t, 128> data{};
  for (int k = 0; k < 5; ++k) {
    data[std::size_t(4 * k + 3)] = std::uint8_t(k + 1);        // hist_ap
    data[std::size_t(20 + 4 * k + 3)] = std::uint8_t(k + 11);  // hist_as
    data[std::size_t(40 + 4 * k + 2)] = 1;                     // hist_vp = 256
    data[std::size_t(60 + 4 * k)] = 0x80;                      // hist_vs = 2^31
  }
  StatCounts_N s;
  ASSERT_TRUE(decode_stat_entry(data, 61, s));
  EXPECT_EQ(s.hist_ap, (std::array<std::int64_t, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(s.hist_as, (std::array<std::int64_t, 5>{11, 12, 13, 14, 15}));
  EXPECT_EQ(s.hist_vp[4], 256);
  EXPECT_EQ(s.hist_vs[0], 2147483648LL);

  std::array<std::uint8_t, 128> ep{};
  for (int j = 0; j < 12; ++j) {
    ep[std::size_t(j)] = std::uint8_t(j + 1);         // start day
    ep[std::size_t(48 + j)] = std::uint8_t(j + 30);   // start minute
    ep[std::size_t(60 + j)] = std::uint8_t(j + 2);    // end day
    ep[std::size_t(108 + j)] = std::uint8_t(j + 40);  // end minute
  }
  ASSERT_TRUE(decode_stat_entry(ep, 65, s));
  EXPECT_EQ(s.af_start_day[11], 12);
  EXPECT_EQ(s.af_start_min[0], 30);
  EXPECT_EQ(s.af_end_day[3], 5);
  EXPECT_EQ(s.af_end_min[11], 51);
  EXPECT_TRUE(at_episodes(s).empty());
  EXPECT_FALSE(decode_stat_entry(ep, 9, s));
}

// Raw values up to 75 read as 116 ohms, the same as raw 95; the curve starts at 76 with 40 and is
// held at 2000 from 162 on.
TEST(LeadImpedance, RawBytesToOhms) {
  const std::pair<int, int> table[] = {{0, 116},    {75, 116},   {76, 40},   {77, 47},
                                       {80, 62},    {90, 98},    {95, 116},  {100, 135},
                                       {120, 241},  {140, 475},  {150, 762}, {160, 1619},
                                       {161, 1809}, {162, 2000}, {255, 2000}};
  for (auto [raw, ohms] : table) EXPECT_EQ(lead_imp_ohms(raw), ohms) << raw;
  StatCounts_N s;
  s.imp_a_trend[2] = 76;
  s.imp_v_trend[2] = 162;
  s.imp_lv_trend[2] = 95;
  // This overload converts one trend entry of all three leads in place: the raw values are
  // replaced by ohms.
  lead_imp_ohms(s, 2);
  EXPECT_EQ(s.imp_a_trend[2], 40);
  EXPECT_EQ(s.imp_v_trend[2], 2000);
  EXPECT_EQ(s.imp_lv_trend[2], 116);
  lead_imp_ohms(s, 6);  // no such entry: nothing happens
}

// The frames of a counter reply, whole and in order, or the reply is no read.
struct WholeCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  int family;
  std::vector<std::pair<std::uint8_t, int>> frames;  // status and data bytes after the echo
  bool whole;
};

class StatReplyWhole : public testing::TestWithParam<WholeCase> {};

TEST_P(StatReplyWhole, ChecksEveryFrame) {
  std::vector<Bytes> frames;
  for (const auto& [status, n] : GetParam().frames) frames.push_back(cat({{status, 7}, Bytes(std::size_t(n), 1)}));
  std::array<std::uint8_t, 101> b{};
  // rx() takes an initializer list, whose length is fixed in the source, so each frame count needs
  // its own call. No frames leaves the buffer all zero; a case with four would end up there too
  // unless a branch is added.
  switch (frames.size()) {
    case 1: b = rx({frames[0]}); break;
    case 2: b = rx({frames[0], frames[1]}); break;
    case 3: b = rx({frames[0], frames[1], frames[2]}); break;
    default: break;
  }
  EXPECT_EQ(stat_reply_whole(b, GetParam().family), GetParam().whole);
}

// A whole reply needs the frame sizes of its own family, status 3 on the frames before the last
// and status 4 on the last. The failing cases break one of these at a time; short_with_long_frames
// is a proper long reply, yet wrong for family 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatReplyWhole,
    testing::Values(WholeCase{"long_whole", 25, {{3, 17}, {3, 17}, {4, 18}}, true},
                    WholeCase{"long_second_missing", 25, {{3, 17}, {4, 18}}, false},
                    WholeCase{"long_third_missing", 25, {{3, 17}, {3, 17}}, false},
                    WholeCase{"long_third_short", 25, {{3, 17}, {3, 17}, {4, 17}}, false},
                    WholeCase{"long_last_not_closing", 25, {{3, 17}, {3, 17}, {3, 18}}, false},
                    WholeCase{"short_whole", 1, {{3, 12}, {3, 12}, {4, 12}}, true},
                    WholeCase{"short_with_long_frames", 1, {{3, 17}, {3, 17}, {4, 18}}, false},
                    WholeCase{"dual_whole", 12, {{4, 27}}, true},
                    WholeCase{"dual_one_byte_short", 12, {{4, 26}}, false},
                    WholeCase{"nothing", 25, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });
