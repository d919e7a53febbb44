/*
 * Remembers, for each implant a threshold test may have left on test values, what every value was
 * before the test and which test values were sent. An owed end is entered before a step goes out,
 * from a snapshot that can be put back if the step is refused, and leaves the list when an end is
 * taken or when the values held show no test value. The flag thr_end_outstanding speaks for the
 * implant in hand only, so it has to be taken up again when another is read. Functions that change
 * the list save it.
 */
#include "common/owed_threshold_end.h"

#include <algorithm>

#include "common/families.h"
#include "common/owed_fields.h"
#include "common/owed_store.h"

namespace {

auto find_owed(std::vector<OwedThresholdEnd>& owed, int model_id, int serial_no) {
  return std::find_if(owed.begin(), owed.end(), [&](const OwedThresholdEnd& o) {
    return o.model_id == model_id && o.serial_no == serial_no;
  });
}

// Whether value `field` of `o` holds a test value at `now`.
bool on_test(const OwedThresholdEnd& o, int field, double now) {
  // The value before the test goes along because the record of what was left is judged against it.
  return o.left[std::size_t(field)].has(now, param_field(o.before, field));
}

// Adds the values in which `sent` differs from the values before the test.
void add_sent(OwedThresholdEnd& o, const ParamSet& sent) {
  // With 3 before the test and 5 sent, 5 is recorded as a test value; with 3 sent, nothing is, as
  // there is nothing to give back.
  for (int f = 0; f < kParamFieldCount; ++f) {
    const double v = param_field(sent, f);
    if (v != param_field(o.before, f)) o.left[std::size_t(f)].add(v);
  }
}

}  // namespace

std::string_view ValueOnTest::name() const { return param_field_name(field); }

const OwedThresholdEnd* owed_threshold_end(const ProgramState& st) {
  return owed_threshold_end_of(st, st.model_id, st.serial_no);
}

// The pointer leads into the list itself: adding or removing an entry can leave it dangling.
const OwedThresholdEnd* owed_threshold_end_of(const ProgramState& st, int model_id, int serial_no) {
  for (const OwedThresholdEnd& o : st.thr_ends_owed)
    if (o.model_id == model_id && o.serial_no == serial_no) return &o;
  return nullptr;
}

// A second test must not take the first one's test value for the original. If the first began at 3
// and left 5, a second that begins at 5 still keeps 3 as the value to go back to.
void owe_threshold_end(ProgramState& st, const ParamSet& before, const ParamSet* sent) {
  st.thr_end_outstanding = true;
  auto at = find_owed(st.thr_ends_owed, st.model_id, st.serial_no);
  if (at == st.thr_ends_owed.end()) {
    OwedThresholdEnd o;
    o.model_id = st.model_id;
    o.serial_no = st.serial_no;
    o.before = before;
    st.thr_ends_owed.push_back(o);
    // The insertion may have moved the list's storage, so the iterator is taken afresh.
    at = st.thr_ends_owed.end() - 1;
  }
  OwedThresholdEnd& o = *at;
  // A value no earlier test left on a test value goes back to what it held as this test began.
  for (int f = 0; f < kParamFieldCount; ++f)
    if (!o.left[std::size_t(f)].any()) set_param_field(o.before, f, param_field(before, f));
  // Comes after the loop above, since the sent values are compared with o.before as it then
  // stands.
  if (sent) add_sent(o, *sent);
  // On disk at once: a close or a crash before the End does not lose it.
  save_owed(st);
}

OwedEndBeforeStep owed_end_before_step(const ProgramState& st) {
  OwedEndBeforeStep was;
  // A copy, not the pointer, so that it survives the step's changes to the list.
  if (const OwedThresholdEnd* o = owed_threshold_end(st)) was.owed = *o;
  was.outstanding = st.thr_end_outstanding;
  return was;
}

// The entry is looked up by the implant in hand now, so this must run while that is still the one
// the snapshot was taken of. An empty snapshot removes the entry the step created.
void put_back_owed_end(ProgramState& st, const OwedEndBeforeStep& was) {
  const auto at = find_owed(st.thr_ends_owed, st.model_id, st.serial_no);
  if (was.owed) {
    if (at == st.thr_ends_owed.end())
      st.thr_ends_owed.push_back(*was.owed);
    else
      *at = *was.owed;
  } else if (at != st.thr_ends_owed.end()) {
    st.thr_ends_owed.erase(at);
  }
  st.thr_end_outstanding = was.outstanding;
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
  // Settling another implant's end leaves the flag of the one in hand alone.
  if (model_id == st.model_id && serial_no == st.serial_no) st.thr_end_outstanding = false;
  save_owed(st);
  return true;
}

