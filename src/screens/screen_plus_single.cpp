// Families 16 and 19: single chamber plus. The one channel is edited on the ventricular column
// of buttons whatever the chamber; the atrial frames are hidden and the ventricular ones moved
// up into their places. Mode rules apply in order, a later one overriding an earlier.

#include "common/families.h"
#include "common/numbers.h"
#include "screens/family_screen.h"
#include "screens/plus_groups.h"
#include "screens/screen_context.h"

namespace screens {
namespace {

using C = Ctl;
using pickers::List;

// Gives each redraw a known starting state before mode_rules takes things away: boxes and buttons
// that an earlier mode disabled are enabled again here. The ventricular frames copy just the top
// of their atrial counterparts and keep their own left. Hiding the atrial frames later, in
// captions, does not disturb this, since a hidden frame still holds its position.
void fixed_layout(Screen& s) {
  auto& pm = s.pm;
  hide_bivent(s);
  // The interval button is for reading: captions derives its text from the rate index.
  s.disable({C::rate_ms_button});
  s.show({C::auto_polarity_box, C::auto_measure_frame, C::auto_measure_button, C::features_frame});
  s.enable({C::lead_monitor_button});
  s.hide({C::rate_response_show_frame, C::blanking_frame});
  pm[C::ventricular_amplitude_frame].top = pm[C::amplitude_frame].top;
  pm[C::ventricular_pulse_width_frame].top = pm[C::pulse_width_frame].top;
  pm[C::ventricular_sensing_frame].top = pm[C::sensing_frame].top;
  pm[C::ventricular_refractory_frame].top = pm[C::refractory_frame].top;
  pm[C::pvarp_frame].top = pm[C::sensing_frame].top;
  pm[C::auto_measure_frame].top = pm[C::upper_rate_frame].top;
  // Uses the top that the auto measure frame was given one line above, so the two lines must stay
  // in this order.
  pm[C::features_frame].top = pm[C::auto_measure_frame].top;
  pm[C::features_frame].left = pm[C::night_show_frame].left;
  pm[C::rate_drop_limits_frame].left = pm[C::upper_rate_frame].left;
  // Sits 5 units under the upper rate frame: with a top of 100 and a height of 40 it lands at 145.
  pm[C::rate_drop_limits_frame].top = pm[C::upper_rate_frame].top + pm[C::upper_rate_frame].height + 5;
  pm[C::rate_drop_rate_frame].top = pm[C::upper_rate_frame].top;
  pm[C::rate_drop_rate_frame].left = pm[C::ventricular_sensing_frame].left;
  // The detection frame takes its row from the limits frame and its column from the rate frame, so
  // both must be placed first.
  pm[C::rate_drop_detection_frame].top = pm[C::rate_drop_limits_frame].top;
  pm[C::rate_drop_detection_frame].left = pm[C::rate_drop_rate_frame].left;
  s.enable({C::vsp_box, C::af_box, C::ncap_box, C::pvc_box, C::auto_polarity_box, C::auto_measure_button});
}

// Clears the display side of anti-tachycardia for the modes that lack it. It changes two frames
// and two boxes but no parameter.
void at_off(Screen& s) {
  s.hide({C::atrial_tachy_frame, C::antitachy_show_frame});
  s.check(C::antitachy_show_box, 0);
  s.check(C::antitachy_box, 0);
}

// Turns the mode index into visible controls, enabled boxes and cleared parameters. One mode can
// pass through several blocks: mode 21 meets the range rule, the rule for 2, 21, 6 and 24, and the
// rate-response rule. Moving a block therefore changes the result. The hysteresis flags left here
// decide which hysteresis text captions writes.
void mode_rules(Screen& s) {
  auto& p = s.st.par;
  auto& st = s.st;
  const int m = p.mode_idx;
  // The mode alone says which hysteresis the group shows: a mode that makes it neither (a mode of
  // two chambers, read from an image set outside) must not keep what the run before set.
  st.rate_hyst_on = st.av_hyst_on = 0;
  if (m >= 0 && m <= 13) s.check(C::rate_response_show_box, 0);
  // Covers modes 0 to 7 and 19 to 24. Parameters are zeroed along with their controls, so a
  // setting that can no longer be seen does not stay on.
  if ((m >= 0 && m <= 7) || (m >= 19 && m <= 24)) {
    at_off(s);
    s.hide({C::amplitude_button, C::pulse_width_button, C::sensitivity_button, C::refractory_button, C::paced_av_delay_button, C::sensed_av_delay_button, C::upper_rate_mode_button, C::blanking_button, C::pvarp_button,
            C::atrial_polarity_button, C::dynamic_av_delay_button, C::upper_rate_button, C::dynamic_av_delay_frame});
    p.dyn_avi_on = 0;
    // A provisional offer of rate hysteresis: the blocks for 3 and 7 and for 14 to 24 withdraw it
    // again.
    st.rate_hyst_on = -1;
    st.av_hyst_on = 0;
    p.biv_on = 0;
    p.av_hyst_idx = 0;
    p.am_a_on = 0;
    s.disable({C::vsp_box, C::af_box, C::ncap_box, C::pvc_box});
    p.vsp_on = p.af_on = p.ncap_on = p.pvc_on = 0;
  }
  // These modes lose sensitivity, refractory and sensing polarity, so whatever depends on a sensed
  // beat goes off too: hysteresis, its search, rate drop and the PVC box.
  if (in(m, {1, 20, 5, 23})) {
    at_off(s);
    s.hide({C::hysteresis_button, C::hysteresis_interval_button, C::ventricular_sensitivity_button, C::ventricular_refractory_button, C::sensing_polarity_button, C::hysteresis_search_box});
    p.hyst_idx = p.hyst_search_on = p.av_hyst_search_on = 0;
    s.check(C::hysteresis_search_box, 0);
    p.av_hyst_idx = 0;
    s.disable({C::rate_drop_box});
    p.rdrop_on = 0;
    s.disable({C::pvc_box});
    p.pvc_on = 0;
    p.am_a_on = p.am_v_on = 0;
  }
  if (in(m, {2, 21, 6, 24})) {
    at_off(s);
    // Brings back the upper rate button, which the range rule above has just hidden; placed before
    // that rule, this line would have no effect.
    s.show({C::upper_rate_button});
    s.disable({C::rate_drop_box});
    p.rdrop_on = 0;
  }
  // These two modes lose rate, amplitude and pulse width but keep their sensing controls. Night
  // rate, hysteresis and automatic measurement go off with the pacing values.
  if (m == 3 || m == 7) {
    at_off(s);
    s.hide({C::night_show_frame});
    p.night_on = p.auto_day_on = 0;
    s.check(C::night_show_box, 0);
    s.hide({C::rate_bpm_button, C::rate_ms_button, C::ventricular_amplitude_button, C::ventricular_pulse_width_button, C::ventricular_polarity_button, C::hysteresis_search_box, C::bivent_button, C::auto_measure_button, C::hysteresis_button,
            C::hysteresis_interval_button});
    p.biv_on = 0;
    // Undoes the -1 from the range rule, so captions does not call rate_hyst_form for these modes.
    st.rate_hyst_on = 0;
    s.hide({C::night_rate_frame});
    s.check(C::auto_day_rate_box, 0);
    p.hyst_idx = p.hyst_search_on = p.av_hyst_search_on = 0;
    s.check(C::hysteresis_search_box, 0);
    p.am_a_on = p.am_v_on = p.ldmon_only_on = p.autopol_on = 0;
    s.disable({C::lead_monitor_button, C::pvc_box, C::rate_drop_box, C::auto_polarity_box});
    p.pvc_on = p.rdrop_on = 0;
  }
  // Mode 25 lies outside the ranges tested above and below, so this block must switch off
  // everything itself.
  if (m == 25) {
    at_off(s);
    s.hide({C::night_show_frame});
    p.night_on = p.auto_day_on = 0;
    s.check(C::night_show_box, 0);
    s.hide({C::rate_bpm_button,  C::rate_ms_button,   C::amplitude_button,    C::pulse_width_button,   C::paced_av_delay_button, C::sensed_av_delay_button, C::upper_rate_mode_button,   C::blanking_button,
            C::pvarp_button, C::atrial_polarity_button, C::dynamic_av_delay_button, C::upper_rate_button, C::ventricular_amplitude_button,  C::ventricular_pulse_width_button,  C::ventricular_polarity_button, C::bivent_button,
            C::auto_measure_button,   C::hysteresis_button,    C::hysteresis_interval_button,   C::sensitivity_button, C::ventricular_sensitivity_button, C::refractory_button, C::ventricular_refractory_button,   C::sensing_polarity_button});
    s.hide({C::dynamic_av_delay_frame, C::hysteresis_search_box, C::night_rate_frame, C::features_frame});
    p.dyn_avi_on = p.biv_on = 0;
    st.rate_hyst_on = st.av_hyst_on = 0;
    p.hyst_idx = p.hyst_search_on = p.av_hyst_search_on = p.av_hyst_idx = 0;
    s.check(C::hysteresis_search_box, 0);
    p.am_a_on = p.am_v_on = p.ldmon_only_on = p.autopol_on = 0;
    s.disable(
        {C::lead_monitor_button, C::vsp_box, C::af_box, C::ncap_box, C::pvc_box, C::rate_drop_box, C::auto_polarity_box});
    s.check(C::auto_day_rate_box, 0);
    p.auto_day_on = p.vsp_on = p.af_on = p.ncap_on = p.pvc_on = p.rdrop_on = 0;
  }
  if (m >= 14 && m <= 24) {
    s.show({C::rate_response_show_frame});
    s.menu_visible(MenuEntry::act, true);
    // The box needs an upper sensor rate of at least 120: index 19 gives 118 and disables it,
    // index 20 gives 120 and enables it. Enabling leaves arc_on as it was.
    if (80 + 2 * p.rr_urate_idx < 120) {
      s.disable({C::arc_box});
      p.arc_on = 0;
    } else {
      s.enable({C::arc_box});
    }
    s.disable({C::rate_drop_box});
    p.rdrop_on = 0;
    if (m >= 19) {
      s.hide({C::hysteresis_search_box, C::hysteresis_button});
      p.av_hyst_search_on = 0;
      s.check(C::hysteresis_search_box, 0);
      p.av_hyst_idx = 0;
    }
    // Withdraws the -1 that the range rule set for modes 19 to 24; rate hysteresis is not combined
    // with rate response here.
    st.rate_hyst_on = st.av_hyst_on = 0;
    p.hyst_idx = p.hyst_search_on = 0;
    s.check(C::auto_day_rate_box, 0);
    p.auto_day_on = 0;
  }
}

// Writes the button texts from the indexes mode_rules has left, so it must run after it. The life
// texts get the bare number, without a unit. Atrial buttons are still captioned although their
// frames are hidden.
void captions(Screen& s) {
  auto& p = s.st.par;
  auto& st = s.st;
  s.hide({C::pulse_width_frame});
  s.caption(C::pulse_width_frame, s.text(7));
  s.caption(C::ventricular_pulse_width_frame, s.text(7));
  const QString pa = pw_text_007(p.pw_a_idx), pv = pw_text_007(p.pw_v_idx);
  s.caption(C::pulse_width_button, pa + QStringLiteral(" ms"));
  s.life(LifeText::pw, pa);
  s.caption(C::ventricular_pulse_width_button, pv + QStringLiteral(" ms"));
  s.life(LifeText::vpw, pv);
  s.caption(C::atrial_polarity_button, p.pol_a == 0 ? QStringLiteral("A Bi") : QStringLiteral("A Uni"));
  s.caption(C::ventricular_polarity_button, p.pol_v == 0 ? QStringLiteral("P Bi") : QStringLiteral("P Uni"));
  // Just the value 1 reads as unipolar here, while the two pacing polarities above treat any value
  // but 0 as unipolar.
  s.caption(C::sensing_polarity_button, p.pol_sens == 1 ? QStringLiteral("S Uni") : QStringLiteral("S Bi"));
  s.hide({C::amplitude_frame});
  s.caption(C::amplitude_frame, QStringLiteral("A ") + s.text(6));
  // An index without a voltage gives the no-value caption and an empty life text.
  auto a = amp_volts(p.amp_a_idx);
  s.caption(C::amplitude_button, a ? N(*a) + QStringLiteral(" V") : kNoValue);
  s.life(LifeText::amp, a ? N(*a) : QString());

  if (st.batt_flags & 128) {
    s.info(s.text(136));
    st.log_msg = QStringLiteral("(") + s.text(136) + QStringLiteral(")");
  }
  // Drops the magnet bit so the next redraw does not report it again; the noise bits stay for
  // SSIR_N_screen.
  st.batt_flags &= 127;

  auto blank = s.tag_number(List::Fbl_sbl, p.blank_idx);
  s.caption(C::blanking_button, blank ? *blank + QStringLiteral("ms") : kNoValue);
  s.caption(C::ventricular_amplitude_frame, s.text(6));
  auto v = amp_volts(p.amp_v_idx);
  s.caption(C::ventricular_amplitude_button, v ? N(*v) + QStringLiteral(" V") : kNoValue);
  s.life(LifeText::vamp, v ? N(*v) : QString());
  s.caption(C::ventricular_refractory_frame, s.text(10));
  s.caption(C::ventricular_refractory_button, N(200 + 25 * p.refr_v_idx) + QStringLiteral(" ms"));
  if (st.rate_hyst_on == -1) rate_hyst_form(s);
  s.caption(C::pvarp_button, N(200 + 25 * p.pvarp_idx) + QStringLiteral(" ms"));
  s.hide({C::refractory_frame});
  s.caption(C::refractory_frame, QStringLiteral("A ") + s.text(10));
  s.caption(C::refractory_button, N(200 + 25 * p.refr_a_idx) + QStringLiteral(" ms"));
  s.caption(C::upper_rate_mode_button, QStringLiteral("Wenkebk"));
  s.caption(C::upper_rate_button, N(80 + 2 * p.urate_idx) + QStringLiteral(" BPM"));
  s.hide({C::sensing_frame});
  s.caption(C::sensing_frame, QStringLiteral("A ") + s.text(8));
  // The last index leaves the 0.4 step: 3 gives 1.4 mV, but 15 gives 6.4 where the formula would
  // give 6.2.
  s.caption(C::sensitivity_button,
            N(p.sens_a_idx == 15 ? 6.4 : 0.2 + 0.4 * p.sens_a_idx) + QStringLiteral(" mV"));
  s.caption(C::ventricular_sensing_frame, s.text(8));
  // Again index 15 is special: 2 gives 2.5 mV, 15 gives 16 instead of 15.5.
  s.caption(C::ventricular_sensitivity_button, N(p.sens_v_idx == 15 ? 16 : 0.5 + p.sens_v_idx) + QStringLiteral(" mV"));
  // Index 20 gives 70 BPM, and the interval button then shows 857 ms.
  const int rate = 30 + 2 * static_cast<int>(p.rate_idx);
  s.caption(C::rate_bpm_button, N(rate) + QStringLiteral(" BPM"));
  s.life(LifeText::rate, N(rate));
  s.caption(C::rate_ms_button, N(static_cast<double>(num::Int(60000.0 / rate))) + QStringLiteral(" ms"));
  if (st.av_hyst_on == -1) av_hyst_form(s);
  // For a mode with neither kind of hysteresis whose button is still on screen, such as one of 14
  // to 18. It relies on the visibility mode_rules has set.
  if (st.rate_hyst_on != -1 && st.av_hyst_on != -1 && s.pm[C::hysteresis_button].visible) held_hyst_captions(s);
  s.caption(C::paced_av_delay_button, N(20 + 15 * p.pavi_idx) + QStringLiteral(" ms"));
  s.caption(C::sensed_av_delay_button, N(20 + 15 * p.savi_idx) + QStringLiteral(" ms"));
}

}  // namespace
}  // namespace screens

