/*
 * Reads bit fields out of a byte image whose first byte is element 19, and compares an image
 * before a command with the one after it. Every read goes through at(), and nothing is kept
 * between calls. dual_values() maps controls to their bits, and unread_dual_values() finds the
 * codes outside the lists. unread_values_changed() joins the two to report unread values that a
 * command altered. The three "following" functions find rewrites that come with any programming
 * and return them as masks of the bits that differ.
 */
#include "dual_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace explorer {

namespace {

// The mode codes of element 24 (bits 0..5) and whether the rate's count leaves the AV delay out
// (OVO and OAO share code 36; both leave it out).
struct ModeCode {
  int code;
  bool av_in_interval;
};
constexpr std::array<ModeCode, 11> kModes{{{16, false},  // VVI
                                          {24, false},  // VOO
                                          {20, false},  // VVT
                                          {36, true},   // OVO, OAO
                                          {0, false},   // AAI
                                          {8, false},   // AOO
                                          {4, false},   // AAT
                                          {48, true},   // DDD
                                          {33, true},   // VDD
                                          {40, true},   // DOO
                                          {34, true}}};  // DDI

// The paced AV delays, ms, by index.
constexpr std::array<int, 15> kAvDelays{63, 78, 94, 109, 125, 141, 156, 172, 188, 203, 219, 234, 250, 266, 281};

// The basic intervals of the rate list, ms.
constexpr std::array<int, 51> kIntervals{2003, 1878, 1769, 1659, 1581, 1503, 1425, 1362, 1300, 1253, 1206,
                                         1159, 1112, 1066, 1034, 1003, 987,  972,  956,  941,  925,  909,
                                         894,  878,  862,  847,  831,  816,  800,  784,  769,  753,  737,
                                         722,  706,  691,  675,  659,  644,  628,  612,  597,  581,  566,
                                         550,  534,  519,  503,  487,  472,  456};

// Gives -1 for an element past the end of the image; one below 19 wraps to a huge index and gives
// -1 too. Test for absence before masking, since -1 & 63 is 63 and looks like a real code.
int at(const std::vector<std::uint8_t>& image, int element) {
  const std::size_t i = std::size_t(element - 19);
  return i < image.size() ? image[i] : -1;
}

// Ignores bits 6 and 7 of element 24. Null means either a missing element or a code outside
// kModes; otherwise the pointer is into the constant table and stays valid.
const ModeCode* mode_of(const std::vector<std::uint8_t>& image) {
  const int e = at(image, 24);
  if (e < 0) return nullptr;
  for (const ModeCode& m : kModes)
    if (m.code == (e & 63)) return &m;
  return nullptr;
}

bool rate_code(int code) { return code >= 25 && code <= 63; }

// Good for comparing two images only: each masked byte gets its own eight bits and is not shifted
// down to its mask. With element 28 bit 7 and element 29 bit 6 set, the family 7 amplitude gives
// 0x4080.
int bits_of(const std::vector<std::uint8_t>& image, const DualValue& v) {
  int out = 0, shift = 0;
  for (const auto& [element, mask] : v.bits) {
    out |= (at(image, element) & mask) << shift;
    shift += 8;
  }
  return out;
}

// The numbers are decimal and the bits stay where they sit in the byte: a paced delay nibble of 3
// prints as "element 19 48".
QString hex(const std::vector<std::uint8_t>& image, const DualValue& v) {
  QStringList parts;
  for (const auto& [element, mask] : v.bits)
    parts << QStringLiteral("element %1 %2").arg(element).arg(at(image, element) & mask);
  return parts.join(", ");
}

// In families 5 and 10 nibble 15 is index 0 and nibble 4 is index 11, so 0 to 3 are unread. In the
// others only 15 is.
bool pulse_width_read(int family, int nibble) {
  // Families 5 and 10 send 15 - index over twelve values; 6, 7 and 8 the index over fifteen.
  return family == 5 || family == 10 ? nibble >= 4 : nibble <= 14;
}

}  // namespace

bool is_dual_image_family(int family) {
  return family == 5 || family == 6 || family == 7 || family == 8 || family == 10;
}

