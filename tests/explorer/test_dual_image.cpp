// The explorer's own reading of the dual-chamber image: which values no list holds, the basic
// interval a rate's count stands for, what a command that chose none of them changed of them, and
// the dynamic rates a programming writes after the upper rate.
// Images written out by hand from the layout table (element 19 first).
#include <gtest/gtest.h>

#include "dual_image.h"
#include "implant_ledger.h"

namespace {

using explorer::dual_basic_interval;
using explorer::crt_sensed_delay_following_paced;
using explorer::vdd_paced_delay_following_sensed;
using explorer::dual_rates_following_upper_rate;
using explorer::unread_dual_values;
using explorer::unread_values_changed;
using Image = std::vector<std::uint8_t>;

// Family 7 in DDD: paced and sensed AV delay index 13 (266 ms), interval count 60 (953 ms + 266:
// 1219 ms, which no rate of the list is within 5 ms of), upper rate code 50, dynamic rates 51.
Image ddd_rate_unread() {
  return {0xED, 0xDD, 0x55, 0x44, 0x3F, 48, 60, 50, 51, 0x40 | 51, 0x00, 0x20};
}

Image with(Image im, int element, int value) {
  im[std::size_t(element - 19)] = std::uint8_t(value);
  return im;
}

TEST(ExplorerDualImage, ValuesNoListHoldsAreFound) {
  EXPECT_EQ(unread_dual_values(7, ddd_rate_unread()), std::set<QString>{"rate_bpm_button"});
  // Count 56 in DDD with 266 ms: Int(15.625 x 57) + 266 = 1156 ms, within 5 ms of 1159.
  EXPECT_TRUE(unread_dual_values(7, with(ddd_rate_unread(), 25, 56)).empty());
  const std::set<QString> more = unread_dual_values(7, with(with(ddd_rate_unread(), 26, 10), 28, 0x40 | 15));
  EXPECT_TRUE(more.count("upper_rate_button"));
  EXPECT_TRUE(more.count("dynamic_rate2_button"));
  // A mode code no mode has: the rate is not judged without its mode.
  EXPECT_EQ(unread_dual_values(7, with(ddd_rate_unread(), 24, 50)), std::set<QString>{"mode_button"});
  // Families 5 and 10 send 15 - index over twelve pulse widths: nibble 2 is none of them.
  EXPECT_TRUE(unread_dual_values(5, with(ddd_rate_unread(), 22, 0x42)).count("ventricular_pulse_width_button"));
  EXPECT_FALSE(unread_dual_values(7, with(ddd_rate_unread(), 22, 0x42)).count("ventricular_pulse_width_button"));
  // Family 6 keeps no dynamic rates of its own.
  EXPECT_FALSE(unread_dual_values(6, with(ddd_rate_unread(), 28, 15)).count("dynamic_rate2_button"));
}

TEST(ExplorerDualImage, BasicIntervalTakesTheAvDelayInTheModesPacingBothChambers) {
  EXPECT_EQ(dual_basic_interval(7, ddd_rate_unread()), 953 + 266);
  EXPECT_EQ(dual_basic_interval(7, with(ddd_rate_unread(), 24, 16)), 953);  // VVI
  EXPECT_EQ(dual_basic_interval(7, with(ddd_rate_unread(), 19, 0x0D)), std::nullopt);  // no paced AV delay
  EXPECT_EQ(dual_basic_interval(28, ddd_rate_unread()), std::nullopt);
}

struct CommandCase {
  const char* name;
  int family;
  Image before, after;
  std::set<QString> chosen;
  int changes;  // texts expected
};

class ExplorerUnreadKept : public testing::TestWithParam<CommandCase> {};

TEST_P(ExplorerUnreadKept, CommandsThatChooseNoneOfThemKeepThem) {
  const CommandCase& c = GetParam();
  const QStringList got = unread_values_changed(c.family, c.before, c.after, c.chosen);
  EXPECT_EQ(got.size(), c.changes) << got.join(" | ").toStdString();
}

const CommandCase kCommandCases[] = {
    // The paced AV delay 266 -> 141 ms, the count kept: 1219 ms became 1094 ms.
    {"av_delay_changed_count_kept", 7, ddd_rate_unread(), with(ddd_rate_unread(), 19, 0x6D), {"paced_av_delay_button"}, 1},
    // The count made anew for the new AV delay: Int(15.625 x 69) + 141 = 1078 + 141 = 1219 ms, the
    // interval kept.
    {"av_delay_changed_interval_kept", 7, ddd_rate_unread(), with(with(ddd_rate_unread(), 19, 0x6D), 25, 68),
     {"paced_av_delay_button"}, 0},
    // A count one step off: 1062 + 141 = 1203 ms, 16 ms from the interval.
    {"av_delay_changed_count_a_step_off", 7, ddd_rate_unread(), with(with(ddd_rate_unread(), 19, 0x6D), 25, 67),
     {"paced_av_delay_button"}, 1},
    // VVI -> DDD, count 110 (1734 ms, no rate's) kept: with 266 ms it became 2000 ms.
    {"mode_changed_count_kept", 5, with(with(ddd_rate_unread(), 24, 16), 25, 110), with(ddd_rate_unread(), 25, 110),
     {"mode_button"}, 1},
    // Another value programmed: the count and the interval kept.
    {"pulse_width_changed", 7, ddd_rate_unread(), with(ddd_rate_unread(), 22, 0x46), {"ventricular_pulse_width_button"}, 0},
    // A test step writing over a dynamic rate no list holds (0x0F -> 0x20).
    {"dynamic_rate_replaced", 7, with(ddd_rate_unread(), 28, 0x40 | 15), with(ddd_rate_unread(), 28, 0x40 | 32), {}, 1},
    // The rate chosen: its count is the clinician's.
    {"rate_chosen", 7, ddd_rate_unread(), with(ddd_rate_unread(), 25, 55), {"rate_ms_button"}, 0},
    // A rate the list holds: its count is made anew for the AV delay, as it must be.
    {"rate_read", 7, with(ddd_rate_unread(), 25, 56), with(with(ddd_rate_unread(), 25, 64), 19, 0x6D),
     {"paced_av_delay_button"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Commands, ExplorerUnreadKept, testing::ValuesIn(kCommandCases),
                         [](const testing::TestParamInfo<CommandCase>& i) { return std::string(i.param.name); });

// Family 5 as the simulator starts it, in DDD: paced and sensed AV delay index 5 and both steps
// index 5 (dynamic AV delay off), upper rate code 31, the first dynamic rate set outside to code
// 42 (a rate of the list: 0x6A, its bits 6..7 kept), the second the following rate 32.
Image dynamic_off_rate_42() { return {0x65, 0x55, 73, 187, 246, 48, 54, 0x9F, 0x6A, 0x20, 0, 128}; }

struct FollowCase {
  const char* name;
  int family;
  Image before, after;
  std::vector<std::pair<int, int>> following;  // (element, bits) the rewrite changed
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class ExplorerRatesFollowingUpperRate : public testing::TestWithParam<FollowCase> {};

TEST_P(ExplorerRatesFollowingUpperRate, OnlyTheFollowingRateWithDynamicAvDelayOff) {
  const FollowCase& c = GetParam();
  EXPECT_EQ(dual_rates_following_upper_rate(c.family, c.before, c.after), c.following);
}

const FollowCase kFollowCases[] = {
    // Seed 97024: code 42 written as 32, the code after the upper rate's 31.
    {"held_rate_rewritten", 5, dynamic_off_rate_42(), with(dynamic_off_rate_42(), 27, 0x60), {{27, 42 ^ 32}}},
    {"both_rates_rewritten", 8, with(dynamic_off_rate_42(), 28, 0x80 | 40),
     with(with(dynamic_off_rate_42(), 27, 0x60), 28, 0x80 | 32), {{27, 42 ^ 32}, {28, 40 ^ 32}}},
    // At the lowest upper rate (code 63) they keep its code: six bits hold no 64.
    {"lowest_upper_rate", 7, with(dynamic_off_rate_42(), 26, 0x80 | 63),
     with(with(dynamic_off_rate_42(), 26, 0x80 | 63), 27, 0x40 | 63), {{27, 42 ^ 63}}},
    {"lowest_upper_rate_wrapped", 7, with(dynamic_off_rate_42(), 26, 0x80 | 63),
     with(with(dynamic_off_rate_42(), 26, 0x80 | 63), 27, 0x40), {}},
    // Any other rewrite is no programming's: a rate one off, the upper rate's own code.
    {"another_rate", 5, dynamic_off_rate_42(), with(dynamic_off_rate_42(), 27, 0x61), {}},
    {"the_upper_rates_own_code", 10, dynamic_off_rate_42(), with(dynamic_off_rate_42(), 27, 0x40 | 31), {}},
    // Dynamic AV delay on: a step differs from the paced delay; the rates are the clinician's.
    {"dynamic_av_delay_on", 5, with(dynamic_off_rate_42(), 20, 0x54), with(with(dynamic_off_rate_42(), 20, 0x54), 27, 0x60),
     {}},
    // Three equal steps other than the paced delay are dynamic too: the rates are kept.
    {"steps_equal_not_paced", 5, with(with(dynamic_off_rate_42(), 19, 0x64), 20, 0x44),
     with(with(with(dynamic_off_rate_42(), 19, 0x64), 20, 0x44), 27, 0x60), {}},
    // A dynamic rate no list holds goes back as it came; an upper rate not read has no follower.
    {"held_rate_not_read", 5, with(dynamic_off_rate_42(), 27, 0x40 | 10), with(dynamic_off_rate_42(), 27, 0x60), {}},
    {"upper_rate_not_read", 5, with(dynamic_off_rate_42(), 26, 0x80 | 10),
     with(with(dynamic_off_rate_42(), 26, 0x80 | 10), 27, 0x40 | 11), {}},
    // The upper rate changed with them: they follow no held upper rate.
    {"upper_rate_changed", 5, dynamic_off_rate_42(), with(with(dynamic_off_rate_42(), 26, 0x80 | 30), 27, 0x60), {}},
    // Family 6 keeps no dynamic rates of its own.
    {"family_6", 6, dynamic_off_rate_42(), with(dynamic_off_rate_42(), 27, 0x60), {}},
};

INSTANTIATE_TEST_SUITE_P(Programmings, ExplorerRatesFollowingUpperRate, testing::ValuesIn(kFollowCases),
                         [](const testing::TestParamInfo<FollowCase>& i) { return std::string(i.param.name); });

// Family 6 as the simulator's interrogation gave it (seed 96015): paced AV delay index 14 (element
// 19 high nibble 15), sensed index 5 set from outside; every programming sends the sensed delay
// as the paced one (0xFE).
Image crt_sensed_5() { return {0xF5, 0x65, 0x49, 0x33, 0xF6, 0x30, 0x36, 0x9F, 0x20, 0x20, 0x30, 0x34}; }

const FollowCase kSensedCases[] = {
    {"sensed_written_as_paced", 6, crt_sensed_5(), with(crt_sensed_5(), 19, 0xFE), {{19, 5 ^ 14}}},
    {"already_the_paced", 6, with(crt_sensed_5(), 19, 0xFE), with(crt_sensed_5(), 19, 0xFE), {}},
    // Another sensed delay, or the paced delay changed with it: no programming's rule.
    {"another_sensed_delay", 6, crt_sensed_5(), with(crt_sensed_5(), 19, 0xF7), {}},
    {"paced_changed", 6, crt_sensed_5(), with(crt_sensed_5(), 19, 0xED), {}},
    // The other families read dynamic AV delay on from a sensed delay apart, and keep it.
    {"family_7_keeps_it", 7, crt_sensed_5(), with(crt_sensed_5(), 19, 0xFE), {}},
    {"family_5_keeps_it", 5, crt_sensed_5(), with(crt_sensed_5(), 19, 0xFE), {}},
};

class ExplorerCrtSensedDelay : public testing::TestWithParam<FollowCase> {};

TEST_P(ExplorerCrtSensedDelay, OnlyTheSensedDelayWrittenAsThePacedOnFamily6) {
  const FollowCase& c = GetParam();
  EXPECT_EQ(crt_sensed_delay_following_paced(c.family, c.before, c.after), c.following);
}

INSTANTIATE_TEST_SUITE_P(Programmings, ExplorerCrtSensedDelay, testing::ValuesIn(kSensedCases),
                         [](const testing::TestParamInfo<FollowCase>& i) { return std::string(i.param.name); });

// Family 8 in VDD (seed 99011): paced AV delay index 5 (element 19 high nibble 6), sensed index 8
// set from outside; every programming in VDD sends the paced delay as the sensed one (0x98).
Image vdd_sensed_8() { return with(with(crt_sensed_5(), 19, 0x68), 24, 0x21); }

const FollowCase kVddCases[] = {
    {"paced_written_as_sensed", 8, vdd_sensed_8(), with(vdd_sensed_8(), 19, 0x98), {{19, (6 ^ 9) << 4}}},
    // As the seeded run's Start sent it: the count 0x36 -> 0x33, 859 + 141 ms = 812 + 188 ms.
    {"count_keeps_the_basic_interval", 8, with(vdd_sensed_8(), 25, 0x36), with(with(vdd_sensed_8(), 19, 0x98), 25, 0x33),
     {{19, (6 ^ 9) << 4}, {25, 0x36 ^ 0x33}}},
    // A count that keeps no basic interval is another rate: the test's.
    {"count_another_rate", 8, with(vdd_sensed_8(), 25, 0x36), with(with(vdd_sensed_8(), 19, 0x98), 25, 0x32),
     {{19, (6 ^ 9) << 4}}},
    {"family_5_too", 5, vdd_sensed_8(), with(vdd_sensed_8(), 19, 0x98), {{19, (6 ^ 9) << 4}}},
    {"already_the_sensed", 8, with(vdd_sensed_8(), 19, 0x98), with(vdd_sensed_8(), 19, 0x98), {}},
    // Another paced delay, or the sensed delay changed with it: no programming's rule.
    {"another_paced_delay", 8, vdd_sensed_8(), with(vdd_sensed_8(), 19, 0x78), {}},
    {"sensed_changed", 8, vdd_sensed_8(), with(vdd_sensed_8(), 19, 0xA9), {}},
    // Outside VDD the paced delay is in use and kept; family 6 has its own rule.
    {"ddd_keeps_it", 8, with(vdd_sensed_8(), 24, 0x30), with(with(vdd_sensed_8(), 24, 0x30), 19, 0x98), {}},
    {"family_6_own_rule", 6, vdd_sensed_8(), with(vdd_sensed_8(), 19, 0x98), {}},
};

class ExplorerVddPacedDelay : public testing::TestWithParam<FollowCase> {};

TEST_P(ExplorerVddPacedDelay, OnlyThePacedDelayWrittenAsTheSensedInVdd) {
  const FollowCase& c = GetParam();
  EXPECT_EQ(vdd_paced_delay_following_sensed(c.family, c.before, c.after), c.following);
}

INSTANTIATE_TEST_SUITE_P(Programmings, ExplorerVddPacedDelay, testing::ValuesIn(kVddCases),
                         [](const testing::TestParamInfo<FollowCase>& i) { return std::string(i.param.name); });

// Seed 97024: the test's Start writes the first dynamic rate as the following rate and nothing
// else: the implant holds no test value (no End owed); the Next lowers a pulse width, the End
// gives it back and sends the same rate: nothing of the test is held. A step writing another
// rate there holds a test value, and still leaves it after the End.
TEST(ExplorerDualImage, AStepsFollowingRateIsNoTestValue) {
  using explorer::Writer;
  const explorer::Identity id{6, 1234};
  const struct {
    const char* name;
    int written;
    const char* left;
  } cases[] = {
      {"the following rate", 0x60, ""},
      {"another rate", 0x61, "6/1234: element 27 holds 97, before the test 106 (bits 11 a test step set, no one since)"},
  };
  for (const auto& c : cases) {
    explorer::ImplantLedger ledger;
    // What the session does with a step's programming.
    const auto step = [&](const Image& before, const Image& after) {
      ledger.programmed(id, before, after, Writer::step);
      for (const auto& [element, mask] : dual_rates_following_upper_rate(5, before, after))
        ledger.written_with_others(id, std::size_t(element - 19), mask, after);
    };
    const Image held = dynamic_off_rate_42();
    const Image start = with(held, 27, c.written);
    const Image next = with(start, 22, 0xBC);
    const Image end = with(next, 22, 187);
    step(held, start);
    EXPECT_EQ(ledger.tested().count(id) == 1, *c.left != 0) << c.name;
    step(start, next);
    EXPECT_EQ(ledger.programmed(id, next, end, Writer::end), "") << c.name;
    EXPECT_EQ(ledger.left_on_test(id, end), c.left) << c.name;
  }
}

}  // namespace
