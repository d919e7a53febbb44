#include "common/owed_threshold_end.h"

#include <algorithm>

#include "common/owed_store.h"

namespace {

auto find_owed(std::vector<OwedThresholdEnd>& owed, int model_id, int serial_no) {
  return std::find_if(owed.begin(), owed.end(), [&](const OwedThresholdEnd& o) {
    return o.model_id == model_id && o.serial_no == serial_no;
  });
}

}  // namespace

const OwedThresholdEnd* owed_threshold_end(const ProgramState& st) {
  for (const OwedThresholdEnd& o : st.thr_ends_owed)
    if (o.model_id == st.model_id && o.serial_no == st.serial_no) return &o;
  return nullptr;
}

void owe_threshold_end(ProgramState& st, const OwedThresholdEnd& start) {
  st.thr_end_outstanding = true;
  if (find_owed(st.thr_ends_owed, st.model_id, st.serial_no) != st.thr_ends_owed.end()) return;
  OwedThresholdEnd o = start;
  o.model_id = st.model_id;
  o.serial_no = st.serial_no;
  st.thr_ends_owed.push_back(o);
  // On disk at once: a close or a crash before the End does not lose it.
  save_owed(st);
}

void settle_threshold_end(ProgramState& st) {
  st.thr_end_outstanding = false;
  settle_threshold_end_of(st, st.model_id, st.serial_no);
}

bool settle_threshold_end_of(ProgramState& st, int model_id, int serial_no) {
  const auto at = find_owed(st.thr_ends_owed, model_id, serial_no);
  if (at == st.thr_ends_owed.end()) return false;
  st.thr_ends_owed.erase(at);
  if (model_id == st.model_id && serial_no == st.serial_no) st.thr_end_outstanding = false;
  save_owed(st);
  return true;
}

bool owes_threshold_end(const ProgramState& st, int model_id, int serial_no) {
  return std::any_of(st.thr_ends_owed.begin(), st.thr_ends_owed.end(), [&](const OwedThresholdEnd& o) {
    return o.model_id == model_id && o.serial_no == serial_no;
  });
}

bool take_up_owed_threshold_end(ProgramState& st) {
  const bool owed = owed_threshold_end(st) != nullptr;
  st.thr_end_outstanding = owed;
  // An end is owed past its window only when the end failed, which the log has said: the end
  // that is taken says so too.
  st.thr_left_unconfirmed = owed;
  return owed;
}

void owe_threshold_end_to(ProgramState& st, const OwedThresholdEnd& o) {
  if (owes_threshold_end(st, o.model_id, o.serial_no)) return;
  st.thr_ends_owed.push_back(o);
  save_owed(st);
}