std::vector<DualValue> dual_values(int family) {
  if (!is_dual_image_family(family)) return {};
  // These two families hold a second amplitude bit per chamber in element 29, at the position the
  // other chamber uses in element 28.
  const bool with_35 = family == 7 || family == 8;
  std::vector<DualValue> v{
      {QStringLiteral("paced_av_delay_button"), {{19, 0xF0}}},
      {QStringLiteral("sensed_av_delay_button"), {{19, 0x0F}}},
      {QStringLiteral("refractory_button"), {{21, 0xF0}}},
      {QStringLiteral("ventricular_refractory_button"), {{21, 0x0F}}},
      {QStringLiteral("pulse_width_button"), {{22, 0xF0}}},
      {QStringLiteral("ventricular_pulse_width_button"), {{22, 0x0F}}},
      {QStringLiteral("blanking_button"), {{23, 0xC0}}},
      {QStringLiteral("ventricular_sensitivity_button"), {{23, 0x38}}},
      {QStringLiteral("sensitivity_button"), {{23, 0x07}}},
      {QStringLiteral("mode_button"), {{24, 0x3F}}},
      {QStringLiteral("rate_bpm_button"), {{25, 0x7F}}},
      {QStringLiteral("upper_rate_button"), {{26, 0x3F}}},
      {QStringLiteral("upper_rate_mode_button"), {{26, 0xC0}}},
      {QStringLiteral("amplitude_button"), with_35 ? std::vector<std::pair<int, int>>{{28, 0x80}, {29, 0x40}}
                                                   : std::vector<std::pair<int, int>>{{28, 0x80}}},
      {QStringLiteral("ventricular_amplitude_button"), with_35 ? std::vector<std::pair<int, int>>{{28, 0x40}, {29, 0x80}}
                                                               : std::vector<std::pair<int, int>>{{28, 0x40}}},
  };
  // The dynamic rates: family 6 keeps none of its own.
  if (family != 6) {
    v.push_back({QStringLiteral("dynamic_rate1_button"), {{27, 0x3F}}});
    // The mask stops at bit 5 because bits 6 and 7 of element 28 belong to the amplitudes.
    v.push_back({QStringLiteral("dynamic_rate2_button"), {{28, 0x3F}}});
  }
  return v;
}

std::optional<int> dual_basic_interval(int family, const std::vector<std::uint8_t>& image) {
  if (!is_dual_image_family(family) || at(image, 25) < 0) return std::nullopt;
  const ModeCode* mode = mode_of(image);
  if (!mode) return std::nullopt;
  // Bit 7 is not part of the count. A count of 52 gives 53 * 15.625 = 828.125, cut to 828 ms; in
  // DDD with paced nibble 9 (index 8, 188 ms) the result is 1016 ms.
  int ms = int(std::floor(15.625 * ((at(image, 25) & 127) + 1)));
  if (mode->av_in_interval) {
    // The nibble is stored as index + 1, so 0 becomes -1 and gives no interval.
    const int av = (at(image, 19) >> 4) - 1;
    if (av < 0 || av >= int(kAvDelays.size())) return std::nullopt;
    ms += kAvDelays[std::size_t(av)];
  }
  return ms;
}

std::set<QString> unread_dual_values(int family, const std::vector<std::uint8_t>& image) {
  std::set<QString> out;
  // Element 30 present means all the elements read below are present too, so their masks never
  // work on -1. A shorter image reports nothing.
  if (!is_dual_image_family(family) || at(image, 30) < 0) return out;
  if (!mode_of(image)) out.insert(QStringLiteral("mode_button"));
  // With no interval, from an unknown mode or a needed paced delay of 0, the rate is not reported;
  // the mode or delay is reported instead.
  if (const std::optional<int> ms = dual_basic_interval(family, image)) {
    bool listed = false;
    // The count's grid seldom meets a listed interval exactly, hence the 5 ms. In VVI a count of
    // 63 gives 1000 ms and matches 1003; a count of 64 gives 1015 ms and matches nothing.
    for (int t : kIntervals) listed = listed || std::abs(*ms - t) <= 5;
    if (!listed) out.insert(QStringLiteral("rate_bpm_button"));
  }
  if (!rate_code(at(image, 26) & 63)) out.insert(QStringLiteral("upper_rate_button"));
  if (family != 6) {
    if (!rate_code(at(image, 27) & 63)) out.insert(QStringLiteral("dynamic_rate1_button"));
    if (!rate_code(at(image, 28) & 63)) out.insert(QStringLiteral("dynamic_rate2_button"));
  }
  if ((at(image, 19) >> 4) == 0) out.insert(QStringLiteral("paced_av_delay_button"));
  // Unlike the paced delay, the sensed one is stored as the plain index, 0 to 14, so 15 is the
  // code outside the list.
  if ((at(image, 19) & 15) == 15) out.insert(QStringLiteral("sensed_av_delay_button"));
  if (!pulse_width_read(family, at(image, 22) >> 4)) out.insert(QStringLiteral("pulse_width_button"));
  if (!pulse_width_read(family, at(image, 22) & 15)) out.insert(QStringLiteral("ventricular_pulse_width_button"));
  return out;
}

