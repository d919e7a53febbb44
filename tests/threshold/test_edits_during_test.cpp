// The clinician's choices made while a threshold window is open are told apart from the values
// the test sets itself, and come back after its end over the implant's values.

#include <gtest/gtest.h>

#include "common/program_state.h"
#include "threshold/edits_during_test.h"

namespace {

// The test began over `st`; `choose` is the clinician's change while the window is open, `test`
// the test's own writes (inside its handler); the end then puts the implant's values back
// (`began`) and the choices over them.
struct Case {
  const char* name;
  void (*choose)(ParamSet&);
  void (*test)(ParamSet&);
  void (*want)(ParamSet&);  // the end's result, from the set as the test began
};

const Case kCases[] = {
    {"a polarity chosen comes back", [](ParamSet& p) { p.pol_a = 1; }, [](ParamSet&) {},
     [](ParamSet& p) { p.pol_a = 1; }},
    {"a value the test sets, chosen by the clinician, comes back", [](ParamSet& p) { p.sens_a_idx = 2; },
     [](ParamSet&) {}, [](ParamSet& p) { p.sens_a_idx = 2; }},
    {"the test's own step does not come back", [](ParamSet&) {}, [](ParamSet& p) { p.amp_a_idx = 3; },
     [](ParamSet&) {}},
    {"the test writing over a choice makes it the test's", [](ParamSet& p) { p.pw_a_idx = 4; },
     [](ParamSet& p) { p.pw_a_idx = 6; }, [](ParamSet&) {}},
    {"a choice and a test step on other values", [](ParamSet& p) { p.pol_v = 1; },
     [](ParamSet& p) { p.mode_idx = 2; }, [](ParamSet& p) { p.pol_v = 1; }},
};

TEST(EditsDuringTest, ChoicesComeBackAfterTheEndTestValuesDoNot) {
  for (const Case& c : kCases) {
    ProgramState st;
    st.model_code = 7;
    st.par.mode_idx = 8;
    st.par.sens_a_idx = 5;
    st.par.pw_a_idx = 1;
    const ParamSet began = st.par;
    EditsDuringTest d;
    d.begin(st);
    c.choose(st.par);
    d.before_test_writes(st);
    c.test(st.par);
    d.test_wrote(st);
    d.ending(st);
    st.par = began;  // the end gives the implant's values back
    d.put_back(st);
    ParamSet want = began;
    c.want(want);
    EXPECT_EQ(st.par.pol_a, want.pol_a) << c.name;
    EXPECT_EQ(st.par.pol_v, want.pol_v) << c.name;
    EXPECT_EQ(st.par.sens_a_idx, want.sens_a_idx) << c.name;
    EXPECT_EQ(st.par.pw_a_idx, want.pw_a_idx) << c.name;
    EXPECT_EQ(st.par.amp_a_idx, want.amp_a_idx) << c.name;
    EXPECT_EQ(st.par.mode_idx, want.mode_idx) << c.name;
  }
}

// The main window's Cancel drops the choices: the end gives back the implant's values alone,
// and the values the test set stay meanwhile.
TEST(EditsDuringTest, CancelDropsTheChoices) {
  ProgramState st;
  st.model_code = 7;
  const ParamSet began = st.par;
  EditsDuringTest d;
  d.begin(st);
  d.before_test_writes(st);
  st.par.amp_a_idx = 3;  // the test's step
  d.test_wrote(st);
  st.par.sens_a_idx = 2;  // the clinician's
  st.par = began;         // Cancel: the twins back
  d.cancelled(st);
  EXPECT_EQ(st.par.amp_a_idx, 3);
  EXPECT_EQ(st.par.sens_a_idx, began.sens_a_idx);
  d.ending(st);
  st.par = began;
  d.put_back(st);
  EXPECT_EQ(st.par.sens_a_idx, began.sens_a_idx);
  EXPECT_EQ(st.par.amp_a_idx, began.amp_a_idx);
}

}  // namespace
