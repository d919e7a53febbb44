#include "link/set_aside_edits.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "common/families.h"
#include "common/state/param_fields.h"
#include "models/param_twins.h"

namespace {

// The number of `field` in for_each_param_field's order (-1: none, the hysteresis switch).
int index_of(int ParamSet::*field) {
  int f = 0, at = -1;
  for_each_param_field([&](auto member) {
    if constexpr (std::is_same_v<decltype(member), int ParamSet::*>)
      if (member == field) at = f;
    ++f;
  });
  return at;
}

// The screen changes of `from` whose value `back` names (none: the hysteresis switch, `hyst`)
// and that the working set does not note yet.
template <class Back>
void note_screen_changes(ProgramState& st, const std::vector<ScreenChange>& from, const Back& back) {
  for (const ScreenChange& c : from) {
    const bool noted = std::any_of(st.screen_changes.begin(), st.screen_changes.end(),
                                   [&](const ScreenChange& n) { return n.field == c.field; });
    if (back(c.field) && !noted) st.screen_changes.push_back(c);
  }
}

}  // namespace

bool SetAsideEdits::take_as_shown(ProgramState& st, const ParamSet& shown, const ParamSet& twins) {
  if (st.model_code != model_code_ || st.serial_no != serial_no_) return false;
  const ParamSet shown_twins = twins_of(shown);
  std::array<bool, kParamFieldCount> taken{};
  bool any = false;
  int f = 0;
  for_each_param_field([&](auto member) {
    const int i = f++;
    if (shown_twins.*member == twins.*member || st.par.*member == shown.*member || given_.par.*member != shown.*member)
      return;
    st.par.*member = left_.par.*member = shown.*member;
    taken[std::size_t(i)] = true;
    any = true;
  });
  if (!any) return false;
  const auto is_taken = [&](int ParamSet::*field) {
    const int i = field ? index_of(field) : -1;
    return i >= 0 && taken[std::size_t(i)];
  };
  // The mode goes with what it held back, as the close would have given it.
  if (is_taken(&ParamSet::mode_idx)) {
    st.hyst_held_by_mode = left_.hyst_held_by_mode = given_.hyst_held_by_mode;
    st.arc_held_by_mode = left_.arc_held_by_mode = given_.arc_held_by_mode;
  }
  note_screen_changes(st, given_.screen_changes, is_taken);
  st.params_reloaded = true;
  return true;
}

void SetAsideEdits::give_back(ProgramState& st) const {
  if (st.model_code != model_code_ || st.serial_no != serial_no_) return;
  std::array<bool, kParamFieldCount> back{};
  bool any = false;
  int f = 0;
  for_each_param_field([&](auto member) {
    const int i = f++;
    if (given_.par.*member == left_.par.*member || st.par.*member != left_.par.*member) return;
    st.par.*member = given_.par.*member;
    back[std::size_t(i)] = true;
    any = true;
  });
  // Where it is the implant's own switch, the hysteresis as well; elsewhere the screens set it
  // from the mode.
  const bool hyst_back = is_single_rr_family(st.model_code) && given_.rate_hyst_on != left_.rate_hyst_on &&
                         st.rate_hyst_on == left_.rate_hyst_on;
  if (hyst_back) st.rate_hyst_on = given_.rate_hyst_on;
  if (!any && !hyst_back) return;
  const auto is_back = [&](int ParamSet::*field) {
    if (!field) return hyst_back;
    const int i = index_of(field);
    return i >= 0 && back[std::size_t(i)];
  };
  // What a mode set aside held back comes with it; so do the screens' changes of the values given
  // back (the display update works out those of the rest).
  if (is_back(&ParamSet::mode_idx)) {
    st.hyst_held_by_mode = given_.hyst_held_by_mode;
    st.arc_held_by_mode = given_.arc_held_by_mode;
  }
  note_screen_changes(st, given_.screen_changes, is_back);
  st.params_reloaded = true;
}
