// Rules of the four plus families: formulas on the working indexes, the VV delay in both AV
// delays of the timing rules while biventricular pacing is on, the night-rate check box.

#include <functional>

#include "rules_fixture.h"

namespace {

// Family 28 in DDDR at 60 bpm; UR and TUR 120 bpm; AVD 140, SAVD 125; refractory periods and
// PVARP 250; blanking 36; rate drop and night rate set consistently.
class PlusRules : public RuleFixture {
 public:
  // The shared setup runs first, then the family and implant, then the dual-chamber base values,
  // and last the night-rate and rate-drop values laid over them. Neither feature is switched on
  // here; a test turns on what it needs. The serial number matters, as the last test shows with
  // 65535.
  void SetUp() override {
    RuleFixture::SetUp();
    st.model_code = 28;
    implant(12345, "K");
    dual_rr_base_set();
    ParamSet& p = st.par;
    // Index 10 lies below 15, the index at which a night rate equals the 60 bpm basic rate and
    // breaks its rule, and hour 22 is later than hour 7.
    p.night_rate_idx = 10;
    p.night_hour = 22;
    p.day_hour = 7;
    // In index terms the basic rate is 15, so 15 < 20 < 30 satisfies the two limit rules, and 5
    // beats against 2 satisfies the detection rule. Cases below break a rule by making such a pair
    // equal.
    p.rdrop_lower_idx = 20;
    p.rdrop_upper_idx = 30;
    p.rdrop_rate_idx = 10;
    p.rdrop_det1_idx = 5;
    p.rdrop_det2_idx = 2;
  }
};

// These are expected report texts, compared as whole strings, so spelling, spacing and trailing
// blanks must match the rules' own output to the letter.
const std::string k217 = "Period of Basic Rate - AV Delay should not be less than 250 ms";
const std::string k218 = "Basic Rate should be less than Upper rate";
const std::string k220 = "Period of Basic rate should be more than Refractory Period";
// The cases never expect this text bare: "V ", "SAVD+V " or "SAVD+VVD+V " comes in front, naming
// the terms added up against the period.
const std::string k229 = "Refractory should be less than period of Upper rate";
const std::string k237 = "AV Hyst+AVD+PVARP should be at least 5ms less than period of Target Upper Rate";
const std::string k241 = "PVARP + AV Delay + AV Hyst should be at lest 5ms less than period of Rate";
const std::string k243 = "VREF + AV Delay + AV Hyst should be at least 5ms less than period of Rate";
const std::string k244 = "AV Delay should be Greater than Blanking period";
const std::string k245 = "AV/SAV Delay should be Greater than Blanking period";
// With AV hysteresis set, this line takes the place of the plain refractory line: the same V Ref
// of 750 ms gives one text without hysteresis and this one with it.
const std::string k251 = "AV Hyst + V Ref period should be less than period of Upper Rate";
// A gap of exactly 4 bpm is not enough: 90 + 4 = 94 bpm still breaks the rule and 96 passes.
const std::string k255 = "A Trigger Rate should be 4 bpm more than basic Rate";
const std::string k256 = "A Trigger Rate should be 4 bpm more than Upper Rate";
const std::string k262 = "Basic Rate should be less than Lower limit of rate drop";
const std::string k263 = "Upper limit should be greater than Lower limit of rate drop";
const std::string k264 = "Upper limit should be less than rate drop Intervention rate";
const std::string k265 = "1st detection beats should be greater than 2nd detection beats";
const std::string k266 = "Night Rate should be less than Basic Rate";
const std::string k267 = "Night Rate Time should be more than Day Rate Time";
const std::string k268 = "Night rate - Hysteresis can not be less than 30 BPM";
const std::string k269 = "Blanking can not be less than 68ms if A AM is ON";
const std::string k270 = "AV/SAV Delay should be Greater than 110 ms";
const std::string kVam = "If V AM is ON then VV delay should be < 20ms ";
const std::string kPvarpUr = "PVARP Should be Less Than Period of Upper Rate";

TEST_F(PlusRules, BaseSetBreaksNothingInAnyModeWithEveryFeatureOn) {
  st.par.at_on = 1;
  // On is coded differently from switch to switch: -1 for ARC, rate hysteresis and biventricular
  // pacing, 1 for A-tachy therapy, rate drop and automatic measurement. The wrong sign leaves the
  // rules out of force, as AamFlagOtherThanOne shows for -1.
  st.par.arc_on = -1;
  st.par.rdrop_on = 1;
  st.rate_hyst_on = -1;
  st.par.hyst_idx = 2;
  // The box has to be set rather than night_on, because the night-rate rules take their switch
  // from the panel; see NightVariableIsNotRead.
  panel[Ctl::night_box].value = 1;
  for (int mode = 0; mode <= 25; ++mode) {
    st.par.mode_idx = mode;
    EXPECT_EQ(check().rule_msgs, "") << "mode " << mode;
  }
}

using Case = RuleCase<std::function<void(PlusRules&, ParamSet&)>>;

// GoogleTest builds a new fixture for each row, so SetUp has restored the base set before a row
// changes anything and rows cannot affect one another.
class PlusCases : public PlusRules, public ::testing::WithParamInterface<Case> {};

TEST_P(PlusCases, LinesAndRedButtons) {
  const Case& c = GetParam();
  st.par.mode_idx = c.mode;
  // The setter also receives the fixture, since some rows need the night box, captions or
  // rate_hyst_on, which lie outside ParamSet.
  c.set(*this, st.par);
  expect_report(c.lines, c.reds);
}

using T = PlusRules;
using P = ParamSet;
using C = Ctl;

// Switches biventricular pacing on together with its delay; an index of 1 is 10 ms and 2 is 20 ms.
// Both fields are needed, since a delay without the switch adds nothing: VvDelayCountsOnlyWithBiv
// sets index 9 alone and expects no line.
void biv(P& p, int vv_idx) {
  p.biv_on = -1;
  p.alv_delay_idx = vv_idx;
}

void savd_set(P& p) {
  // VDD at 30 bpm, UR 160 (P 375): SAVD 95 + V Ref 350 and + PVARP 350 reach P(UR),
  // + A Ref 200 does not.
  p.rate_idx = 0;
  // Upper rate 160 bpm has the period 60000 / 160 = 375 ms that the sums below are measured
  // against.
  p.urate_idx = 40;
  // Index 0 is 200 ms, and 95 + 200 = 295 stays under 375, which keeps A Ref out of the expected
  // lines.
  p.refr_a_idx = 0;
  // Indexes count 25 ms steps from 200, so 6 is 350 ms. That alone is under 375; adding SAVD makes
  // 445 and breaks the rule, which ties the line to the delay.
  p.refr_v_idx = 6;
  p.pvarp_idx = 6;
  p.savi_idx = 5;
}

// Both AV delay buttons turn red although the sum uses the sensed delay. The hysteresis and
// biventricular variants spell out their own, larger sets.
const Reds kSavdReds{C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::ventricular_refractory_button, C::pvarp_button};

// Indexes convert by fixed steps: rate 30 + 2 bpm per index (65 is 160), AVD 20 + 15 ms (7 is
// 125), refractory 200 + 25 ms (22 is 750). Many limits come as a pair of rows, one on each side,
// so that a comparison changed from strict to inclusive shows up. The row's name becomes part of
// the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlusCases,
    ::testing::Values(
        // PVARP 250 + AVD 245 + 5 = P(TUR) 500 passes; a VV delay of 10 ms makes AVD 255.
        Case{"TurSumAtPeriod", 14, [](T&, P& p) { p.pavi_idx = 15; p.refr_v_idx = 0; }, {}, {}},
        Case{"TurSumWithVvDelay", 14, [](T&, P& p) { p.pavi_idx = 15; p.refr_v_idx = 0; biv(p, 1); },
             {"VVD+" + k237}, {C::pvarp_button, C::hysteresis_button, C::sensor_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::dynamic_av_delay_button}},
        Case{"VvDelayCountsOnlyWithBiv", 14, [](T&, P& p) { p.pavi_idx = 15; p.refr_v_idx = 0; p.alv_delay_idx = 9; }, {}, {}},
        // DOO at 160 bpm (P 375): AVD 125 gives 250 and breaks; 110 passes; suffix with biv.
        Case{"DooAt250", 10, [](T&, P& p) { p.rate_idx = 65; p.pavi_idx = 7; }, {k217}, {C::rate_bpm_button, C::rate_ms_button, C::paced_av_delay_button}},
        Case{"DooAbove250", 10, [](T&, P& p) { p.rate_idx = 65; p.pavi_idx = 6; }, {}, {}},
        Case{"DooSuffixWithBiv", 10, [](T&, P& p) { p.rate_idx = 65; p.pavi_idx = 6; biv(p, 2); },
             {k217 + "(+VVD also)"}, {C::rate_bpm_button, C::rate_ms_button, C::paced_av_delay_button, C::dynamic_av_delay_button}},
        // The 7 ms margin: at 170 bpm (P 352) A Ref 350 breaks in AAI, 325 passes.
        Case{"ArefMarginBreaks", 4, [](T&, P& p) { p.rate_idx = 70; p.refr_a_idx = 6; }, {k220}, {C::rate_bpm_button, C::rate_ms_button, C::refractory_button}},
        Case{"ArefMarginPasses", 4, [](T&, P& p) { p.rate_idx = 70; p.refr_a_idx = 5; }, {}, {}},
        // A trigger rate: basic + 4 breaks, + 6 passes; UR + 6 passes both.
        Case{"AtBasicPlus4", 8, [](T&, P& p) { p.at_on = 1; p.rate_idx = 30; p.at_rate_idx = 7; },
             {k255, k256}, {C::at_rate_button, C::rate_ms_button, C::rate_bpm_button, C::upper_rate_button}},
        Case{"AtBasicPlus6", 8, [](T&, P& p) { p.at_on = 1; p.rate_idx = 30; p.at_rate_idx = 8; }, {k256}, {C::at_rate_button, C::upper_rate_button}},
        Case{"AtUpperPlus6", 9, [](T&, P& p) { p.at_on = 1; p.rate_idx = 30; p.at_rate_idx = 23; }, {}, {}},
        // Blanking Tag 68: DDI needs AVD0 >= 68, DDD >= 88; a VV delay never helps.
        Case{"DdiBlanking65", 11, [](T&, P& p) { p.blank_idx = 3; p.pavi_idx = 3; }, {k244}, {C::paced_av_delay_button, C::blanking_button}},
        Case{"DdiBlanking80", 11, [](T&, P& p) { p.blank_idx = 3; p.pavi_idx = 4; }, {}, {}},
        Case{"DddBlanking80", 8, [](T&, P& p) { p.blank_idx = 3; p.pavi_idx = 4; }, {k245}, {C::paced_av_delay_button, C::blanking_button}},
        Case{"DddBlanking80WithVvDelay", 8, [](T&, P& p) { p.blank_idx = 3; p.pavi_idx = 4; biv(p, 2); }, {k245}, {C::paced_av_delay_button, C::blanking_button}},
        Case{"DddBlanking95", 8, [](T&, P& p) { p.blank_idx = 3; p.pavi_idx = 5; }, {}, {}},
        // Automatic measurement.
        Case{"AamBlanking", 14, [](T&, P& p) { p.am_a_on = 1; p.blank_idx = 2; }, {k269}, {C::auto_measure_button, C::blanking_button}},
        Case{"AamBlanking68", 14, [](T&, P& p) { p.am_a_on = 1; p.blank_idx = 3; }, {}, {}},
        Case{"AamAvd125", 14, [](T&, P& p) { p.am_a_on = 1; p.blank_idx = 3; p.pavi_idx = 7; biv(p, 5); }, {k270}, {C::auto_measure_button, C::paced_av_delay_button}},
        Case{"AamAvd140", 14, [](T&, P& p) { p.am_a_on = 1; p.blank_idx = 3; p.pavi_idx = 8; }, {}, {}},
        Case{"AamFlagOtherThanOne", 14, [](T&, P& p) { p.am_a_on = -1; p.blank_idx = 0; p.pavi_idx = 7; }, {}, {}},
        Case{"VamVv10", 14, [](T&, P& p) { p.am_v_on = 1; biv(p, 1); }, {}, {}},
        Case{"VamVv20", 14, [](T&, P& p) { p.am_v_on = 1; biv(p, 2); }, {kVam}, {C::auto_measure_button, C::dynamic_av_delay_button}},
        Case{"VamWithoutBiv", 14, [](T&, P& p) { p.am_v_on = 1; p.alv_delay_idx = 9; }, {}, {}},
        // Night rate by the check box.
        Case{"NightEqualsBasic", 0, [](T& t, P& p) { t.panel[C::night_box].value = 1; p.night_rate_idx = 15; },
             {k266}, {C::rate_bpm_button, C::rate_ms_button, C::night_rate_button}},
        Case{"NightBelowBasic", 0, [](T& t, P& p) { t.panel[C::night_box].value = 1; p.night_rate_idx = 14; }, {}, {}},
        Case{"NightVariableIsNotRead", 0, [](T& t, P& p) { t.panel[C::night_box].value = 0; p.night_on = 1; p.night_rate_idx = 15; }, {}, {}},
        Case{"NightHourEqualsDayHour", 25, [](T& t, P& p) { t.panel[C::night_box].value = 1; p.night_hour = 22; p.day_hour = 22; p.night_min_idx = 0; p.day_min_idx = 2; },
             {k267}, {C::night_hour_button, C::day_hour_button, C::night_minute_button, C::day_minute_button}},
        Case{"NightRateMinusHysteresis", 25, [](T& t, P& p) { t.panel[C::night_box].value = 1; t.st.rate_hyst_on = -1; p.night_rate_idx = 5; p.hyst_idx = 3; },
             {k268}, {C::night_rate_button, C::hysteresis_button}},
        // Rate drop by index.
        Case{"RateDropAllFour", 25, [](T&, P& p) { p.rdrop_on = 1; p.rate_idx = 20; p.rdrop_upper_idx = 20; p.rdrop_rate_idx = -5; p.rdrop_det1_idx = 2; },
             {k262, k263, k264, k265}, {C::rate_bpm_button, C::rate_ms_button, C::rate_drop_lower_button, C::rate_drop_upper_button, C::rate_drop_rate_button, C::rate_drop_detection1_button, C::rate_drop_detection2_button}},
        Case{"RateDropUpper92AtIntervention93", 25, [](T&, P& p) { p.rdrop_on = 1; p.rdrop_rate_idx = 6; p.rdrop_upper_idx = 31; },
             {k264}, {C::rate_drop_rate_button, C::rate_drop_upper_button}},
        Case{"RateDropUpper90", 25, [](T&, P& p) { p.rdrop_on = 1; p.rdrop_rate_idx = 6; p.rdrop_upper_idx = 30; }, {}, {}},
        Case{"RateDropOff", 25, [](T&, P& p) { p.rdrop_on = 0; p.rdrop_det1_idx = 0; p.rdrop_det2_idx = 9; }, {}, {}},
        // Prefix rows with AV hysteresis and biventricular pacing.
        Case{"PrefixWithHystAndBiv", 11, [](T&, P& p) { p.rate_idx = 70; p.pvarp_idx = 0; p.refr_a_idx = 0; p.refr_v_idx = 0; p.pavi_idx = 7; p.av_hyst_idx = 1; biv(p, 2); },
             {"VVD+" + k241, "VVD+" + k243}, {C::rate_bpm_button, C::rate_ms_button, C::pvarp_button, C::paced_av_delay_button, C::ventricular_refractory_button, C::hysteresis_button, C::dynamic_av_delay_button}},
        // V Ref + AV Hyst against P(UR): no VVD in this row.
        Case{"VrefHystAtUpperPeriod", 2, [](T&, P& p) { p.rate_idx = 0; p.urate_idx = 0; p.refr_v_idx = 22; p.av_hyst_idx = 5; biv(p, 3); },
             {k251}, {C::upper_rate_button, C::ventricular_refractory_button, C::hysteresis_button}},
        Case{"VrefAtUpperPeriod", 2, [](T&, P& p) { p.rate_idx = 0; p.urate_idx = 0; p.refr_v_idx = 22; },
             {"V " + k229}, {C::upper_rate_button, C::ventricular_refractory_button}},
        // The eight lines of the SAVD rows.
        Case{"Savd", 9, [](T&, P& p) { savd_set(p); },
             {"SAVD+V " + k229, "SAVD+" + kPvarpUr}, kSavdReds},
        Case{"SavdHyst", 9, [](T&, P& p) { savd_set(p); p.av_hyst_idx = 1; },
             {"SAVD+" + k251, "SAVD+AV Hyst+" + kPvarpUr}, {C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::ventricular_refractory_button, C::pvarp_button, C::hysteresis_button}},
        Case{"SavdBiv", 9, [](T&, P& p) { savd_set(p); biv(p, 1); },
             {"SAVD+VVD+V " + k229, "SAVD+VVD+" + kPvarpUr}, {C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::ventricular_refractory_button, C::pvarp_button, C::dynamic_av_delay_button}},
        Case{"SavdHystBiv", 9, [](T&, P& p) { savd_set(p); p.av_hyst_idx = 1; biv(p, 1); },
             {"SAVD+VVD+" + k251, "SAVD+AV Hyst+VVD+" + kPvarpUr},
             {C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::ventricular_refractory_button, C::pvarp_button, C::hysteresis_button, C::dynamic_av_delay_button}},
        // A value shown as "---" (a code its list has no entry for, sent back as read) is judged
        // by no rule; the same sets with the values shown break the rows named above.
        Case{"RateDropAllFourShownAsDashes", 25,
             [](T& t, P& p) {
               // Equal values break the first, second and fourth rate-drop rules: basic rate 20
               // against lower limit 20, upper limit 20 against lower 20, and 2 beats against the
               // 2 left from SetUp.
               p.rdrop_on = 1; p.rate_idx = 20; p.rdrop_upper_idx = 20; p.rdrop_rate_idx = -5; p.rdrop_det1_idx = 2;
               // Three captions silence four rules, because the lower limit is a term of both the
               // basic-rate rule and the upper-limit rule. The intervention rate and the second
               // detection count take out the other two.
               for (Ctl c : {C::rate_drop_lower_button, C::rate_drop_detection2_button, C::rate_drop_rate_button}) t.cap(c, "---");
             },
             {}, {}},
        Case{"NightEqualsBasicShownAsDashes", 0,
             [](T& t, P& p) { t.panel[C::night_box].value = 1; p.night_rate_idx = 15; t.cap(C::night_rate_button, "---"); }, {}, {}},
        Case{"DddBlankingShownAsDashes", 8, [](T& t, P& p) { p.blank_idx = 3; p.pavi_idx = 4; t.cap(C::blanking_button, "---"); }, {}, {}},
        Case{"VrefAtUpperPeriodShownAsDashes", 2,
             [](T& t, P& p) { p.rate_idx = 0; p.urate_idx = 0; p.refr_v_idx = 22; t.cap(C::upper_rate_button, "---"); }, {}, {}},
        Case{"SavdVrefShownAsDashes", 9, [](T& t, P& p) { savd_set(p); t.cap(C::ventricular_refractory_button, "---"); },
             {"SAVD+" + kPvarpUr}, {C::upper_rate_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::pvarp_button}},
        // Modes without a mode row.
        Case{"OdoNoModeRow", 12, [](T&, P& p) { p.rate_idx = 80; p.urate_idx = 0; p.pavi_idx = 22; }, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlusRules, EveryPlusFamilyUsesThisSetAndTheSerialNumber) {
  // DOO at 160 bpm with an AVD of 125 ms leaves exactly 375 - 125 = 250 ms, which breaks one rule
  // and so gives one line to compare across the families.
  st.par.mode_idx = 10;
  st.par.rate_idx = 65;
  st.par.pavi_idx = 7;
  for (int code : {16, 19, 21, 28}) {
    st.model_code = code;
    EXPECT_EQ(lines(), (Lines{k217})) << code;
  }
  // An AVD of 110 ms leaves 265 ms and clears the rule, so the command states checked next depend
  // on the serial number alone. The family is still 28 from the loop's last round.
  st.par.pavi_idx = 6;
  implant(65535, "K");
  EXPECT_EQ(check().states, rules::CommandStates::PanelAndInterrogate);
  implant(12345, "K");
  EXPECT_EQ(check().states, rules::CommandStates::All);
}

}  // namespace
