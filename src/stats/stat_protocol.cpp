/*
 * Builds the statistics requests in tx_buf and decodes what comes back in rx_buf. Each builder
 * lets put_header lay down the shared header and then adds its own operation bytes. rx_blocks
 * splits a reply into frames, and the completeness check, the refusal and reset scans and the page
 * search all work on its result. decode_stat_reply instead reads fixed positions, so its counters
 * are right only if stat_reply_whole holds. decode_page serves both a live page and a stored
 * entry, from which decode_stat_entry cuts the pages.
 */
#include "stats/stat_protocol.h"

#include "common/families.h"
#include "logs/command_log_format.h"

#include <QString>
#include <array>
#include <cmath>

#include "stats/stat_bytes.h"

namespace {

// Start byte, address block (model byte, serial high, serial low), operation block header.
void put_header(ProgramState& st, std::uint8_t code, std::uint8_t length, std::size_t at,
                std::uint8_t op_count) {
  auto& t = st.tx_buf;
  // Only the first block of a request, at position 2, writes the code and length; later blocks
  // must leave them alone.
  if (at == 2) {
    t[0] = code;
    t[1] = length;
  }
  // Twelve bytes, so a block at 2 fills 2..13 and its operation bytes start at 14.
  const std::array<std::uint8_t, 12> h = {39,
                                          3,
                                          3,
                                          5,
                                          3,
                                          std::uint8_t(st.model_id_var),
                                          std::uint8_t(st.sn_hi),
                                          std::uint8_t(st.sn_lo),
                                          1,
                                          op_count,
                                          1,
                                          244};
  for (std::size_t k = 0; k < h.size(); ++k) t[at + k] = h[k];
}

struct SubRead {
  // offset, count_less_one and check add up to 256 in each row, as in 17 + 16 + 223; changing an
  // offset or count means recomputing check.
  std::uint8_t offset, count_less_one, check, count;
};
// The three parts adjoin: 0..16, 17..33 and 34..51, 52 bytes in all, which are the thirteen 32-bit
// values of the Long52 layout.
constexpr std::array<SubRead, 3> kLongArea = {
    {{0, 16, 240, 17}, {17, 16, 223, 17}, {34, 17, 205, 18}}};
// Three parts of 12 bytes cover 0..35, the 36 bytes of the Short36 layout.
constexpr std::array<SubRead, 3> kShortArea = {
    {{0, 11, 245, 12}, {12, 11, 233, 12}, {24, 11, 221, 12}}};

// Indexed by page number. The block codes do not follow page order: page 2 has code 205 and page 6
// has 203.
constexpr std::array<StatPage, 13> kPages = {{{201, 40},
                                              {202, 40},
                                              {205, 16},
                                              {204, 30},
                                              {206, 36},
                                              {207, 24},
                                              {203, 15},
                                              {208, 36},
                                              {211, 24},
                                              {212, 36},
                                              {213, 24},
                                              {214, 36},
                                              {215, 24}}};

// The page stores columns, not records: twelve days, then twelve months, then twelve years.
// Episode 3 is therefore b[3], b[15] and b[27].
void episode_dates(std::span<const std::uint8_t> b, std::array<std::uint8_t, 12>& day,
                   std::array<std::uint8_t, 12>& month, std::array<std::uint8_t, 12>& year) {
  for (std::size_t j = 0; j < 12; ++j) {
    day[j] = b[j];
    month[j] = b[12 + j];
    year[j] = b[24 + j];
  }
}
void episode_times(std::span<const std::uint8_t> b, std::array<std::uint8_t, 12>& hour,
                   std::array<std::uint8_t, 12>& min) {
  for (std::size_t j = 0; j < 12; ++j) {
    hour[j] = b[j];
    min[j] = b[12 + j];
  }
}

}  // namespace

StatSet stat_set(int m) {
  if (is_old_two_chamber_family(m)) return StatSet::Dual;
  if (family_group(m) == FamilyGroup::SingleM || is_single_rr_family(m)) return StatSet::SingleLong;
  return StatSet::SingleShort;
}

void build_stat_request(ProgramState& st) {
  auto& t = st.tx_buf;
  if (stat_set(st.model_code) == StatSet::Dual) {
    put_header(st, kStatReadCode, 15, 2, 1);
    t[14] = 201;
    t[15] = 2;
    // The 27 data bytes plus the echo give the reply length 28 that stat_reply_whole and
    // decode_stat_reply expect.
    t[16] = 27;
    return;
  }
  const auto& area = stat_set(st.model_code) == StatSet::SingleLong ? kLongArea : kShortArea;
  for (std::size_t k = 0; k < 3; ++k) {
    // Blocks start at 2, 21 and 40: 18 bytes each plus one separator. The last ends at 57, which
    // makes the 56 bytes from position 2 on that the length byte states.
    const std::size_t at = 2 + 19 * k;
    if (k == 0) {
      put_header(st, kStatReadCode, 56, at, 4);
    } else {
      // The separator lies just before the block, at 20 and 39. The code and length passed next
      // are unused because at is not 2.
      t[at - 1] = 13;
      put_header(st, 0, 0, at, 4);
    }
    t[at + 12] = 53;
    t[at + 13] = area[k].offset;
    t[at + 14] = area[k].count_less_one;
    t[at + 15] = area[k].check;
    t[at + 16] = 2;
    t[at + 17] = area[k].count;
  }
}

