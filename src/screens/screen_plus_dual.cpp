// Families 28 (dual chamber, rate responsive) and 21 (CRT): the plus screen. Its mode blocks are
// tested one after the other, so a mode can meet several and a later one overrides an earlier.

#include "common/families.h"
#include "common/numbers.h"
#include "screens/family_screen.h"
#include "screens/plus_groups.h"
#include "screens/screen_context.h"

namespace screens {
namespace {

using C = Ctl;
using pickers::List;

struct Blocks {
  Screen& s;
  ParamSet& p;
  ModelState& st;

  void AT() {
    s.hide({C::frmatachy, C::frmAT});
    s.check(C::butAT, 0);
    s.check(C::enatachy, 0);
  }
  void FEAT() {
    s.disable({C::chkVSP, C::chkAF, C::chkNCAP, C::chkPVC});
    p.vsp_on = p.af_on = p.ncap_on = p.pvc_on = 0;
  }
  void RD() {
    s.disable({C::chkRtDrp});
    p.rdrop_on = 0;
  }
  void HY() {
    s.hide({C::Hsrch});
    s.check(C::Hsrch, 0);
    p.hyst_idx = p.hyst_search_on = p.av_hyst_search_on = p.av_hyst_idx = 0;
  }
  void NIGHT() {
    s.hide({C::frmNight, C::frmNitePara});
    s.check(C::butNight, 0);
    s.check(C::butRR, 0);
    s.check(C::chkSwdayrt, 0);
    p.night_on = p.auto_day_on = 0;
  }
  void OPT() {
    s.disable({C::butLdMon, C::chkAutoPol});
    p.ldmon_only_on = p.autopol_on = 0;
  }
  void VSP() {
    if (p.am_a_on == 1 && p.vsp_on == 0) {
      s.info(s.text(138));
      p.vsp_on = 1;
    }
  }
  void ARC() {
    if (80 + 2 * p.rr_urate_idx < 120) {
      s.disable({C::chkarc});
      p.arc_on = 0;
    } else {
      s.enable({C::chkarc});
    }
  }
  void no_pvc() {
    s.disable({C::chkPVC});
    p.pvc_on = 0;
  }
  void no_af_ncap_pvc() {
    s.disable({C::chkAF, C::chkNCAP, C::chkPVC});
    p.ncap_on = p.af_on = p.pvc_on = 0;
  }
  // OVO and OAO: the sensing-only modes; `out` are the output controls of the paced chamber.
  void sense_only(std::initializer_list<Ctl> out) {
    AT();
    NIGHT();
    s.hide({C::lrbpm, C::lrms});
    s.hide(out);
    s.hide({C::Hsrch, C::lbiv, C::btAM, C::lhy, C::lsii});
    p.biv_on = 0;
    st.rate_hyst_on = 0;
    p.hyst_idx = p.hyst_search_on = p.av_hyst_search_on = 0;
    s.check(C::Hsrch, 0);
    p.am_a_on = p.am_v_on = 0;
    OPT();
    no_pvc();
    RD();
  }

