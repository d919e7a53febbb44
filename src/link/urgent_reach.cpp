/*
 * Follows an urgent set through the owed Ends in st.thr_ends_owed. Sending it marks the
 * dual-family Ends it can reach and hands back their earlier urgent values, which a refusal
 * restores. A later read of the implant in hand compares its image with the set and drops the mark
 * on a mismatch.
 */
#include "link/urgent_reach.h"

#include <memory>

#include "common/families.h"
#include "common/owed_threshold_end.h"
#include "models/decode_dispatch.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"

std::optional<ParamSet> urgent_set_held(int family) {
  auto own = std::make_unique<ProgramState>();
  if (!apply_family_nominal(*own, family)) return std::nullopt;
  own->model_code = family;
  if (!decode_params(*own, ImageSource::log, UnreadNotice::caller_asks).decoded) return std::nullopt;
  save_para(*own);
  return own->pm;
}

UrgentReach urgent_set_may_reach(ProgramState& st, std::optional<int> address) {
  UrgentReach reach;
  for (OwedThresholdEnd& o : st.thr_ends_owed) {
    if (address && o.model_id != *address) continue;
    const int family = family_of_id(o.model_id, o.serial_no);
    // The interface's own test gives nothing back: its End is its end alone.
    if (!is_dual_family(family)) continue;
    const std::optional<ParamSet> held = urgent_set_held(family);
    if (!held) continue;
    UrgentReach::Was was{o.model_id, o.serial_no, {}};
    // Copied before urgent_set_may_hold changes the End; put_back_urgent_reach finds the End again
    // by identification and serial number, not by position.
    for (int f = 0; f < kParamFieldCount; ++f) was.urgent[std::size_t(f)] = o.left[std::size_t(f)].urgent;
    reach.was.push_back(was);
    urgent_set_may_hold(o, *held);
  }
  return reach;
}

void judge_urgent_set_by_read(ProgramState& st) {
  for (OwedThresholdEnd& o : st.thr_ends_owed) {
    if (o.model_id != st.model_id || o.serial_no != st.serial_no || !urgent_set_may_be_held(o)) continue;
    const int family = family_of_id(o.model_id, o.serial_no);
    const int n = programmed_byte_count(family);
    ModelState own;
    bool held = n > 0 && apply_family_nominal(own, family);
    // Compares elements 19 to 18 + n, so n = 16 covers 19..34, and stops at the first difference.
    // With no programmed bytes or no nominal image, held starts false and the End counts as not
    // holding the set.
    for (int k = 19; held && k < 19 + n; ++k) held = st.param_buf[std::size_t(k)] == own.param_buf[std::size_t(k)];
    if (!held) urgent_set_not_held(o);
  }
}

void put_back_urgent_reach(ProgramState& st, const UrgentReach& reach) {
  for (const UrgentReach::Was& was : reach.was)
    for (OwedThresholdEnd& o : st.thr_ends_owed)
      if (o.model_id == was.model_id && o.serial_no == was.serial_no)
        for (int f = 0; f < kParamFieldCount; ++f) o.left[std::size_t(f)].urgent = was.urgent[std::size_t(f)];
}
