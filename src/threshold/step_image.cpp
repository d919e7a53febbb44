#include "threshold/step_image.h"

#include <array>
#include <utility>

#include "common/families.h"
#include "link/command_log.h"
#include "models/param_twins.h"
#include "threshold/thr_groups.h"
#include "threshold/threshold_row.h"

namespace {

using Field = int ParamSet::*;

constexpr std::array<std::pair<std::string_view, Field>, 11> kShown{{
    {"pulse_width_button", &ParamSet::pw_a_idx},
    {"ventricular_pulse_width_button", &ParamSet::pw_v_idx},
    {"lv_pulse_width_button", &ParamSet::pw_lv_idx},
    {"amplitude_button", &ParamSet::amp_a_idx},
    {"ventricular_amplitude_button", &ParamSet::amp_v_idx},
    {"lv_amplitude_button", &ParamSet::amp_lv_idx},
    {"sensitivity_button", &ParamSet::sens_a_idx},
    {"ventricular_sensitivity_button", &ParamSet::sens_v_idx},
    {"paced_av_delay_button", &ParamSet::pavi_idx},
    {"sensed_av_delay_button", &ParamSet::savi_idx},
    {"upper_rate_button", &ParamSet::urate_idx},
}};

constexpr ThrCtl kRow[] = {ThrCtl::rate_row, ThrCtl::pulse_width_row,   ThrCtl::amplitude_row, ThrCtl::sensitivity_row,
                           ThrCtl::paced_av_delay_row, ThrCtl::sensed_av_delay_row, ThrCtl::upper_rate_row};

}  // namespace

bool copy_shown_value(ParamSet& into, const ParamSet& from, std::string_view source) {
  if (source == "rate_bpm_button") {
    into.rate_idx = from.rate_idx;
    return true;
  }
  for (const auto& [name, field] : kShown) {
    if (name != source) continue;
    into.*field = from.*field;
    return true;
  }
  return false;
}

CodecResult encode_step_image(ProgramState& st, const ThresholdWindowModel& w, StepSet set,
                              ParamSet* encoded) {
  const ParamSet working = st.par;
  // Which field the test lowers depends on the test mode, a working value.
  const Field lowered = lowered_field(st, w.selected_option(), w.chamber);
  restore_from_twins(st);
  if (set == StepSet::Test) {
    ParamSet& step = st.par;
    if (thr_group(st.model_code) != ThrGroup::Dual) step.mode_idx = working.mode_idx;
    if (thr_has_chamber(st.model_code)) step.lv_only_on = working.lv_only_on;
    for (ThrCtl c : kRow)
      if (w[c].visible) copy_shown_value(step, working, w[c].source);
    // The tested value itself, also where the row shows another chamber's button.
    if (lowered) step.*lowered = working.*lowered;
  }
  const CodecResult r = is_plus_family(st.model_code) ? encode_plus_params(st) : encode_params(st);
  if (encoded) *encoded = st.par;
  st.par = working;
  return r;
}
