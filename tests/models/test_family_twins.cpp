#include <gtest/gtest.h>

#include "models/param_twins.h"

namespace {

TEST(SavePara, CopiesEveryValueAndTurnsTheThreeFlagsIntoOneZero) {
  ModelState st;
  st.par.rate_idx = 14.5;
  st.par.night_hour = 22;
  st.par.am_v_on = 1;
  st.par.biv_on = -1;
  st.par.am_on = -1;
  st.par.dyn_avi_on = -1;
  st.par.arc_on = -1;
  st.par.mri_on = 0;
  st.params_changed = 1;
  save_para(st);
  EXPECT_EQ(st.pm.rate_idx, 14.5);
  EXPECT_EQ(st.pm.night_hour, 22);
  EXPECT_EQ(st.pm.am_v_on, 1);
  EXPECT_EQ(st.pm.biv_on, -1);  // copied as is
  EXPECT_EQ(st.pm.am_on, -1);
  EXPECT_EQ(st.pm.dyn_avi_on, 1);
  EXPECT_EQ(st.pm.arc_on, 1);
  EXPECT_EQ(st.pm.mri_on, 0);
  EXPECT_EQ(st.params_changed, 1);  // the display update recomputes it

  restore_from_twins(st);
  EXPECT_EQ(st.par.dyn_avi_on, -1);
  EXPECT_EQ(st.par.arc_on, -1);
  EXPECT_EQ(st.par.mri_on, 0);
  EXPECT_EQ(st.par.biv_on, -1);
}

struct FlagCase {
  int twin;
  int dyn_avi_and_arc;  // what Cancel gives for dyn_avi_on and arc_on
  int mri;              // what Cancel gives for mri_on
};

class CancelFlagMapping : public ::testing::TestWithParam<FlagCase> {};

TEST_P(CancelFlagMapping, TwinToWorkingFlag) {
  const FlagCase c = GetParam();
  ModelState st;
  st.pm.dyn_avi_on = c.twin;
  st.pm.arc_on = c.twin;
  st.pm.mri_on = c.twin;
  restore_from_twins(st);
  EXPECT_EQ(st.par.dyn_avi_on, c.dyn_avi_and_arc);
  EXPECT_EQ(st.par.arc_on, c.dyn_avi_and_arc);
  EXPECT_EQ(st.par.mri_on, c.mri);
}

INSTANTIATE_TEST_SUITE_P(Values, CancelFlagMapping,
                         ::testing::Values(FlagCase{1, -1, -1}, FlagCase{0, 0, 0},
                                           FlagCase{-1, 0, -1}, FlagCase{2, 0, -1}));

TEST(SavePara, LeavesTheUntwinnedValuesAlone) {
  ModelState st;
  st.rate_hyst_on = -1;
  st.av_hyst_on = -1;
  st.param_buf[19] = 88;
  st.model_code = 12;
  save_para(st);
  restore_from_twins(st);
  EXPECT_EQ(st.rate_hyst_on, -1);
  EXPECT_EQ(st.av_hyst_on, -1);
  EXPECT_EQ(st.param_buf[19], 88);
  EXPECT_EQ(st.model_code, 12);
}

// Where rate_hyst_on is the implant's own hysteresis switch (13, 25, 27, 29, 30), save_para
// keeps the implant's value and Cancel puts it back; elsewhere Cancel leaves it to the screens.
TEST(SavePara, TheHysteresisSwitchOfTheSingleRrFamiliesGoesBackWithCancel) {
  for (int code : {13, 25, 27, 29, 30, 12, 28}) {
    SCOPED_TRACE(code);
    ModelState st;
    st.model_code = code;
    st.rate_hyst_on = -1;
    save_para(st);
    EXPECT_EQ(st.pm_rate_hyst_on, -1);
    st.rate_hyst_on = 0;
    restore_from_twins(st);
    const bool single_rr = code != 12 && code != 28;
    EXPECT_EQ(st.rate_hyst_on, single_rr ? -1 : 0);
  }
}

TEST(Cancel, DropsEveryEdit) {
  ModelState st;
  st.par.mode_idx = 8;
  st.par.lv_only_on = 1;
  st.par.arc_on = -1;
  save_para(st);
  st.par.mode_idx = 0;
  st.par.lv_only_on = 0;
  st.par.arc_on = 0;
  st.par.mri_on = -1;
  restore_from_twins(st);
  EXPECT_EQ(st.par.mode_idx, 8);
  EXPECT_EQ(st.par.lv_only_on, 1);
  EXPECT_EQ(st.par.arc_on, -1);
  EXPECT_EQ(st.par.mri_on, 0);
}

// Program's acceptance makes the set that went out the implant's, not the working set as it
// stands at the reply: a choice made while the set was on the wire stays pending.
struct SentCase {
  const char* name;
  void (*meanwhile)(ModelState&);  // what changed between the send and the reply
  bool nothing_pending;
};

class SaveSentPara : public ::testing::TestWithParam<SentCase> {};

TEST_P(SaveSentPara, TheTwinsAreWhatWentOut) {
  ModelState st;
  st.model_code = 25;
  st.par.rate_idx = 10;
  st.par.am_v_on = 0;
  st.par.arc_on = -1;
  st.rate_hyst_on = -1;
  st.screen_changes.push_back({&ParamSet::arc_on, -1, "ARC"});
  st.hyst_held_by_mode = HeldHysteresis{-1, 0};
  const SentSet sent = SentSet::of(st);
  const ParamSet sent_par = st.par;
  GetParam().meanwhile(st);
  const ParamSet working = st.par;
  const int working_hyst = st.rate_hyst_on;
  save_sent_para(st, sent);

  EXPECT_EQ(st.pm.rate_idx, sent_par.rate_idx);
  EXPECT_EQ(st.pm.am_v_on, sent_par.am_v_on);
  EXPECT_EQ(st.pm.arc_on, 1);  // a 1/0 twin, as save_para stores it
  EXPECT_EQ(st.pm_rate_hyst_on, -1);
  EXPECT_TRUE(st.par == working);  // the working set is never touched
  EXPECT_EQ(st.rate_hyst_on, working_hyst);
  EXPECT_TRUE(st.params_reloaded);
  // Nothing pending: as save_para; otherwise what the screen changed or holds back stays.
  EXPECT_EQ(st.screen_changes.empty(), GetParam().nothing_pending);
  EXPECT_EQ(!st.hyst_held_by_mode, GetParam().nothing_pending);
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, SaveSentPara,
    ::testing::Values(SentCase{"nothing", [](ModelState&) {}, true},
                      SentCase{"rate chosen", [](ModelState& s) { s.par.rate_idx = 3; }, false},
                      SentCase{"AM ticked", [](ModelState& s) { s.par.am_v_on = 1; }, false},
                      SentCase{"hysteresis switched", [](ModelState& s) { s.rate_hyst_on = 0; }, false}),
    [](const ::testing::TestParamInfo<SentCase>& i) {
      std::string n = i.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// Cancel while the set was on the wire put the implant's values of before back: once the
// implant has taken the set, those values are the set sent (nothing old is offered as a change);
// a value chosen after the Cancel stays pending.
TEST(SaveSentPara, ACancelOnTheWireLeavesTheSetSent) {
  for (const bool chosen_after : {false, true}) {
    ModelState st;
    st.model_code = 28;
    st.par.sens_v_idx = 2;
    st.par.rate_idx = 10;
    save_para(st);
    st.par.sens_v_idx = 5;  // the edit sent
    const SentSet sent = SentSet::of(st);
    st.program_on_wire = true;
    restore_from_twins(st);  // the Cancel
    st.cancelled_on_wire = CancelledOnWire{st.par, st.rate_hyst_on};
    if (chosen_after) st.par.rate_idx = 12;
    save_sent_para(st, sent);
    SCOPED_TRACE(chosen_after ? "a rate chosen after the Cancel" : "Cancel alone");
    EXPECT_EQ(st.pm.sens_v_idx, 5);
    EXPECT_EQ(st.par.sens_v_idx, 5);
    EXPECT_EQ(st.par.rate_idx, chosen_after ? 12 : 10);
    EXPECT_EQ(st.pm.rate_idx, 10);
    EXPECT_FALSE(st.cancelled_on_wire.has_value());
  }
}

}  // namespace
