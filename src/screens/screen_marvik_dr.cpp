// Families 12 and 24: dual chamber, rate responsive; 24 adds ventricular automatic measurement
// and the AF counters.

#include <array>
#include <vector>

#include "common/families.h"
#include "common/numbers.h"
#include "screens/battery_label.h"
#include "screens/family_screen.h"
#include "screens/group_toggles.h"
#include "screens/screen_context.h"

namespace screens {
namespace {

using C = Ctl;
using pickers::List;

const std::array<std::vector<Ctl>, 24> kColumns = {{
    {C::lrbpm, C::lrms}, {C::lam},    {C::lp},   {C::lstt},   {C::lrpp},
    {C::fpol_2},         {C::lvm},    {C::lvp},  {C::lstv},   {C::lrvp},
    {C::fpol_3},         {C::fpol_1}, {C::lavi}, {C::lav2},   {C::lbp},
    {C::lpvarp},         {C::lurr},   {C::lur1}, {C::lhy},    {C::Hsrch},
    {C::frmAT},          {C::frmRR},  {C::btAM}, {C::chkarc},
}};

// One row per mode 0..25: '+' shown, '-' hidden ('-' under chkarc: disabled); 'D' the sensed AV
// delay by the dynamic AV delay, 'R' ARC by the sensor upper rate.
constexpr const char* kRows[26] = {
    "+-----++++++------++--+-",  // 0 VVI
    "+-----++--+-----------+-",  // 1 VOO
    "+-----++++++----+-++--+-",  // 2 VVT
    "--------++-+------------",  // 3 OVO
    "++++++-----+------++----",  // 4 AAI
    "+++--+------------------",  // 5 AOO
    "++++++-----+----+-++----",  // 6 AAT
    "---++------+------------",  // 7 OAO
    "+++++++++++++D+++++++-+-",  // 8 DDD
    "+--++-++++++-D-++++++-+-",  // 9 VDD
    "+++--+++--+-+-----------",  // 10 DOO
    "+++++++++++++-++--++--+-",  // 11 DDI
    "---++---++-+------------",  // 12 ODO
    "+++--++++++++-+---++--+-",  // 13 DVI
    "+++++++++++++D+++++++++R",  // 14 DDDR
    "+--++-++++++-D-++++++++R",  // 15 VDDR
    "+++--+++--+-+--------+--",  // 16 DOOR
    "+++++++++++++-++--++-++R",  // 17 DDIR
    "+++--++++++++-+---++-++R",  // 18 DVIR
    "+-----++++++---------++R",  // 19 VVIR
    "+-----++--+----------++-",  // 20 VOOR
    "+-----++++++----+----++R",  // 21 VVTR
    "++++++-----+---------+-R",  // 22 AAIR
    "+++--+---------------+--",  // 23 AOOR
    "++++++-----+----+----+-R",  // 24 AATR
    "------------------------",  // 25 OFF
};

void mode_step(Screen& s) {
  auto& p = s.st.par;
  auto& st = s.st;
  const int mode = p.mode_idx;
  if (mode < 0 || mode > 25) return;
  const char* row = kRows[mode];
  const bool sensor_fast = 80 + 2 * p.rr_urate_idx >= 120;
  for (std::size_t col = 0; col < kColumns.size(); ++col) {
    const char r = row[col];
    for (Ctl c : kColumns[col]) {
      if (c == C::chkarc) {
        if (r == 'R')
          s.pm[c].enabled = sensor_fast;
        else
          s.pm[c].enabled = false;
        continue;
      }
      if (r == '+')
        s.pm[c].visible = true;
      else if (r == '-')
        s.pm[c].visible = false;
      else if (r == 'D') {
        s.pm[c].visible = p.dyn_avi_on != -1;
        if (mode == 9 || mode == 15) s.pm[c].enabled = true;
      }
    }
  }
  s.hide({C::lsii, C::ldyavi, C::fdyavi, C::v2a, C::FV2PW, C::falv});
  if (in(mode, {3, 7, 12, 25})) s.hide({C::lbiv});

  // Hysteresis meaning and dynamic AV delay.
  if (in(mode, {0, 2, 4, 6})) {
    st.rate_hyst_on = -1;
    st.av_hyst_on = 0;
    p.av_hyst_idx = 0;
  } else if (in(mode, {8, 9, 14, 15, 11, 18})) {
    st.rate_hyst_on = 0;
    st.av_hyst_on = -1;
    p.hyst_idx = 0;
    p.hyst_search_on = 0;
    if (mode == 11 || mode == 18) p.dyn_avi_on = 0;
  } else if (mode == 13) {
    st.rate_hyst_on = 0;
    st.av_hyst_on = -1;
    p.hyst_search_on = 0;
    if (p.dyn_avi_on == -1) {
      p.dyn_avi_on = 0;
      p.hyst_idx = 0;
    }
  } else if (mode == 17) {
    p.hyst_idx = 0;
    p.hyst_search_on = 0;
    if (p.dyn_avi_on == -1) {
      st.av_hyst_on = -1;
      p.dyn_avi_on = 0;
      st.rate_hyst_on = 0;
    }
  } else {
    st.rate_hyst_on = 0;
    st.av_hyst_on = 0;
    p.hyst_idx = 0;
    p.av_hyst_idx = 0;
    p.hyst_search_on = 0;
    p.av_hyst_search_on = 0;
    s.check(C::Hsrch, 0);
    s.hide({C::Hsrch});
  }
  if (mode <= 7 || mode == 10 || mode == 12 || mode >= 19) p.dyn_avi_on = 0;
  if (mode <= 13 || in(mode, {16, 20, 23, 25}))
    p.arc_on = 0;
  else if (!sensor_fast)
    p.arc_on = 0;
  if (in(mode, {3, 7, 12, 25})) p.autopol_on = 0;

  if (!in(mode, {8, 9, 14, 15})) {
    s.hide({C::frmAT, C::frmatachy});
    s.check(C::butAT, 0);
    s.check(C::enatachy, 0);
  }
  if (mode >= 14 && mode <= 24)
    s.menu_visible(MenuEntry::act, true);
  else
    s.check(C::butRR, 0);
}

// Entry of the amplitude list for an index: 0..31 directly, then every fourth entry.
int amp_entry(int i) { return i <= 31 ? i : i + 3 * (i - 31); }

void caption_step(Screen& s) {
  auto& p = s.st.par;
  auto& st = s.st;
  const int rate = 30 + 2 * static_cast<int>(p.rate_idx);
  s.caption(C::lrbpm, N(rate) + QStringLiteral(" BPM"));
  s.life(LifeText::rate, N(rate));
  s.caption(C::lrms, N(static_cast<double>(num::Int(60000.0 / rate))) + QStringLiteral(" ms"));

  s.caption(C::Fram, QStringLiteral("A ") + s.text(6));
  s.caption(C::frvm, QStringLiteral("V ") + s.text(6));
  const std::array<std::tuple<Ctl, int, LifeText>, 2> amps = {
      {{C::lam, p.amp_a_idx, LifeText::amp}, {C::lvm, p.amp_v_idx, LifeText::vamp}}};
  for (const auto& [ctl, idx, life] : amps) {
    auto volts = idx >= 0 ? s.tooltip_of(List::Fam_sa, amp_entry(idx)) : std::nullopt;
    s.caption(ctl, volts ? *volts + QStringLiteral(" V") : kNoValue);
    s.life(life, volts ? *volts : QString());
  }

  dual_pw_captions_007(s);

  s.caption(C::Frsen, QStringLiteral("A ") + s.text(8));
  s.caption(C::Frvsen, QStringLiteral("V ") + s.text(8));
  const int sa = p.sens_a_idx < 4 ? p.sens_a_idx : 2 * p.sens_a_idx - 3;
  s.caption(C::lstt, N(0.2 + 0.4 * sa) + QStringLiteral(" mV"));
  s.caption(C::lstv, N(p.sens_v_idx + 0.5) + QStringLiteral(" mV"));

  s.caption(C::Frref, QStringLiteral("A ") + s.text(10));
  s.caption(C::Frvref, QStringLiteral("V ") + s.text(10));
  s.caption(C::lrpp, N(200 + 25 * p.refr_a_idx) + QStringLiteral(" ms"));
  s.caption(C::lrvp, N(200 + 25 * p.refr_v_idx) + QStringLiteral(" ms"));
  s.caption(C::lpvarp, N(200 + 25 * p.pvarp_idx) + QStringLiteral(" ms"));

  if (st.rate_hyst_on == -1) rate_hyst_form(s);
  s.caption(C::lavi, N(20 + 15 * p.pavi_idx) + QStringLiteral(" ms"));
  s.caption(C::lav2, N(20 + 15 * p.savi_idx) + QStringLiteral(" ms"));
  if (st.av_hyst_on == -1) av_hyst_form(s);
  s.caption(C::lur1, QStringLiteral("Wenckebach"));
  s.caption(C::lurr, N(80 + 2 * p.urate_idx) + QStringLiteral(" BPM"));
  if (auto t = s.tag_number(List::Fbl_sbl, p.blank_idx))
    s.caption(C::lbp, *t + QStringLiteral("ms"));
  else
    s.caption(C::lbp, kNoValue);
  s.caption(C::fpol_2, p.pol_a == 0 ? QStringLiteral("A Bi") : QStringLiteral("A Uni"));
  s.caption(C::fpol_3, p.pol_v == 0 ? QStringLiteral("V Bi") : QStringLiteral("V Uni"));
  s.caption(C::fpol_1, p.pol_sens == 1 ? QStringLiteral("S Uni") : QStringLiteral("S Bi"));

  anti_tachy_group(s);
  s.check(C::chkAutoPol, p.autopol_on);
}

}  // namespace
}  // namespace screens

