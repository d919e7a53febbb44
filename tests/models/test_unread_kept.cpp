// A value the program could not read goes back to the implant as it was read, whatever else is
// programmed: every other field changed to its neighbours, every mode. The implant's power-on
// image with one value set to a code no list holds (a rate, an upper rate, a dynamic rate, a
// pulse width, an amplitude); after each encoding that is not refused its bits are those read.
// On 5..8 and 10 the basic rate is an interval count that the implant lengthens by the AV delay
// in OVO and the dual modes: there the interval the image makes, read by the layout, is the one
// read as well.

#include <string>
#include <vector>

#include "common/owed_fields.h"
#include "models/field_labels.h"
#include "models/param_twins.h"
#include "test_codec_support.h"

namespace {

struct UnreadCase {
  const char* name;
  int family;
  std::vector<std::pair<int, int>> image;  // elements set in the power-on image (element, value)
  int element, mask;                        // the bits of the value not read
  const char* field;                        // the working value left unread
  bool interval = false;                    // 5..8, 10's basic rate: the interval is kept too
};

void PrintTo(const UnreadCase& u, std::ostream* os) { *os << u.name; }

// Families 5..8, 10, from the layouts: the AV delay of index 0..14, paced and sensed, in ms.
constexpr int kPacedAvMs[15] = {63, 78, 94, 109, 125, 141, 156, 172, 188, 203, 219, 234, 250, 266, 281};
constexpr int kSensedAvMs[15] = {53, 69, 84, 100, 115, 131, 147, 162, 178, 194, 209, 225, 240, 256, 272};

// The basic interval the image gives on 5..8, 10: the count of element 25 in 15.625 ms steps,
// plus the AV delay of element 19 in OVO, OAO and the dual modes (the sensed one in VDD); -1
// where the image holds no AV delay of the table.
int dual_interval_ms(const std::array<int, 151>& img) {
  const int k = img[25] & 127;
  const int base = int(15.625 * (k + 1));
  const int mode = img[24] & 63;
  const int av = (img[19] >> 4) - 1;
  const bool with_av = mode == 36 || mode == 48 || mode == 33 || mode == 40 || mode == 34;
  if (!with_av) return base;
  if (av < 0 || av > 14) return -1;
  return base + (mode == 33 ? kSensedAvMs[av] : kPacedAvMs[av]);
}

const std::vector<UnreadCase> kUnreadCases = {
    // 53 bpm programmed by another device with an AV delay of 266 ms: 1132 - 266 = 866 ms, count
    // 54; read back, 859 + 266 = 1125 ms is within 5 ms of no rate of the list.
    {"f5_rate_with_av_266", 5, {{19, 16 * 14 + 13}, {20, 0xDD}, {25, 54}}, 25, 0x7F, "rate_idx", true},
    {"f7_rate_with_av_266", 7, {{19, 16 * 14 + 13}, {20, 0xDD}, {25, 54}}, 25, 0x7F, "rate_idx", true},
    // The same count with an AV delay of 188 ms: 859 + 188 = 1047 ms, no rate of the list.
    {"f5_rate_with_av_188", 5, {{19, 16 * 9 + 8}, {20, 0x88}, {25, 54}}, 25, 0x7F, "rate_idx", true},
    {"f10_rate_vdd", 10, {{19, 16 * 14 + 13}, {20, 0xDD}, {25, 54}}, 25, 0x7F, "rate_idx", true},
    {"f6_rate_with_av_266", 6, {{19, 16 * 14 + 13}, {20, 0xDD}, {25, 54}}, 25, 0x7F, "rate_idx", true},
    {"f8_rate_with_av_266", 8, {{19, 16 * 14 + 13}, {20, 0xDD}, {25, 54}}, 25, 0x7F, "rate_idx", true},
    // Upper-rate code 10: below every code of the list (25..63).
    {"f5_upper_rate", 5, {{26, 0x80 + 10}}, 26, 0x3F, "urate_idx"},
    {"f8_upper_rate", 8, {{26, 0x80 + 10}}, 26, 0x3F, "urate_idx"},
    // A dynamic rate of code 15 with dynamic AV delay off, where the rates follow the upper rate.
    {"f5_dynamic_rate", 5, {{28, 15}}, 28, 0x3F, "dyn_rate2"},
    {"f7_dynamic_rate", 7, {{28, 15}}, 28, 0x3F, "dyn_rate2"},
    {"f6_dynamic_rate", 6, {{27, 15}}, 27, 0x3F, "dyn_rate1"},
    // Pulse-width nibbles beyond the lists (twelve values on 5 and 10, fifteen on 6, 7, 8).
    {"f5_atrial_pulse_width", 5, {{22, 0x10 + 4}}, 22, 0xF0, "pw_a_idx"},
    {"f7_atrial_pulse_width", 7, {{22, 0xF0 + 3}}, 22, 0xF0, "pw_a_idx"},
    {"f8_ventricular_pulse_width", 8, {{22, 0x30 + 15}}, 22, 0x0F, "pw_v_idx"},
    // 12, 24: amplitude codes (elements 21, 22, bits 0..5) beyond the list, a rate index
    // (element 28, bits 0..5) and an upper-rate index (element 25, bits 0..5) beyond theirs.
    {"f12_atrial_amplitude", 12, {{21, 33}}, 21, 0x3F, "amp_a_idx"},
    {"f24_ventricular_amplitude", 24, {{22, 0x80 + 41}}, 22, 0x3F, "amp_v_idx"},
    {"f12_rate", 12, {{28, 0x80 + 50}}, 28, 0x3F, "rate_idx"},
    {"f24_upper_rate", 24, {{25, 55}}, 25, 0x3F, "urate_idx"},
    // Plus families: rate index (element 28, bits 0..6) and upper-rate index (element 25).
    {"f21_rate", 21, {{28, 100}}, 28, 0x7F, "rate_idx"},
    {"f16_rate", 16, {{28, 0x80 + 90}}, 28, 0x7F, "rate_idx"},
    {"f28_upper_rate", 28, {{25, 60}}, 25, 0x3F, "urate_idx"},
    // 13, 25, 27, 29, 30: amplitude code (element 21, bits 0..5), rate (25) and upper rate (26).
    {"f25_amplitude", 25, {{21, 33}}, 21, 0x3F, "amp_a_idx"},
    {"f29_amplitude", 29, {{21, 40}}, 21, 0x3F, "amp_a_idx"},
    {"f13_rate", 13, {{25, 100}}, 25, 0xFF, "rate_idx"},
    {"f27_upper_rate", 27, {{26, 10}}, 26, 0xFF, "urate_idx"},
    // 2, 3, 4, 9: amplitude code (element 21, bits 0..5), upper rate (25).
    {"f2_amplitude", 2, {{21, 50}}, 21, 0x3F, "amp_a_idx"},
    {"f4_amplitude", 4, {{21, 60}}, 21, 0x3F, "amp_a_idx"},
    {"f2_upper_rate", 2, {{25, 10}}, 25, 0xFF, "urate_idx"},
    {"f9_upper_rate", 9, {{25, 10}}, 25, 0xFF, "urate_idx"},
};

class UnreadKept : public CodecTest, public ::testing::WithParamInterface<UnreadCase> {
 protected:
  // The family's power-on image with the unread value in it, read: working set and twins.
  void read() {
    const UnreadCase& u = GetParam();
    const StoredImage* img = nullptr;
    for (const StoredImage& s : stored_images())
      if (s.model_code == u.family) img = &s;
    ASSERT_NE(img, nullptr);
    load_image(st, *img);
    for (auto [e, v] : u.image) st.param_buf[std::size_t(e)] = v;
    const CodecResult r = decode(st);
    bool named = false;
    for (const CodecIssue& i : r.issues) named = named || i.field == u.field;
    ASSERT_TRUE(named) << "the case's value was read: " << r.describe();
    save_para(st);
    screen_battery(st);
    read_bits = st.param_buf[std::size_t(u.element)] & u.mask;
    read_interval = dual_interval_ms(st.param_buf);
    held = st.par;
    held_rate_hyst = st.rate_hyst_on;
  }
  // The working set back to what was read.
  void reset() {
    st.par = held;
    st.rate_hyst_on = held_rate_hyst;
  }
  // Encodes the working set; when it goes out, the value read goes with it. True when it went out.
  bool encoded_keeps(const std::string& what) {
    const UnreadCase& u = GetParam();
    const CodecResult r = encode(st);
    if (!r.ok()) return false;
    EXPECT_EQ(st.param_buf[std::size_t(u.element)] & u.mask, read_bits) << what;
    if (u.interval) EXPECT_EQ(dual_interval_ms(st.param_buf), read_interval) << what << ": the basic interval";
    return true;
  }

