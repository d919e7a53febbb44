// Change marking: blue for a working value that differs from its implant twin, black for an
// equal one, and the pending flag for every differing pair.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "mainwin/core/change_marking.h"

namespace {

using C = Ctl;

// Every control some row of the marking paints.
const std::vector<Ctl> kPainted = {
    C::mode_button,      C::rate_bpm_button,     C::rate_ms_button,      C::amplitude_button,       C::ventricular_amplitude_button,       C::pulse_width_button,
    C::ventricular_pulse_width_button,      C::sensitivity_button,      C::ventricular_sensitivity_button,      C::refractory_button,      C::ventricular_refractory_button,      C::pvarp_button,
    C::hysteresis_button,      C::hysteresis_interval_button,      C::paced_av_delay_button,      C::sensed_av_delay_button,      C::upper_rate_button,      C::dynamic_av_delay_0,
    C::dynamic_av_delay_1,    C::dynamic_av_delay_2,     C::dynamic_rate1_button,     C::dynamic_rate2_button,     C::blanking_button,       C::upper_rate_mode_button,
    C::sensing_polarity_button,   C::atrial_polarity_button,    C::ventricular_polarity_button,    C::a_lv_delay_button,     C::lv_pulse_width_button,     C::bivent_button,
    C::bivent_box,   C::lv_amplitude_button,      C::lv_polarity_button,   C::dynamic_av_delay_button,    C::lv_first_box,  C::lv_only_box,
    C::auto_measure_button,     C::rate_drop_button,   C::rate_drop_detection1_button,  C::rate_drop_detection2_button,  C::rate_drop_rate_button, C::rate_drop_duration_button,
    C::rate_drop_upper_button,  C::rate_drop_lower_button,   C::sensor_rate_button,     C::rate_up_time_button,    C::rate_down_time_button,    C::rate_slope_button,
    C::at_rate_button,  C::at_entry_button,  C::at_exit_button,   C::antitachy_box,  C::auto_polarity_box, C::arc_box,
    C::night_rate_button, C::night_box,  C::night_minute_button, C::night_hour_button, C::auto_day_rate_box, C::day_minute_button,
    C::day_hour_button, C::vsp_box,   C::ncap_box,   C::pvc_box,    C::af_box,     C::rate_drop_box, C::lead_monitor_button,
    C::hysteresis_search_box};

// A panel whose parameter controls all start red, so a control no applying row touched shows.
PanelModel red_panel() {
  PanelModel pm;
  for (Ctl c : PanelModel::all()) pm[c].colour = PanelColour::Red;
  return pm;
}

struct EditCase {
  const char* field;
  int family;  // where the controls below show the value
  std::function<void(ParamSet&)> edit;
  std::vector<Ctl> blue;  // the controls that show the edit (none for the unshown values)
};

#define EDIT(f, v, family, ...) {#f, family, [](ParamSet& p) { p.f = v; }, {__VA_ARGS__}}

// One case per working value: all 71 pairs, each on a family whose panel shows it (a value only
// some families show is blue on their control alone).
const std::vector<EditCase> kEdits = {
    EDIT(mode_idx, 3, 12, C::mode_button),
    EDIT(rate_idx, 10.5, 12, C::rate_bpm_button, C::rate_ms_button),
    EDIT(amp_a_idx, 4, 12, C::amplitude_button),
    EDIT(amp_v_idx, 4, 12, C::ventricular_amplitude_button),
    EDIT(pw_a_idx, 2, 12, C::pulse_width_button),
    EDIT(pw_v_idx, 2, 12, C::ventricular_pulse_width_button),
    EDIT(sens_a_idx, 1, 12, C::sensitivity_button),
    EDIT(sens_v_idx, 1, 12, C::ventricular_sensitivity_button),
    EDIT(refr_a_idx, 5, 12, C::refractory_button),
    EDIT(refr_v_idx, 5, 12, C::ventricular_refractory_button),
    EDIT(pvarp_idx, 2, 12, C::pvarp_button),
    EDIT(hyst_idx, 1, 5, C::hysteresis_button, C::hysteresis_interval_button),
    EDIT(pavi_idx, 7, 5, C::paced_av_delay_button, C::sensed_av_delay_button),
    EDIT(urate_idx, 9, 12, C::upper_rate_button),
    EDIT(savi_idx, 3, 5, C::dynamic_av_delay_0),
    EDIT(dyn_avi1_idx, 3, 5, C::dynamic_av_delay_1),
    EDIT(dyn_avi2_idx, 3, 5, C::dynamic_av_delay_2),
    EDIT(dyn_rate1, 40, 5, C::dynamic_rate1_button),
    EDIT(dyn_rate2, 40, 5, C::dynamic_rate2_button),
    EDIT(blank_idx, 2, 12, C::blanking_button),
    EDIT(urate_mode_idx, 1, 5, C::upper_rate_mode_button),
    EDIT(pol_a, 1, 12, C::atrial_polarity_button),
    EDIT(pol_v, 1, 12, C::ventricular_polarity_button),
    EDIT(pol_sens, 1, 12, C::sensing_polarity_button),
    EDIT(alv_delay_idx, 2, 6, C::a_lv_delay_button),
    EDIT(pw_lv_idx, 2, 21, C::lv_pulse_width_button),
    EDIT(biv_on, -1, 6, C::bivent_button, C::bivent_box),
    EDIT(am_on, -1, 9, C::auto_measure_button),
    EDIT(rdrop_on, 1, 9, C::rate_drop_button, C::rate_drop_box),
    EDIT(rdrop_det1_idx, 1, 9, C::rate_drop_detection1_button),
    EDIT(rdrop_det2_idx, 1, 9, C::rate_drop_detection2_button),
    EDIT(rdrop_rate_idx, 1, 9, C::rate_drop_rate_button),
    EDIT(rdrop_dur_idx, 1, 9, C::rate_drop_duration_button),
    EDIT(rdrop_upper_idx, 1, 9, C::rate_drop_upper_button),
    EDIT(rdrop_lower_idx, 1, 9, C::rate_drop_lower_button),
    EDIT(amp35_a_on, 1, 5),  // shown only on families 7 and 8
    EDIT(amp35_v_on, 1, 5),
    EDIT(dyn_avi_on, -1, 5, C::dynamic_av_delay_button),
    EDIT(av_hyst_idx, 2, 5),  // shown only by the families with AV hysteresis selected
    EDIT(hyst_search_on, 1, 5),
    EDIT(av_hyst_search_on, 1, 5),
    EDIT(rr_urate_idx, 1, 12, C::sensor_rate_button),
    EDIT(rr_up_idx, 1, 12, C::rate_up_time_button),
    EDIT(rr_down_idx, 1, 12, C::rate_down_time_button),
    EDIT(rr_slope_idx, 1, 12, C::rate_slope_button),
    EDIT(at_rate_idx, 1, 28, C::at_rate_button),  // A-tachy therapy on in both (kBoth)
    EDIT(at_entry_idx, 1, 28, C::at_entry_button),
    EDIT(at_exit_idx, 1, 28, C::at_exit_button),
    EDIT(at_on, 0, 12, C::antitachy_box),
    EDIT(autopol_on, 1, 12, C::auto_polarity_box),
    EDIT(arc_on, -1, 12, C::arc_box),
    EDIT(mri_on, -1, 12),  // no control: the menu tick
    EDIT(night_rate_idx, 1, 28, C::night_rate_button),  // night rate on in both (kBoth)
    EDIT(night_on, 0, 28, C::night_box),
    EDIT(night_min_idx, 1, 28, C::night_minute_button),
    EDIT(night_hour, 22, 28, C::night_hour_button),
    EDIT(auto_day_on, 1, 28, C::auto_day_rate_box),
    EDIT(day_min_idx, 1, 28, C::day_minute_button),
    EDIT(day_hour, 7, 28, C::day_hour_button),
    EDIT(ldmon_only_on, 1, 5),  // no control on this family: still pending
    EDIT(pvc_on, 1, 28, C::pvc_box),
    EDIT(vsp_on, 1, 28, C::vsp_box),
    EDIT(ncap_on, 1, 28, C::ncap_box),
    EDIT(af_on, 1, 28, C::af_box),
    EDIT(lv_aux_code, 5, 21),
    EDIT(amp_lv_idx, 1, 21, C::lv_amplitude_button),
    EDIT(pol_lv_idx, 1, 21, C::lv_polarity_button),
    EDIT(lv_first_on, 1, 21, C::dynamic_av_delay_button, C::lv_first_box),
    EDIT(lv_only_on, 1, 21, C::dynamic_av_delay_button, C::lv_only_box),
    EDIT(am_a_on, 1, 5),
    EDIT(am_v_on, 1, 5),
};
#undef EDIT

// Switches held alike by the working set and the twins, so that the buttons behind them show
// their values: A-tachy therapy and night rate on.
void kBoth(ModelState& st) {
  st.par.at_on = st.pm.at_on = 1;
  st.par.night_on = st.pm.night_on = 1;
}

TEST(ChangeMarking, EveryEditedValueIsPendingAndShownBlue) {
  ASSERT_EQ(kEdits.size(), 71u);
  for (const EditCase& e : kEdits) {
    SCOPED_TRACE(e.field);
    ModelState st;
    st.model_code = e.family;
    kBoth(st);
    st.params_changed = 0;
    e.edit(st.par);
    PanelModel pm = red_panel();
    mark_changed_params(st, pm);
    EXPECT_EQ(st.params_changed, 1);
    const std::set<Ctl> blue(e.blue.begin(), e.blue.end());
    for (Ctl c : kPainted) {
      const PanelColour want = blue.count(c) ? PanelColour::Blue : PanelColour::Black;
      EXPECT_EQ(pm[c].colour, want) << PanelModel::key(c).toStdString();
    }
  }
}

// Values some families show on another control than the others, or not at all: each is blue on
// the control that shows it on the family in hand.
TEST(ChangeMarking, AValueIsBlueWhereTheFamilysPanelShowsIt) {
  struct Case {
    const char* name;
    int family;
    void (*edit)(ParamSet&);
    std::vector<Ctl> blue;
  };
  const Case cases[] = {
      // 12, 24 and the plus families: the sensed AV delay is a value of its own.
      {"12 sensed AV delay", 12, [](ParamSet& p) { p.savi_idx = 3; }, {C::sensed_av_delay_button}},
      {"28 paced AV delay", 28, [](ParamSet& p) { p.pavi_idx = 7; }, {C::paced_av_delay_button}},
      // 21: the VV delay on the button that shows it while Bivent is on.
      {"21 VV delay", 21, [](ParamSet& p) { p.alv_delay_idx = 2; }, {C::dynamic_av_delay_button}},
      // The older two-chamber families count the PVARP from the atrial refractory period.
      {"5 atrial refractory", 5, [](ParamSet& p) { p.refr_a_idx = 5; }, {C::refractory_button, C::pvarp_button}},
      // 24's Auto Measure button shows its ventricular flag; 12 has none.
      {"24 V auto measure", 24, [](ParamSet& p) { p.am_v_on = 1; }, {C::auto_measure_button}},
      {"12 V auto measure", 12, [](ParamSet& p) { p.am_v_on = 1; }, {}},
      // The plus families' Lead Monitor opens the lead-monitor choice.
      {"28 lead monitor", 28, [](ParamSet& p) { p.ldmon_only_on = 1; }, {C::lead_monitor_button}},
      // A-tachy and night buttons show "--" and "-" while their switch is off.
      {"28 anti-tachy rate, therapy off", 28, [](ParamSet& p) { p.at_on = 0; p.at_rate_idx = 3; }, {C::antitachy_box}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelState st;
    st.model_code = c.family;
    kBoth(st);
    c.edit(st.par);
    PanelModel pm = red_panel();
    mark_changed_params(st, pm);
    const std::set<Ctl> blue(c.blue.begin(), c.blue.end());
    for (Ctl ctl : kPainted) {
      const PanelColour want = blue.count(ctl) ? PanelColour::Blue : PanelColour::Black;
      EXPECT_EQ(pm[ctl].colour, want) << PanelModel::key(ctl).toStdString();
    }
  }
}

TEST(ChangeMarking, EqualValuesAreBlackAndNothingIsPending) {
  ModelState st;
  st.model_code = 21;
  st.par.mode_idx = 8;
  st.par.rate_idx = 15;
  st.par.biv_on = -1;
  st.par.am_on = -1;
  st.par.dyn_avi_on = -1;  // the three -1/0 flags whose twins hold 1/0
  st.par.arc_on = -1;
  st.par.mri_on = -1;
  st.par.lv_first_on = 1;
  st.pm = st.par;
  st.pm.dyn_avi_on = 1;
  st.pm.arc_on = 1;
  st.pm.mri_on = 1;
  st.params_changed = 1;
  PanelModel pm = red_panel();
  mark_changed_params(st, pm);
  EXPECT_EQ(st.params_changed, 0);
  for (Ctl c : kPainted) EXPECT_EQ(pm[c].colour, PanelColour::Black) << PanelModel::key(c).toStdString();
}

TEST(ChangeMarking, TogglingArcTwiceLeavesItBlack) {
  ModelState st;
  st.par.arc_on = -1;
  st.pm = as_twins(st.par);
  PanelModel pm;
  st.par.arc_on = 0;
  mark_changed_params(st, pm);
  EXPECT_EQ(pm[C::arc_box].colour, PanelColour::Blue);
  EXPECT_EQ(st.params_changed, 1);
  st.par.arc_on = -1;
  mark_changed_params(st, pm);
  EXPECT_EQ(pm[C::arc_box].colour, PanelColour::Black);
  EXPECT_EQ(st.params_changed, 0);
}

// The hysteresis frame of the families with AV hysteresis: hysteresis_button shows the selected hysteresis.
struct HystCase {
  int model_code;
  int av_hyst_on, rate_hyst_on;
  void (*edit)(ParamSet&);
  PanelColour hysteresis_button, hysteresis_interval_button, hsrch;
};

TEST(ChangeMarking, HysteresisRowsFollowTheSelectedHysteresis) {
  const HystCase cases[] = {
      // AV hysteresis selected: hysteresis_button blue for the AV value even with the rate value equal.
      {12, -1, 0, [](ParamSet& p) { p.av_hyst_idx = 3; }, PanelColour::Blue, PanelColour::Black,
       PanelColour::Black},
      {16, -1, 0, [](ParamSet& p) { p.av_hyst_search_on = 1; }, PanelColour::Black,
       PanelColour::Black, PanelColour::Blue},
      // Rate hysteresis selected: the AV rows do not apply, hysteresis_search_box follows the rate search.
      {24, 0, -1, [](ParamSet& p) { p.hyst_search_on = 1; }, PanelColour::Black,
       PanelColour::Black, PanelColour::Blue},
      {28, 0, -1, [](ParamSet& p) { p.av_hyst_idx = 3; }, PanelColour::Black, PanelColour::Black,
       PanelColour::Black},
      // The single-chamber rate-responsive families: the Search tick is the rate hysteresis
      // search (an earlier version left it black whatever waited).
      {27, 0, -1, [](ParamSet& p) { p.hyst_search_on = 1; }, PanelColour::Black, PanelColour::Black,
       PanelColour::Blue},
      // A family without these rows: hysteresis_search_box black, not the colour another
      // family's pending value left on it.
      {25, -1, -1, [](ParamSet& p) { p.av_hyst_idx = 3; }, PanelColour::Black,
       PanelColour::Black, PanelColour::Black},
  };
  for (const HystCase& c : cases) {
    SCOPED_TRACE(c.model_code);
    ModelState st;
    st.model_code = c.model_code;
    st.av_hyst_on = c.av_hyst_on;
    st.rate_hyst_on = c.rate_hyst_on;
    st.pm_rate_hyst_on = c.rate_hyst_on;  // the implant holds the hysteresis shown
    c.edit(st.par);
    PanelModel pm = red_panel();
    mark_changed_params(st, pm);
    EXPECT_EQ(pm[C::hysteresis_button].colour, c.hysteresis_button);
    EXPECT_EQ(pm[C::hysteresis_interval_button].colour, c.hysteresis_interval_button);
    EXPECT_EQ(pm[C::hysteresis_search_box].colour, c.hsrch);
    EXPECT_EQ(st.params_changed, 1);
  }
}

// On the single-chamber rate-responsive families the hysteresis switch is the implant's: off
// against the implant's on (or on against its off) is pending, its button blue; other families
// choose the meaning of the hysteresis group by mode, which is no change.
TEST(ChangeMarking, SingleRrHysteresisSwitchIsAChange) {
  struct Case {
    int model_code, rate_hyst_on, pm_rate_hyst_on;
    PanelColour hysteresis_button;
    int params_changed;
  };
  const Case cases[] = {
      {13, 0, -1, PanelColour::Blue, 1},  {25, -1, 0, PanelColour::Blue, 1}, {27, 0, -1, PanelColour::Blue, 1},
      {29, -1, -1, PanelColour::Black, 0}, {30, 0, 0, PanelColour::Black, 0}, {12, 0, -1, PanelColour::Black, 0},
      {28, -1, 0, PanelColour::Black, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model_code);
    ModelState st;
    st.model_code = c.model_code;
    st.rate_hyst_on = c.rate_hyst_on;
    st.pm_rate_hyst_on = c.pm_rate_hyst_on;
    PanelModel pm = red_panel();
    mark_changed_params(st, pm);
    EXPECT_EQ(pm[C::hysteresis_button].colour, c.hysteresis_button);
    EXPECT_EQ(st.params_changed, c.params_changed);
  }
}

// Buttons shown by two rows are blue when either value is edited.
struct SharedCase {
  int model_code;
  void (*edit)(ParamSet&);
  Ctl ctl;
  PanelColour colour;
};

TEST(ChangeMarking, ButtonsOfTwoRowsAreBlueWhenEitherDiffers) {
  const SharedCase cases[] = {
      {7, [](ParamSet& p) { p.amp_a_idx = 2; }, C::amplitude_button, PanelColour::Blue},
      {8, [](ParamSet& p) { p.amp35_a_on = 1; }, C::amplitude_button, PanelColour::Blue},
      {8, [](ParamSet& p) { p.amp_v_idx = 2; }, C::ventricular_amplitude_button, PanelColour::Blue},
      {7, [](ParamSet& p) { p.amp35_v_on = 1; }, C::ventricular_amplitude_button, PanelColour::Blue},
      {5, [](ParamSet& p) { p.amp35_a_on = 1; }, C::amplitude_button, PanelColour::Black},  // not shown on 5
      {21, [](ParamSet& p) { p.lv_only_on = 1; }, C::dynamic_av_delay_button, PanelColour::Blue},
      {6, [](ParamSet& p) { p.dyn_avi_on = -1; }, C::dynamic_av_delay_button, PanelColour::Blue},
  };
  for (const SharedCase& c : cases) {
    SCOPED_TRACE(c.model_code);
    ModelState st;
    st.model_code = c.model_code;
    c.edit(st.par);
    PanelModel pm;
    mark_changed_params(st, pm);
    EXPECT_EQ(pm[c.ctl].colour, c.colour);
    EXPECT_EQ(st.params_changed, 1);
  }
}

TEST(ChangeMarking, StoredTwinsOfTheMappedFlags) {
  ParamSet p;
  p.dyn_avi_on = -1;
  p.arc_on = -1;
  p.mri_on = 0;
  p.biv_on = -1;
  const ParamSet t = as_twins(p);
  EXPECT_EQ(t.dyn_avi_on, 1);
  EXPECT_EQ(t.arc_on, 1);
  EXPECT_EQ(t.mri_on, 0);
  EXPECT_EQ(t.biv_on, -1);  // copied as is
}

TEST(PendingMark, MarksProgramAndCaptionWhileChangesArePending) {
  PanelModel pm;
  QString caption = QStringLiteral("Qorvane-R Single Chamber Rate Responsive Pacemaker");
  bool saved = true;
  mark_pending_changes(1, pm, caption, saved);
  EXPECT_EQ(caption, QStringLiteral("Qorvane-R Single Chamber Rate Responsive Pacemaker  *"));
  EXPECT_TRUE(pm[C::program_button].implant_mark);
  EXPECT_FALSE(saved);

  caption = QStringLiteral("Marvik");
  saved = true;
  mark_pending_changes(0, pm, caption, saved);
  EXPECT_EQ(caption, QStringLiteral("Marvik"));
  EXPECT_FALSE(pm[C::program_button].implant_mark);
  EXPECT_TRUE(saved);
}

}  // namespace

// The plus families' Auto Measure button shows the two channels' flags, family 24's its
// ventricular one: an edit of either is pending and blue there; elsewhere no control shows them.
TEST(ChangeMarking, AutoMeasureFlagsMarkThePlusFamiliesButton) {
  struct Case {
    int model_code;
    void (*edit)(ParamSet&);
    PanelColour auto_measure_button;
  };
  const Case cases[] = {
      {28, [](ParamSet& p) { p.am_a_on = 1; }, PanelColour::Blue},
      {21, [](ParamSet& p) { p.am_v_on = 1; }, PanelColour::Blue},
      {16, [](ParamSet& p) { p.am_v_on = 1; }, PanelColour::Blue},
      {19, [](ParamSet& p) { p.am_v_on = 1; }, PanelColour::Blue},
      // 24 shows its ventricular flag there too (an earlier version of this row expected black:
      // a change waiting for Program shown as held).
      {24, [](ParamSet& p) { p.am_v_on = 1; }, PanelColour::Blue},
      {12, [](ParamSet& p) { p.am_a_on = 1; }, PanelColour::Black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model_code);
    ModelState st;
    st.model_code = c.model_code;
    st.pm = as_twins(st.par);
    c.edit(st.par);
    PanelModel pm = red_panel();
    mark_changed_params(st, pm);
    EXPECT_EQ(st.params_changed, 1);
    EXPECT_EQ(pm[C::auto_measure_button].colour, c.auto_measure_button);
  }
}
