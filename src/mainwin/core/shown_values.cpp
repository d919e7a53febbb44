#include "mainwin/core/shown_values.h"

#include "common/families.h"
#include "common/owed_fields.h"
#include "models/param_twins.h"

namespace {

using C = Ctl;

// Where a row holds: the families (and switches) whose screens show the value on the control.
bool sv_old_single_or_dual(const ModelState& s) { return is_old_single_family(s.model_code) || is_dual_family(s.model_code); }
bool sv_dual(const ModelState& s) { return is_dual_family(s.model_code); }
bool sv_not_dual(const ModelState& s) { return !is_dual_family(s.model_code); }
double sv_pvarp_from_refractory(const ParamSet& p) { return p.refr_a_idx + p.pvarp_idx; }
// The hysteresis interval is a share of the basic interval: another rate shows another interval,
// except at 0 %.
bool sv_interval_of_rate(const ModelState& s) { return sv_old_single_or_dual(s) && s.par.hyst_idx != 0; }
bool sv_rr_or_plus(const ModelState& s) { return is_dual_rr_or_plus_family(s.model_code); }
bool sv_plus(const ModelState& s) { return is_plus_family(s.model_code); }
bool sv_single_rr(const ModelState& s) { return is_single_rr_family(s.model_code); }
bool sv_35v(const ModelState& s) { return has_35v_output(s.model_code); }
bool sv_plus_crt(const ModelState& s) { return is_plus_crt_family(s.model_code); }
bool sv_not_plus_crt(const ModelState& s) { return !is_plus_crt_family(s.model_code); }
// The button of the single-channel automatic measurement (9 and the rate-responsive single
// chamber); 24 and the plus families show their channels' flags there.
bool sv_am_switch(const ModelState& s) { return !is_dual_rr_or_plus_family(s.model_code); }
bool sv_am_channels(const ModelState& s) { return is_dual_rr_am_family(s.model_code) || is_plus_family(s.model_code); }
// 12, 24 and the plus families: the hysteresis group shows the rate or the AV hysteresis, as the
// mode's switches say.
bool sv_rate_hyst(const ModelState& s) { return is_dual_rr_or_plus_family(s.model_code) && s.rate_hyst_on == -1; }
bool sv_av_hyst(const ModelState& s) { return is_dual_rr_or_plus_family(s.model_code) && s.av_hyst_on == -1; }
// 13, 25, 27, 29, 30: the button shows the hysteresis while its switch is on, OFF otherwise; the
// Search tick is the rate hysteresis search.
bool sv_single_rr_hyst_on(const ModelState& s) { return is_single_rr_family(s.model_code) && s.rate_hyst_on == -1; }
bool sv_rate_search(const ModelState& s) { return sv_rate_hyst(s) || is_single_rr_family(s.model_code); }
// The anti-tachy and night buttons show "--" and "-" while their switch is off.
bool sv_at_on(const ModelState& s) { return s.par.at_on != 0; }
bool sv_night_on(const ModelState& s) { return s.par.night_on == 1; }
// Family 9's implants 9000..9050 caption one sensitivity code by the chamber the mode senses
// (code 2: 2.0 mV ventricular, 0.5 mV atrial): a mode of the other chamber changes the
// sensitivity shown though its code stays.
bool sv_sens_by_chamber(const ModelState& s) {
  return has_variant(s.model_code, s.serial_no, SerialVariant::AutoPolaritySeries);
}
// The modes 0..3 (VVI, VOO, VVT, OVO) are the ventricle's, 4..7 (AAI, AOO, AAT, OAO) the atrium's.
double sv_mode_chamber(const ParamSet& p) { return p.mode_idx >= 4 ? 1 : 0; }

constexpr ShownValue kShown[] = {
    {C::mode_button, "mode_idx"},
    {C::rate_bpm_button, "rate_idx"},
    {C::rate_ms_button, "rate_idx"},
    {C::amplitude_button, "amp_a_idx"},
    {C::amplitude_button, "amp35_a_on", sv_35v},
    {C::ventricular_amplitude_button, "amp_v_idx"},
    {C::ventricular_amplitude_button, "amp35_v_on", sv_35v},
    {C::lv_amplitude_button, "amp_lv_idx", sv_plus_crt},
    {C::pulse_width_button, "pw_a_idx"},
    {C::ventricular_pulse_width_button, "pw_v_idx"},
    {C::lv_pulse_width_button, "pw_lv_idx"},
    {C::sensitivity_button, "sens_a_idx"},
    {C::sensitivity_button, "mode_idx", sv_sens_by_chamber, sv_mode_chamber},
    {C::ventricular_sensitivity_button, "sens_v_idx"},
    {C::refractory_button, "refr_a_idx"},
    {C::ventricular_refractory_button, "refr_v_idx"},
    {C::pvarp_button, "pvarp_idx", sv_not_dual},
    // The older two-chamber families count the PVARP from the atrial refractory period: the
    // PVARP shown is their sum, which a new refractory period leaves as it was.
    {C::pvarp_button, "pvarp_idx", sv_dual, sv_pvarp_from_refractory},
    {C::hysteresis_button, "hyst_idx", sv_old_single_or_dual},
    {C::hysteresis_interval_button, "hyst_idx", sv_old_single_or_dual},
    {C::hysteresis_interval_button, "rate_idx", sv_interval_of_rate},
    {C::hysteresis_button, "hyst_idx", sv_rate_hyst},
    {C::hysteresis_button, "av_hyst_idx", sv_av_hyst},
    {C::hysteresis_button, "rate_hyst_on", sv_single_rr},
    {C::hysteresis_button, "hyst_idx", sv_single_rr_hyst_on},
    {C::hysteresis_search_box, "hyst_search_on", sv_rate_search},
    {C::hysteresis_search_box, "av_hyst_search_on", sv_av_hyst},
    {C::paced_av_delay_button, "pavi_idx"},
    // On the older two-chamber families the sensed AV delay follows the paced one.
    {C::sensed_av_delay_button, "pavi_idx", sv_dual},
    {C::sensed_av_delay_button, "savi_idx", sv_rr_or_plus},
    {C::a_lv_delay_button, "alv_delay_idx", sv_not_plus_crt},
    {C::dynamic_av_delay_button, "dyn_avi_on", sv_dual},
    // The plus CRT family: the VV delay and its LV First / LV Only, chosen in one picker.
    {C::dynamic_av_delay_button, "alv_delay_idx", sv_plus_crt},
    {C::dynamic_av_delay_button, "lv_first_on", sv_plus_crt},
    {C::dynamic_av_delay_button, "lv_only_on", sv_plus_crt},
    {C::lv_first_box, "lv_first_on"},
    {C::lv_only_box, "lv_only_on"},
    {C::dynamic_av_delay_0, "savi_idx", sv_dual},
    {C::dynamic_av_delay_1, "dyn_avi1_idx"},
    {C::dynamic_av_delay_2, "dyn_avi2_idx"},
    {C::dynamic_rate1_button, "dyn_rate1"},
    {C::dynamic_rate2_button, "dyn_rate2"},
    {C::upper_rate_button, "urate_idx"},
    {C::upper_rate_mode_button, "urate_mode_idx", sv_dual},
    {C::blanking_button, "blank_idx"},
    {C::atrial_polarity_button, "pol_a"},
    {C::ventricular_polarity_button, "pol_v"},
    {C::sensing_polarity_button, "pol_sens"},
    {C::lv_polarity_button, "pol_lv_idx"},
    {C::bivent_button, "biv_on"},
    {C::bivent_box, "biv_on"},
    {C::auto_measure_button, "am_on", sv_am_switch},
    {C::auto_measure_button, "am_a_on", sv_plus},
    {C::auto_measure_button, "am_v_on", sv_am_channels},
    // The Lead Monitor button opens the choice of the lead monitor, which no other control shows.
    {C::lead_monitor_button, "ldmon_only_on", sv_plus},
    {C::rate_drop_button, "rdrop_on"},
    {C::rate_drop_box, "rdrop_on"},
    {C::rate_drop_detection1_button, "rdrop_det1_idx"},
    {C::rate_drop_detection2_button, "rdrop_det2_idx"},
    {C::rate_drop_rate_button, "rdrop_rate_idx"},
    {C::rate_drop_duration_button, "rdrop_dur_idx"},
    {C::rate_drop_upper_button, "rdrop_upper_idx"},
    {C::rate_drop_lower_button, "rdrop_lower_idx"},
    {C::sensor_rate_button, "rr_urate_idx"},
    {C::rate_up_time_button, "rr_up_idx"},
    {C::rate_down_time_button, "rr_down_idx"},
    {C::rate_slope_button, "rr_slope_idx"},
    {C::at_rate_button, "at_rate_idx", sv_at_on},
    {C::at_entry_button, "at_entry_idx", sv_at_on},
    {C::at_exit_button, "at_exit_idx", sv_at_on},
    {C::antitachy_box, "at_on"},
    {C::auto_polarity_box, "autopol_on"},
    {C::arc_box, "arc_on"},
    {C::night_rate_button, "night_rate_idx", sv_night_on},
    {C::night_box, "night_on"},
    {C::night_hour_button, "night_hour", sv_night_on},
    {C::night_minute_button, "night_min_idx", sv_night_on},
    {C::auto_day_rate_box, "auto_day_on"},
    {C::day_hour_button, "day_hour", sv_night_on},
    {C::day_minute_button, "day_min_idx", sv_night_on},
    {C::vsp_box, "vsp_on"},
    {C::ncap_box, "ncap_on"},
    {C::pvc_box, "pvc_on"},
    {C::af_box, "af_on"},
};

constexpr std::string_view kHystSwitch = "rate_hyst_on";

bool row_applies(const ShownValue& r, const ModelState& st) { return r.applies == nullptr || r.applies(st); }

}  // namespace