  int read_bits = 0;
  int read_interval = 0;
  ParamSet held;
  int held_rate_hyst = 0;
};

TEST_P(UnreadKept, ThroughEveryOtherFieldProgrammed) {
  read();
  const UnreadCase& u = GetParam();
  int sent = 0;
  for (int f = 0; f < kParamFieldCount; ++f) {
    if (param_field_name(f) == u.field) continue;
    const double v = param_field(held, f);
    if (is_unread(v)) continue;
    for (double to : {v - 1, v + 1, -1.0, 0.0, 1.0}) {
      if (to == v) continue;
      reset();
      set_param_field(st.par, f, to);
      sent += encoded_keeps(std::string(param_field_name(f)) + " = " + std::to_string(to));
    }
  }
  // The sweep is no sweep when nothing goes out.
  EXPECT_GT(sent, 20);
}

TEST_P(UnreadKept, ThroughEveryMode) {
  read();
  const UnreadCase& u = GetParam();
  const int modes = is_dual(u.family) ? 12 : 26;
  int sent = 0;
  for (int m = 0; m < modes; ++m) {
    reset();
    st.par.mode_idx = m;
    sent += encoded_keeps("mode " + std::to_string(m));
  }
  EXPECT_GT(sent, 0);
}

// A change that would make the count another rate is refused, and the box names the rate.
class UnreadRate : public UnreadKept {};

TEST_P(UnreadRate, AChangeThatWouldMoveItIsRefusedByName) {
  const UnreadCase& u = GetParam();
  read();
  for (int pavi : {5, 0, 14}) {
    reset();
    st.par.pavi_idx = pavi;
    const CodecResult r = encode(st);
    if (r.ok()) continue;  // kept: checked above
    EXPECT_NE(issues_text(r, u.family).find("Rate: not readable"), std::string::npos) << issues_text(r, u.family);
  }
  reset();
  st.par.pavi_idx = 5;
  EXPECT_FALSE(encode(st).ok()) << "AV delay 266 -> 141 ms in a dual mode";
  reset();
  st.par.mode_idx = 0;  // VVI: the AV delay no longer counts
  EXPECT_FALSE(encode(st).ok()) << "mode without the AV delay";
}

INSTANTIATE_TEST_SUITE_P(Families, UnreadKept, ::testing::ValuesIn(kUnreadCases),
                         [](const auto& i) { return std::string(i.param.name); });

std::vector<UnreadCase> unread_rates() {
  std::vector<UnreadCase> out;
  for (const UnreadCase& u : kUnreadCases)
    if (u.interval) out.push_back(u);
  return out;
}
INSTANTIATE_TEST_SUITE_P(Families, UnreadRate, ::testing::ValuesIn(unread_rates()),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