// A page outside 0..12 throws std::out_of_range from stat_page before tx_buf is touched.
void build_page_request(ProgramState& st, int page) {
  const StatPage& p = stat_page(page);
  put_header(st, kStatReadCode, 15, 2, 1);
  st.tx_buf[14] = p.block_code;
  st.tx_buf[15] = 2;
  st.tx_buf[16] = std::uint8_t(p.n);
}

// The length 16 counts positions 2..17: the 12 header bytes and the four written here.
void build_reset_request(ProgramState& st) {
  put_header(st, kStatResetCode, 16, 2, 1);
  st.tx_buf[14] = 85;
  st.tx_buf[15] = 7;
  st.tx_buf[16] = 0;
  st.tx_buf[17] = 10;
}

std::vector<RxBlock> rx_blocks(std::span<const std::uint8_t> b, std::size_t last_pos) {
  std::vector<RxBlock> out;
  std::size_t pos = 0;
  while (pos <= last_pos && pos + 2 < b.size()) {
    const std::uint8_t status = b[pos];
    if (status != 3 && status != 4 && status != 5) break;
    // The length counts the echo and the data; two more bytes follow before the end byte. With
    // length 28 at position 0 the end byte is at 32 and the next frame starts at 33.
    const std::size_t end = pos + std::size_t(b[pos + 1]) + 4;  // the end byte
    // Without a valid end the start of the next frame is unknown, so the walk stops and keeps the
    // frames found so far.
    if (b[pos + 1] == 0 || end >= b.size() || b[end] != 0xFF) break;
    RxBlock f;
    f.pos = pos;
    f.status = status;
    f.length = b[pos + 1];
    f.echo = b[pos + 2];
    // Length 1 is the echo alone. In a status 4 frame this field is simply the first data byte.
    if (f.length >= 2) f.reason = b[pos + 3];
    out.push_back(f);
    pos = end + 1;
  }
  return out;
}

bool stat_reply_whole(std::span<const std::uint8_t> b, int model_code) {
  struct Expected {
    std::uint8_t status, length;
  };
  // Each length is the sub-read's count plus 1 for the echo: 17 + 1, 17 + 1 and 18 + 1 for the
  // long set.
  std::vector<Expected> expected;
  switch (stat_set(model_code)) {
    case StatSet::Dual: expected = {{4, 28}}; break;
    case StatSet::SingleLong: expected = {{3, 18}, {3, 18}, {4, 19}}; break;
    case StatSet::SingleShort: expected = {{3, 13}, {3, 13}, {4, 13}}; break;
  }
  std::vector<RxBlock> got;
  for (const RxBlock& f : rx_blocks(b, b.size()))
    if (f.echo == kStatReadCode) got.push_back(f);
  if (got.size() != expected.size()) return false;
  for (std::size_t k = 0; k < got.size(); ++k)
    if (got[k].status != expected[k].status || got[k].length != expected[k].length) return false;
  return true;
}

// A refusal with some other reason does not end the scan; a later frame can still decide it.
StatRefusal scan_stat_refusal(std::span<const std::uint8_t> b) {
  for (const RxBlock& f : rx_blocks(b, 90)) {
    if (f.status != 5 || f.echo != kStatReadCode) continue;
    if (f.reason == 79) return StatRefusal::NotInterrogated;
    if (f.reason == 100 || f.reason == 78) return StatRefusal::ReadError;
  }
  return StatRefusal::None;
}

// A frame for code 8 decides only with status 4 or 5; one with status 3 is passed over.
ResetReply scan_reset_reply(std::span<const std::uint8_t> b) {
  for (const RxBlock& f : rx_blocks(b, 97)) {
    if (f.echo != kStatResetCode) continue;
    if (f.status == 4) return ResetReply::Done;
    if (f.status == 5) return f.reason == 79 ? ResetReply::NotInterrogated : ResetReply::Refused;
  }
  return ResetReply::None;
}

