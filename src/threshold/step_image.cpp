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
    {"lp", &ParamSet::pw_a_idx},
    {"lvp", &ParamSet::pw_v_idx},
    {"lv2pw", &ParamSet::pw_lv_idx},
    {"lam", &ParamSet::amp_a_idx},
    {"lvm", &ParamSet::amp_v_idx},
    {"Lv2a", &ParamSet::amp_lv_idx},
    {"lstt", &ParamSet::sens_a_idx},
    {"lstv", &ParamSet::sens_v_idx},
    {"lavi", &ParamSet::pavi_idx},
    {"lav2", &ParamSet::savi_idx},
    {"lurr", &ParamSet::urate_idx},
}};

constexpr ThrCtl kRow[] = {ThrCtl::thrrate, ThrCtl::thrpw,   ThrCtl::thrampl, ThrCtl::thrsens,
                           ThrCtl::thrpavd, ThrCtl::thrsavd, ThrCtl::thrupr};

}  // namespace

bool copy_shown_value(ParamSet& into, const ParamSet& from, std::string_view source) {
  if (source == "lrbpm") {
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

CodecResult encode_step_image(ProgramState& st, const ThresholdWindowModel& w, StepSet set) {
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
  const CodecResult r = is_plus_family(st.model_code) ? Code_Para_N(st) : code_para(st);
  st.par = working;
  return r;
}
