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

// The values the test's row shows and lets the clinician set for the test (the rate, the one
// double, apart).
constexpr int ParamSet::*kRowFields[] = {&ParamSet::urate_idx, &ParamSet::pavi_idx, &ParamSet::savi_idx};

template <class M>
bool goes_with_the_test(M member) {
  if constexpr (std::is_same_v<M, int ParamSet::*>)
    return std::find(std::begin(kTestFields), std::end(kTestFields), member) != std::end(kTestFields) ||
           std::find(std::begin(kRowFields), std::end(kRowFields), member) != std::end(kRowFields);
  else
    return member == &ParamSet::rate_idx;
}

}  // namespace

void EditsDuringTest::begin(const ProgramState& st) {
  began_ = left_ = st.par;
  began_rate_hyst_on_ = st.rate_hyst_on;
  ended_set_ = false;
  screen_changed_.clear();
  picked_on_main_.clear();
  rate_picked_on_main_.reset();
}

void EditsDuringTest::picked(const ProgramState& st, bool in_row) {
  for_each_param_field([&](auto member) {
    if (!goes_with_the_test(member) || st.par.*member == left_.*member) return;
    if constexpr (std::is_same_v<decltype(member), int ParamSet::*>) {
      std::erase_if(picked_on_main_, [member](const auto& p) { return p.first == member; });
      if (!in_row) picked_on_main_.emplace_back(member, st.par.*member);
    } else {
      rate_picked_on_main_.reset();
      if (!in_row) rate_picked_on_main_ = st.par.*member;
    }
  });
}

void EditsDuringTest::cancelled(ProgramState& st) {
  // A value the test set (its mode, a lowered value, the starting sensitivity) stays: the Cancel
  // drops edits, not the test's step.
  for (auto f : kTestFields) st.par.*f = left_.*f;
  began_ = left_ = st.par;
  began_rate_hyst_on_ = st.rate_hyst_on;
  picked_on_main_.clear();
  rate_picked_on_main_.reset();
}

void EditsDuringTest::ending(const ProgramState& st) {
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

void EditsDuringTest::put_back(ProgramState& st, bool step_went_out) const {
  WorkingEdits edits = WorkingEdits::of(st);
  put_back(edits, st.model_code, step_went_out);
  st.par = edits.par;
  st.rate_hyst_on = edits.rate_hyst_on;
}

void EditsDuringTest::put_back(WorkingEdits& edits, int model_code, bool step_went_out) const {
  if (!ended_set_) return;
  // Picked on the main window, and still as picked when the end began.
  const auto picked_on_main = [this](auto member) {
    if constexpr (std::is_same_v<decltype(member), int ParamSet::*>)
      return std::find(picked_on_main_.begin(), picked_on_main_.end(), std::pair{member, ended_.*member}) !=
             picked_on_main_.end();
    else
      return rate_picked_on_main_ == ended_.*member;
  };
  for_each_param_field([&](auto member) {
    if (goes_with_the_test(member) && (step_went_out || !picked_on_main(member))) return;
    // A value a family screen changed itself is the screens' to work out again.
    if constexpr (std::is_same_v<decltype(member), int ParamSet::*>)
      if (std::find(screen_changed_.begin(), screen_changed_.end(), member) != screen_changed_.end()) return;
    if (ended_.*member != began_.*member) edits.par.*member = ended_.*member;
  });
  // Where it is the implant's own hysteresis switch, an edit of it is the clinician's too.
  if (is_single_rr_family(model_code) && !screen_changed_hysteresis_ &&
      ended_rate_hyst_on_ != began_rate_hyst_on_)
    edits.rate_hyst_on = ended_rate_hyst_on_;
}