  void run(int m) {
    if (m >= 0 && m <= 13) s.check(C::butRR, 0);
    if ((m >= 0 && m <= 3) || (m >= 19 && m <= 21)) {
      AT();
      s.hide({C::lam, C::lp, C::lstt, C::lrpp, C::lavi, C::lav2, C::lur1, C::lbp, C::lpvarp,
              C::fpol_2, C::fdyavi, C::ldyavi, C::lurr});
      p.dyn_avi_on = 0;
      st.rate_hyst_on = -1;
      st.av_hyst_on = 0;
      p.biv_on = 0;
      p.av_hyst_idx = 0;
      p.am_a_on = 0;
      FEAT();
    }
    if ((m >= 4 && m <= 7) || (m >= 22 && m <= 24)) {
      AT();
      s.hide({C::lvm, C::lvp, C::lstv, C::lrvp, C::lavi, C::lav2, C::lur1, C::lbp, C::lpvarp,
              C::fpol_3, C::fdyavi, C::ldyavi, C::lurr});
      p.dyn_avi_on = 0;
      p.biv_on = 0;
      st.rate_hyst_on = -1;
      st.av_hyst_on = 0;
      p.av_hyst_idx = 0;
      p.am_v_on = 0;
      FEAT();
    }
    if (m == 1 || m == 20) {
      AT();
      s.hide({C::lhy, C::lsii, C::lstv, C::lrvp, C::fpol_1});
      HY();
      RD();
      no_pvc();
      p.am_a_on = p.am_v_on = 0;
    }
    if (m == 5 || m == 23) {
      AT();
      s.hide({C::lhy, C::lsii, C::lstt, C::fpol_1, C::lrpp});
      HY();
      RD();
      no_pvc();
      p.am_a_on = p.am_v_on = 0;
    }
    if (in(m, {2, 21, 6, 24})) {
      AT();
      s.show({C::lurr});
      RD();
    }
    if (m == 8 || m == 14) {
      if (p.dyn_avi_on == -1) s.hide({C::lav2});
      s.hide({C::lsii, C::fdyavi});
      s.show({C::lhy});
      st.rate_hyst_on = 0;
      st.av_hyst_on = -1;
      p.hyst_idx = 0;
      s.show({C::frmAT});
      p.hyst_search_on = 0;
      VSP();
    }
    if (m == 9 || m == 15) {
      s.hide({C::lam, C::lp, C::lhy, C::lsii, C::lavi, C::fpol_2, C::lbp});
      s.enable({C::lav2});
      s.hide({C::fdyavi});
      s.show({C::lav2}, p.dyn_avi_on != -1);
      s.show({C::lhy});
      p.hyst_search_on = 0;
      st.rate_hyst_on = 0;
      st.av_hyst_on = -1;
      p.hyst_idx = 0;
      s.show({C::frmAT});
      s.disable({C::chkNCAP});
      p.ncap_on = 0;
      p.am_a_on = 0;
    }
    if (m == 10 || m == 16) {
      AT();
      s.hide({C::lstt, C::lrpp, C::lav2, C::lur1, C::lbp, C::lpvarp, C::ldyavi, C::lurr, C::lhy,
              C::lsii, C::lstv, C::lrvp, C::fpol_1, C::fdyavi});
      p.dyn_avi_on = 0;
      st.rate_hyst_on = st.av_hyst_on = 0;
      HY();
      p.am_a_on = p.am_v_on = 0;
      FEAT();
      RD();
    }
    if (m == 11 || m == 17) {
      AT();
      s.hide({C::lhy, C::lsii, C::lav2, C::ldyavi, C::lurr, C::lur1, C::fdyavi});
      if (p.dyn_avi_on == -1) p.dyn_avi_on = 0;
      st.rate_hyst_on = 0;
      st.av_hyst_on = -1;
      s.show({C::lhy});
      p.hyst_idx = p.hyst_search_on = 0;
      VSP();
      RD();
      no_af_ncap_pvc();
    }
    if (m == 13 || m == 18) {
      AT();
      s.hide(
          {C::lsii, C::lav2, C::ldyavi, C::lurr, C::lur1, C::fdyavi, C::lstt, C::lrpp, C::lpvarp});
      if (p.dyn_avi_on == -1) p.dyn_avi_on = 0;
      p.hyst_idx = 0;
      st.rate_hyst_on = 0;
      st.av_hyst_on = -1;
      p.hyst_search_on = 0;
      p.am_a_on = 0;
      no_af_ncap_pvc();
      RD();
    }
    if (m == 3) sense_only({C::lvm, C::lvp, C::fpol_3});
    if (m == 7) sense_only({C::lam, C::lp, C::fpol_2});
    if (m == 12 || m == 25) {
      AT();
      NIGHT();
      s.hide({C::lrbpm, C::lrms,   C::lam,    C::lp,     C::lavi,   C::lav2, C::lur1,
              C::lbp,   C::lpvarp, C::fpol_2, C::fdyavi, C::ldyavi, C::lurr, C::lvm,
              C::lvp,   C::lbiv,   C::fpol_3, C::btAM,   C::lhy,    C::lsii});
      p.dyn_avi_on = p.biv_on = 0;
      st.rate_hyst_on = st.av_hyst_on = 0;
      HY();
      p.am_a_on = p.am_v_on = 0;
      OPT();
      FEAT();
      RD();
      if (m == 25) s.hide({C::lstt, C::lstv, C::lrpp, C::lrvp, C::fpol_1, C::frmFeatures});
    }
    if (m >= 14 && m <= 24) {
      s.show({C::frmRR});
      s.menu_visible(MenuEntry::act, true);
      ARC();
      RD();
      if (m >= 19) {
        s.hide({C::Hsrch, C::lhy});
        p.av_hyst_search_on = 0;
        s.check(C::Hsrch, 0);
        p.av_hyst_idx = 0;
      }
      st.rate_hyst_on = 0;
      st.av_hyst_on = -1;
      p.hyst_idx = 0;
      p.hyst_search_on = 0;
      s.check(C::chkSwdayrt, 0);
      p.auto_day_on = 0;
    }
  }
};

void captions_and_magnet(Screen& s) {
  auto& p = s.st.par;
  auto& st = s.st;
  dual_pw_captions_007(s);

  s.caption(C::fpol_2, p.pol_a == 0 ? QStringLiteral("A Bi") : QStringLiteral("A Uni"));
  s.caption(C::fpol_3, p.pol_v == 0 ? QStringLiteral("V Bi") : QStringLiteral("V Uni"));
  s.caption(C::fpol_1, p.pol_sens == 1 ? QStringLiteral("S Uni") : QStringLiteral("S Bi"));

  s.caption(C::Fram, QStringLiteral("A ") + s.text(6));
  auto a = amp_volts(p.amp_a_idx);
  s.caption(C::lam, a ? N(*a) + QStringLiteral(" V") : kNoValue);
  s.life(LifeText::amp, a ? N(*a) : QString());

  if ((st.batt_flags & 128) == 128) {
    s.info(s.text(136));
    st.log_msg = QStringLiteral("(") + s.text(136) + QStringLiteral(")");
  }
  st.batt_flags &= 127;

  auto blank = s.tag_number(List::Fbl_sbl, p.blank_idx);
  s.caption(C::lbp, blank ? *blank + QStringLiteral("ms") : kNoValue);
  s.caption(C::frvm, QStringLiteral("V ") + s.text(6));
  auto v = amp_volts(p.amp_v_idx);
  s.caption(C::lvm, v ? N(*v) + QStringLiteral(" V") : kNoValue);
  s.life(LifeText::vamp, v ? N(*v) : QString());
  s.caption(C::Frvref, QStringLiteral("V ") + s.text(10));
  s.caption(C::lrvp, N(200 + 25 * p.refr_v_idx) + QStringLiteral(" ms"));

  if (st.rate_hyst_on == -1) rate_hyst_form(s);

  s.caption(C::lpvarp, N(200 + 25 * p.pvarp_idx) + QStringLiteral(" ms"));
  s.caption(C::Frref, QStringLiteral("A ") + s.text(10));
  s.caption(C::lrpp, N(200 + 25 * p.refr_a_idx) + QStringLiteral(" ms"));
  s.caption(C::lur1, QStringLiteral("Wenckebach"));
  s.caption(C::lurr, N(80 + 2 * p.urate_idx) + QStringLiteral(" BPM"));

  s.caption(C::Frsen, QStringLiteral("A ") + s.text(8));
  s.caption(C::lstt,
            N(p.sens_a_idx == 15 ? 6.4 : 0.2 + 0.4 * p.sens_a_idx) + QStringLiteral(" mV"));
  s.caption(C::Frvsen, QStringLiteral("V ") + s.text(8));
  s.caption(C::lstv, N(p.sens_v_idx == 15 ? 16 : p.sens_v_idx + 0.5) + QStringLiteral(" mV"));

  const int rate = 30 + 2 * static_cast<int>(p.rate_idx);
  s.caption(C::lrbpm, N(rate) + QStringLiteral(" BPM"));
  s.life(LifeText::rate, N(rate));
  s.caption(C::lrms, N(static_cast<double>(num::Int(60000.0 / rate))) + QStringLiteral(" ms"));

  if (st.av_hyst_on == -1) av_hyst_form(s);

  s.caption(C::lavi, N(20 + 15 * p.pavi_idx) + QStringLiteral(" ms"));
  s.caption(C::lav2, N(20 + 15 * p.savi_idx) + QStringLiteral(" ms"));
}

QString lv_polarity(int idx) {
  switch (idx) {
    case 0:
      return QStringLiteral("Uni");
    case 1:
      return QStringLiteral("Bi");
    case 2:
      return QStringLiteral("LtR");
    default:
      return QStringLiteral("LrR");
  }
}

void lv_group(Screen& s) {
  auto& p = s.st.par;
  if (p.biv_on == -1) {
    const LayoutValues& lay = s.host.layout();
    auto& pm = s.pm;
    pm[C::Lv2a].width = lay.lay_w6 / 2;
    pm[C::btlvPol].width = lay.lay_w6 / 2;
    pm[C::btlvPol].height = lay.lay_h6;
    pm[C::btlvPol].font_size = lay.base_font_size;
    s.show({C::btlvPol});
    pm[C::btlvPol].left = pm[C::Lv2a].left + pm[C::Lv2a].width + lay.lay_gap + 20;

    s.show({C::v2a, C::FV2PW});
    s.check(C::chkBiv, 1);
    s.caption(C::Fravd, QStringLiteral("AVI (P/S/V-V Del)"));
    s.show({C::ldyavi});

    s.caption(C::btlvPol, lv_polarity(p.pol_lv_idx));
    const QString lvpw = pw_text_007(p.pw_lv_idx);
    s.caption(C::lv2pw, lvpw + QStringLiteral(" ms"));
    s.life(LifeText::lvpw, lvpw);
    s.check(C::chkLVOnly, p.lv_only_on);
    s.check(C::chkLvFst, p.lv_first_on);
    auto lv = amp_volts(p.amp_lv_idx);
    s.caption(C::Lv2a, lv ? N(*lv) + QStringLiteral("V") : kNoValue);
    s.life(LifeText::lvamp, s.pm[C::Lv2a].caption);
    s.caption(C::ldyavi, N(10 * p.alv_delay_idx) + QStringLiteral("ms"));
  } else {
    s.hide({C::v2a, C::FV2PW});
    s.check(C::chkBiv, 0);
    s.caption(C::Fravd, QStringLiteral("AVI (Pace/Sen)"));
    s.hide({C::ldyavi});
  }
}

}  // namespace
}  // namespace screens

