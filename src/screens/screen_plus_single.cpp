// Families 16 and 19: single chamber plus. The one channel is edited on the ventricular column
// of buttons whatever the chamber; the atrial frames are hidden and the ventricular ones moved
// up into their places. Mode rules apply in order, a later one overriding an earlier.

#include "common/numbers.h"
#include "screens/family_screen.h"
#include "screens/plus_groups.h"
#include "screens/screen_context.h"

namespace screens {
namespace {

using C = Ctl;
using pickers::List;

void fixed_layout(Screen& s) {
  auto& pm = s.pm;
  hide_bivent(s);
  s.disable({C::lrms});
  s.show({C::chkAutoPol, C::FrmAM, C::btAM, C::frmFeatures});
  s.enable({C::butLdMon});
  s.hide({C::frmRR, C::Frblk});
  pm[C::frvm].top = pm[C::Fram].top;
  pm[C::Frvpw].top = pm[C::Frpw].top;
  pm[C::Frvsen].top = pm[C::Frsen].top;
  pm[C::Frvref].top = pm[C::Frref].top;
  pm[C::PVARP].top = pm[C::Frsen].top;
  pm[C::FrmAM].top = pm[C::Frupp].top;
  pm[C::frmFeatures].top = pm[C::FrmAM].top;
  pm[C::frmFeatures].left = pm[C::frmNight].left;
  pm[C::frmrtdlmt].left = pm[C::Frupp].left;
  pm[C::frmrtdlmt].top = pm[C::Frupp].top + pm[C::Frupp].height + 5;
  pm[C::frmrtdrate].top = pm[C::Frupp].top;
  pm[C::frmrtdrate].left = pm[C::Frvsen].left;
  pm[C::frmrtddt].top = pm[C::frmrtdlmt].top;
  pm[C::frmrtddt].left = pm[C::frmrtdrate].left;
  s.enable({C::chkVSP, C::chkAF, C::chkNCAP, C::chkPVC, C::chkAutoPol, C::btAM});
}

void at_off(Screen& s) {
  s.hide({C::frmatachy, C::frmAT});
  s.check(C::butAT, 0);
  s.check(C::enatachy, 0);
}

void mode_rules(Screen& s) {
  auto& p = s.st.par;
  auto& st = s.st;
  const int m = p.mode_idx;
  if (m >= 0 && m <= 13) s.check(C::butRR, 0);
  if ((m >= 0 && m <= 7) || (m >= 19 && m <= 24)) {
    at_off(s);
    s.hide({C::lam, C::lp, C::lstt, C::lrpp, C::lavi, C::lav2, C::lur1, C::lbp, C::lpvarp,
            C::fpol_2, C::ldyavi, C::lurr, C::fdyavi});
    p.dyn_avi_on = 0;
    st.rate_hyst_on = -1;
    st.av_hyst_on = 0;
    p.biv_on = 0;
    p.av_hyst_idx = 0;
    p.am_a_on = 0;
    s.disable({C::chkVSP, C::chkAF, C::chkNCAP, C::chkPVC});
    p.vsp_on = p.af_on = p.ncap_on = p.pvc_on = 0;
  }
  if (in(m, {1, 20, 5, 23})) {
    at_off(s);
    s.hide({C::lhy, C::lsii, C::lstv, C::lrvp, C::fpol_1, C::Hsrch});
    p.hyst_idx = p.hyst_search_on = p.av_hyst_search_on = 0;
    s.check(C::Hsrch, 0);
    p.av_hyst_idx = 0;
    s.disable({C::chkRtDrp});
    p.rdrop_on = 0;
    s.disable({C::chkPVC});
    p.pvc_on = 0;
    p.am_a_on = p.am_v_on = 0;
  }
  if (in(m, {2, 21, 6, 24})) {
    at_off(s);
    s.show({C::lurr});
    s.disable({C::chkRtDrp});
    p.rdrop_on = 0;
  }
  if (m == 3 || m == 7) {
    at_off(s);
    s.hide({C::frmNight});
    p.night_on = p.auto_day_on = 0;
    s.check(C::butNight, 0);
    s.hide({C::lrbpm, C::lrms, C::lvm, C::lvp, C::fpol_3, C::Hsrch, C::lbiv, C::btAM, C::lhy,
            C::lsii});
    p.biv_on = 0;
    st.rate_hyst_on = 0;
    s.hide({C::frmNitePara});
    s.check(C::chkSwdayrt, 0);
    p.hyst_idx = p.hyst_search_on = p.av_hyst_search_on = 0;
    s.check(C::Hsrch, 0);
    p.am_a_on = p.am_v_on = p.ldmon_only_on = p.autopol_on = 0;
    s.disable({C::butLdMon, C::chkPVC, C::chkRtDrp, C::chkAutoPol});
    p.pvc_on = p.rdrop_on = 0;
  }
  if (m == 25) {
    at_off(s);
    s.hide({C::frmNight});
    p.night_on = p.auto_day_on = 0;
    s.check(C::butNight, 0);
    s.hide({C::lrbpm,  C::lrms,   C::lam,    C::lp,   C::lavi, C::lav2, C::lur1,   C::lbp,
            C::lpvarp, C::fpol_2, C::ldyavi, C::lurr, C::lvm,  C::lvp,  C::fpol_3, C::lbiv,
            C::btAM,   C::lhy,    C::lsii,   C::lstt, C::lstv, C::lrpp, C::lrvp,   C::fpol_1});
    s.hide({C::fdyavi, C::Hsrch, C::frmNitePara, C::frmFeatures});
    p.dyn_avi_on = p.biv_on = 0;
    st.rate_hyst_on = st.av_hyst_on = 0;
    p.hyst_idx = p.hyst_search_on = p.av_hyst_search_on = p.av_hyst_idx = 0;
    s.check(C::Hsrch, 0);
    p.am_a_on = p.am_v_on = p.ldmon_only_on = p.autopol_on = 0;
    s.disable(
        {C::butLdMon, C::chkVSP, C::chkAF, C::chkNCAP, C::chkPVC, C::chkRtDrp, C::chkAutoPol});
    s.check(C::chkSwdayrt, 0);
    p.auto_day_on = p.vsp_on = p.af_on = p.ncap_on = p.pvc_on = p.rdrop_on = 0;
  }
  if (m >= 14 && m <= 24) {
    s.show({C::frmRR});
    s.menu_visible(MenuEntry::act, true);
    if (80 + 2 * p.rr_urate_idx < 120) {
      s.disable({C::chkarc});
      p.arc_on = 0;
    } else {
      s.enable({C::chkarc});
    }
    s.disable({C::chkRtDrp});
    p.rdrop_on = 0;
    if (m >= 19) {
      s.hide({C::Hsrch, C::lhy});
      p.av_hyst_search_on = 0;
      s.check(C::Hsrch, 0);
      p.av_hyst_idx = 0;
    }
    st.rate_hyst_on = st.av_hyst_on = 0;
    p.hyst_idx = p.hyst_search_on = 0;
    s.check(C::chkSwdayrt, 0);
    p.auto_day_on = 0;
  }
}

void captions(Screen& s) {
  auto& p = s.st.par;
  auto& st = s.st;
  s.hide({C::Frpw});
  s.caption(C::Frpw, s.text(7));
  s.caption(C::Frvpw, s.text(7));
  const QString pa = pw_text_007(p.pw_a_idx), pv = pw_text_007(p.pw_v_idx);
  s.caption(C::lp, pa + QStringLiteral(" ms"));
  s.life(LifeText::pw, pa);
  s.caption(C::lvp, pv + QStringLiteral(" ms"));
  s.life(LifeText::vpw, pv);
  s.caption(C::fpol_2, p.pol_a == 0 ? QStringLiteral("A Bi") : QStringLiteral("A Uni"));
  s.caption(C::fpol_3, p.pol_v == 0 ? QStringLiteral("P Bi") : QStringLiteral("P Uni"));
  s.caption(C::fpol_1, p.pol_sens == 1 ? QStringLiteral("S Uni") : QStringLiteral("S Bi"));
  s.hide({C::Fram});
  s.caption(C::Fram, QStringLiteral("A ") + s.text(6));
  auto a = amp_volts(p.amp_a_idx);
  s.caption(C::lam, a ? N(*a) + QStringLiteral(" V") : kNoValue);
  s.life(LifeText::amp, a ? N(*a) : QString());

  if (st.batt_flags & 128) {
    s.info(s.text(136));
    st.log_msg = QStringLiteral("(") + s.text(136) + QStringLiteral(")");
  }
  st.batt_flags &= 127;

  auto blank = s.tag_number(List::Fbl_sbl, p.blank_idx);
  s.caption(C::lbp, blank ? *blank + QStringLiteral("ms") : kNoValue);
  s.caption(C::frvm, s.text(6));
  auto v = amp_volts(p.amp_v_idx);
  s.caption(C::lvm, v ? N(*v) + QStringLiteral(" V") : kNoValue);
  s.life(LifeText::vamp, v ? N(*v) : QString());
  s.caption(C::Frvref, s.text(10));
  s.caption(C::lrvp, N(200 + 25 * p.refr_v_idx) + QStringLiteral(" ms"));
  if (st.rate_hyst_on == -1) rate_hyst_form(s);
  s.caption(C::lpvarp, N(200 + 25 * p.pvarp_idx) + QStringLiteral(" ms"));
  s.hide({C::Frref});
  s.caption(C::Frref, QStringLiteral("A ") + s.text(10));
  s.caption(C::lrpp, N(200 + 25 * p.refr_a_idx) + QStringLiteral(" ms"));
  s.caption(C::lur1, QStringLiteral("Wenkebk"));
  s.caption(C::lurr, N(80 + 2 * p.urate_idx) + QStringLiteral(" BPM"));
  s.hide({C::Frsen});
  s.caption(C::Frsen, QStringLiteral("A ") + s.text(8));
  s.caption(C::lstt,
            N(p.sens_a_idx == 15 ? 6.4 : 0.2 + 0.4 * p.sens_a_idx) + QStringLiteral(" mV"));
  s.caption(C::Frvsen, s.text(8));
  s.caption(C::lstv, N(p.sens_v_idx == 15 ? 16 : 0.5 + p.sens_v_idx) + QStringLiteral(" mV"));
  const int rate = 30 + 2 * static_cast<int>(p.rate_idx);
  s.caption(C::lrbpm, N(rate) + QStringLiteral(" BPM"));
  s.life(LifeText::rate, N(rate));
  s.caption(C::lrms, N(static_cast<double>(num::Int(60000.0 / rate))) + QStringLiteral(" ms"));
  if (st.av_hyst_on == -1) av_hyst_form(s);
  s.caption(C::lavi, N(20 + 15 * p.pavi_idx) + QStringLiteral(" ms"));
  s.caption(C::lav2, N(20 + 15 * p.savi_idx) + QStringLiteral(" ms"));
}

}  // namespace
}  // namespace screens

void SSIR_N_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  using namespace screens;
  Screen s{st, pm, host};
  fixed_layout(s);
  exclude_biv_rate_drop(s);
  if (auto name = pickers::mode_name(st.par.mode_idx)) s.caption(C::lmo, qs(*name));
  s.hide({C::lsii});
  s.show({C::Hsrch});
  s.disable({C::lur1, C::chkarc});
  mode_rules(s);
  captions(s);
  night_group(s);
  feature_boxes(s);
  rate_drop_group(s);
  plus_battery(s);
  anti_tachy_group(s);

  // Noise on either bit reads the same on a single-chamber implant.
  for (int bit : {1, 2}) {
    if (st.batt_flags & bit) {
      s.info(s.text(137));
      const QString note = QStringLiteral("( ") + s.text(186) + QStringLiteral(")");
      if (bit == 1)
        st.log_msg = note;
      else
        st.log_msg += note;
    }
  }
  st.batt_flags &= 252;
  rate_response_mri(s);
}
