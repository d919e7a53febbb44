// Rules of the single-chamber families: the mode by the name on the mode button, values read
// back from captions and from the bpm rate picker's list, rate drop by index on family 9.

#include <functional>

#include "rules_fixture.h"

namespace {

// Family 2 in VVI at 60 bpm (rate picker button 14: Tag 60, tooltip 1000).
class SingleRules : public RuleFixture {
 public:
  void SetUp() override {
    RuleFixture::SetUp();
    st.model_code = 2;
    st.par.rate_idx = 14;
    cap(Ctl::mode_button, "VVI");
    cap(Ctl::refractory_button, "325 ms");
    cap(Ctl::upper_rate_button, "100 BPM");
    cap(Ctl::hysteresis_interval_button, "0 ms");
    // Rate drop set consistently (used on family 9).
    st.par.rdrop_lower_idx = 20;
    st.par.rdrop_upper_idx = 30;
    st.par.rdrop_rate_idx = 10;
    st.par.rdrop_det1_idx = 5;
    st.par.rdrop_det2_idx = 2;
  }
};

const std::string k218 = "Basic Rate should be less than Upper rate";
const std::string k229 = "Refractory should be less than period of Upper rate";
const std::string k261 = "The Period of Basic Rate +   Hysteresis should be less than 1992 ms";
const std::string k262 = "Basic Rate should be less than Lower limit of rate drop";
const std::string k263 = "Upper limit should be greater than Lower limit of rate drop";
const std::string k264 = "Upper limit should be less than rate drop Intervention rate";
const std::string k265 = "1st detection beats should be greater than 2nd detection beats";
const std::string k271 = "Refractory period should be less than period of Basic rate ";

TEST_F(SingleRules, BaseSetBreaksNothing) {
  for (const char* mode : {"VVI", "VOO", "VVT", "OVO", "AAI", "AOO", "AAT", "OAO"}) {
    cap(Ctl::mode_button, mode);
    EXPECT_EQ(check().rule_msgs, "") << mode;
  }
}

using Case = RuleCase<std::function<void(SingleRules&)>, const char*>;

class SingleCases : public SingleRules, public ::testing::WithParamInterface<Case> {};

TEST_P(SingleCases, LinesAndRedButtons) {
  const Case& c = GetParam();
  cap(Ctl::mode_button, c.mode);
  c.set(*this);
  expect_report(c.lines, c.reds);
}

using T = SingleRules;
using C = Ctl;

void all_broken(T& t) {
  // Refractory 1000 at 60 bpm, upper rate 60: every mode rule of VVT at once.
  t.cap(C::refractory_button, "1000 ms");
  t.cap(C::upper_rate_button, "60 BPM");
  t.cap(C::hysteresis_interval_button, "993 ms");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SingleCases,
    ::testing::Values(
        // The mode name decides which rows run.
        Case{"VviRowsThreeAndFour", "VVI", all_broken, {k261, k271}, {C::rate_bpm_button, C::rate_ms_button, C::hysteresis_button, C::refractory_button}},
        Case{"VvtAllFour", "VVT", all_broken, {k229, k218, k261, k271}, {C::upper_rate_button, C::refractory_button, C::rate_bpm_button, C::rate_ms_button, C::hysteresis_button}},
        Case{"AatAllFour", "AAT", all_broken, {k229, k218, k261, k271}, {C::upper_rate_button, C::refractory_button, C::rate_bpm_button, C::rate_ms_button, C::hysteresis_button}},
        Case{"VooNone", "VOO", all_broken, {}, {}},
        Case{"OvoNone", "OVO", all_broken, {}, {}},
        Case{"LowerCaseNameIsNotTheMode", "vvt", all_broken, {}, {}},
        // 32 bpm (interval 1875) + 117 = 1992 passes, + 118 breaks.
        Case{"IntervalPlusHysteresisAt1992", "AAI", [](T& t) { t.st.par.rate_idx = 0; t.cap(C::hysteresis_interval_button, "117 ms"); }, {}, {}},
        Case{"IntervalPlusHysteresisAbove1992", "AAI", [](T& t) { t.st.par.rate_idx = 0; t.cap(C::hysteresis_interval_button, "118 ms"); },
             {k261}, {C::rate_bpm_button, C::rate_ms_button, C::hysteresis_button}},
        // Refractory equal to P(basic) breaks: 120 bpm, P 500.
        Case{"RefractoryAtBasicPeriod", "VVI", [](T& t) { t.st.par.rate_idx = 44; t.cap(C::refractory_button, "500 ms"); },
             {k271}, {C::rate_bpm_button, C::rate_ms_button, C::refractory_button}},
        Case{"RefractoryBelowBasicPeriod", "VVI", [](T& t) { t.st.par.rate_idx = 44; t.cap(C::refractory_button, "499 ms"); }, {}, {}},
        // Refractory equal to P(UR), basic rate equal to UR.
        Case{"RefractoryAtUpperPeriod", "VVT", [](T& t) { t.cap(C::refractory_button, "600 ms"); }, {k229}, {C::upper_rate_button, C::refractory_button}},
        Case{"BasicEqualsUpper", "AAT", [](T& t) { t.cap(C::upper_rate_button, "60 BPM"); t.cap(C::refractory_button, "300 ms"); },
             {k218}, {C::upper_rate_button, C::rate_bpm_button, C::rate_ms_button}},
        // Captions that do not read as numbers on the rows that need them.
        Case{"UnreadableRefractory", "AAI", [](T& t) { t.cap(C::refractory_button, "--"); }, {k271}, {C::rate_bpm_button, C::rate_ms_button, C::refractory_button}},
        Case{"UnreadableUpperRate", "VVT", [](T& t) { t.cap(C::upper_rate_button, ""); },
             {k229, k218}, {C::upper_rate_button, C::refractory_button, C::rate_bpm_button, C::rate_ms_button}},
        Case{"RateIndexBeyondTheList", "VVI", [](T& t) { t.st.par.rate_idx = 65; },
             {k261, k271}, {C::rate_bpm_button, C::rate_ms_button, C::hysteresis_button, C::refractory_button}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rate drop: family 9 outside serial numbers 9000..9050 with rdrop_on 1.
class RateDrop : public SingleRules {
 public:
  void SetUp() override {
    SingleRules::SetUp();
    st.model_code = 9;
    st.par.rdrop_on = 1;
    implant(8999);
  }
};

TEST_F(RateDrop, AllFourInOrderWithTheirButtons) {
  st.par.rate_idx = 20;         // at the lower limit
  st.par.rdrop_upper_idx = 20;  // equal to the lower limit
  st.par.rdrop_rate_idx = -4;   // + 24 = 20: at the upper limit
  st.par.rdrop_det1_idx = 2;    // equal counts
  EXPECT_EQ(lines(), (Lines{k262, k263, k264, k265}));
  EXPECT_EQ(red(), (Reds{C::rate_bpm_button, C::rate_ms_button, C::rate_drop_lower_button, C::rate_drop_upper_button, C::rate_drop_rate_button, C::rate_drop_detection1_button, C::rate_drop_detection2_button}));
}

TEST_F(RateDrop, BoundariesOfEachRow) {
  EXPECT_EQ(lines(), Lines{});
  st.par.rate_idx = 20;
  EXPECT_EQ(lines(), (Lines{k262}));
  st.par.rate_idx = 19.5;  // a half step below the limit
  EXPECT_EQ(lines(), Lines{});
  st.par.rate_idx = 14;
  st.par.rdrop_upper_idx = 34;  // intervention index 10 + 24
  EXPECT_EQ(lines(), (Lines{k264}));
  st.par.rdrop_upper_idx = 33;
  EXPECT_EQ(lines(), Lines{});
  st.par.rdrop_det1_idx = 2;
  EXPECT_EQ(lines(), (Lines{k265}));
}

TEST_F(RateDrop, SerialRangeAndSwitchGateTheRows) {
  st.par.rdrop_det1_idx = 2;
  const Lines broken{k265};
  for (int serial : {8999, 9051}) {
    implant(serial);
    EXPECT_EQ(lines(), broken) << serial;
  }
  for (int serial : {9000, 9025, 9050}) {
    implant(serial);
    EXPECT_EQ(lines(), Lines{}) << serial;
  }
  implant(8999);
  for (int on : {0, 2, -1}) {
    st.par.rdrop_on = on;
    EXPECT_EQ(lines(), Lines{}) << on;
  }
  st.par.rdrop_on = 1;
  st.model_code = 2;  // other families never test the rate drop
  EXPECT_EQ(lines(), Lines{});
}

TEST_F(SingleRules, NoFamilyAndFamilies11And4UseThisSet) {
  cap(Ctl::mode_button, "VVT");
  cap(Ctl::upper_rate_button, "60 BPM");
  cap(Ctl::refractory_button, "300 ms");
  for (int code : {0, 1, 3, 4, 11}) {
    st.model_code = code;
    EXPECT_EQ(lines(), (Lines{k218})) << code;
  }
}

}  // namespace
