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
    C::lmo,      C::lrbpm,     C::lrms,      C::lam,       C::lvm,       C::lp,
    C::lvp,      C::lstt,      C::lstv,      C::lrpp,      C::lrvp,      C::lpvarp,
    C::lhy,      C::lsii,      C::lavi,      C::lav2,      C::lurr,      C::avi_0,
    C::avi_1,    C::avi_2,     C::dyrt1,     C::dyrt2,     C::lbp,       C::lur1,
    C::fpol_1,   C::fpol_2,    C::fpol_3,    C::lalvi,     C::lv2pw,     C::lbiv,
    C::chkBiv,   C::Lv2a,      C::btlvPol,   C::ldyavi,    C::chkLvFst,  C::chkLVOnly,
    C::btAM,     C::btrtdrp,   C::btrtddt1,  C::btrtddt2,  C::btrtdrate, C::btrtdprd,
    C::btrtdup,  C::btrtdlo,   C::RRupr,     C::RRuptm,    C::RRdntm,    C::RRslp,
    C::atrigrt,  C::entrycnt,  C::exitcnt,   C::enatachy,  C::chkAutoPol, C::chkarc,
    C::butNiteRT, C::chkNite,  C::butNitemin, C::butNitehrs, C::chkSwdayrt, C::butDaymin,
    C::butDayhrs, C::chkVSP,   C::chkNCAP,   C::chkPVC,    C::chkAF,     C::chkRtDrp};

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
    EDIT(mode_idx, 3, C::lmo),
    EDIT(rate_idx, 10.5, C::lrbpm, C::lrms),
    EDIT(amp_a_idx, 4, C::lam),
    EDIT(amp_v_idx, 4, C::lvm),
    EDIT(pw_a_idx, 2, C::lp),
    EDIT(pw_v_idx, 2, C::lvp),
    EDIT(sens_a_idx, 1, C::lstt),
    EDIT(sens_v_idx, 1, C::lstv),
    EDIT(refr_a_idx, 5, C::lrpp),
    EDIT(refr_v_idx, 5, C::lrvp),
    EDIT(pvarp_idx, 2, C::lpvarp),
    EDIT(hyst_idx, 1, C::lhy, C::lsii),
    EDIT(pavi_idx, 7, C::lavi, C::lav2),
    EDIT(urate_idx, 9, C::lurr),
    EDIT(savi_idx, 3, C::avi_0),
    EDIT(dyn_avi1_idx, 3, C::avi_1),
    EDIT(dyn_avi2_idx, 3, C::avi_2),
    EDIT(dyn_rate1, 40, C::dyrt1),
    EDIT(dyn_rate2, 40, C::dyrt2),
    EDIT(blank_idx, 2, C::lbp),
    EDIT(urate_mode_idx, 1, C::lur1),
    EDIT(pol_a, 1, C::fpol_2),
    EDIT(pol_v, 1, C::fpol_3),
    EDIT(pol_sens, 1, C::fpol_1),
    EDIT(alv_delay_idx, 2, C::lalvi),
    EDIT(pw_lv_idx, 2, C::lv2pw),
    EDIT(biv_on, -1, C::lbiv, C::chkBiv),
    EDIT(am_on, -1, C::btAM),
    EDIT(rdrop_on, 1, C::btrtdrp, C::chkRtDrp),
    EDIT(rdrop_det1_idx, 1, C::btrtddt1),
    EDIT(rdrop_det2_idx, 1, C::btrtddt2),
    EDIT(rdrop_rate_idx, 1, C::btrtdrate),
    EDIT(rdrop_dur_idx, 1, C::btrtdprd),
    EDIT(rdrop_upper_idx, 1, C::btrtdup),
    EDIT(rdrop_lower_idx, 1, C::btrtdlo),
    EDIT(amp35_a_on, 1),  // shown only on families 7 and 8
    EDIT(amp35_v_on, 1),
    EDIT(dyn_avi_on, -1, C::ldyavi),
    EDIT(av_hyst_idx, 2),  // shown only by the families with AV hysteresis selected
    EDIT(hyst_search_on, 1),
    EDIT(av_hyst_search_on, 1),
    EDIT(rr_urate_idx, 1, C::RRupr),
    EDIT(rr_up_idx, 1, C::RRuptm),
    EDIT(rr_down_idx, 1, C::RRdntm),
    EDIT(rr_slope_idx, 1, C::RRslp),
    EDIT(at_rate_idx, 1, C::atrigrt),
    EDIT(at_entry_idx, 1, C::entrycnt),
    EDIT(at_exit_idx, 1, C::exitcnt),
    EDIT(at_on, 1, C::enatachy),
    EDIT(autopol_on, 1, C::chkAutoPol),
    EDIT(arc_on, -1, C::chkarc),
    EDIT(mri_on, -1),  // no control: the menu tick
    EDIT(night_rate_idx, 1, C::butNiteRT),
    EDIT(night_on, 1, C::chkNite),
    EDIT(night_min_idx, 1, C::butNitemin),
    EDIT(night_hour, 22, C::butNitehrs),
    EDIT(auto_day_on, 1, C::chkSwdayrt),
    EDIT(day_min_idx, 1, C::butDaymin),
    EDIT(day_hour, 7, C::butDayhrs),
    EDIT(ldmon_only_on, 1),  // no row of its own: still pending
    EDIT(pvc_on, 1, C::chkPVC),
    EDIT(vsp_on, 1, C::chkVSP),
    EDIT(ncap_on, 1, C::chkNCAP),
    EDIT(af_on, 1, C::chkAF),
    EDIT(lv_aux_code, 5),
    EDIT(amp_lv_idx, 1, C::Lv2a),
    EDIT(pol_lv_idx, 1, C::btlvPol),
    EDIT(lv_first_on, 1, C::ldyavi, C::chkLvFst),
    EDIT(lv_only_on, 1, C::ldyavi, C::chkLVOnly),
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
    ChkParaChange(st, pm);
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
  ChkParaChange(st, pm);
  EXPECT_EQ(st.params_changed, 0);
  for (Ctl c : kPainted) EXPECT_EQ(pm[c].colour, PanelColour::Black) << PanelModel::key(c).toStdString();
}

