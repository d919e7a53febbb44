// The clinician's edits made on the main window while a threshold window is open come back after
// its end over the implant's values; once a step has gone out, the test's own values and those
// its row shows go with it (before, only its set-up does).

#include <gtest/gtest.h>

#include "common/program_state.h"
#include "threshold/edits_during_test.h"

namespace {

// A change while the window is open, and whether the end gives it back: after a step went out,
// and with no step out (nothing of the test reached the implant) when it was picked on the main
// window.
struct Case {
  const char* name;
  void (*change)(ParamSet&);
  bool comes_back;
  bool comes_back_without_a_step;
};

const Case kCases[] = {
    {"atrial polarity", [](ParamSet& p) { p.pol_a = 1; }, true, true},
    {"dynamic AV delay", [](ParamSet& p) { p.dyn_avi_on = -1; }, true, true},
    {"PVARP", [](ParamSet& p) { p.pvarp_idx = 3; }, true, true},
    {"a sensitivity, which the test sets", [](ParamSet& p) { p.sens_a_idx = 2; }, false, true},
    {"an amplitude, which the test lowers", [](ParamSet& p) { p.amp_a_idx = 3; }, false, true},
    {"a pulse width, which the test lowers", [](ParamSet& p) { p.pw_v_idx = 0; }, false, true},
    {"the mode, which the test sets", [](ParamSet& p) { p.mode_idx = 2; }, false, true},
    {"the rate, in the test's row", [](ParamSet& p) { p.rate_idx = 20; }, false, true},
    {"the upper rate, in the test's row", [](ParamSet& p) { p.urate_idx = 30; }, false, true},
    {"the paced AV delay, in the test's row", [](ParamSet& p) { p.pavi_idx = 4; }, false, true},
};

TEST(EditsDuringTest, TheClinicianEditsComeBackTheTestValuesGo) {
  for (const bool step_went_out : {true, false}) {
    for (const Case& c : kCases) {
      ProgramState st;
      st.model_code = 7;
      st.par.mode_idx = 8;
      st.par.rate_idx = 15;
      const ParamSet began = st.par;
      EditsDuringTest d;
      d.begin(st);
      c.change(st.par);
      const ParamSet changed = st.par;
      d.picked(st, false);  // on the main window
      d.test_wrote(st);
      d.ending(st);
      st.par = began;  // the end gives the implant's values back
      d.put_back(st, step_went_out);
      const bool back = step_went_out ? c.comes_back : c.comes_back_without_a_step;
      EXPECT_EQ(st.par, back ? changed : began) << c.name << (step_went_out ? "" : ", no step out");
    }
  }
}

// No step out: a value picked in the test's row (the last pick of it) goes with the test, and so
// does one the test set itself after it was picked on the main window (its mode).
TEST(EditsDuringTest, WithoutAStepTheRowsAndTheTestsOwnValuesStillGo) {
  ProgramState st;
  st.model_code = 12;
  st.par.mode_idx = 8;
  const ParamSet began = st.par;
  EditsDuringTest d;
  d.begin(st);
  st.par.urate_idx = 30;  // in the row
  d.picked(st, true);
  d.test_wrote(st);
  st.par.pw_a_idx = 0;  // on the main window, then again in the row
  d.picked(st, false);
  d.test_wrote(st);
  st.par.pw_a_idx = 2;
  d.picked(st, true);
  d.test_wrote(st);
  st.par.mode_idx = 11;  // on the main window; the row's update sets the test's mode again
  d.picked(st, false);
  st.par.mode_idx = 0;
  d.test_wrote(st);
  st.par.pavi_idx = 5;  // on the main window
  d.picked(st, false);
  d.test_wrote(st);
  d.ending(st);
  st.par = began;
  d.put_back(st, false);
  ParamSet want = began;
  want.pavi_idx = 5;
  EXPECT_EQ(st.par, want);
}

// A value a family screen changed itself is not given back: the screens work it out again.
TEST(EditsDuringTest, AScreenChangeIsNotGivenBack) {
  ProgramState st;
  st.model_code = 7;
  const ParamSet began = st.par;
  EditsDuringTest d;
  d.begin(st);
  st.par.pvarp_idx = 3;
  st.par.pol_a = 1;
  st.screen_changes.push_back({&ParamSet::pvarp_idx, 3, "PVARP"});
  d.ending(st);
  st.par = began;
  d.put_back(st);
  EXPECT_EQ(st.par.pvarp_idx, began.pvarp_idx);
  EXPECT_EQ(st.par.pol_a, 1);
}

// The main window's Cancel drops the edits: the end gives back the implant's values alone, and
// the values the test set stay meanwhile.
TEST(EditsDuringTest, CancelDropsTheEdits) {
  ProgramState st;
  st.model_code = 7;
  const ParamSet began = st.par;
  EditsDuringTest d;
  d.begin(st);
  st.par.amp_a_idx = 3;  // the test's step
  d.test_wrote(st);
  st.par.pol_a = 1;  // the clinician's
  st.par = began;    // Cancel: the twins back
  d.cancelled(st);
  EXPECT_EQ(st.par.amp_a_idx, 3);
  EXPECT_EQ(st.par.pol_a, began.pol_a);
  d.ending(st);
  st.par = began;
  d.put_back(st);
  EXPECT_EQ(st.par, began);
}

}  // namespace
