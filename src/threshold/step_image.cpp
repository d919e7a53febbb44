#include "threshold/step_image.h"

#include "common/families.h"
#include "link/command_log.h"
#include "models/param_twins.h"
#include "threshold/thr_groups.h"
#include "threshold/threshold_row.h"

namespace {

using Field = int ParamSet::*;

// Which families a line of the table below holds for.
using Families = bool (*)(int);
constexpr bool every_family(int) { return true; }
constexpr bool rr_or_plus(int c) { return is_dual_rr_or_plus_family(c); }
constexpr bool not_dual(int c) { return !is_dual_family(c); }
constexpr bool single_am(int c) { return is_single_rr_family(c) || is_single_am_family(c); }

enum class Goes {
  Always,     // part of what the button shows
  WithValue,  // set by a choice of the button's value: goes when that value is not the implant's
};

// A button of the row, the families on which a line holds, and a field that goes out with it:
// what the button shows, or what a choice of that value sets beside it.
struct ShownField {
  std::string_view button;
  Families on;
  Field field;
  Goes goes;
};

constexpr ShownField kShown[] = {
    {"pulse_width_button", every_family, &ParamSet::pw_a_idx, Goes::Always},
    {"ventricular_pulse_width_button", every_family, &ParamSet::pw_v_idx, Goes::Always},
    {"lv_pulse_width_button", every_family, &ParamSet::pw_lv_idx, Goes::Always},
    {"amplitude_button", every_family, &ParamSet::amp_a_idx, Goes::Always},
    // The 3.5 V output is the third amplitude of 7 and 8: its switch is the amplitude shown.
    {"amplitude_button", has_35v_output, &ParamSet::amp35_a_on, Goes::Always},
    // An amplitude outside the Auto Measure range switches it off with the choice.
    {"amplitude_button", is_plus_family, &ParamSet::am_a_on, Goes::WithValue},
    {"amplitude_button", single_am, &ParamSet::am_on, Goes::WithValue},
    {"ventricular_amplitude_button", every_family, &ParamSet::amp_v_idx, Goes::Always},
    {"ventricular_amplitude_button", has_35v_output, &ParamSet::amp35_v_on, Goes::Always},
    {"ventricular_amplitude_button", rr_or_plus, &ParamSet::am_v_on, Goes::WithValue},
    {"lv_amplitude_button", every_family, &ParamSet::amp_lv_idx, Goes::Always},
    {"sensitivity_button", every_family, &ParamSet::sens_a_idx, Goes::Always},
    {"ventricular_sensitivity_button", every_family, &ParamSet::sens_v_idx, Goes::Always},
    // The paced and the sensed AV delay are chosen as a pair on 12, 24 and the plus families.
    {"paced_av_delay_button", every_family, &ParamSet::pavi_idx, Goes::Always},
    {"paced_av_delay_button", rr_or_plus, &ParamSet::savi_idx, Goes::WithValue},
    // On 5..8 and 10 one index holds both delays: the sensed AV delay button shows the paced
    // index's sensed delay, and its picker sets that index.
    {"sensed_av_delay_button", is_dual_family, &ParamSet::pavi_idx, Goes::Always},
    {"sensed_av_delay_button", not_dual, &ParamSet::savi_idx, Goes::Always},
    {"sensed_av_delay_button", rr_or_plus, &ParamSet::pavi_idx, Goes::WithValue},
    {"upper_rate_button", every_family, &ParamSet::urate_idx, Goes::Always},
    {"rate_bpm_button", has_refractory_from_rate, &ParamSet::refr_a_idx, Goes::WithValue},
};

constexpr ThrCtl kRow[] = {ThrCtl::rate_row, ThrCtl::pulse_width_row,   ThrCtl::amplitude_row, ThrCtl::sensitivity_row,
                           ThrCtl::paced_av_delay_row, ThrCtl::sensed_av_delay_row, ThrCtl::upper_rate_row};

}  // namespace

bool copy_shown_value(ParamSet& into, const ParamSet& from, std::string_view source, int model_code) {
  bool known = false;
  // Whether the value the button shows differs from the implant's, decided before anything is copied.
  bool chosen = false;
  if (source == "rate_bpm_button") {
    known = true;
    chosen = into.rate_idx != from.rate_idx;
  }
  for (const ShownField& s : kShown)
    if (s.button == source && s.on(model_code) && s.goes == Goes::Always)
      chosen = chosen || into.*s.field != from.*s.field;
  if (source == "rate_bpm_button") into.rate_idx = from.rate_idx;
  for (const ShownField& s : kShown) {
    if (s.button != source || !s.on(model_code)) continue;
    known = true;
    if (s.goes == Goes::Always || chosen) into.*s.field = from.*s.field;
  }
  return known;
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
      if (w[c].visible) copy_shown_value(step, working, w[c].source, st.model_code);
    // The tested value itself, also where the row shows another chamber's button.
    if (lowered) step.*lowered = working.*lowered;
  }
  const CodecResult r = is_plus_family(st.model_code) ? encode_plus_params(st) : encode_params(st);
  if (encoded) *encoded = st.par;
  st.par = working;
  return r;
}