std::span<const ShownValue> shown_value_table() { return kShown; }

std::vector<ShownValue> shown_values(const ModelState& st) {
  std::vector<ShownValue> out;
  for (const ShownValue& r : kShown)
    if (row_applies(r, st)) out.push_back(r);
  return out;
}

std::vector<std::string_view> values_shown_on(Ctl control, const ModelState& st) {
  std::vector<std::string_view> out;
  for (const ShownValue& r : kShown)
    if (r.control == control && row_applies(r, st)) out.push_back(r.field);
  return out;
}

std::optional<Ctl> control_showing(std::string_view field, const ModelState& st) {
  for (const ShownValue& r : kShown)
    if (r.field == field && row_applies(r, st)) return r.control;
  return std::nullopt;
}

bool shown_value_differs(const ShownValue& row, const ModelState& st) {
  if (row.field == kHystSwitch) return (st.rate_hyst_on == -1) != (st.pm_rate_hyst_on == -1);
  const int f = param_field_index(row.field);
  if (f < 0) return false;
  // The twins hold the three -1/0 flags as 1/0: the working side is mapped first.
  const ParamSet working = twins_of(st.par);
  if (row.shown) return row.shown(working) != row.shown(st.pm);
  return param_field(working, f) != param_field(st.pm, f);
}