StatLayout decode_stat_reply(std::span<const std::uint8_t> b, int model_code, StatCounts& c) {
  if (b.size() < 3) return StatLayout::None;
  // A value that could not be read leaves the counter as it was.
  auto set = [](std::int64_t& dst, std::optional<std::int64_t> v) {
    if (v) dst = *v;
  };
  // Frame data lie at 3..19, 26..42 and 49..66, with six bytes of framing between them. Values
  // that straddle a gap are gathered by position: the fifth pace part from 19 and 26..28, the
  // lowest sensed bin from 41, 42, 49 and 50.
  if (b[0] == 3 && b[1] == 18 && b[2] == 7) {
    // Thirteen 32-bit values over three frames; the first five are summed into the pace count.
    const auto p4 = le_value_at(b, {19, 26, 27, 28});
    std::int64_t sum = 0;
    bool whole = p4.has_value();
    for (std::size_t pos : {3u, 7u, 11u, 15u}) {
      const auto v = le_value(b, pos, 4);
      whole = whole && v.has_value();
      if (v) sum += *v;
    }
    // A partial sum would look like a real count, so the pace count changes only when all five
    // parts were read.
    if (whole) c.cnt_pace = sum + *p4;
    set(c.cnt_noise, le_value(b, 29, 4));
    set(c.cnt_noise_pace, le_value(b, 33, 4));
    set(c.cnt_extra_sys, le_value(b, 37, 4));
    set(c.cnt_sens_lt80, le_value_at(b, {41, 42, 49, 50}));
    set(c.cnt_sens_80_100, le_value(b, 51, 4));
    set(c.cnt_sens_100_120, le_value(b, 55, 4));
    set(c.cnt_sens_120_140, le_value(b, 59, 4));
    set(c.cnt_sens_gt140, le_value(b, 63, 4));
    return StatLayout::Long52;
  }
  if (b[0] == 4 && b[1] == 28 && b[2] == 7) {
    set(c.cnt_pace, be_value(b, 3, 4));
    set(c.cnt_sens_lt80, be_value(b, 7, 4));
    set(c.cnt_sens_80_100, be_value(b, 11, 4));
    set(c.cnt_sens_100_120, be_value(b, 15, 4));
    // Bytes 19..22 hold two 16-bit counts in these families and one 32-bit count in the others,
    // where cnt_sens_gt140 keeps its value. Neither form carries cnt_sens_120_140.
    if (is_dual_rr_am_family(model_code)) {
      set(c.cnt_extra_sys, be_value(b, 21, 2));
      set(c.cnt_sens_gt140, be_value(b, 19, 2));
    } else {
      set(c.cnt_extra_sys, be_value(b, 19, 4));
    }
    set(c.cnt_noise, be_value(b, 23, 3));
    set(c.cnt_noise_pace, be_value(b, 26, 4));
    return StatLayout::Dual;
  }
  // Twelve data bytes per frame, at 3..14, 21..32 and 39..50, so no value straddles a gap. The
  // first frame splits them 5 + 3 + 4.
  if (b[0] == 3 && b[1] == 13 && b[2] == 7) {
    set(c.cnt_pace, le_value(b, 3, 5));
    set(c.cnt_noise, le_value(b, 8, 3));
    set(c.cnt_noise_pace, le_value(b, 11, 4));
    set(c.cnt_extra_sys, le_value(b, 21, 4));
    set(c.cnt_sens_lt80, le_value(b, 25, 4));
    set(c.cnt_sens_80_100, le_value(b, 29, 4));
    set(c.cnt_sens_100_120, le_value(b, 39, 4));
    set(c.cnt_sens_120_140, le_value(b, 43, 4));
    set(c.cnt_sens_gt140, le_value(b, 47, 4));
    return StatLayout::Short36;
  }
  return StatLayout::None;
}

std::array<QString, 9> stat_counter_texts(const StatCounts& c) {
  // The order must match kStoredCounters, by which older_stat_entries assigns the fields when the
  // log is read back.
  const std::array<std::int64_t, 9> v = {c.cnt_pace,         c.cnt_noise,        c.cnt_noise_pace,
                                         c.cnt_extra_sys,    c.cnt_sens_lt80,    c.cnt_sens_80_100,
                                         c.cnt_sens_100_120, c.cnt_sens_120_140, c.cnt_sens_gt140};
  std::array<QString, 9> out;
  for (std::size_t k = 0; k < 9; ++k) out[k] = stat_counter_field(v[k]);
  return out;
}

const StatPage& stat_page(int page) { return kPages.at(std::size_t(page)); }

// Pages of one kind lie end to end. For kind 64, page 4 takes 0..35, page 5 takes 36..59, page 7
// takes 60..95 and page 8 takes 96..119.
int page_entry_offset(int page) {
  switch (page) {
    case 0:
      return 0;
    case 1:
      return 40;
    case 2:
      return 0;
    case 3:
      return 0;
    case 4:
      return 0;
    case 5:
      return 36;
    case 6:
      return 0;
    case 7:
      return 60;
    case 8:
      return 96;
    case 9:
      return 0;
    case 10:
      return 36;
    case 11:
      return 60;
    case 12:
      return 96;
  }
  return -1;
}

