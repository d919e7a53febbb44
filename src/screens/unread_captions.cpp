#include "screens/unread_captions.h"

#include <vector>

#include "common/families.h"
#include "common/in_list.h"
#include "pickers/picker_lists.h"

namespace screens {
namespace {

using C = Ctl;
using sets::in;

struct Shown {
  const char* field;
  double (*value)(const ParamSet&);
  std::vector<Ctl> ctls;
  // The buttons show the value only then (a group switched off shows its own dashes).
  bool (*shows)(const ProgramState&) = nullptr;
};

#define V(f) [](const ParamSet& p) { return static_cast<double>(p.f); }

bool always(const ProgramState&) { return true; }
bool rate_hyst_shown(const ProgramState& st) {
  // The rate-responsive and plus families caption the hysteresis "OFF" while it is not in use.
  return !(is_single_rr_family(st.model_code) || is_dual_rr_or_plus_family(st.model_code)) ||
         st.rate_hyst_on == -1;
}

const std::vector<Shown>& table() {
  static const std::vector<Shown> t = {
      {"mode_idx", V(mode_idx), {C::mode_button}},
      {"rate_idx", V(rate_idx), {C::rate_bpm_button, C::rate_ms_button}},
      {"amp_a_idx", V(amp_a_idx), {C::amplitude_button}},
      {"amp_v_idx", V(amp_v_idx), {C::ventricular_amplitude_button}},
      {"amp_lv_idx", V(amp_lv_idx), {C::lv_amplitude_button}},
      {"pw_a_idx", V(pw_a_idx), {C::pulse_width_button}},
      {"pw_v_idx", V(pw_v_idx), {C::ventricular_pulse_width_button}},
      {"pw_lv_idx", V(pw_lv_idx), {C::lv_pulse_width_button}},
      {"sens_a_idx", V(sens_a_idx), {C::sensitivity_button}},
      {"sens_v_idx", V(sens_v_idx), {C::ventricular_sensitivity_button}},
      {"refr_a_idx", V(refr_a_idx), {C::refractory_button}},
      {"refr_v_idx", V(refr_v_idx), {C::ventricular_refractory_button}},
      {"pvarp_idx", V(pvarp_idx), {C::pvarp_button}},
      {"hyst_idx", V(hyst_idx), {C::hysteresis_button, C::hysteresis_interval_button}, rate_hyst_shown},
      {"urate_idx", V(urate_idx), {C::upper_rate_button}},
      {"urate_mode_idx", V(urate_mode_idx), {C::upper_rate_mode_button}},
      {"pavi_idx", V(pavi_idx), {C::paced_av_delay_button}},
      // On 5, 6, 7, 8, 10 the sensed delay button shows the paced delay's sensed value.
      {"pavi_idx", V(pavi_idx), {C::sensed_av_delay_button}, [](const ProgramState& st) { return is_dual_family(st.model_code); }},
      {"savi_idx", V(savi_idx), {C::sensed_av_delay_button}, [](const ProgramState& st) { return !is_dual_family(st.model_code); }},
      {"savi_idx", V(savi_idx), {C::dynamic_av_delay_0}},
      {"alv_delay_idx", V(alv_delay_idx), {C::a_lv_delay_button}, [](const ProgramState& st) { return is_dual_crt_family(st.model_code); }},
      {"alv_delay_idx", V(alv_delay_idx), {C::dynamic_av_delay_button}, [](const ProgramState& st) { return is_plus_crt_family(st.model_code); }},
      {"dyn_avi1_idx", V(dyn_avi1_idx), {C::dynamic_av_delay_1}},
      {"dyn_avi2_idx", V(dyn_avi2_idx), {C::dynamic_av_delay_2}},
      {"dyn_rate1", V(dyn_rate1), {C::dynamic_rate1_button}},
      {"dyn_rate2", V(dyn_rate2), {C::dynamic_rate2_button}},
      {"rr_urate_idx", V(rr_urate_idx), {C::sensor_rate_button}},
      {"rr_up_idx", V(rr_up_idx), {C::rate_up_time_button}},
      {"rr_down_idx", V(rr_down_idx), {C::rate_down_time_button}},
      {"rr_slope_idx", V(rr_slope_idx), {C::rate_slope_button}},
      {"at_rate_idx", V(at_rate_idx), {C::at_rate_button}, [](const ProgramState& st) { return st.par.at_on == 1; }},
      {"rdrop_rate_idx", V(rdrop_rate_idx), {C::rate_drop_rate_button}},
      {"rdrop_dur_idx", V(rdrop_dur_idx), {C::rate_drop_duration_button}},
      {"rdrop_det1_idx", V(rdrop_det1_idx), {C::rate_drop_detection1_button}},
      {"rdrop_det2_idx", V(rdrop_det2_idx), {C::rate_drop_detection2_button}},
      {"rdrop_upper_idx", V(rdrop_upper_idx), {C::rate_drop_upper_button}},
      {"rdrop_lower_idx", V(rdrop_lower_idx), {C::rate_drop_lower_button}},
      {"night_rate_idx", V(night_rate_idx), {C::night_rate_button}, [](const ProgramState& st) { return st.par.night_on == 1; }},
      {"night_hour", V(night_hour), {C::night_hour_button}, [](const ProgramState& st) { return st.par.night_on == 1; }},
      {"day_hour", V(day_hour), {C::day_hour_button}, [](const ProgramState& st) { return st.par.night_on == 1; }},
  };
  return t;
}

#undef V

}  // namespace

bool value_named(const ProgramState& st, std::string_view field, double value) {
  if (is_unread(value)) return false;
  const int serial = st.serial_no == 65535 ? 0 : st.serial_no;
  const pickers::OfferList* list = pickers::index_list(field, st.model_code, serial);
  return !list || pickers::stores(*list, static_cast<int>(value));
}

void unread_captions(Screen& s) {
  for (const Shown& row : table()) {
    if (!(row.shows ? row.shows : always)(s.st)) continue;
    if (value_named(s.st, row.field, row.value(s.st.par))) continue;
    for (Ctl c : row.ctls) s.caption(c, kNoValue);
  }
}

}  // namespace screens