void MarvikDR_N_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  using namespace screens;
  Screen s{st, pm, host};
  auto& p = st.par;

  if (is_plus_crt_family(st.model_code))
    s.show({C::chkBiv});
  else
    hide_bivent(s);
  s.disable({C::lrms});
  s.show({C::chkAutoPol, C::FrmAM, C::btAM, C::frmFeatures});
  s.enable({C::butLdMon});
  s.hide({C::frmRR});
  pm[C::frmFeatures].top = pm[C::FrmAM].top;
  pm[C::frmFeatures].left = pm[C::frmNight].left;
  pm[C::frmrtdrate].left = pm[C::Fravd].left;
  pm[C::frmrtdrate].top = pm[C::Frupp].height + pm[C::Fravd].top + 5;
  pm[C::frmrtdlmt].left = pm[C::Frvsen].left;
  pm[C::frmrtdlmt].top = pm[C::frmrtdrate].top;
  pm[C::frmrtddt].left = pm[C::FrmAM].left;
  pm[C::frmrtddt].top = pm[C::frmrtdrate].top;
  s.enable({C::chkVSP, C::chkAF, C::chkNCAP, C::chkPVC, C::chkAutoPol, C::btAM});
  exclude_biv_rate_drop(s);
  if (auto name = pickers::mode_name(p.mode_idx)) s.caption(C::lmo, qs(*name));
  s.hide({C::lsii});
  s.show({C::Hsrch});
  s.disable({C::lur1, C::chkarc});

  Blocks{s, p, st}.run(p.mode_idx);

  captions_and_magnet(s);
  night_group(s);
  feature_boxes(s);
  rate_drop_group(s);
  if (is_plus_crt_family(st.model_code)) lv_group(s);
  plus_battery(s);
  anti_tachy_group(s);

  if ((st.batt_flags & 1) == 1) {
    s.info(QStringLiteral("V ") + s.text(137));
    st.log_msg = QStringLiteral("(V ") + s.text(186) + QStringLiteral(")");
  }
  if ((st.batt_flags & 2) == 2) {
    s.info(QStringLiteral("A ") + s.text(137));
    st.log_msg += QStringLiteral("(A ") + s.text(186) + QStringLiteral(")");
  }
  st.batt_flags &= 252;

  rate_response_mri(s);
}