TEST(ChangeMarking, TogglingArcTwiceLeavesItBlack) {
  ModelState st;
  st.par.arc_on = -1;
  st.pm = as_twins(st.par);
  PanelModel pm;
  st.par.arc_on = 0;
  ChkParaChange(st, pm);
  EXPECT_EQ(pm[C::chkarc].colour, PanelColour::Blue);
  EXPECT_EQ(st.params_changed, 1);
  st.par.arc_on = -1;
  ChkParaChange(st, pm);
  EXPECT_EQ(pm[C::chkarc].colour, PanelColour::Black);
  EXPECT_EQ(st.params_changed, 0);
}

// The hysteresis frame of the families with AV hysteresis: lhy shows the selected hysteresis.
struct HystCase {
  int model_code;
  int av_hyst_on, rate_hyst_on;
  void (*edit)(ParamSet&);
  PanelColour lhy, lsii, hsrch;
};

TEST(ChangeMarking, HysteresisRowsFollowTheSelectedHysteresis) {
  const HystCase cases[] = {
      // AV hysteresis selected: lhy blue for the AV value even with the rate value equal.
      {12, -1, 0, [](ParamSet& p) { p.av_hyst_idx = 3; }, PanelColour::Blue, PanelColour::Black,
       PanelColour::Black},
      {16, -1, 0, [](ParamSet& p) { p.av_hyst_search_on = 1; }, PanelColour::Black,
       PanelColour::Black, PanelColour::Blue},
      // Rate hysteresis selected: the AV rows do not apply, Hsrch follows the rate search.
      {24, 0, -1, [](ParamSet& p) { p.hyst_search_on = 1; }, PanelColour::Black,
       PanelColour::Black, PanelColour::Blue},
      {28, 0, -1, [](ParamSet& p) { p.av_hyst_idx = 3; }, PanelColour::Black, PanelColour::Black,
       PanelColour::Black},
      // A family without these rows leaves Hsrch as it was.
      {25, -1, -1, [](ParamSet& p) { p.av_hyst_idx = 3; }, PanelColour::Black,
       PanelColour::Black, PanelColour::Red},
  };
  for (const HystCase& c : cases) {
    SCOPED_TRACE(c.model_code);
    ModelState st;
    st.model_code = c.model_code;
    st.av_hyst_on = c.av_hyst_on;
    st.rate_hyst_on = c.rate_hyst_on;
    c.edit(st.par);
    PanelModel pm = red_panel();
    ChkParaChange(st, pm);
    EXPECT_EQ(pm[C::lhy].colour, c.lhy);
    EXPECT_EQ(pm[C::lsii].colour, c.lsii);
    EXPECT_EQ(pm[C::Hsrch].colour, c.hsrch);
    EXPECT_EQ(st.params_changed, 1);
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
      {7, [](ParamSet& p) { p.amp_a_idx = 2; }, C::lam, PanelColour::Blue},
      {8, [](ParamSet& p) { p.amp35_a_on = 1; }, C::lam, PanelColour::Blue},
      {8, [](ParamSet& p) { p.amp_v_idx = 2; }, C::lvm, PanelColour::Blue},
      {7, [](ParamSet& p) { p.amp35_v_on = 1; }, C::lvm, PanelColour::Blue},
      {5, [](ParamSet& p) { p.amp35_a_on = 1; }, C::lam, PanelColour::Black},  // not shown on 5
      {21, [](ParamSet& p) { p.lv_only_on = 1; }, C::ldyavi, PanelColour::Blue},
      {6, [](ParamSet& p) { p.dyn_avi_on = -1; }, C::ldyavi, PanelColour::Blue},
  };
  for (const SharedCase& c : cases) {
    SCOPED_TRACE(c.model_code);
    ModelState st;
    st.model_code = c.model_code;
    c.edit(st.par);
    PanelModel pm;
    ChkParaChange(st, pm);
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
  EXPECT_TRUE(pm[C::tbLvprg].implant_mark);
  EXPECT_FALSE(saved);

  caption = QStringLiteral("Marvik");
  saved = true;
  mark_pending_changes(0, pm, caption, saved);
  EXPECT_EQ(caption, QStringLiteral("Marvik"));
  EXPECT_FALSE(pm[C::tbLvprg].implant_mark);
  EXPECT_TRUE(saved);
}

}  // namespace
