/*
 * Converts the working indexes to rates and times as base + step x index, then derives each period
 * from the rate reading just stored, so a rate must be filled in before its period. An unread rate
 * makes its period unread too.
 */
#include "rules/rr_timing.h"

namespace rules {

RrTiming rr_timing(const ProgramState& st, const PanelModel& panel) {
  using C = Ctl;
  const ParamSet& p = st.par;
  auto shown = [&panel](Ctl c, double value, long long base, long long step) {
    return shown_reading(panel, c, value, base, step);
  };
  RrTiming t;
  // Index 15 reads as 30 + 2 * 15 = 60 bpm, so p_basic becomes 1000 ms.
  t.basic = shown(C::rate_bpm_button, p.rate_idx, 30, 2);
  t.p_basic = period(t.basic);
  t.ur = shown(C::upper_rate_button, p.urate_idx, 80, 2);
  t.p_ur = period(t.ur);
  t.tur = shown(C::sensor_rate_button, p.rr_urate_idx, 80, 2);
  t.p_tur = period(t.tur);
  t.avd = shown(C::paced_av_delay_button, p.pavi_idx, 20, 15);
  t.savd = shown(C::sensed_av_delay_button, p.savi_idx, 20, 15);
  t.a_ref = shown(C::refractory_button, p.refr_a_idx, 200, 25);
  t.v_ref = shown(C::ventricular_refractory_button, p.refr_v_idx, 200, 25);
  t.pvarp = shown(C::pvarp_button, p.pvarp_idx, 200, 25);
  // The hysteresis button shows the AV or the rate hysteresis, whichever the group works as.
  t.av_hyst = st.av_hyst_on == -1 ? shown(C::hysteresis_button, p.av_hyst_idx, 0, 10) : held_reading(p.av_hyst_idx, 0, 10);
  t.rate_hyst = shown(C::hysteresis_button, p.hyst_idx, 0, 4);
  t.at_rate = shown(C::at_rate_button, p.at_rate_idx, 80, 2);
  // The blanking time comes from the picker's Tag, not from a linear scale; an index without a
  // list entry has no value.
  t.blanking = shown_reading(panel, C::blanking_button, picker_tag(pickers::List::Fbl_sbl, st.model_code, p.blank_idx));
  return t;
}

}  // namespace rules
