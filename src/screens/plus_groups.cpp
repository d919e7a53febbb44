#include "screens/plus_groups.h"

#include "screens/battery_label.h"

namespace screens {

using C = Ctl;
using pickers::List;

void exclude_biv_rate_drop(Screen& s) {
  if (s.checked(C::chkBiv)) {
    s.disable({C::chkRtDrp});
    s.st.par.rdrop_on = 0;
  } else {
    s.enable({C::chkRtDrp});
  }
  if (s.checked(C::chkRtDrp)) {
    s.disable({C::chkBiv});
    s.st.par.biv_on = 0;
  } else {
    s.enable({C::chkBiv});
  }
}

void hide_bivent(Screen& s) {
  s.hide({C::chkBiv});
  s.pm[C::chkBiv].value = 0;
  s.st.par.biv_on = 0;
}

void night_group(Screen& s) {
  auto& p = s.st.par;
  s.caption(C::butNiteRT, N(30 + 2 * p.night_rate_idx));
  s.check(C::chkNite, p.night_on);
  if (p.night_on == 1) {
    s.disable({C::chkRtDrp});
    p.rdrop_on = 0;
  } else {
    p.auto_day_on = 0;
  }
  s.caption(C::butNitehrs, N(p.night_hour));
  s.caption(C::butNitemin, N(15 * p.night_min_idx));
  s.check(C::chkSwdayrt, p.auto_day_on);
  if (p.auto_day_on == 1) s.menu_visible(MenuEntry::act, true);
  s.caption(C::butDayhrs, N(p.day_hour));
  s.caption(C::butDaymin, N(15 * p.day_min_idx));
  const bool night = s.checked(C::chkNite);
  s.enable({C::butNiteRT, C::butNitehrs, C::butNitemin, C::butDayhrs, C::butDaymin, C::chkSwdayrt},
           night);
  if (!night)
    for (Ctl c : {C::butNiteRT, C::butNitehrs, C::butNitemin, C::butDayhrs, C::butDaymin})
      s.caption(c, QStringLiteral("-"));
}

void feature_boxes(Screen& s) {
  const auto& p = s.st.par;
  s.caption(C::btAM, s.text(p.am_a_on == 1 || p.am_v_on == 1 ? 131 : 132));
  s.check(C::chkPVC, p.pvc_on);
  s.check(C::chkVSP, s.st.par.vsp_on);
  s.check(C::chkNCAP, s.st.par.ncap_on);
  s.check(C::chkAF, s.st.par.af_on);
  s.check(C::chkRtDrp, s.st.par.rdrop_on);
}

void rate_drop_group(Screen& s) {
  const auto& p = s.st.par;
  s.show({C::frmrtdrate, C::frmrtdlmt, C::frmrtddt}, p.rdrop_on != 0);
  rate_drop_counts(s);
  s.caption(C::btrtdup, N(30 + 2 * p.rdrop_upper_idx) + QStringLiteral(" BPM"));
  s.caption(C::btrtdlo, N(30 + 2 * p.rdrop_lower_idx) + QStringLiteral(" BPM"));
}

void plus_battery(Screen& s) {
  if (no_implant(s.st)) {
    s.battery(QStringLiteral("---"), std::nullopt);
    return;
  }
  if (s.st.batt_raw >= 255) s.st.batt_raw = 254;
  show_battery(s, battery_dr(s.st.batt_raw));
}

void rate_response_mri(Screen& s) {
  const auto& p = s.st.par;
  s.caption(C::RRupr, N(80 + 2 * p.rr_urate_idx));
  s.caption(C::RRslp, N(p.rr_slope_idx + 1));
  s.caption(C::RRuptm, N(10 * (p.rr_up_idx + 1)));
  s.caption(C::RRdntm, N(p.rr_down_idx + 1));
  s.check(C::chkarc, s.st.par.arc_on == -1 ? 1 : 0);
  s.menu_visible(MenuEntry::MRI, true);
  s.menu_checked(MenuEntry::MRI, s.st.par.mri_on == -1);
  const int mri = s.st.par.mri_on, pm_mri = s.st.pm.mri_on;
  if ((mri == -1 && pm_mri == 0) || (mri != -1 && pm_mri == 1)) s.st.params_changed = 1;
}

}  // namespace screens
