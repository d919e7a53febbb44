#include "common/owed_threshold_end.h"

#include <algorithm>

#include "common/families.h"
#include "common/owed_store.h"

namespace {

auto find_owed(std::vector<OwedThresholdEnd>& owed, int model_id, int serial_no) {
  return std::find_if(owed.begin(), owed.end(), [&](const OwedThresholdEnd& o) {
    return o.model_id == model_id && o.serial_no == serial_no;
  });
}

int& before_of(OwedThresholdEnd& o, ThresholdChannel c) {
  switch (c) {
    case ThresholdChannel::PulseWidthA: return o.pw_a;
    case ThresholdChannel::SensitivityA: return o.sens_a;
    case ThresholdChannel::PulseWidthV: return o.pw_v;
    case ThresholdChannel::SensitivityV: break;
  }
  return o.sens_v;
}

ThresholdTestValues& left_of(OwedThresholdEnd& o, ThresholdChannel c) {
  return o.left[static_cast<std::size_t>(c)];
}
const ThresholdTestValues& left_of(const OwedThresholdEnd& o, ThresholdChannel c) {
  return o.left[static_cast<std::size_t>(c)];
}

}  // namespace

int& channel_value(ParamSet& p, ThresholdChannel c) {
  switch (c) {
    case ThresholdChannel::PulseWidthA: return p.pw_a_idx;
    case ThresholdChannel::SensitivityA: return p.sens_a_idx;
    case ThresholdChannel::PulseWidthV: return p.pw_v_idx;
    case ThresholdChannel::SensitivityV: break;
  }
  return p.sens_v_idx;
}

int channel_value(const ParamSet& p, ThresholdChannel c) {
  return channel_value(const_cast<ParamSet&>(p), c);
}

int value_before(const OwedThresholdEnd& o, ThresholdChannel c) {
  return before_of(const_cast<OwedThresholdEnd&>(o), c);
}

const OwedThresholdEnd* owed_threshold_end(const ProgramState& st) {
  for (const OwedThresholdEnd& o : st.thr_ends_owed)
    if (o.model_id == st.model_id && o.serial_no == st.serial_no) return &o;
  return nullptr;
}

void owe_threshold_end(ProgramState& st, const OwedThresholdEnd& start, const ParamSet* sent) {
  st.thr_end_outstanding = true;
  auto at = find_owed(st.thr_ends_owed, st.model_id, st.serial_no);
  if (at == st.thr_ends_owed.end()) {
    OwedThresholdEnd o = start;
    o.model_id = st.model_id;
    o.serial_no = st.serial_no;
    o.left = {};
    st.thr_ends_owed.push_back(o);
    at = st.thr_ends_owed.end() - 1;
  }
  OwedThresholdEnd& o = *at;
  for (ThresholdChannel c : kThresholdChannels) {
    ThresholdTestValues& left = left_of(o, c);
    // A value no earlier test left on a test value goes back to what it held as this test began.
    if (!left.any()) before_of(o, c) = value_before(start, c);
    if (sent && channel_value(*sent, c) != before_of(o, c)) left.add(channel_value(*sent, c));
  }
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

std::vector<ValueOnTest> values_on_test(const OwedThresholdEnd& o, const ParamSet& holds) {
  std::vector<ValueOnTest> out;
  for (ThresholdChannel c : kThresholdChannels) {
    const int now = channel_value(holds, c), before = value_before(o, c);
    if (left_of(o, c).has(now, before)) out.push_back({c, before, now});
  }
  return out;
}

bool settle_by_values_held(ProgramState& st, int family, const ParamSet& holds,
                           const ParamSet* twins_before) {
  // The interface's own test is ended by its end alone, whatever the implant holds.
  if (!is_dual_family(family)) return false;
  const auto at = find_owed(st.thr_ends_owed, st.model_id, st.serial_no);
  if (at == st.thr_ends_owed.end()) return false;
  OwedThresholdEnd& o = *at;
  bool on_test = false;
  for (ThresholdChannel c : kThresholdChannels) {
    ThresholdTestValues& left = left_of(o, c);
    const int now = channel_value(holds, c);
    const bool chosen = twins_before && now != channel_value(*twins_before, c);
    if (chosen || !left.has(now, before_of(o, c)))
      left = {};
    else
      on_test = true;
  }
  if (on_test) {
    save_owed(st);
    return false;
  }
  settle_threshold_end_of(st, st.model_id, st.serial_no);
  // What the test left unknown is known now: the implant holds no test value.
  st.thr_left_unconfirmed = false;
  return true;
}

QString test_values_gone_entry() { return QStringLiteral("Threshold Test values no longer held"); }

QString ended_for_urgent_entry() { return QStringLiteral("Threshold Test replaced by Urgent"); }

QString ended_before_urgent_entry() { return QStringLiteral("Threshold Test ended for Urgent"); }

void owe_threshold_end_to(ProgramState& st, const OwedThresholdEnd& o, const ParamSet* sent) {
  if (owes_threshold_end(st, o.model_id, o.serial_no)) return;
  OwedThresholdEnd owed = o;
  for (ThresholdChannel c : kThresholdChannels)
    if (sent && channel_value(*sent, c) != before_of(owed, c)) left_of(owed, c).add(channel_value(*sent, c));
  st.thr_ends_owed.push_back(owed);
  save_owed(st);
}
