// Rules of the dual-chamber rate-responsive families: every value from the working indexes.

#include <functional>

#include "rules_fixture.h"

namespace {

// Family 12 at 60 bpm, upper and target upper rate 120 bpm, AVD 140, SAVD 125, refractory
// periods and PVARP 250 ms, blanking 36 ms: no rule broken in any mode.
class DualRrRules : public RuleFixture {
 public:
  void SetUp() override {
    RuleFixture::SetUp();
    st.model_code = 12;
    dual_rr_base_set();
  }
};

TEST_F(DualRrRules, BaseSetBreaksNothingInAnyMode) {
  st.par.at_on = 1;
  st.par.arc_on = -1;
  st.rate_hyst_on = -1;
  st.par.hyst_idx = 3;
  for (int mode = 0; mode <= 25; ++mode) {
    st.par.mode_idx = mode;
    EXPECT_EQ(check().rule_msgs, "") << "mode " << mode;
  }
}

const std::string k218 = "Basic Rate should be less than Upper rate";
const std::string k219 = "Basic rate should be less than Target Upper Rate";
const std::string k220 = "Period of Basic rate should be more than Refractory Period";
const std::string k229 = "Refractory should be less than period of Upper rate";
const std::string k230 = "Refractory period should be less than period of target Upper Rate";
const std::string k237 = "AV Hyst+AVD+PVARP should be at least 5ms less than period of Target Upper Rate";
const std::string k239 = "AV Hyst+AVD+250ms(ARC) should be at least 5ms less than period of Target Upper Rate";
const std::string k240 = "PVARP + AV Delay should be at least 5ms less than period of Rate";
const std::string k242 = "VREF + AV Delay should be at least 5ms less than period of Rate";
const std::string k243 = "VREF + AV Delay + AV Hyst should be at least 5ms less than period of Rate";
const std::string k256 = "A Trigger Rate should be 4 bpm more than Upper Rate";
const std::string kSavdPvarp = "SAVD+PVARP Should be Less Than Period of Upper Rate";
const std::string k241 = "PVARP + AV Delay + AV Hyst should be at lest 5ms less than period of Rate";
const std::string k245 = "AV/SAV Delay should be Greater than Blanking period";
const std::string k246 = "S AVD + PVARP should be less than period of Rate";
const std::string k251 = "AV Hyst + V Ref period should be less than period of Upper Rate";
const std::string k255 = "A Trigger Rate should be 4 bpm more than basic Rate";
const std::string k259 = "Basic rate - Hysteresis can not be less than 30 BPM";
const std::string kDoo = "Period of Basic rate - AV Delay should not be less than 250ms";
const std::string kTurDoo = "Period of Target Upper rate - AV Delay should not be less than 250ms";

using Case = RuleCase<std::function<void(ParamSet&, ProgramState&)>>;

class DualRrCases : public DualRrRules, public ::testing::WithParamInterface<Case> {};

TEST_P(DualRrCases, LinesAndRedButtons) {
  const Case& c = GetParam();
  st.par.mode_idx = c.mode;
  c.set(st.par, st);
  expect_report(c.lines, c.reds);
}

using P = ParamSet;
using S = ProgramState;
using C = Ctl;

INSTANTIATE_TEST_SUITE_P(
    Rows, DualRrCases,
    ::testing::Values(
        // PVARP 250 + AVD 245 + 0 + 5 = P(TUR) 500: passes; AVD 260 breaks.
        Case{"TurSumAtPeriodPasses", 14, [](P& p, S&) { p.pavi_idx = 15; p.refr_v_idx = 0; }, {}, {}},
        Case{"TurSumAbovePeriod", 14, [](P& p, S&) { p.pavi_idx = 16; p.refr_v_idx = 0; },
             {k237}, {C::pvarp_button, C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button}},
        // ARC: nothing in DDD; in DDDR AVD + 255 above P(TUR) paints the check box.
        Case{"ArcInDddAddsNothing", 8, [](P& p, S&) { p.arc_on = -1; p.rr_urate_idx = 60; }, {}, {}},
        // TUR 220 bpm (P 272), AVD 50: 50 + 255 = 305 breaks; 200 + 50 + 5 = 255 passes rows 1 and 2.
        Case{"ArcInDddr", 14, [](P& p, S&) { p.arc_on = -1; p.rr_urate_idx = 70; p.pvarp_idx = 0; p.refr_v_idx = 0; p.refr_a_idx = 0; p.pavi_idx = 2; p.blank_idx = 0; },
             {k239}, {C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::arc_box}},
        // Basic rate - rate hysteresis below 30: 40 - 12 breaks, 40 - 8 passes.
        Case{"RateHysteresisBreaks", 25, [](P& p, S& s) { s.rate_hyst_on = -1; p.rate_idx = 5; p.hyst_idx = 3; },
             {k259}, {C::rate_bpm_button, C::rate_ms_button, C::hysteresis_button}},
        Case{"RateHysteresisPasses", 25, [](P& p, S& s) { s.rate_hyst_on = -1; p.rate_idx = 5; p.hyst_idx = 2; }, {}, {}},
        Case{"RateHysteresisNotInUse", 25, [](P& p, S& s) { s.rate_hyst_on = 0; p.rate_idx = 5; p.hyst_idx = 9; }, {}, {}},
        // A Ref equal to P(basic) breaks (no margin on these families).
        Case{"ArefAtPeriodInAai", 4, [](P& p, S&) { p.rate_idx = 45; p.refr_a_idx = 12; },
             {k220}, {C::rate_bpm_button, C::rate_ms_button, C::refractory_button}},
        Case{"ArefBelowPeriodInAai", 4, [](P& p, S&) { p.rate_idx = 45; p.refr_a_idx = 11; }, {}, {}},
        // Basic rate equal to UR and TUR: both lines in VVTR.
        Case{"BasicAtUpperAndTargetRate", 21, [](P& p, S&) { p.rate_idx = 25; p.urate_idx = 0; p.rr_urate_idx = 0; p.refr_v_idx = 0; },
             {k218, k219}, {C::rate_bpm_button, C::rate_ms_button, C::upper_rate_button, C::sensor_rate_button}},
        // PVARP + AVD + AV Hyst + 5 against P(basic): second text with AV hysteresis paints hysteresis_button.
        Case{"PvarpAvdWithoutHyst", 11, [](P& p, S&) { p.rate_idx = 70; p.pvarp_idx = 0; p.refr_a_idx = 0; p.refr_v_idx = 0; p.pavi_idx = 9; },
             {k240, k242}, {C::rate_bpm_button, C::rate_ms_button, C::pvarp_button, C::paced_av_delay_button, C::ventricular_refractory_button}},
        Case{"PvarpAvdWithHyst", 11, [](P& p, S&) { p.rate_idx = 70; p.pvarp_idx = 0; p.refr_a_idx = 0; p.refr_v_idx = 0; p.pavi_idx = 8; p.av_hyst_idx = 2; },
             {k241, k243}, {C::rate_bpm_button, C::rate_ms_button, C::pvarp_button, C::paced_av_delay_button, C::ventricular_refractory_button, C::hysteresis_button}},
        // Blanking Tag + 20: with Tag 68, AVD 80 breaks and 95 passes; with Tag 21, 35 breaks, 50 passes.
        Case{"BlankingTag68Breaks", 8, [](P& p, S&) { p.blank_idx = 3; p.pavi_idx = 4; p.savi_idx = 3; }, {k245}, {C::paced_av_delay_button, C::blanking_button}},
        Case{"BlankingTag68Passes", 8, [](P& p, S&) { p.blank_idx = 3; p.pavi_idx = 5; p.savi_idx = 4; }, {}, {}},
        Case{"BlankingTag21Breaks", 13, [](P& p, S&) { p.blank_idx = 0; p.pavi_idx = 1; }, {k245}, {C::paced_av_delay_button, C::blanking_button}},
        Case{"BlankingTag21Passes", 13, [](P& p, S&) { p.blank_idx = 0; p.pavi_idx = 2; }, {}, {}},
        Case{"BlankingIndexOutsideList", 13, [](P& p, S&) { p.blank_idx = 4; }, {k245}, {C::paced_av_delay_button, C::blanking_button}},
        // Basic rate = UR = 96 bpm (P 625): SAVD 200 + PVARP 425 = 625 passes the strict rate rule
        // and breaks the upper-rate rule at equality; PVARP 450 breaks both.
        Case{"SavdPvarpAtPeriod", 9, [](P& p, S&) { p.rate_idx = 33; p.urate_idx = 8; p.savi_idx = 12; p.pvarp_idx = 9; p.refr_v_idx = 0; p.refr_a_idx = 0; },
             {k218, kSavdPvarp}, {C::rate_bpm_button, C::rate_ms_button, C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::pvarp_button}},
        Case{"SavdPvarpAbovePeriod", 9, [](P& p, S&) { p.rate_idx = 33; p.urate_idx = 8; p.savi_idx = 12; p.pvarp_idx = 10; p.refr_v_idx = 0; p.refr_a_idx = 0; },
             {k218, k246, kSavdPvarp}, {C::rate_bpm_button, C::rate_ms_button, C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::pvarp_button}},
        // DOO: P(basic) - AVD equal to 250 breaks; DOOR adds the target-rate literal.
        Case{"DooAt250", 10, [](P& p, S&) { p.rate_idx = 65; p.pavi_idx = 7; }, {kDoo}, {C::rate_bpm_button, C::rate_ms_button, C::paced_av_delay_button}},
        Case{"DooAbove250", 10, [](P& p, S&) { p.rate_idx = 65; p.pavi_idx = 6; }, {}, {}},
        Case{"DoorBothLiterals", 16, [](P& p, S&) { p.rate_idx = 65; p.rr_urate_idx = 41; p.pavi_idx = 7; },
             {kDoo, kTurDoo}, {C::rate_bpm_button, C::rate_ms_button, C::paced_av_delay_button, C::sensor_rate_button}},
        // V Ref + AV Hyst equal to P(UR) breaks; the second text has no prefix and paints hysteresis_button.
        Case{"VrefAtUpperRatePeriod", 2, [](P& p, S&) { p.urate_idx = 0; p.refr_v_idx = 22; p.rate_idx = 0; }, {"V " + k229}, {C::upper_rate_button, C::ventricular_refractory_button}},
        Case{"VrefWithHystAtUpperRatePeriod", 2, [](P& p, S&) { p.urate_idx = 0; p.refr_v_idx = 20; p.av_hyst_idx = 5; p.rate_idx = 0; },
             {k251}, {C::upper_rate_button, C::ventricular_refractory_button, C::hysteresis_button}},
        // The SAVD literals of the upper-rate rows, PVARP before V Ref.
        Case{"SavdLiterals", 9, [](P& p, S&) { p.urate_idx = 40; p.rate_idx = 0; p.savi_idx = 10; p.pvarp_idx = 6; p.refr_v_idx = 6; p.refr_a_idx = 0; },
             {"SAVD+PVARP Should be Less Than Period of Upper Rate", "SAVD+V " + k229},
             {C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::pvarp_button, C::ventricular_refractory_button}},
        Case{"SavdLiteralsWithHyst", 9, [](P& p, S&) { p.urate_idx = 40; p.rate_idx = 0; p.savi_idx = 9; p.av_hyst_idx = 1; p.pvarp_idx = 6; p.refr_v_idx = 6; p.refr_a_idx = 0; },
             {"SAVD+AV Hyst+PVARP Should be Less Than Period of Upper Rate", "SAVD+" + k251},
             {C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::pvarp_button, C::ventricular_refractory_button, C::hysteresis_button}},
        // Refractory against the target upper rate, no margin.
        Case{"VrefAtTargetPeriodInVvir", 19, [](P& p, S&) { p.rr_urate_idx = 0; p.refr_v_idx = 22; p.rate_idx = 0; },
             {"V " + k230}, {C::sensor_rate_button, C::ventricular_refractory_button}},
        // A-tachy trigger rate: basic + 4 breaks, basic + 6 passes; all skipped with therapy off.
        // (At 90 bpm a trigger rate near the basic rate is also within UR + 4.)
        Case{"AtRateAtBasicPlus4", 8, [](P& p, S&) { p.at_on = 1; p.rate_idx = 30; p.at_rate_idx = 7; },
             {k255, k256}, {C::at_rate_button, C::rate_ms_button, C::rate_bpm_button, C::upper_rate_button}},
        Case{"AtRateAtBasicPlus6", 8, [](P& p, S&) { p.at_on = 1; p.rate_idx = 30; p.at_rate_idx = 8; }, {k256}, {C::at_rate_button, C::upper_rate_button}},
        Case{"AtRateAtUpperPlus6", 9, [](P& p, S&) { p.at_on = 1; p.rate_idx = 30; p.at_rate_idx = 23; }, {}, {}},
        Case{"AtTherapyOff", 8, [](P& p, S&) { p.at_on = 0; p.rate_idx = 30; p.at_rate_idx = 0; }, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A code the family's list has no entry for: the panel shows "---" and Program sends the code
// back. No rule judges it: each row would break with the code taken as an index (rate code 63 is
// "156 bpm", above the upper rate), and breaks with the same index as a value the panel shows.
TEST_F(DualRrRules, AValueShownAsDashesIsJudgedByNoRule) {
  struct Row {
    const char* name;
    int mode;
    void (*set)(ParamSet&);
    Ctl shown_on;
    Lines judged;  // the lines with the value taken as it stands
  };
  const Row rows[] = {
      {"rate in DDD", 8, [](ParamSet& p) { p.rate_idx = 63; }, C::rate_bpm_button,
       {k218, k240, k242}},
      {"upper rate in DDD", 8, [](ParamSet& p) { p.urate_idx = -10; }, C::upper_rate_button, {k218}},
      {"paced AV delay in DDDR", 14, [](ParamSet& p) { p.pavi_idx = 31; p.refr_v_idx = 0; }, C::paced_av_delay_button,
       {k237, "AV Hyst+AVD+VRP should be at least 5ms less than period of Target Upper Rate"}},
      {"PVARP in DDD", 8, [](ParamSet& p) { p.pvarp_idx = 40; }, C::pvarp_button, {k240, kSavdPvarp}},
  };
  for (int family : {12, 24})
    for (const Row& row : rows) {
      SCOPED_TRACE(std::to_string(family) + " " + row.name);
      st = ProgramState{};
      st.model_code = family;
      dual_rr_base_set();
      st.par.mode_idx = row.mode;
      row.set(st.par);
      cap(row.shown_on, "150");
      EXPECT_EQ(lines(), row.judged);
      cap(row.shown_on, "---");
      EXPECT_EQ(check().rule_msgs, "");
      EXPECT_TRUE(red().empty());
      EXPECT_TRUE(box.asked.empty());
      cap(row.shown_on, "");
    }
}

// A pending choice that a rule pairs with a value shown as "---" goes unchecked and is named
// (for Program to ask about); a choice no such rule pairs with, or no choice at all, is not.
TEST_F(DualRrRules, AChoicePairedWithDashesIsNamedUnchecked) {
  struct Row {
    const char* name;
    std::vector<Ctl> pending;
    Lines unchecked;
  };
  const Row rows[] = {
      {"nothing pending", {}, {}},
      {"the upper rate", {C::upper_rate_button}, {"Upper Rate (against Rate)"}},
      {"the upper rate and the PVARP", {C::upper_rate_button, C::pvarp_button},
       {"Upper Rate (against Rate)", "PVARP (against Rate)"}},
      {"the A refractory period alone", {C::refractory_button}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    st.par.mode_idx = 8;
    st.par.rate_idx = 63;
    cap(C::rate_bpm_button, "---");
    cap(C::rate_ms_button, "---");
    for (Ctl c : PanelModel::all()) panel[c].colour = PanelColour::Black;
    for (Ctl c : row.pending) panel[c].colour = PanelColour::Blue;  // as the change marking paints
    box.asked.clear();
    const rules::RuleCheckResult r = rules::check_rules(st, panel, false);
    EXPECT_EQ(r.rule_msgs, "");
    EXPECT_EQ(r.unchecked, row.unchecked);
  }
}

TEST_F(DualRrRules, Family24SharesTheRuleSet) {
  st.model_code = 24;
  st.par.mode_idx = 10;
  st.par.rate_idx = 65;
  st.par.pavi_idx = 7;
  EXPECT_EQ(lines(), (Lines{kDoo}));
}

}  // namespace
