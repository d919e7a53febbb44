#include "models/param_twins.h"

#include "common/families.h"

namespace {

// The three flags whose twins hold 1/0 for the working -1/0.
int twin_of_flag(int flag) { return flag == -1 ? 1 : 0; }

}  // namespace

void save_para(ModelState& st) {
  // ParamSet lists the values in the copy order; a whole copy keeps it, then the three flags
  // are turned into their 1/0 twins.
  st.pm = st.par;
  st.pm.dyn_avi_on = twin_of_flag(st.par.dyn_avi_on);
  st.pm.arc_on = twin_of_flag(st.par.arc_on);
  st.pm.mri_on = twin_of_flag(st.par.mri_on);
  st.pm_rate_hyst_on = st.rate_hyst_on;
  st.hyst_held_by_mode.reset();
  st.arc_held_by_mode.reset();
  st.params_reloaded = true;
  st.screen_changes.clear();  // nothing is pending any more
}

void restore_from_twins(ModelState& st) {
  st.par = st.pm;
  st.par.dyn_avi_on = st.pm.dyn_avi_on == 1 ? -1 : 0;
  st.par.arc_on = st.pm.arc_on == 1 ? -1 : 0;
  st.par.mri_on = st.pm.mri_on != 0 ? -1 : 0;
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
  st.rate_hyst_on = 0;
  st.av_hyst_on = 0;
  st.pm_rate_hyst_on = 0;
  st.hyst_held_by_mode.reset();
  st.arc_held_by_mode.reset();
  st.screen_changes.clear();
  st.refused_set.reset();
  st.rules_refuse = false;
  st.params_changed = 0;
  st.params_reloaded = true;
}