void SSIR_N_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  using namespace screens;
  Screen s{st, pm, host};
  // The captions note the magnet switch; the noise notes below go after it, never in its place.
  const bool magnet = (st.batt_flags & 128) != 0;
  fixed_layout(s);
  exclude_biv_rate_drop(s);
  if (auto name = pickers::mode_name(st.par.mode_idx)) s.caption(C::mode_button, qs(*name));
  s.hide({C::hysteresis_interval_button});
  s.show({C::hysteresis_search_box});
  // ARC starts disabled; mode_rules enables it again just for modes 14 to 24 with a high enough
  // sensor rate.
  s.disable({C::upper_rate_mode_button, C::arc_box});
  mode_rules(s);
  captions(s);
  // Family 16 has no night rate: an implant holding it on has it switched off here, named.
  if (!is_plus_rr_family(st.model_code)) st.par.night_on = st.par.auto_day_on = 0;
  night_group(s);
  feature_boxes(s);
  rate_drop_group(s);
  plus_battery(s);
  anti_tachy_group(s);

  // Noise on either bit reads the same on a single-chamber implant.
  for (int bit : {1, 2}) {
    // Without a magnet note, bit 1 starts the log message afresh; otherwise the note is appended.
    // Both bits set give the same note twice.
    if (st.batt_flags & bit) {
      s.info(s.text(137));
      const QString note = QStringLiteral("( ") + s.text(186) + QStringLiteral(")");
      if (bit == 1 && !magnet)
        st.log_msg = note;
      else
        st.log_msg += note;
    }
  }
  // Clears the two noise bits once they are noted, so a redraw does not repeat them.
  st.batt_flags &= 252;
  rate_response_mri(s);
}
