/*
 * Brings shared groups of buttons and boxes into line with the working values, and forces those
 * values where two features cannot stand together. Bivent and Night Rate both clear rdrop_on, so
 * feature_boxes and rate_drop_group show the outcome only if they run after exclude_biv_rate_drop
 * and night_group. State and panel travel together in the Screen, and nothing is kept here between
 * calls.
 */
#include "screens/plus_groups.h"

#include "screens/battery_label.h"

namespace screens {

using C = Ctl;
using pickers::List;

void exclude_biv_rate_drop(Screen& s) {
  // Bivent is tested first and holds: with both ticked (an image that holds both) Rate Drop is
  // the one switched off, not both of them.
  const bool bivent = s.checked(C::bivent_box);
  if (bivent) {
    s.disable({C::rate_drop_box});
    s.st.par.rdrop_on = 0;
  } else {
    s.enable({C::rate_drop_box});
  }
  if (!bivent && s.checked(C::rate_drop_box)) {
    s.disable({C::bivent_box});
    s.st.par.biv_on = 0;
  } else {
    s.enable({C::bivent_box});
  }
}

void hide_bivent(Screen& s) {
  s.hide({C::bivent_box});
  s.pm[C::bivent_box].value = 0;
  s.st.par.biv_on = 0;
}

void night_group(Screen& s) {
  auto& p = s.st.par;
  s.caption(C::night_rate_button, N(30 + 2 * p.night_rate_idx));
  s.check(C::night_box, p.night_on);
  if (p.night_on == 1) {
    s.disable({C::rate_drop_box});
    p.rdrop_on = 0;
  } else {
    // Auto Day depends on Night Rate, so its flag is cleared before its box is set from it below.
    p.auto_day_on = 0;
  }
  s.caption(C::night_hour_button, N(p.night_hour));
  // The index counts quarter hours: 3 shows 45.
  s.caption(C::night_minute_button, N(15 * p.night_min_idx));
  s.check(C::auto_day_rate_box, p.auto_day_on);
  if (p.auto_day_on == 1) s.menu_visible(MenuEntry::act, true);
  s.caption(C::day_hour_button, N(p.day_hour));
  s.caption(C::day_minute_button, N(15 * p.day_min_idx));
  // Read from the box after it was set above. When it is off, the dashes below replace the
  // captions just written, so this block must stay after them.
  const bool night = s.checked(C::night_box);
  s.enable({C::night_rate_button, C::night_hour_button, C::night_minute_button, C::day_hour_button, C::day_minute_button, C::auto_day_rate_box},
           night);
  if (!night)
    for (Ctl c : {C::night_rate_button, C::night_hour_button, C::night_minute_button, C::day_hour_button, C::day_minute_button})
      s.caption(c, QStringLiteral("-"));
}

void feature_boxes(Screen& s) {
  const auto& p = s.st.par;
  s.caption(C::auto_measure_button, s.text(p.am_a_on == 1 || p.am_v_on == 1 ? 131 : 132));
  s.check(C::pvc_box, p.pvc_on);
  s.check(C::vsp_box, s.st.par.vsp_on);
  s.check(C::ncap_box, s.st.par.ncap_on);
  s.check(C::af_box, s.st.par.af_on);
  s.check(C::rate_drop_box, s.st.par.rdrop_on);
  // The Lead Monitor window and the mode blocks set it too: the box shows what Program sends.
  s.check(C::auto_polarity_box, s.st.par.autopol_on);
}

void rate_drop_group(Screen& s) {
  const auto& p = s.st.par;
  s.show({C::rate_drop_rate_frame, C::rate_drop_limits_frame, C::rate_drop_detection_frame}, p.rdrop_on != 0);
  rate_drop_counts(s);
  s.caption(C::rate_drop_upper_button, N(30 + 2 * p.rdrop_upper_idx) + QStringLiteral(" BPM"));
  s.caption(C::rate_drop_lower_button, N(30 + 2 * p.rdrop_lower_idx) + QStringLiteral(" BPM"));
}

void plus_battery(Screen& s) {
  if (no_implant(s.st)) {
    s.battery(QStringLiteral("---"), std::nullopt);
    return;
  }
  // Values from 255 up are stored back as 254, so battery_dr gets at most 254; the early return
  // above leaves batt_raw untouched.
  if (s.st.batt_raw >= 255) s.st.batt_raw = 254;
  show_battery(s, battery_dr(s.st.batt_raw));
}

void rate_response_mri(Screen& s) {
  const auto& p = s.st.par;
  s.caption(C::sensor_rate_button, N(80 + 2 * p.rr_urate_idx));
  s.caption(C::rate_slope_button, N(p.rr_slope_idx + 1));
  s.caption(C::rate_up_time_button, N(10 * (p.rr_up_idx + 1)));
  s.caption(C::rate_down_time_button, N(p.rr_down_idx + 1));
  s.check(C::arc_box, s.st.par.arc_on == -1 ? 1 : 0);
  s.menu_visible(MenuEntry::MRI, true);
  s.menu_checked(MenuEntry::MRI, s.st.par.mri_on == -1);
  // On is -1 in the working set but 1 in st.pm, so -1 against 1 is no change and -1 against 0 is
  // one. A match leaves params_changed as it stands, since another change may have raised it.
  const int mri = s.st.par.mri_on, pm_mri = s.st.pm.mri_on;
  if ((mri == -1 && pm_mri == 0) || (mri != -1 && pm_mri == 1)) s.st.params_changed = 1;
}

}  // namespace screens
