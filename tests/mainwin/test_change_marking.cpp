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
    C::day_hour_button, C::vsp_box,   C::ncap_box,   C::pvc_box,    C::af_box,     C::rate_drop_box};

// A panel whose parameter controls all start red, so a control no applying row touched shows.
PanelModel red_panel() {
  PanelModel pm;
  for (Ctl c : PanelModel::all()) pm[c].colour = PanelColour::Red;
  return pm;
}

struct EditCase {
  const char* field;
  std::function<void(ParamSet&)> edit;
  std::vector<Ctl> blue;  // the controls that show the edit (none for the unshown values)
};

#define EDIT(f, v, ...) {#f, [](ParamSet& p) { p.f = v; }, {__VA_ARGS__}}

// One case per working value: all 71 pairs.
const std::vector<EditCase> kEdits = {
    EDIT(mode_idx, 3, C::mode_button),
    EDIT(rate_idx, 10.5, C::rate_bpm_button, C::rate_ms_button),
    EDIT(amp_a_idx, 4, C::amplitude_button),
    EDIT(amp_v_idx, 4, C::ventricular_amplitude_button),
    EDIT(pw_a_idx, 2, C::pulse_width_button),
    EDIT(pw_v_idx, 2, C::ventricular_pulse_width_button),
    EDIT(sens_a_idx, 1, C::sensitivity_button),
    EDIT(sens_v_idx, 1, C::ventricular_sensitivity_button),
    EDIT(refr_a_idx, 5, C::refractory_button),
    EDIT(refr_v_idx, 5, C::ventricular_refractory_button),
    EDIT(pvarp_idx, 2, C::pvarp_button),
    EDIT(hyst_idx, 1, C::hysteresis_button, C::hysteresis_interval_button),
    EDIT(pavi_idx, 7, C::paced_av_delay_button, C::sensed_av_delay_button),
    EDIT(urate_idx, 9, C::upper_rate_button),
    EDIT(savi_idx, 3, C::dynamic_av_delay_0),
    EDIT(dyn_avi1_idx, 3, C::dynamic_av_delay_1),
    EDIT(dyn_avi2_idx, 3, C::dynamic_av_delay_2),
    EDIT(dyn_rate1, 40, C::dynamic_rate1_button),
    EDIT(dyn_rate2, 40, C::dynamic_rate2_button),
    EDIT(blank_idx, 2, C::blanking_button),
    EDIT(urate_mode_idx, 1, C::upper_rate_mode_button),
    EDIT(pol_a, 1, C::atrial_polarity_button),
    EDIT(pol_v, 1, C::ventricular_polarity_button),
    EDIT(pol_sens, 1, C::sensing_polarity_button),
    EDIT(alv_delay_idx, 2, C::a_lv_delay_button),
    EDIT(pw_lv_idx, 2, C::lv_pulse_width_button),
    EDIT(biv_on, -1, C::bivent_button, C::bivent_box),
    EDIT(am_on, -1, C::auto_measure_button),
    EDIT(rdrop_on, 1, C::rate_drop_button, C::rate_drop_box),
    EDIT(rdrop_det1_idx, 1, C::rate_drop_detection1_button),
    EDIT(rdrop_det2_idx, 1, C::rate_drop_detection2_button),
    EDIT(rdrop_rate_idx, 1, C::rate_drop_rate_button),
    EDIT(rdrop_dur_idx, 1, C::rate_drop_duration_button),
    EDIT(rdrop_upper_idx, 1, C::rate_drop_upper_button),
    EDIT(rdrop_lower_idx, 1, C::rate_drop_lower_button),
    EDIT(amp35_a_on, 1),  // shown only on families 7 and 8
    EDIT(amp35_v_on, 1),
    EDIT(dyn_avi_on, -1, C::dynamic_av_delay_button),
    EDIT(av_hyst_idx, 2),  // shown only by the families with AV hysteresis selected
    EDIT(hyst_search_on, 1),
    EDIT(av_hyst_search_on, 1),
    EDIT(rr_urate_idx, 1, C::sensor_rate_button),
    EDIT(rr_up_idx, 1, C::rate_up_time_button),
    EDIT(rr_down_idx, 1, C::rate_down_time_button),
    EDIT(rr_slope_idx, 1, C::rate_slope_button),
    EDIT(at_rate_idx, 1, C::at_rate_button),
    EDIT(at_entry_idx, 1, C::at_entry_button),
    EDIT(at_exit_idx, 1, C::at_exit_button),
    EDIT(at_on, 1, C::antitachy_box),
    EDIT(autopol_on, 1, C::auto_polarity_box),
    EDIT(arc_on, -1, C::arc_box),
    EDIT(mri_on, -1),  // no control: the menu tick
    EDIT(night_rate_idx, 1, C::night_rate_button),
    EDIT(night_on, 1, C::night_box),
    EDIT(night_min_idx, 1, C::night_minute_button),
    EDIT(night_hour, 22, C::night_hour_button),
    EDIT(auto_day_on, 1, C::auto_day_rate_box),
    EDIT(day_min_idx, 1, C::day_minute_button),
    EDIT(day_hour, 7, C::day_hour_button),
    EDIT(ldmon_only_on, 1),  // no row of its own: still pending
    EDIT(pvc_on, 1, C::pvc_box),
    EDIT(vsp_on, 1, C::vsp_box),
    EDIT(ncap_on, 1, C::ncap_box),
    EDIT(af_on, 1, C::af_box),
    EDIT(lv_aux_code, 5),
    EDIT(amp_lv_idx, 1, C::lv_amplitude_button),
    EDIT(pol_lv_idx, 1, C::lv_polarity_button),
    EDIT(lv_first_on, 1, C::dynamic_av_delay_button, C::lv_first_box),
    EDIT(lv_only_on, 1, C::dynamic_av_delay_button, C::lv_only_box),
    EDIT(am_a_on, 1),
    EDIT(am_v_on, 1),
};
#undef EDIT

TEST(ChangeMarking, EveryEditedValueIsPendingAndShownBlue) {
  ASSERT_EQ(kEdits.size(), 71u);
  for (const EditCase& e : kEdits) {
    SCOPED_TRACE(e.field);
    ModelState st;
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

// The plus families' Auto Measure button shows the two channels' flags: an edit of either is
// pending and blue there; elsewhere no control shows them.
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
      {24, [](ParamSet& p) { p.am_v_on = 1; }, PanelColour::Black},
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
