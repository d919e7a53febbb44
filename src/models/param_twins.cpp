#include "models/param_twins.h"

#include <utility>

#include "common/families.h"
#include "common/state/param_fields.h"

namespace {

// The three flags whose twins hold 1/0 for the working -1/0.
int twin_of_flag(int flag) { return flag == -1 ? 1 : 0; }

// ParamSet lists the values in the copy order; a whole copy keeps it, then the three flags are
// turned into their 1/0 twins.
void twins_from(ModelState& st, const ParamSet& par, int rate_hyst_on) {
  st.pm = twins_of(par);
  st.pm_rate_hyst_on = rate_hyst_on;
  ++st.values_replaced;
}

}  // namespace

ParamSet twins_of(const ParamSet& par) {
  ParamSet pm = par;
  pm.dyn_avi_on = twin_of_flag(par.dyn_avi_on);
  pm.arc_on = twin_of_flag(par.arc_on);
  pm.mri_on = twin_of_flag(par.mri_on);
  return pm;
}

void save_para(ModelState& st) {
  twins_from(st, st.par, st.rate_hyst_on);
  st.hyst_held_by_mode.reset();
  st.arc_held_by_mode.reset();
  st.params_reloaded = true;
  st.screen_changes.clear();  // nothing is pending any more
}

void save_sent_para(ModelState& st, const SentSet& sent) {
  if (const std::optional<CancelledOnWire> cancelled = std::exchange(st.cancelled_on_wire, std::nullopt)) {
    for_each_param_field([&](auto member) {
      if (st.par.*member == cancelled->par.*member) st.par.*member = sent.par.*member;
    });
    if (st.rate_hyst_on == cancelled->rate_hyst_on) st.rate_hyst_on = sent.rate_hyst_on;
  }
  if (st.par == sent.par && st.rate_hyst_on == sent.rate_hyst_on) {
    save_para(st);
    return;
  }
  // What the clinician chose meanwhile, and what a mode chosen meanwhile holds back or changed on
  // the screen, stay as they are: the display update marks them against the new twins.
  twins_from(st, sent.par, sent.rate_hyst_on);
  st.params_reloaded = true;
}

void restore_from_twins(ModelState& st) {
  st.par = st.pm;
  st.par.dyn_avi_on = st.pm.dyn_avi_on == 1 ? -1 : 0;
  st.par.arc_on = st.pm.arc_on == 1 ? -1 : 0;
  st.par.mri_on = st.pm.mri_on != 0 ? -1 : 0;
  ++st.values_replaced;
  // Where it is the implant's hysteresis switch, it goes back with the rest; elsewhere the
  // screens set it from the mode.
  if (is_single_rr_family(st.model_code)) st.rate_hyst_on = st.pm_rate_hyst_on;
  st.hyst_held_by_mode.reset();
  st.arc_held_by_mode.reset();
  st.params_reloaded = true;
  st.screen_changes.clear();
}

void start_read_clean(ModelState& st) {
  st.par = ParamSet{};
  st.pm = ParamSet{};
  ++st.values_replaced;
  st.rate_hyst_on = 0;
  st.av_hyst_on = 0;
  st.pm_rate_hyst_on = 0;
  st.hyst_held_by_mode.reset();
  st.arc_held_by_mode.reset();
  st.screen_changes.clear();
  st.refused_set.reset();
  st.rules_refuse = false;
  st.rules_unchecked.clear();
  st.params_changed = 0;
  st.params_reloaded = true;
}

bool pending_value_dropped(const ParamSet& shown, const ParamSet& twins, const ParamSet& now) {
  const ParamSet shown_as_twins = twins_of(shown);
  bool dropped = false;
  for_each_param_field([&](auto member) {
    if (shown_as_twins.*member != twins.*member && now.*member != shown.*member) dropped = true;
  });
  return dropped;
}