// The match rests on length, status and echo, and pages of equal size share these. The buffer must
// therefore hold the reply to the page that was asked for.
std::optional<std::size_t> find_page_block(std::span<const std::uint8_t> b, int page) {
  const int n = stat_page(page).n;
  for (const RxBlock& f : rx_blocks(b, 90))
    if (f.status == 4 && f.length == n + 1 && f.echo == kStatReadCode) return f.pos;
  return std::nullopt;
}

void decode_page(std::span<const std::uint8_t> d, int page, StatCounts_N& s) {
  // Too few bytes leave the statistics unchanged. The check also covers the unchecked dereference
  // in be below, since no case reads past n.
  if (d.size() < std::size_t(stat_page(page).n)) return;
  auto be = [&](std::size_t pos, int w) { return *be_value(d, pos, w); };
  switch (page) {
    case 0:
    case 1: {
      auto& paced = page == 0 ? s.hist_ap : s.hist_vp;
      auto& sensed = page == 0 ? s.hist_as : s.hist_vs;
      // Five paced counts fill bytes 0..19 and five sensed counts 20..39.
      for (std::size_t k = 0; k < 5; ++k) {
        paced[k] = be(4 * k, 4);
        sensed[k] = be(20 + 4 * k, 4);
      }
      break;
    }
    case 2:
      for (std::size_t k = 0; k < 4; ++k) s.av_cnts[k] = be(4 * k, 4);
      break;
    case 3:
      // Here each entry is a record of its own: five bytes, so entry 2 is at 10..14. The
      // impedances stay raw until lead_imp_ohms converts them.
      for (std::size_t j = 0; j < 6; ++j) {
        s.imp_trend_month[j] = d[5 * j];
        s.imp_trend_year[j] = d[5 * j + 1];
        s.imp_a_trend[j] = d[5 * j + 2];
        s.imp_v_trend[j] = d[5 * j + 3];
        s.imp_lv_trend[j] = d[5 * j + 4];
      }
      break;
    case 4:
      episode_dates(d, s.at_start_day, s.at_start_month, s.at_start_year);
      break;
    case 5:
      episode_times(d, s.at_start_hour, s.at_start_min);
      break;
    case 7:
      episode_dates(d, s.at_end_day, s.at_end_month, s.at_end_year);
      break;
    case 8:
      episode_times(d, s.at_end_hour, s.at_end_min);
      break;
    case 9:
      episode_dates(d, s.af_start_day, s.af_start_month, s.af_start_year);
      break;
    case 10:
      episode_times(d, s.af_start_hour, s.af_start_min);
      break;
    case 11:
      episode_dates(d, s.af_end_day, s.af_end_month, s.af_end_year);
      break;
    case 12:
      episode_times(d, s.af_end_hour, s.af_end_min);
      break;
    case 6:
      // The widths differ: 2 + 4 + 3 + 3 + 3 make up the 15 bytes of the page.
      s.other_cnts[0] = be(0, 2);
      s.other_cnts[1] = be(2, 4);
      s.other_cnts[2] = be(6, 3);
      s.other_cnts[3] = be(9, 3);
      s.other_cnts[4] = be(12, 3);
      break;
  }
}

bool decode_stat_entry(std::span<const std::uint8_t> data, int kind, StatCounts_N& s) {
  // The furthest page ends at 96 + 24 = 120, so this one check keeps each subspan below in range.
  if (data.size() < 120) return false;
  auto pages_at = [&](std::initializer_list<int> pages) {
    for (int p : pages)
      decode_page(data.subspan(std::size_t(page_entry_offset(p)), std::size_t(stat_page(p).n)), p,
                  s);
  };
  switch (kind) {
    case 61:
      pages_at({0, 1});
      return true;
    case 62:
      pages_at({2});
      return true;
    case 63:
      pages_at({3});
      return true;
    case 64:
      pages_at({4, 5, 7, 8});
      return true;
    case 65:
      pages_at({9, 10, 11, 12});
      return true;
    case 66:
      pages_at({6});
      return true;
  }
  return false;
}

// Call it once per entry after decoding: a second call would convert ohms as if they were raw
// bytes. An index outside 0..5 does nothing.
void lead_imp_ohms(StatCounts_N& s, int j) {
  if (j < 0 || j > 5) return;
  const auto k = std::size_t(j);
  s.imp_a_trend[k] = lead_imp_ohms(s.imp_a_trend[k]);
  s.imp_v_trend[k] = lead_imp_ohms(s.imp_v_trend[k]);
  s.imp_lv_trend[k] = lead_imp_ohms(s.imp_lv_trend[k]);
}
