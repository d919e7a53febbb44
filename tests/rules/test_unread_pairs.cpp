// A pending choice that a rule pairs with a value shown as "---" goes unchecked and is named for
// Program to ask about, whatever pairs them: a term the rule reads (the energy rule's amplitude
// and pulse width, the sensed AV delay of VDD), or a switch or mode that puts the rule in force
// (the upper-rate behaviour and dynamic AV delay over the dynamic rates, Bivent, A-tachy therapy,
// night rate, rate drop, ARC, a mode chosen anew), on every rule set.

#include <functional>

#include "common/families.h"
#include "common/state/param_set.h"
#include "rules_fixture.h"

namespace {

using C = Ctl;

struct PairCase {
  const char* name;
  int family;
  std::function<void(RuleFixture&)> set;  // the values, the captions and "---" where unread
  std::vector<Ctl> pending;               // blue, as the change marking leaves them
  std::string named;                      // the line the check names, "" for none
};

// Family 5 at 60 bpm as its screen captions it (the dual-chamber rules read captions).
void dual_base(RuleFixture& t, int mode) {
  // Index and caption are written side by side, as both describe one value. The caption is chosen
  // for modes 9 and 0 and is DDD otherwise, so another mode needs its own name added here.
  t.st.par.mode_idx = mode;
  t.st.par.rate_idx = 15;
  t.cap(C::mode_button, mode == 9 ? "VDD" : mode == 0 ? "VVI" : "DDD");
  t.cap(C::rate_bpm_button, "60 BPM");
  t.cap(C::rate_ms_button, "1003 ms");
  t.cap(C::upper_rate_button, "120 BPM");
  t.cap(C::upper_rate_mode_button, "Wenkebk");
  t.cap(C::refractory_button, "250 ms");
  t.cap(C::ventricular_refractory_button, "250 ms");
  t.cap(C::pvarp_button, "300 ms");
  t.cap(C::paced_av_delay_button, "150 ms");
  t.cap(C::sensed_av_delay_button, "120 ms");
  t.cap(C::blanking_button, "36ms");
  t.cap(C::bivent_button, "OFF");
  t.cap(C::a_lv_delay_button, "");
  t.st.par.urate_mode_idx = 2;
  // Dynamic AV delay starts off, and the rate captions above are written afresh, so
  // dual_dynamic_on and the unread helpers have to run after this one; called earlier, they would
  // be undone.
  t.st.par.dyn_avi_on = 0;
}

// Switches dynamic AV delay on with a full set of values, the first dynamic rate above the second
// (40 against 35). This brings the rate and upper rate into pairs with the upper-rate behaviour
// and with the dynamic switch itself, as the rows for families 5 and 7 expect.
void dual_dynamic_on(RuleFixture& t) {
  ParamSet& p = t.st.par;
  p.dyn_avi_on = -1;
  p.pavi_idx = 8;
  p.savi_idx = 6;
  p.dyn_avi1_idx = 4;
  p.dyn_avi2_idx = 2;
  p.dyn_rate1 = 40;
  p.dyn_rate2 = 35;
}

// The rate has one index but two captions, so both go to dashes with it; leaving one as a number
// would describe a screen that half shows the rate.
void dual_rate_unread(RuleFixture& t) {
  t.st.par.rate_idx = unread_value(5);
  t.cap(C::rate_bpm_button, "---");
  t.cap(C::rate_ms_button, "---");
}

void dual_upper_unread(RuleFixture& t) {
  t.st.par.urate_idx = unread_value(7);
  t.cap(C::upper_rate_button, "---");
}

// Families 12, 24 and the plus families read indexes; "---" marks a value not read.
void rr_base(RuleFixture& t, int family, int mode) {
  t.st.model_code = family;
  t.dual_rr_base_set();
  t.st.par.mode_idx = mode;
  // Plus families get the serial number their own tests use, with which family 28 has its full set
  // of commands.
  if (is_plus_family(family)) t.implant(12345, "K");
}

// These families judge by index, yet the dashes on the buttons are what mark the rate as unread,
// so the captions are needed as well as the index.
void rr_rate_unread(RuleFixture& t) {
  t.st.par.rate_idx = unread_value(63);
  t.cap(C::rate_bpm_button, "---");
  t.cap(C::rate_ms_button, "---");
}

const std::vector<PairCase>& cases() {
  static const std::vector<PairCase> c = {
      // ---- the dual-chamber rule set (5, 6, 7, 8, 10) ----
      {"5: the upper-rate behaviour over the dynamic rates, the rate unread", 5,
       [](RuleFixture& t) {
         // Base first, then the dynamic values, then the unread ones, each step overwriting part
         // of what came before. With rate and upper rate both unread, this row looks for the pair
         // with the rate and the next row for the pair with the upper rate.
         dual_base(t, 8);
         dual_dynamic_on(t);
         dual_rate_unread(t);
         dual_upper_unread(t);
       },
       {C::upper_rate_mode_button}, "Upper Rate Behaviour (against Rate)"},
      {"7: the upper-rate behaviour over the dynamic rates, the upper rate unread", 7,
       [](RuleFixture& t) {
         dual_base(t, 8);
         dual_dynamic_on(t);
         dual_rate_unread(t);
         dual_upper_unread(t);
       },
       {C::upper_rate_mode_button}, "Upper Rate Behaviour (against Upper Rate)"},
      {"5: dynamic AV delay switched on, the upper rate unread", 5,
       [](RuleFixture& t) {
         dual_base(t, 8);
         dual_dynamic_on(t);
         dual_upper_unread(t);
       },
       {C::dynamic_av_delay_button}, "Dynamic AVI (against Upper Rate)"},
      {"6: Bivent switched on, the A-LV delay unread", 6,
       [](RuleFixture& t) {
         dual_base(t, 8);
         t.cap(C::bivent_button, "ON");
         t.st.par.biv_on = -1;
         t.st.par.alv_delay_idx = unread_value(3);
         t.cap(C::a_lv_delay_button, "---");
       },
       {C::bivent_button}, "Bivent (against A-LV Delay)"},
      {"5: DDD chosen, the rate unread", 5,
       [](RuleFixture& t) {
         dual_base(t, 8);
         dual_rate_unread(t);
       },
       {C::mode_button}, "Mode (against Rate)"},
      // ---- the energy rule, every family ----
      {"12: a V pulse width, the V amplitude unread", 12,
       [](RuleFixture& t) {
         rr_base(t, 12, 8);
         // The width is readable and pending, the amplitude is not, so the energy rule cannot
         // judge them. The next row reverses the roles.
         t.st.par.amp_v_idx = unread_value(60);
         t.cap(C::ventricular_amplitude_button, "---");
         t.cap(C::ventricular_pulse_width_button, "1.5 ms");
       },
       {C::ventricular_pulse_width_button}, "V Pulse Width (against V Amplitude)"},
      {"5: a V amplitude, the V pulse width unread", 5,
       [](RuleFixture& t) {
         dual_base(t, 8);
         t.st.par.pw_v_idx = unread_value(13);
         t.cap(C::ventricular_pulse_width_button, "---");
         t.cap(C::ventricular_amplitude_button, "5.0 V");
       },
       {C::ventricular_amplitude_button}, "V Amplitude (against V Pulse Width)"},
      {"25: a pulse width, the amplitude unread", 25,
       [](RuleFixture& t) {
         // No helper covers this group, so the case sets its own 60 bpm base. The amplitude is
         // kept in amp_a_idx even though mode 0 is VVI, and its buttons have no chamber in their
         // names.
         t.st.model_code = 25;
         t.st.par.mode_idx = 0;
         t.st.par.rate_idx = 14;
         t.st.par.urate_idx = 44;
         t.st.par.rr_urate_idx = 44;
         t.st.par.amp_a_idx = unread_value(55);
         t.cap(C::amplitude_button, "---");
         t.cap(C::pulse_width_button, "1.5 ms");
       },
       {C::pulse_width_button}, "Pulse Width (against Amplitude)"},
      {"21: an LV pulse width, the LV amplitude unread", 21,
       [](RuleFixture& t) {
         rr_base(t, 21, 8);
         t.st.par.biv_on = -1;
         t.panel[C::lv_amplitude_frame].visible = true;
         t.panel[C::lv_pulse_width_frame].visible = true;
         t.st.par.amp_lv_idx = unread_value(40);
         t.cap(C::lv_amplitude_button, "---");
         t.cap(C::lv_pulse_width_button, "1.5 ms");
       },
       {C::lv_pulse_width_button}, "LV Pulse Width (against LV Amplitude)"},
      // ---- the dual-chamber rate-responsive rule set (12, 24) ----
      {"12: a sensed AV delay in VDD, the rate unread", 12,
       [](RuleFixture& t) {
         rr_base(t, 12, 9);
         rr_rate_unread(t);
       },
       {C::sensed_av_delay_button}, "Sensed AV Delay (against Rate)"},
      {"24: A-tachy therapy ticked, the rate unread", 24,
       [](RuleFixture& t) {
         rr_base(t, 24, 8);
         t.st.par.at_on = 1;
         rr_rate_unread(t);
       },
       {C::antitachy_box}, "A - Tachy Therapy (against Rate)"},
      {"12: VVI chosen, its rate hysteresis against the rate unread", 12,
       [](RuleFixture& t) {
         rr_base(t, 12, 0);
         t.st.rate_hyst_on = -1;
         t.st.par.hyst_idx = 2;
         rr_rate_unread(t);
       },
       {C::mode_button}, "Mode (against Rate)"},
      // ---- the plus rule set (16, 19, 21, 28) ----
      {"28: night rate ticked, the rate unread", 28,
       [](RuleFixture& t) {
         rr_base(t, 28, 8);
         // The rules look at the box, so night_on alone would leave night rate out of force. The
         // night index and hours are consistent, which leaves the unread basic rate as the open
         // question.
         t.panel[C::night_box].value = 1;
         t.st.par.night_on = 1;
         t.st.par.night_rate_idx = 10;
         t.st.par.night_hour = 22;
         t.st.par.day_hour = 7;
         rr_rate_unread(t);
       },
       {C::night_box}, "Night Rate (against Rate)"},
      {"28: rate drop ticked, the rate unread", 28,
       [](RuleFixture& t) {
         rr_base(t, 28, 8);
         t.st.par.rdrop_on = 1;
         // Limits, intervention rate and beat counts agree with one another, so no line appears;
         // the lower limit still has to be compared with the unread basic rate.
         t.st.par.rdrop_lower_idx = 20;
         t.st.par.rdrop_upper_idx = 30;
         t.st.par.rdrop_rate_idx = 10;
         t.st.par.rdrop_det1_idx = 5;
         t.st.par.rdrop_det2_idx = 2;
         rr_rate_unread(t);
       },
       {C::rate_drop_box}, "Rate Drop (against Rate)"},
      {"21: Bivent ticked, the rate unread", 21,
       [](RuleFixture& t) {
         rr_base(t, 21, 8);
         t.st.par.biv_on = -1;
         rr_rate_unread(t);
       },
       {C::bivent_box}, "Bivent (against Rate)"},
      {"28: A-tachy therapy ticked, the upper rate unread", 28,
       [](RuleFixture& t) {
         rr_base(t, 28, 8);
         t.st.par.at_on = 1;
         t.st.par.urate_idx = unread_value(60);
         t.cap(C::upper_rate_button, "---");
       },
       {C::antitachy_box}, "A - Tachy Therapy (against Upper Rate)"},
      // ---- the single-chamber rate-responsive rule set (13, 25, 27, 29, 30) ----
      {"25: ARC unticked in VVIR, the sensor upper rate unread", 25,
       [](RuleFixture& t) {
         t.st.model_code = 25;
         ParamSet& p = t.st.par;
         p.mode_idx = 19;
         p.rate_idx = 14;
         p.urate_idx = 44;
         p.refr_a_idx = 4;
         // Unticking is a choice too: with ARC off, the refractory period is compared with the
         // period of the sensor upper rate in place of the fixed 250 ms limit, and that rate is
         // unread.
         p.arc_on = 0;
         p.rr_urate_idx = unread_value(90);
         t.cap(C::sensor_rate_button, "---");
       },
       {C::arc_box}, "ARC (against Sensor Upper Rate)"},
      // ---- the single-chamber rule set (2, 3, 4, 9, 11) ----
      {"2: VVT chosen, the upper rate unread", 2,
       [](RuleFixture& t) {
         t.st.model_code = 2;
         t.st.par.mode_idx = 2;
         t.st.par.rate_idx = 14;
         // Single-chamber rules take the mode from this name. VVT brings in the two upper-rate
         // rules that VVI does without, hence the pair with the unread upper rate.
         t.cap(C::mode_button, "VVT");
         t.cap(C::refractory_button, "325 ms");
         t.cap(C::upper_rate_button, "---");
         t.st.par.urate_idx = unread_value(99);
         t.cap(C::hysteresis_interval_button, "0 ms");
       },
       {C::mode_button}, "Mode (against Upper Rate)"},
      {"9: rate drop switched on, a rate-drop limit unread", 9,
       [](RuleFixture& t) {
         t.st.model_code = 9;
         // 8500 lies outside 9000 to 9050, the serial numbers for which family 9 skips the
         // rate-drop rules.
         t.implant(8500);
         t.st.par.rate_idx = 14;
         t.cap(C::mode_button, "VVI");
         t.cap(C::refractory_button, "325 ms");
         t.cap(C::upper_rate_button, "100 BPM");
         t.cap(C::hysteresis_interval_button, "0 ms");
         ParamSet& p = t.st.par;
         p.rdrop_on = 1;
         p.rdrop_lower_idx = unread_value(3);
         t.cap(C::rate_drop_lower_button, "---");
         p.rdrop_upper_idx = 30;
         p.rdrop_rate_idx = 10;
         p.rdrop_det1_idx = 5;
         p.rdrop_det2_idx = 2;
       },
       {C::rate_drop_button}, "Rate Drop (against Rate Drop Lower Limit)"},
      {"2: an upper rate under a mode that could not be read", 2,
       [](RuleFixture& t) {
         t.st.model_code = 2;
         t.st.par.mode_idx = unread_value(50);
         t.st.par.rate_idx = 14;
         // With the mode unread it is open whether the upper-rate rules apply, so the upper rate
         // is named against the mode even though its own caption is readable.
         t.cap(C::mode_button, "---");
         t.cap(C::refractory_button, "325 ms");
         t.cap(C::upper_rate_button, "100 BPM");
         t.cap(C::hysteresis_interval_button, "0 ms");
       },
       {C::upper_rate_button}, "Upper Rate (against Mode)"},
  };
  return c;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PairCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class UnreadPairs : public RuleFixture, public ::testing::WithParamInterface<PairCase> {};

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += (s.empty() ? "" : " | ") + l;
  return s;
}

}  // namespace

