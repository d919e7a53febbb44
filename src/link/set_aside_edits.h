#pragma once
// The clinician's edits a threshold test set aside when its window opened (the window showed the
// implant's values in their place). The window's close gives them back, pending; a command that
// closes the window and must not send them (Program sends what the panel showed) holds them out of
// the working set instead, and gives them back when it is done.

#include <optional>
#include <utility>
#include <vector>

#include "common/program_state.h"

// The working set and the switches and screen changes that go with it.
struct WorkingEdits {
  ParamSet par;
  int rate_hyst_on = 0;
  int av_hyst_on = 0;
  std::optional<HeldHysteresis> hyst_held_by_mode;
  std::optional<int> arc_held_by_mode;
  std::vector<ScreenChange> screen_changes;
  static WorkingEdits of(const ProgramState& st) {
    return {st.par, st.rate_hyst_on, st.av_hyst_on, st.hyst_held_by_mode, st.arc_held_by_mode, st.screen_changes};
  }
  void put_into(ProgramState& st) const {
    st.par = par;
    st.rate_hyst_on = rate_hyst_on;
    st.av_hyst_on = av_hyst_on;
    st.hyst_held_by_mode = hyst_held_by_mode;
    st.arc_held_by_mode = arc_held_by_mode;
    st.screen_changes = screen_changes;
  }
};

class SetAsideEdits {
 public:
  // `given`: the working set the close gives back with the edits; `left`: the one it left in the
  // working set instead (the implant's values, and what was chosen while the window was open), over
  // the implant `model_code`, `serial_no`.
  SetAsideEdits(WorkingEdits given, WorkingEdits left, int model_code, int serial_no)
      : given_(std::move(given)), left_(std::move(left)), model_code_(model_code), serial_no_(serial_no) {}

  // A value the panel showed pending (`shown`, over the implant's `twins`) that the close left
  // otherwise, and that an edit set aside holds as shown: it is what the panel showed, and goes
  // into the working set; it is set aside no longer. True when one did.
  bool take_as_shown(ProgramState& st, const ParamSet& shown, const ParamSet& twins);

  // Back over the working set, pending: each edit set aside whose value the working set still
  // holds as the close left it (the command, or a choice made since, left it so). Nothing once
  // another implant is in hand.
  void give_back(ProgramState& st) const;

 private:
  WorkingEdits given_, left_;
  int model_code_ = 0, serial_no_ = 0;
};
