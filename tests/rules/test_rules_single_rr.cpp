// Rules of the single-chamber rate-responsive families: formulas on the working indexes.

#include <functional>

#include "rules_fixture.h"

namespace {

// Family 25 at 60 bpm (rate_idx 14), UR and TUR 120 bpm (index 44), refractory 260 ms.
class SingleRrRules : public RuleFixture {
 public:
  // The base set keeps clear of each limit with ARC on or off; the cases then move values onto a
  // limit. Indexes differ from the plus families: rates run 32 + 2 bpm per index, so 60 bpm is 14
  // here, and refractory runs 200 + 15 ms.
  void SetUp() override {
    RuleFixture::SetUp();
    st.model_code = 25;
    ParamSet& p = st.par;
    p.mode_idx = 21;
    p.rate_idx = 14;
    p.urate_idx = 44;
    p.rr_urate_idx = 44;
    // 260 ms is the first step above the 250 ms that ARC demands; index 3 is 245 and breaks that
    // rule.
    p.refr_a_idx = 4;
  }
};

const std::string k218 = "Basic Rate should be less than Upper rate";
const std::string k219 = "Basic rate should be less than Target Upper Rate";
const std::string k220 = "Period of Basic rate should be more than Refractory Period";
const std::string k229 = "Refractory should be less than period of Upper rate";
const std::string k230 = "Refractory period should be less than period of target Upper Rate";
const std::string k258 = "Basic rate - Hysteresis can not be less than 32 BPM";
const std::string k260 = "ARC is only valid if Ref period is greater than 250ms";

TEST_F(SingleRrRules, BaseSetBreaksNothingInAnyModeWithEitherArcState) {
  for (int arc : {0, -1}) {
    st.par.arc_on = arc;
    // Modes 8 to 18 are left out; the plus tests use 8 to 12 and 14 for dual-chamber modes such as
    // DDD and VDD.
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 19, 20, 21, 22, 23, 24, 25}) {
      st.par.mode_idx = mode;
      EXPECT_EQ(check().rule_msgs, "") << "mode " << mode << " arc " << arc;
    }
  }
}

using Case = RuleCase<std::function<void(ParamSet&, ProgramState&)>>;

class SingleRrCases : public SingleRrRules, public ::testing::WithParamInterface<Case> {};

TEST_P(SingleRrCases, LinesAndRedButtons) {
  const Case& c = GetParam();
  st.par.mode_idx = c.mode;
  // The setter gets the whole state besides ParamSet because rate_hyst_on lives in ProgramState,
  // not in st.par. Both arguments refer to the live fixture, the first being a member of the
  // second.
  c.set(st.par, st);
  expect_report(c.lines, c.reds);
}

using P = ParamSet;
using S = ProgramState;
using C = Ctl;