bool owes_threshold_end(const ProgramState& st, int model_id, int serial_no) {
  return owed_threshold_end_of(st, model_id, serial_no) != nullptr;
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
  for (int f = 0; f < kParamFieldCount; ++f) {
    const double now = param_field(holds, f);
    if (on_test(o, f, now)) out.push_back({f, param_field(o.before, f), now});
  }
  return out;
}

// If a value was 3 before the test and 5 is held as a test value, it goes back to 3; one changed
// since to something that is no test value stays as held.
ParamSet end_values(const OwedThresholdEnd& o, const ParamSet& holds) {
  ParamSet out = holds;
  for (const ValueOnTest& v : values_on_test(o, holds)) set_param_field(out, v.field, v.before);
  return out;
}

bool settle_by_values_held(ProgramState& st, int family, const ParamSet& holds,
                           const ParamSet* twins_before) {
  // The interface's own test is ended by its end alone, whatever the implant holds.
  if (!is_dual_family(family)) return false;
  const auto at = find_owed(st.thr_ends_owed, st.model_id, st.serial_no);
  if (at == st.thr_ends_owed.end()) return false;
  OwedThresholdEnd& o = *at;
  bool still = false;
  for (int f = 0; f < kParamFieldCount; ++f) {
    ThresholdTestValues& left = o.left[std::size_t(f)];
    if (!left.any()) continue;
    const double now = param_field(holds, f);
    // Without twins_before, as after a read, only the test values decide. With it, a value changed
    // from 5 to 6 counts as chosen even if 6 was also a test value.
    const bool chosen = twins_before && now != param_field(*twins_before, f);
    if (chosen || !on_test(o, f, now))
      left = {};
    else
      still = true;
  }
  // Values settled so far are saved even though the end stays owed, so a restart does not bring
  // them back.
  if (still) {
    save_owed(st);
    return false;
  }
  // Also reached when no value had anything left to begin with. The call erases the entry, so `o`
  // must not be used after it.
  settle_threshold_end_of(st, st.model_id, st.serial_no);
  // What the test left unknown is known now: the implant holds no test value.
  st.thr_left_unconfirmed = false;
  return true;
}

// Every value is marked, whether the test changed it or not. Nothing is saved here, nor in
// urgent_set_not_held: a caller that changes an entry of the list has to call save_owed itself.
void urgent_set_may_hold(OwedThresholdEnd& o, const ParamSet& held) {
  for (int f = 0; f < kParamFieldCount; ++f) o.left[std::size_t(f)].urgent = param_field(held, f);
}

void urgent_set_not_held(OwedThresholdEnd& o) {
  for (ThresholdTestValues& left : o.left) left.urgent.reset();
}

bool urgent_set_may_be_held(const OwedThresholdEnd& o) {
  return std::any_of(o.left.begin(), o.left.end(), [](const ThresholdTestValues& v) { return v.urgent.has_value(); });
}

bool kept_without_test_values(const OwedThresholdEnd& o) {
  return std::any_of(o.left.begin(), o.left.end(), [](const ThresholdTestValues& v) { return v.side != 0; });
}

QString test_values_gone_entry() { return QStringLiteral("Threshold Test values no longer held"); }

QString ended_for_urgent_entry() { return QStringLiteral("Threshold Test replaced by Urgent"); }

QString ended_before_urgent_entry() { return QStringLiteral("Threshold Test ended for Urgent"); }

QString end_refused_entry() { return QStringLiteral("Threshold End refused"); }

QString end_not_sent_entry() { return QStringLiteral("Threshold End not sent"); }

// Unlike owe_threshold_end, this leaves thr_end_outstanding alone and never refreshes `before` of
// an existing entry: the sent values are compared with the one already kept.
void owe_threshold_end_to(ProgramState& st, int model_id, int serial_no, const ParamSet& before,
                          const ParamSet* sent) {
  auto at = find_owed(st.thr_ends_owed, model_id, serial_no);
  if (at == st.thr_ends_owed.end()) {
    OwedThresholdEnd o;
    o.model_id = model_id;
    o.serial_no = serial_no;
    o.before = before;
    st.thr_ends_owed.push_back(o);
    at = st.thr_ends_owed.end() - 1;
  }
  if (sent) add_sent(*at, *sent);
  save_owed(st);
}

void owe_threshold_end_again(ProgramState& st, const OwedThresholdEnd& o) {
  const auto at = find_owed(st.thr_ends_owed, o.model_id, o.serial_no);
  // An entry already there wins: the one handed in is dropped, not merged.
  if (at != st.thr_ends_owed.end()) return;
  st.thr_ends_owed.push_back(o);
  save_owed(st);
}
