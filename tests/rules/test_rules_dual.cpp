// Rules of the dual-chamber, VDD and CRT families: values read back from the captions the
// family screen wrote; the basic rate from the ms rate picker's list.

#include <functional>

#include "rules_fixture.h"

namespace {

// Family 5 in DDD at 60 bpm (rate picker button 15: Tag 60, tooltip 1003) with every rule met.
class DualRules : public RuleFixture {
 protected:
  void SetUp() override {
    RuleFixture::SetUp();
    st.model_code = 5;
    st.par.mode_idx = 8;
    st.par.rate_idx = 15;
    cap(Ctl::rate_ms_button, "1003 ms");
    cap(Ctl::upper_rate_button, "120 BPM");  // P(UR) = 500
    cap(Ctl::upper_rate_mode_button, "Wenkebk");
    cap(Ctl::refractory_button, "250 ms");
    cap(Ctl::ventricular_refractory_button, "250 ms");
    cap(Ctl::pvarp_button, "300 ms");
    cap(Ctl::paced_av_delay_button, "150 ms");
    cap(Ctl::sensed_av_delay_button, "120 ms");
    cap(Ctl::blanking_button, "36ms");
    cap(Ctl::bivent_button, "OFF");
    cap(Ctl::a_lv_delay_button, "");
    st.par.dyn_avi_on = 0;
  }
};

TEST_F(DualRules, BaseSetBreaksNothingInAnyMode) {
  for (int mode = 0; mode <= 11; ++mode) {
    st.par.mode_idx = mode;
    EXPECT_EQ(check().rule_msgs, "") << "mode " << mode;
  }
}

using Case = RuleCase<std::function<void(DualRules&)>>;

const std::string k217 = "Period of Basic Rate - AV Delay should not be less than 250 ms";
const std::string k218 = "Basic Rate should be less than Upper rate";
const std::string k221 = "A Ref + Sensing AV delay should be less than period of Upper rate";
const std::string k222 = "A Ref can't be greater than PVARP";
const std::string k223 = "PVARP + AV delay should be less than period of Basic rate";
const std::string k224 = "PVARP + A to LV delay should be less than period of  Basic rate";
const std::string k225 = "V Ref + AV delay should be less than period of Basic rate";
const std::string k226 = "V Ref + A to LV delay should be less than period of Basic rate";
const std::string k227 = "Blanking period should be less than AV Delay";
const std::string k228 = "Blanking period should be less than A to LV Delay";
const std::string k229 = "Refractory should be less than period of Upper rate";
const std::string k231 = "Pacing AV delay should be greater than first sensing AV delay";
const std::string k232 = "First sensing AV delay should be greater than second sensing AV delay";
const std::string k233 = "Second sensing AV delay should be greater than last sensing AV delay";
const std::string k234 = "Basic rate should be less than first dynamic rate";
const std::string k235 = "Second dynamic rate should be greater than first dynamic rate";
const std::string k236 = "Second dynamic rate should be less than upper rate";
const std::string kHyst = "Hysteresis too long for this rate: the pacemaker holds 234 ms at most";

void dyn_on(DualRules& t, int pavi, int savi, int d1, int d2) {
  t.st.par.dyn_avi_on = -1;
  t.st.par.pavi_idx = pavi;
  t.st.par.savi_idx = savi;
  t.st.par.dyn_avi1_idx = d1;
  t.st.par.dyn_avi2_idx = d2;
  t.st.par.dyn_rate1 = 40;  // P = 640
  t.st.par.dyn_rate2 = 35;  // P = 562
}

class DualCases : public DualRules, public ::testing::WithParamInterface<Case> {};

TEST_P(DualCases, LinesAndRedButtons) {
  const Case& c = GetParam();
  st.par.mode_idx = c.mode;
  c.set(*this);
  expect_report(c.lines, c.reds);
}

using D = DualRules;
using C = Ctl;

INSTANTIATE_TEST_SUITE_P(
    Rows, DualCases,
    ::testing::Values(
        // DOO: basic interval - AVD < 250, strict.
        Case{"DooExactly250Passes", 10, [](D& t) { t.cap(C::rate_ms_button, "500 ms"); t.cap(C::paced_av_delay_button, "250 ms"); }, {}, {}},
        Case{"DooBelow250", 10, [](D& t) { t.cap(C::rate_ms_button, "500 ms"); t.cap(C::paced_av_delay_button, "266 ms"); },
             {k217}, {C::rate_ms_button, C::rate_bpm_button, C::paced_av_delay_button}},
        // Basic rate equal to the upper rate breaks (DDD and the triggered modes).
        Case{"BasicEqualsUpperRate", 8, [](D& t) { t.cap(C::upper_rate_button, "60 BPM"); },
             {k218}, {C::rate_ms_button, C::rate_bpm_button, C::upper_rate_button}},
        Case{"VvtBasicEqualsUpperRate", 2, [](D& t) { t.cap(C::upper_rate_button, "60 BPM"); },
             {k218}, {C::rate_ms_button, C::rate_bpm_button, C::upper_rate_button}},
        // A Ref + SAVD against P(UR), strict; only with dynamic AV delay off.
        Case{"ArefSavdEqualsPeriodPasses", 8, [](D& t) { t.cap(C::refractory_button, "300 ms"); t.cap(C::sensed_av_delay_button, "200 ms"); t.cap(C::pvarp_button, "300 ms"); }, {}, {}},
        Case{"ArefSavdAbovePeriod", 9, [](D& t) { t.cap(C::refractory_button, "300 ms"); t.cap(C::sensed_av_delay_button, "201 ms"); t.cap(C::pvarp_button, "300 ms"); },
             {k221}, {C::upper_rate_button, C::upper_rate_mode_button, C::sensed_av_delay_button, C::paced_av_delay_button, C::refractory_button}},
        // A Ref equal to PVARP passes; above breaks (OAO included).
        Case{"ArefEqualsPvarp", 7, [](D& t) { t.cap(C::refractory_button, "300 ms"); }, {}, {}},
        Case{"ArefAbovePvarp", 7, [](D& t) { t.cap(C::refractory_button, "325 ms"); }, {k222}, {C::refractory_button, C::pvarp_button}},
        // The modes that hide both buttons but send the PVARP counted from the refractory period.
        Case{"ArefAbovePvarpInDoo", 10, [](D& t) { t.cap(C::refractory_button, "325 ms"); }, {k222}, {C::refractory_button, C::pvarp_button}},
        Case{"ArefAbovePvarpInVoo", 1, [](D& t) { t.cap(C::refractory_button, "325 ms"); }, {k222}, {C::refractory_button, C::pvarp_button}},
        Case{"ArefEqualsPvarpInAoo", 5, [](D& t) { t.cap(C::refractory_button, "300 ms"); }, {}, {}},
        // VDD uses the sensed AV delay, DDD the paced one.
        Case{"VddPvarpSavd", 9, [](D& t) { t.cap(C::pvarp_button, "900 ms"); t.cap(C::refractory_button, "100 ms"); },
             {k223}, {C::rate_ms_button, C::rate_bpm_button, C::sensed_av_delay_button, C::pvarp_button}},
        // An upper rate of 60.5 is read with its decimal: above the basic rate of 60.
        Case{"DddPvarpAvd", 8, [](D& t) { t.cap(C::pvarp_button, "900 ms"); t.cap(C::refractory_button, "100 ms"); t.cap(C::upper_rate_button, "60.5"); },
             {k223}, {C::rate_ms_button, C::rate_bpm_button, C::paced_av_delay_button, C::pvarp_button}},
        Case{"VrefAvdAboveInterval", 11, [](D& t) { t.cap(C::ventricular_refractory_button, "854 ms"); }, {k225}, {C::rate_ms_button, C::rate_bpm_button, C::paced_av_delay_button, C::ventricular_refractory_button}},
        Case{"VrefAvdEqualsIntervalPasses", 11, [](D& t) { t.cap(C::ventricular_refractory_button, "853 ms"); }, {}, {}},
        // Blanking equal to AVD passes, above breaks.
        Case{"BlankingEqualsAvd", 11, [](D& t) { t.cap(C::blanking_button, "150ms"); }, {}, {}},
        Case{"BlankingAboveAvd", 8, [](D& t) { t.cap(C::paced_av_delay_button, "35 ms"); t.cap(C::blanking_button, "36ms"); },
             {k227}, {C::blanking_button, C::paced_av_delay_button}},
        // Both refractory periods against P(UR) in DDD: V first, then A.
        Case{"BothRefractoriesAboveUpperRate", 8,
             [](D& t) { dyn_on(t, 8, 7, 6, 5); t.cap(C::upper_rate_button, "150 BPM"); t.cap(C::refractory_button, "401 ms"); t.cap(C::ventricular_refractory_button, "401 ms"); t.cap(C::pvarp_button, "401 ms"); },
             {"V " + k229, "A " + k229}, {C::upper_rate_button, C::ventricular_refractory_button, C::refractory_button}},
        Case{"VvtRefractoryWithoutPrefix", 2, [](D& t) { t.cap(C::ventricular_refractory_button, "501 ms"); }, {k229}, {C::upper_rate_button, C::ventricular_refractory_button}},
        Case{"AatRefractoryWithoutPrefix", 6, [](D& t) { t.cap(C::refractory_button, "501 ms"); }, {k229}, {C::upper_rate_button, C::refractory_button}},
        Case{"VvtRefractoryEqualsPeriodPasses", 2, [](D& t) { t.cap(C::ventricular_refractory_button, "500 ms"); }, {}, {}},
        // Dynamic AV delay order by index.
        Case{"AvDelayOrder", 8, [](D& t) { dyn_on(t, 5, 6, 6, 7); },
             {k231, k233}, {C::dynamic_av_delay_0, C::dynamic_av_delay_1, C::dynamic_av_delay_2, C::paced_av_delay_button}},
        Case{"AvDelayOrderEqualIndexesPass", 9, [](D& t) { dyn_on(t, 6, 6, 6, 6); }, {}, {}},
        // Held on by the implant, its steps made equal since: Program sends it off, and the set
        // is checked as the implant will hold it (a fixed sensed delay against the upper rate).
        Case{"VddEqualStepsGoOutOffAndMeetTheUpperRate", 9,
             [](D& t) { dyn_on(t, 13, 13, 13, 13); t.st.pm.dyn_avi_on = 1; t.cap(C::refractory_button, "258 ms"); t.cap(C::upper_rate_button, "119 BPM"); t.cap(C::sensed_av_delay_button, "256 ms"); },
             {k221}, {C::upper_rate_button, C::upper_rate_mode_button, C::sensed_av_delay_button, C::paced_av_delay_button, C::refractory_button}},
        Case{"DddStepsEqualToPacedGoOutOffAndMeetTheUpperRate", 8,
             [](D& t) { dyn_on(t, 13, 13, 13, 13); t.st.pm.dyn_avi_on = 1; t.cap(C::refractory_button, "258 ms"); t.cap(C::upper_rate_button, "119 BPM"); t.cap(C::sensed_av_delay_button, "256 ms"); },
             {k221}, {C::upper_rate_button, C::upper_rate_mode_button, C::sensed_av_delay_button, C::paced_av_delay_button, C::refractory_button}},
        // Steps that differ keep it on: the fixed sensed delay is not the one in use.
        Case{"VddStepsThatDifferStayOn", 9,
             [](D& t) { dyn_on(t, 13, 13, 12, 11); t.st.pm.dyn_avi_on = 1; t.cap(C::refractory_button, "258 ms"); t.cap(C::upper_rate_button, "119 BPM"); t.cap(C::sensed_av_delay_button, "256 ms"); },
             {}, {}},
        Case{"SecondSensingBelowFirst", 9, [](D& t) { dyn_on(t, 6, 5, 6, 2); }, {k232}, {C::dynamic_av_delay_0, C::dynamic_av_delay_1}},
        // Dynamic rate periods: P(dyn1) 1000 equals the basic interval; strict for the others.
        Case{"FirstDynamicRateAtBasicInterval", 8,
             [](D& t) { dyn_on(t, 8, 7, 6, 5); t.st.par.dyn_rate1 = 63; t.st.par.dyn_rate2 = 63; t.cap(C::rate_ms_button, "1000 ms"); },
             {k234}, {C::dynamic_rate1_button, C::rate_ms_button, C::rate_bpm_button}},
        Case{"DynamicPeriodsEqualPass", 8,
             [](D& t) { dyn_on(t, 8, 7, 6, 5); t.st.par.dyn_rate1 = 31; t.st.par.dyn_rate2 = 31; t.cap(C::upper_rate_button, "120 BPM"); }, {}, {}},
        Case{"SecondDynamicSlowerThanFirst", 8,
             [](D& t) { dyn_on(t, 8, 7, 6, 5); t.st.par.dyn_rate2 = 41; }, {k235}, {C::dynamic_rate1_button, C::dynamic_rate2_button}},
        Case{"SecondDynamicFasterThanUpperRate", 8,
             [](D& t) { dyn_on(t, 8, 7, 6, 5); t.st.par.dyn_rate2 = 30; t.st.par.dyn_rate1 = 30; },
             {k236}, {C::dynamic_rate2_button, C::upper_rate_button}},
        Case{"UpperModeOffSkipsDynamicRates", 8,
             [](D& t) { dyn_on(t, 5, 6, 6, 7); t.st.par.dyn_rate2 = 30; t.st.par.dyn_rate1 = 30; t.cap(C::upper_rate_mode_button, "OFF"); },
             {k231, k233}, {C::dynamic_av_delay_0, C::dynamic_av_delay_1, C::dynamic_av_delay_2, C::paced_av_delay_button}},
        // Biventricular rows follow the caption of bivent_button only.
        Case{"BivRowsWithOnCaption", 8,
             [](D& t) { t.cap(C::bivent_button, "ON"); t.cap(C::a_lv_delay_button, "800 ms"); },
             {k224, k226, }, {C::rate_ms_button, C::rate_bpm_button, C::a_lv_delay_button, C::pvarp_button, C::ventricular_refractory_button}},
        Case{"BivRowsSkippedWithOtherCaption", 8,
             [](D& t) { t.st.par.biv_on = -1; t.cap(C::bivent_button, "on"); t.cap(C::a_lv_delay_button, "800 ms"); }, {}, {}},
        Case{"VddSkipsPvarpAlvButNotVrefAlv", 9,
             [](D& t) { t.cap(C::bivent_button, "ON"); t.cap(C::a_lv_delay_button, "800 ms"); }, {k226}, {C::rate_ms_button, C::rate_bpm_button, C::a_lv_delay_button, C::ventricular_refractory_button}},
        Case{"BlankingAboveAlv", 11, [](D& t) { t.cap(C::bivent_button, "ON"); t.cap(C::a_lv_delay_button, "35 ms"); },
             {k228}, {C::blanking_button, C::a_lv_delay_button}},
        // An A-LV caption that is no number: the rows that need it cannot be vouched for.
        Case{"UnreadableAlvIsReported", 8, [](D& t) { t.cap(C::bivent_button, "ON"); t.cap(C::a_lv_delay_button, ""); },
             {k224, k226, k228}, {C::rate_ms_button, C::rate_bpm_button, C::a_lv_delay_button, C::pvarp_button, C::ventricular_refractory_button, C::blanking_button}},
        // An upper rate that does not read: P(UR) has no value, and the rows that use it break.
        Case{"UnreadableUpperRate", 8, [](D& t) { t.cap(C::upper_rate_button, "--"); },
             {k218, k221, "V " + k229, "A " + k229}, {C::rate_ms_button, C::rate_bpm_button, C::upper_rate_button, C::upper_rate_mode_button, C::sensed_av_delay_button, C::paced_av_delay_button, C::refractory_button, C::ventricular_refractory_button}},
        // A rate index outside the picker's list has no basic rate.
        Case{"RateIndexOutsideList", 2, [](D& t) { t.st.par.rate_idx = 51; }, {k218}, {C::rate_ms_button, C::rate_bpm_button, C::upper_rate_button}},
        Case{"NoRuleInVvi", 0, [](D& t) { t.cap(C::upper_rate_button, "--"); t.cap(C::ventricular_refractory_button, "999 ms"); }, {}, {}},
        // The hysteresis count (15.625 ms steps of P % of the basic interval) has four bits: at
        // 60 bpm (1003 ms) 20 % is 13 steps and fits; at 40 bpm (1503 ms) it is 19 and Program
        // waits, in the modes that carry it. 0 % fits at any rate.
        Case{"HysteresisThatFits", 0, [](D& t) { t.st.par.hyst_idx = 4; }, {}, {}},
        Case{"HysteresisTooLongForTheRate", 0, [](D& t) { t.st.par.hyst_idx = 4; t.st.par.rate_idx = 5; },
             {kHyst}, {C::hysteresis_button, C::hysteresis_interval_button, C::rate_bpm_button, C::rate_ms_button}},
        Case{"HysteresisTooLongInAat", 6, [](D& t) { t.st.par.hyst_idx = 3; t.st.par.rate_idx = 3; },
             {kHyst}, {C::hysteresis_button, C::hysteresis_interval_button, C::rate_bpm_button, C::rate_ms_button}},
        Case{"HysteresisNotSentInDdd", 8, [](D& t) { t.st.par.hyst_idx = 4; t.st.par.rate_idx = 5; }, {}, {}},
        Case{"NoHysteresisFitsAnyRate", 4, [](D& t) { t.st.par.hyst_idx = 0; t.st.par.rate_idx = 0; }, {}, {}},
        // A value read but not understood shows "---" and goes back as read: no row that uses it
        // judges it (the AV delay rows would break with it at 0), while the others still do.
        Case{"UnreadPacedAvDelay", 8,
             [](D& t) {
               t.st.par.pavi_idx = unread_value(0);
               t.cap(C::paced_av_delay_button, "---");
               t.cap(C::pvarp_button, "900 ms");
               t.cap(C::ventricular_refractory_button, "854 ms");
               t.cap(C::upper_rate_button, "60 BPM");
             },
             {k218}, {C::rate_ms_button, C::rate_bpm_button, C::upper_rate_button}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A set that breaks nearly every row of the table.
void break_everything(DualRules& t) {
  t.cap(Ctl::rate_ms_button, "300 ms");
  t.cap(Ctl::upper_rate_button, "40 BPM");
  t.cap(Ctl::refractory_button, "900 ms");
  t.cap(Ctl::ventricular_refractory_button, "900 ms");
  t.cap(Ctl::pvarp_button, "800 ms");
  t.cap(Ctl::blanking_button, "68ms");
  t.cap(Ctl::bivent_button, "ON");
  t.cap(Ctl::a_lv_delay_button, "20 ms");
  t.cap(Ctl::paced_av_delay_button, "20 ms");
}

TEST_F(DualRules, ModesWithoutRulesReportNothing) {
  break_everything(*this);
  for (int mode : {0, 4, 12, 25}) {
    st.par.mode_idx = mode;
    EXPECT_EQ(check().rule_msgs, "") << "mode " << mode;
  }
  // The modes that send the PVARP counted from the atrial refractory period, with both buttons
  // hidden: a refractory period above the PVARP is refused there too, and only that.
  for (int mode : {1, 3, 5}) {
    st.par.mode_idx = mode;
    EXPECT_EQ(check().rule_msgs, "\rA Ref can't be greater than PVARP") << "mode " << mode;
  }
  st.par.mode_idx = 10;
  EXPECT_NE(check().rule_msgs.find("\rA Ref can't be greater than PVARP"), std::string::npos);
  st.par.mode_idx = 8;
  EXPECT_GT(lines().size(), 5u);
}

// A mode that could not be read leaves undecided every rule that holds in some modes only: a choice
// such a rule pairs goes unchecked, as against the mode; one no rule pairs, or whose rule is off by
// its own switch, does not.
TEST_F(DualRules, AChoiceUnderAnUnreadModeIsNamedUnchecked) {
  struct Row {
    const char* name;
    int dyn_avi_on;
    std::vector<Ctl> pending;
    Lines unchecked;
  };
  const Row rows[] = {
      {"nothing pending", -1, {}, {}},
      {"a dynamic rate", -1, {Ctl::dynamic_rate1_button}, {"Dynamic AV Rate 1 (against Mode)"}},
      {"a dynamic rate, dynamic AV delay off", 0, {Ctl::dynamic_rate1_button}, {}},
      {"the upper rate", 0, {Ctl::upper_rate_button}, {"Upper Rate (against Mode)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    st.par.mode_idx = unread_value(50);
    st.par.dyn_avi_on = row.dyn_avi_on;
    cap(Ctl::mode_button, "---");
    for (Ctl c : PanelModel::all()) panel[c].colour = PanelColour::Black;
    for (Ctl c : row.pending) panel[c].colour = PanelColour::Blue;  // as the change marking paints
    const rules::RuleCheckResult r = rules::check_rules(st, panel, false);
    EXPECT_EQ(r.rule_msgs, "");
    EXPECT_EQ(r.unchecked, row.unchecked);
  }
}

TEST_F(DualRules, EveryFamilyOfTheGroupSharesTheTable) {
  break_everything(*this);
  st.par.mode_idx = 8;
  st.model_code = 5;
  const std::string expected = check().rule_msgs;
  for (int code : {6, 7, 8, 10}) {
    st.model_code = code;
    EXPECT_EQ(check().rule_msgs, expected) << code;
  }
}

}  // namespace