// VvtrAllLines sets the three rates to index 44, 120 bpm with a 500 ms period, and refractory to
// 500 ms, so each comparison meets equality and breaks. In VvtrAllLinesWithArc the refractory of
// 245 ms is below 500, which clears the period lines and leaves the two rate lines plus the ARC
// line.
INSTANTIATE_TEST_SUITE_P(
    Rows, SingleRrCases,
    ::testing::Values(
        // 40 bpm - 8 = 32 passes, - 10 breaks; in every mode, OFF included.
        Case{"HysteresisAt32Passes", 25, [](P& p, S& s) { s.rate_hyst_on = -1; p.rate_idx = 4; p.hyst_idx = 4; }, {}, {}},
        Case{"HysteresisBelow32", 25, [](P& p, S& s) { s.rate_hyst_on = -1; p.rate_idx = 4; p.hyst_idx = 5; },
             {k258}, {C::rate_bpm_button, C::rate_ms_button, C::hysteresis_button}},
        Case{"HysteresisFlagOtherThanMinusOne", 1, [](P& p, S& s) { s.rate_hyst_on = 1; p.rate_idx = 4; p.hyst_idx = 9; }, {}, {}},
        // 120 bpm gives P(basic) 500: refractory 500 breaks, 485 passes.
        Case{"RefractoryAtBasicPeriod", 0, [](P& p, S&) { p.rate_idx = 44; p.refr_a_idx = 20; }, {k220}, {C::rate_bpm_button, C::rate_ms_button, C::refractory_button}},
        Case{"RefractoryBelowBasicPeriod", 4, [](P& p, S&) { p.rate_idx = 44; p.refr_a_idx = 19; p.urate_idx = 45; }, {}, {}},
        // 118 bpm: P(basic) = Int(508.47) = 508; refractory 500 passes.
        Case{"PeriodIsCutToWhole", 4, [](P& p, S&) { p.rate_idx = 43; p.refr_a_idx = 20; }, {}, {}},
        // VVTR: every rule of the mode in table order; ARC replaces 230 by 260.
        Case{"VvtrAllLines", 21, [](P& p, S&) { p.rate_idx = 44; p.urate_idx = 44; p.rr_urate_idx = 44; p.refr_a_idx = 20; },
             {k220, k218, k219, k229, k230}, {C::rate_bpm_button, C::rate_ms_button, C::refractory_button, C::upper_rate_button, C::sensor_rate_button}},
        Case{"VvtrAllLinesWithArc", 21, [](P& p, S&) { p.arc_on = -1; p.rate_idx = 44; p.urate_idx = 44; p.rr_urate_idx = 44; p.refr_a_idx = 3; },
             {k218, k219, k260}, {C::rate_bpm_button, C::rate_ms_button, C::upper_rate_button, C::sensor_rate_button, C::refractory_button}},
        Case{"AatBasicEqualsUpper", 6, [](P& p, S&) { p.urate_idx = 14; }, {k218}, {C::rate_bpm_button, C::rate_ms_button, C::upper_rate_button}},
        Case{"AatRefractoryAtUpperPeriod", 6, [](P& p, S&) { p.urate_idx = 44; p.refr_a_idx = 20; p.rate_idx = 4; },
             {k229}, {C::upper_rate_button, C::refractory_button}},
        Case{"AatrTargetEqualsBasic", 24, [](P& p, S&) { p.rr_urate_idx = 14; }, {k219}, {C::rate_bpm_button, C::rate_ms_button, C::sensor_rate_button}},
        Case{"VoorOnlyTargetRate", 20, [](P& p, S&) { p.rr_urate_idx = 14; p.urate_idx = 0; p.refr_a_idx = 20; },
             {k219}, {C::rate_bpm_button, C::rate_ms_button, C::sensor_rate_button}},
        // ARC: 245 ms breaks, 260 passes; no effect in AAI.
        Case{"ArcRefractory245", 19, [](P& p, S&) { p.arc_on = -1; p.refr_a_idx = 3; }, {k260}, {C::sensor_rate_button, C::refractory_button}},
        Case{"ArcRefractory260", 19, [](P& p, S&) { p.arc_on = -1; p.refr_a_idx = 4; }, {}, {}},
        Case{"ArcIgnoredInAai", 4, [](P& p, S&) { p.arc_on = -1; p.refr_a_idx = 0; }, {}, {}},
        Case{"RefractoryAtTargetPeriod", 22, [](P& p, S&) { p.rr_urate_idx = 44; p.refr_a_idx = 20; p.rate_idx = 4; },
             {k230}, {C::sensor_rate_button, C::refractory_button}}),
    [](const auto& info) { return std::string(info.param.name); });

// A value shown as "---" (a code its list has no entry for, sent back as read) is judged by no
// rule; shown as a number, the same set breaks the rows named.
TEST_F(SingleRrRules, AValueShownAsDashesIsJudgedByNoRule) {
  struct Row {
    const char* name;
    int mode;
    void (*set)(ParamSet&);
    Ctl shown_on;
    Lines judged;
  };
  const Row rows[] = {
      {"upper rate in AAT", 6, [](ParamSet& p) { p.urate_idx = 14; }, C::upper_rate_button, {k218}},
      {"rate in VVTR", 21, [](ParamSet& p) { p.rate_idx = 44; p.urate_idx = 44; p.rr_urate_idx = 44; p.refr_a_idx = 20; },
       C::rate_bpm_button, {k220, k218, k219, k229, k230}},
      {"refractory in AAIR", 22, [](ParamSet& p) { p.rr_urate_idx = 44; p.refr_a_idx = 20; p.rate_idx = 4; },
       C::refractory_button, {k230}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // One test body walks through the rows, so SetUp is called by hand to put the base indexes
    // back; otherwise one row's indexes would carry into the next.
    SetUp();
    st.par.mode_idx = row.mode;
    row.set(st.par);
    // Proves first that the set does break rules, so the silence checked afterwards comes from the
    // caption alone; the indexes stay as they are.
    EXPECT_EQ(lines(), row.judged);
    cap(row.shown_on, "---");
    // In VVTR the basic rate is a term of three of the five rules. The other two compare
    // refractory with the upper and target upper periods and still break at 500 ms. In the other
    // rows the unread value is a term of the only rule broken, so nothing is left.
    const Lines left = row.shown_on == C::rate_bpm_button ? Lines{k229, k230} : Lines{};
    EXPECT_EQ(lines(), left);
    // Takes the dashes off, so that the next row's first check can judge this value again.
    cap(row.shown_on, "");
  }
}

TEST_F(SingleRrRules, EveryFamilyOfTheGroup) {
  st.par.mode_idx = 6;
  // Index 14 makes the upper rate equal to the 60 bpm basic rate, which in AAT breaks one rule and
  // gives the same single line for each family code.
  st.par.urate_idx = 14;
  for (int code : {13, 25, 27, 29, 30}) {
    st.model_code = code;
    EXPECT_EQ(lines(), (Lines{k218})) << code;
  }
}

}  // namespace
