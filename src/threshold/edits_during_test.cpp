#include "threshold/edits_during_test.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "common/families.h"
#include "common/state/param_fields.h"

namespace {

// The working values a threshold test sets itself.
constexpr int ParamSet::*kTestFields[] = {
    &ParamSet::mode_idx,   &ParamSet::lv_only_on, &ParamSet::amp_a_idx, &ParamSet::amp_v_idx,
    &ParamSet::amp_lv_idx, &ParamSet::pw_a_idx,   &ParamSet::pw_v_idx,  &ParamSet::pw_lv_idx,
    &ParamSet::sens_a_idx, &ParamSet::sens_v_idx};

template <class M>
bool is_test_field(M member) {
  if constexpr (std::is_same_v<M, int ParamSet::*>)
    return std::find(std::begin(kTestFields), std::end(kTestFields), member) != std::end(kTestFields);
  return false;
}

}  // namespace

void EditsDuringTest::begin(const ProgramState& st) {
  began_ = left_ = at_write_ = st.par;
  began_rate_hyst_on_ = st.rate_hyst_on;
  chosen_ = 0;
  depth_ = 0;
  ended_set_ = false;
  screen_changed_.clear();
}

void EditsDuringTest::note_choices(const ProgramState& st) {
  for (std::size_t i = 0; i < std::size(kTestFields); ++i)
    if (st.par.*kTestFields[i] != left_.*kTestFields[i]) chosen_ |= 1U << i;
}

void EditsDuringTest::before_test_writes(const ProgramState& st) {
  if (depth_++ > 0) return;
  note_choices(st);
  at_write_ = st.par;
}

void EditsDuringTest::test_wrote(const ProgramState& st) {
  if (depth_ > 0 && --depth_ > 0) return;
  test_wrote_so_far(st);
}

void EditsDuringTest::test_wrote_so_far(const ProgramState& st) {
  // What the test wrote over a choice is the test's value now.
  for (std::size_t i = 0; i < std::size(kTestFields); ++i)
    if (st.par.*kTestFields[i] != at_write_.*kTestFields[i]) chosen_ &= ~(1U << i);
  left_ = at_write_ = st.par;
}

void EditsDuringTest::cancelled(ProgramState& st) {
  // A value the test set (its mode, a lowered value, the starting sensitivity) stays: the Cancel
  // drops the clinician's choices, not the test's step.
  for (std::size_t i = 0; i < std::size(kTestFields); ++i)
    if (!chosen(i)) st.par.*kTestFields[i] = left_.*kTestFields[i];
  chosen_ = 0;
  began_ = left_ = at_write_ = st.par;
  began_rate_hyst_on_ = st.rate_hyst_on;
}

void EditsDuringTest::ending(const ProgramState& st) {
  note_choices(st);
  ended_ = st.par;
  ended_rate_hyst_on_ = st.rate_hyst_on;
  ended_set_ = true;
  screen_changed_.clear();
  screen_changed_hysteresis_ = false;
  for (const ScreenChange& c : st.screen_changes) {
    if (c.field)
      screen_changed_.push_back(c.field);
    else
      screen_changed_hysteresis_ = true;
  }
}

void EditsDuringTest::put_back(ProgramState& st) const {
  if (!ended_set_) return;
  for (std::size_t i = 0; i < std::size(kTestFields); ++i)
    if (chosen(i)) st.par.*kTestFields[i] = ended_.*kTestFields[i];
  for_each_param_field([&](auto member) {
    if (is_test_field(member)) return;
    if constexpr (std::is_same_v<decltype(member), int ParamSet::*>)
      if (std::find(screen_changed_.begin(), screen_changed_.end(), member) != screen_changed_.end()) return;
    if (ended_.*member != began_.*member) st.par.*member = ended_.*member;
  });
  // Where it is the implant's own hysteresis switch, a choice of it is the clinician's too.
  if (is_single_rr_family(st.model_code) && !screen_changed_hysteresis_ &&
      ended_rate_hyst_on_ != began_rate_hyst_on_)
    st.rate_hyst_on = ended_rate_hyst_on_;
}