QStringList unread_values_changed(int family, const std::vector<std::uint8_t>& before,
                                  const std::vector<std::uint8_t>& after, const std::set<QString>& chosen) {
  QStringList out;
  const std::set<QString> unread = unread_dual_values(family, before);
  const auto was_chosen = [&](const QString& control) {
    if (chosen.count(control)) return true;
    // The rate shows twice: in bpm and as its interval.
    return control == QStringLiteral("rate_bpm_button") && chosen.count(QStringLiteral("rate_ms_button"));
  };
  for (const DualValue& v : dual_values(family)) {
    // The rate's count is judged by the interval it stands for (below): a count made anew for
    // another AV delay that keeps the interval keeps the rate.
    if (!unread.count(v.control) || was_chosen(v.control) || v.control == QStringLiteral("rate_bpm_button")) continue;
    if (bits_of(before, v) != bits_of(after, v))
      out << QStringLiteral("%1, not read (%2), became %3").arg(v.control, hex(before, v), hex(after, v));
  }
  if (unread.count(QStringLiteral("rate_bpm_button")) && !was_chosen(QStringLiteral("rate_bpm_button"))) {
    // In DDD, count 52 with 188 ms is 1016 ms and count 51 with 203 ms is 1015 ms: the count
    // differs but the rate is kept.
    const std::optional<int> was = dual_basic_interval(family, before), now = dual_basic_interval(family, after);
    // A count made anew for another AV delay lands on the 15.625 ms grid: within half a step.
    if (was && (!now || std::abs(*now - *was) > 8))
      out << QStringLiteral("the basic interval, not read (%1 ms), became %2")
                 .arg(*was)
                 .arg(now ? QStringLiteral("%1 ms").arg(*now) : QStringLiteral("no interval a list holds"));
  }
  return out;
}

std::vector<std::pair<int, int>> dual_rates_following_upper_rate(int family, const std::vector<std::uint8_t>& before,
                                                                 const std::vector<std::uint8_t>& after) {
  // Family 6 keeps no dynamic rates of its own.
  if (!is_dual_image_family(family) || family == 6 || at(before, 28) < 0 || at(after, 28) < 0) return {};
  // Off: the sensed delay and both steps are the paced delay (stored + 1).
  const int paced = (at(before, 19) >> 4) - 1;
  // Element 19 = 0x98 with element 20 = 0x88 passes: paced nibble 9 is index 8, and the other
  // three nibbles are 8.
  if (paced < 0 || (at(before, 19) & 15) != paced || (at(before, 20) & 15) != paced || (at(before, 20) >> 4) != paced)
    return {};
  const int upper = at(before, 26) & 63;
  if (!rate_code(upper) || (at(after, 26) & 63) != upper) return {};
  const int following = std::min(upper + 1, 63);
  std::vector<std::pair<int, int>> out;
  for (const int element : {27, 28}) {
    const int was = at(before, element) & 63, now = at(after, element) & 63;
    // The mask holds only the bits that differ, not the whole field: 50 rewritten to 41 gives 27.
    if (rate_code(was) && now == following && was != now) out.push_back({element, was ^ now});
  }
  return out;
}

std::vector<std::pair<int, int>> crt_sensed_delay_following_paced(int family, const std::vector<std::uint8_t>& before,
                                                                  const std::vector<std::uint8_t>& after) {
  if (family != 6 || at(before, 19) < 0 || at(after, 19) < 0) return {};
  const int hi = at(before, 19) >> 4;
  if (hi < 1 || (at(after, 19) >> 4) != hi) return {};
  const int was = at(before, 19) & 15, now = at(after, 19) & 15;
  // The paced nibble is one above its index, so 0x93 becoming 0x98 counts as following and gives
  // the mask 3 ^ 8 = 11.
  if (now != hi - 1 || was == now) return {};
  return {{19, was ^ now}};
}

std::vector<std::pair<int, int>> vdd_paced_delay_following_sensed(int family, const std::vector<std::uint8_t>& before,
                                                                  const std::vector<std::uint8_t>& after) {
  if (!is_dual_image_family(family) || family == 6 || at(before, 19) < 0 || at(after, 19) < 0) return {};
  constexpr int kVdd = 33;
  if ((at(before, 24) & 63) != kVdd || (at(after, 24) & 63) != kVdd) return {};
  const int sensed = at(before, 19) & 15;
  // Index 15 is in no list, and its paced form, 16, would not fit four bits.
  if (sensed == 15 || (at(after, 19) & 15) != sensed) return {};
  const int was = at(before, 19) >> 4, now = at(after, 19) >> 4;
  if (now != sensed + 1 || was == now) return {};
  std::vector<std::pair<int, int>> out{{19, (was ^ now) << 4}};
  // VDD takes the paced delay off the rate's interval count: the count goes out a step apart, the
  // basic interval kept (within half a count's 15.6 ms).
  const int count_was = at(before, 25), count_now = at(after, 25);
  const std::optional<int> ms_was = dual_basic_interval(family, before), ms_now = dual_basic_interval(family, after);
  // The delay's mask is returned even when this test fails. Paced nibble 9 to 8 with count 52 to
  // 53 moves the interval from 1016 to 1015 ms, so the count's bits are added. A change in bit 7,
  // which is outside the count, keeps element 25 out.
  if (count_was >= 0 && count_now >= 0 && count_was != count_now && (count_was & 128) == (count_now & 128) && ms_was &&
      ms_now && std::abs(*ms_was - *ms_now) <= 7)
    out.push_back({25, count_was ^ count_now});
  return out;
}

}  // namespace explorer