// The rule that meets the unread value judges nothing (no line, no red), and the choice it pairs
// is named; with nothing pending, nothing is.
TEST_P(UnreadPairs, TheChoiceIsNamedUnchecked) {
  const PairCase& c = GetParam();
  st.model_code = c.family;
  c.set(*this);
  // Blackens the whole panel before marking the row's choices, so that blue left by set or by the
  // fixture cannot add a pending choice.
  for (Ctl ctl : PanelModel::all()) panel[ctl].colour = PanelColour::Black;
  for (Ctl ctl : c.pending) panel[ctl].colour = PanelColour::Blue;  // as the change marking paints
  const rules::RuleCheckResult r = rules::check_rules(st, panel, false);
  EXPECT_EQ(r.rule_msgs, "");
  bool found = false;
  // A match among several lines is enough, as one pending choice can meet more than one unread
  // value.
  for (const std::string& l : r.unchecked) found = found || l == c.named;
  EXPECT_TRUE(found) << "named: " << joined(r.unchecked);

  // Same values, same dashes, only the blue gone: the list must now be empty, which shows that it
  // depends on pending choices and not on unread values as such.
  for (Ctl ctl : PanelModel::all()) panel[ctl].colour = PanelColour::Black;
  EXPECT_TRUE(rules::check_rules(st, panel, false).unchecked.empty());
}

// Tests are named by position, row0 onward, since the case names contain spaces and punctuation
// that GoogleTest does not accept. Inserting a row shifts the names after it.
INSTANTIATE_TEST_SUITE_P(EveryKindOfPair, UnreadPairs, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<PairCase>& i) { return "row" + std::to_string(i.index); });
