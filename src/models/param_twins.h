#pragma once
// The implant twins: save_para copies every working value into its twin, Cancel copies back.
// The -1/0 flags dyn_avi_on, arc_on and mri_on are held as 1/0 in their twins.

#include "common/state/model_state.h"

// The twins a set of working values gives (the three flags as 1/0).
ParamSet twins_of(const ParamSet& par);

// Copies the 71 working values into their twins, in the fixed order, and rate_hyst_on into
// pm_rate_hyst_on; params_changed untouched.
// Both copies mark the working set as reloaded (params_reloaded).
void save_para(ModelState& st);

// What a programming sent: the working values and the hysteresis switch as they were encoded.
struct SentSet {
  ParamSet par;
  int rate_hyst_on = 0;
  static SentSet of(const ModelState& st) { return {st.par, st.rate_hyst_on}; }
};

// The implant took `sent`: it becomes the twins, as save_para would make them of it. A working
// value chosen while the set was on the wire is no part of it and stays pending. A Cancel while
// it was on the wire dropped the edits: a value still as the Cancel put it back is the implant's
// now, the value sent; one chosen after the Cancel stays pending.
void save_sent_para(ModelState& st, const SentSet& sent);

// Cancel's copy: every working value from its twin; the 1/0 twins of dyn_avi_on and arc_on
// give -1 for 1 and 0 otherwise, the twin of mri_on gives -1 for any non-zero value. On the
// single-chamber rate-responsive families rate_hyst_on comes back from pm_rate_hyst_on.
void restore_from_twins(ModelState& st);

// A read begins here: the working set, its twins and what goes with them (the hysteresis
// switches, the screen's own changes, a refused set, the pending flag) hold nothing of the
// implant or family before, so what the family's decoder does not set is the same whatever was
// read before, and a screen change is named only against the new implant's own twin.
void start_read_clean(ModelState& st);

// A value `shown` as pending (differing from its twin in `twins`) that the working set `now` no
// longer holds: something between the press and the send took back a change the clinician saw.
bool pending_value_dropped(const ParamSet& shown, const ParamSet& twins, const ParamSet& now);
