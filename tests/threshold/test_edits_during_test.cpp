// The clinician's edits made on the main window while a threshold window is open come back after
// its end over the implant's values; the test's own values and those its row shows go with it.

#include <gtest/gtest.h>

#include "common/program_state.h"
#include "threshold/edits_during_test.h"

namespace {

// A change while the window is open, and whether the end gives it back.
struct Case {
  const char* name;
  void (*change)(ParamSet&);
  bool comes_back;
};

const Case kCases[] = {
    {"atrial polarity", [](ParamSet& p) { p.pol_a = 1; }, true},
    {"dynamic AV delay", [](ParamSet& p) { p.dyn_avi_on = -1; }, true},
    {"PVARP", [](ParamSet& p) { p.pvarp_idx = 3; }, true},
    {"a sensitivity, which the test sets", [](ParamSet& p) { p.sens_a_idx = 2; }, false},
    {"an amplitude, which the test lowers", [](ParamSet& p) { p.amp_a_idx = 3; }, false},
    {"the mode, which the test sets", [](ParamSet& p) { p.mode_idx = 2; }, false},
    {"the rate, in the test's row", [](ParamSet& p) { p.rate_idx = 20; }, false},
    {"the upper rate, in the test's row", [](ParamSet& p) { p.urate_idx = 30; }, false},
    {"the paced AV delay, in the test's row", [](ParamSet& p) { p.pavi_idx = 4; }, false},
};

TEST(EditsDuringTest, TheClinicianEditsComeBackTheTestValuesGo) {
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
    d.test_wrote(st);
    d.ending(st);
    st.par = began;  // the end gives the implant's values back
    d.put_back(st);
    EXPECT_EQ(st.par, c.comes_back ? changed : began) << c.name;
  }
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
