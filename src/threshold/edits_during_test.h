#pragma once
// The clinician's own edits made on the main window while a threshold window is open. The end of
// a test gives the implant's values back; an edit of a value the test neither sets (its mode, the
// chamber's LV-only flag, amplitudes, pulse widths, sensitivities) nor shows in its row (rate,
// upper rate, AV delays) is not the test's, and comes back after it, still pending, as the edits
// made before it do. The test's values and the row's choices go with the test; until a step has
// gone out, nothing of the test has reached the implant, and a value the test lowers or its row
// shows, chosen on the main window, is the clinician's edit as well.

#include <optional>
#include <utility>
#include <vector>

#include "common/program_state.h"
#include "link/set_aside_edits.h"

class EditsDuringTest {
 public:
  // The test begins over `st`: the implant's values, the edits made before set aside.
  void begin(const ProgramState& st);
  // The working set as the test (and its window) last left it, noted after each handler.
  void test_wrote(const ProgramState& st) { left_ = st.par; }
  // A value was picked (before the row shows it, and before test_wrote): in the test's row, or on
  // the main window. The last choice of each value decides whose it is.
  void picked(const ProgramState& st, bool in_row);
  // The main window's Cancel has put the working set back to the implant's values: the edits are
  // gone; the values the test set come back into `st`.
  void cancelled(ProgramState& st);
  // The end begins: what the working set holds of the clinician's edits now.
  void ending(const ProgramState& st);
  // After the end gave the implant's values (and the edits from before) back: the edits made
  // during the test go back over `st`; with `step_went_out` false (nothing of the test reached the
  // implant), also the values the test lowers or its row shows last picked on the main window:
  // what Program then sends is what the panel showed pending.
  void put_back(ProgramState& st, bool step_went_out = true) const;
  // The same over a working set of the implant family `model_code`.
  void put_back(WorkingEdits& edits, int model_code, bool step_went_out = true) const;

 private:
  ParamSet began_;  // the working set as the test began (or as a Cancel left it)
  ParamSet left_;   // as the test last left it
  ParamSet ended_;  // as the clinician left it when the end began
  int began_rate_hyst_on_ = 0;
  int ended_rate_hyst_on_ = 0;
  std::vector<int ParamSet::*> screen_changed_;  // values the screens had changed at the end
  // The test's and the row's values last picked on the main window, as picked (the rate apart):
  // one the test has set since (its mode) is the test's again.
  std::vector<std::pair<int ParamSet::*, int>> picked_on_main_;
  std::optional<double> rate_picked_on_main_;
  bool screen_changed_hysteresis_ = false;       // and the hysteresis switch
  bool ended_set_ = false;
};