void MarvikDR_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  using namespace screens;
  Screen s{st, pm, host};
  auto& p = st.par;
  const bool code24 = is_dual_rr_am_family(st.model_code);

  s.hide({C::ldyavi});
  s.menu_visible(MenuEntry::act, false);
  s.hide({C::frmNitePara, C::frmNight});
  p.night_on = 0;
  p.auto_day_on = 0;
  s.check(C::butNight, 0);
  s.show({C::chkAutoPol});
  if (auto name = pickers::mode_name(p.mode_idx)) s.caption(C::lmo, qs(*name));
  s.hide({C::lsii});
  s.show({C::Hsrch});
  s.disable({C::lur1, C::chkarc});
  p.am_on = 0;
  p.biv_on = 0;
  if (code24) {
    s.show({C::btAM});
    s.menu_visible(MenuEntry::AFCNT, true);
  } else {
    s.menu_checked(MenuEntry::AFCNT, false);
    s.menu_visible(MenuEntry::AFCNT, false);
  }

  mode_step(s);
  change_AT_But_State(pm);
  caption_step(s);

  if (no_implant(st)) {
    s.battery(QStringLiteral("---"), std::nullopt);
  } else {
    st.batt_raw = st.param_buf[34];
    if (st.batt_raw >= 255) st.batt_raw = 254;
    show_battery(s, battery_dr(st.batt_raw));
  }

  auto& b = st.param_buf;
  if (b[21] & 128) {
    s.info(s.text(136));
    st.log_msg = QStringLiteral("(") + s.text(136) + QStringLiteral(")");
  }
  b[21] &= 127;
  if (b[19] & 1) {
    s.info(QStringLiteral("V ") + s.text(137));
    st.log_msg = QStringLiteral("(V ") + s.text(186) + QStringLiteral(")");
  }
  if (b[19] & 2) {
    s.info(QStringLiteral("A ") + s.text(137));
    st.log_msg += QStringLiteral("(A ") + s.text(186) + QStringLiteral(")");
  }
  b[19] &= 252;

  s.caption(C::RRupr, N(80 + 2 * p.rr_urate_idx));
  s.caption(C::RRslp, N(p.rr_slope_idx + 1));
  s.caption(C::RRuptm, N(10 * (p.rr_up_idx + 1)));
  s.caption(C::RRdntm, N(p.rr_down_idx + 1));
  s.check(C::chkarc, p.arc_on == -1 ? 1 : 0);
  s.menu_visible(MenuEntry::MRI, true);
  s.menu_checked(MenuEntry::MRI, p.mri_on == -1);
  if (code24) {
    s.show({C::FrmAM});
    s.caption(C::btAM, s.text(p.am_v_on == 1 ? 131 : 132));
    s.menu_checked(MenuEntry::AFCNT, p.af_on == 1);
  }
}
