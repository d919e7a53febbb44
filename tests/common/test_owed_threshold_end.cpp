// An end owed by a threshold test stays with the implant it is owed to, whichever implants are
// read meanwhile.

#include <gtest/gtest.h>

#include "common/owed_threshold_end.h"

namespace {

struct Implant {
  int model_id, serial_no;
};

void read(ProgramState& st, Implant i) {
  st.model_id = i.model_id;
  st.serial_no = i.serial_no;
  take_up_owed_threshold_end(st);
}

OwedThresholdEnd start(int pw) { return OwedThresholdEnd{0, 0, pw, pw + 1, pw + 2, pw + 3}; }

// The set a step sent: the values of `s` with the atrial pulse width `pw_a`.
ParamSet sent(const OwedThresholdEnd& s, int pw_a) {
  ParamSet p;
  p.pw_a_idx = pw_a;
  p.sens_a_idx = s.sens_a;
  p.pw_v_idx = s.pw_v;
  p.sens_v_idx = s.sens_v;
  return p;
}

TEST(OwedEnds, StaysWithTheImplantItIsOwedTo) {
  const Implant a{6, 4660}, b{6, 4661}, a_other_family{12, 4660};
  struct Case {
    const char* name;
    std::vector<Implant> reads;  // after the end was owed to A
    bool a_owes_after;
  } cases[] = {
      {"A read again", {a}, true},
      {"B of the same family, then A", {b, a}, true},
      {"the same serial of another family, then A", {a_other_family, a}, true},
      {"B only", {b}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState st;
    read(st, a);
    const ParamSet first_step = sent(start(5), 3);
    owe_threshold_end(st, start(5), &first_step);
    // A later test of A keeps the value before the first one where that one left a test value;
    // the others are what A held as the later test began.
    const ParamSet later_step = sent(start(2), 2);
    owe_threshold_end(st, start(2), &later_step);
    EXPECT_TRUE(st.thr_end_outstanding);
    for (Implant i : c.reads) {
      read(st, i);
      const bool is_a = i.model_id == a.model_id && i.serial_no == a.serial_no;
      EXPECT_EQ(st.thr_end_outstanding, is_a);
      EXPECT_EQ(st.thr_left_unconfirmed, is_a);
      EXPECT_EQ(owed_threshold_end(st) != nullptr, is_a);
    }
    EXPECT_EQ(st.thr_end_outstanding, c.a_owes_after);
    read(st, a);
    const OwedThresholdEnd* owed = owed_threshold_end(st);
    ASSERT_NE(owed, nullptr);
    EXPECT_EQ(owed->pw_a, 5);
    EXPECT_EQ(owed->left[0], (ThresholdTestValues{2, 3}));
    EXPECT_EQ(owed->sens_v, 5);
    EXPECT_FALSE(owed->left[3].any());
    // B owes nothing, so settling A leaves nobody owing.
    settle_threshold_end(st);
    EXPECT_FALSE(st.thr_end_outstanding);
    EXPECT_TRUE(st.thr_ends_owed.empty());
  }
}

TEST(OwedEnds, EachImplantSettlesItsOwn) {
  ProgramState st;
  read(st, {6, 1});
  owe_threshold_end(st, start(4));
  read(st, {6, 2});
  owe_threshold_end(st, start(9));
  settle_threshold_end(st);
  EXPECT_FALSE(st.thr_end_outstanding);
  read(st, {6, 1});
  ASSERT_NE(owed_threshold_end(st), nullptr);
  EXPECT_EQ(owed_threshold_end(st)->pw_a, 4);
  read(st, {6, 2});
  EXPECT_EQ(owed_threshold_end(st), nullptr);
}

// What settles an End value by value: the values the implant is known to hold (a read, a set it
// took). A value that holds no test value of its End is settled and never given back; the End is
// settled once none is left. The interface's own test (28) is settled by its end alone.
TEST(OwedEnds, ValuesHeldSettleValueByValue) {
  // The test began at pulse widths 8 (A) and 6 (V), sensitivities 3 and 4; its steps left the
  // ventricular pulse width at 5 then 4, and the ventricular sensitivity at its start 7 then 6.
  const OwedThresholdEnd began{0, 0, 8, 3, 6, 4};
  std::vector<ParamSet> steps(3, sent(began, 8));
  steps[0].sens_v_idx = 7;
  steps[1].pw_v_idx = 5;
  steps[1].sens_v_idx = 6;
  steps[2].pw_v_idx = 4;
  steps[2].sens_v_idx = 6;
  struct Case {
    const char* name;
    int family;
    // What the implant holds: A pulse width, A sensitivity, V pulse width, V sensitivity.
    int pw_a, sens_a, pw_v, sens_v;
    bool chosen_pw_v;  // a programming whose V pulse width the clinician chose
    bool settled;
    std::vector<ThresholdChannel> on_test;  // after it
  };
  const Case cases[] = {
      {"read on the last step", 5, 8, 3, 4, 6, false, false,
       {ThresholdChannel::PulseWidthV, ThresholdChannel::SensitivityV}},
      {"read on an earlier step (its last step's outcome unknown)", 10, 8, 3, 5, 7, false, false,
       {ThresholdChannel::PulseWidthV, ThresholdChannel::SensitivityV}},
      {"read back on the values before the test", 5, 8, 3, 6, 4, false, true, {}},
      {"read on an urgent set outside the test's values", 5, 2, 0, 9, 1, false, true, {}},
      {"read with one value back", 6, 8, 3, 6, 6, false, false, {ThresholdChannel::SensitivityV}},
      {"an atrial value moved (the test left none there)", 7, 1, 1, 4, 6, false, false,
       {ThresholdChannel::PulseWidthV, ThresholdChannel::SensitivityV}},
      {"the clinician chose a test value", 8, 8, 3, 5, 4, true, true, {}},
      // Its End is owed whatever the implant holds, its values before the test included.
      {"the family whose test the interface runs", 28, 8, 3, 6, 4, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState st;
    read(st, {6, 4660});
    for (const ParamSet& step : steps) owe_threshold_end(st, began, &step);
    ParamSet holds;
    holds.pw_a_idx = c.pw_a;
    holds.sens_a_idx = c.sens_a;
    holds.pw_v_idx = c.pw_v;
    holds.sens_v_idx = c.sens_v;
    ParamSet twins = holds;
    if (c.chosen_pw_v) twins.pw_v_idx = 4;  // the implant's value as last read: a test value
    EXPECT_EQ(settle_by_values_held(st, c.family, holds, c.chosen_pw_v ? &twins : nullptr), c.settled);
    EXPECT_EQ(st.thr_end_outstanding, !c.settled);
    const OwedThresholdEnd* owed = owed_threshold_end(st);
    ASSERT_EQ(owed != nullptr, !c.settled);
    if (!owed) continue;
    std::vector<ThresholdChannel> on_test;
    for (const ValueOnTest& v : values_on_test(*owed, holds)) {
      on_test.push_back(v.channel);
      EXPECT_EQ(v.now, channel_value(holds, v.channel));
      EXPECT_EQ(v.before, value_before(began, v.channel));
    }
    EXPECT_EQ(on_test, c.on_test);
  }
}

// A value settled stays settled: programmed since, it is never given back, even where it later
// holds a value the test once left.
TEST(OwedEnds, AValueSettledIsNotGivenBackLater) {
  ProgramState st;
  read(st, {6, 4660});
  const OwedThresholdEnd began{0, 0, 8, 3, 6, 4};
  ParamSet step = sent(began, 8);
  step.pw_v_idx = 4;
  step.sens_v_idx = 2;
  owe_threshold_end(st, began, &step);
  ParamSet programmed = step;
  programmed.pw_v_idx = 9;  // the clinician's ventricular pulse width, taken
  EXPECT_FALSE(settle_by_values_held(st, 5, programmed, &step));
  ParamSet read_again = programmed;
  read_again.pw_v_idx = 4;
  ASSERT_NE(owed_threshold_end(st), nullptr);
  const std::vector<ValueOnTest> left = values_on_test(*owed_threshold_end(st), read_again);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].channel, ThresholdChannel::SensitivityV);
  // A later test lowering it again: its value before that test is the one programmed.
  ParamSet again = programmed;
  again.pw_v_idx = 8;
  owe_threshold_end(st, OwedThresholdEnd{0, 0, 8, 3, 9, 4}, &again);
  EXPECT_EQ(owed_threshold_end(st)->pw_v, 9);
  EXPECT_EQ(owed_threshold_end(st)->sens_v, 4);
}

// Another implant took a step: it owes the End with the values the step sent, which a read of it
// then shows as still on test; one already owed keeps what it has.
TEST(OwedEnds, AnotherImplantThatTookAStepOwesWhatItWasSent) {
  ProgramState st;
  read(st, {6, 4660});
  const OwedThresholdEnd began{6, 4661, 8, 3, 6, 4};
  const ParamSet step = sent(began, 6);
  owe_threshold_end_to(st, began, &step);
  EXPECT_FALSE(st.thr_end_outstanding);  // the implant in hand owes nothing
  read(st, {6, 4661});
  ASSERT_NE(owed_threshold_end(st), nullptr);
  const std::vector<ValueOnTest> left = values_on_test(*owed_threshold_end(st), step);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].channel, ThresholdChannel::PulseWidthA);
  EXPECT_EQ(left[0].before, 8);
  EXPECT_EQ(left[0].now, 6);
  owe_threshold_end_to(st, OwedThresholdEnd{6, 4661, 2, 2, 2, 2}, &step);
  EXPECT_EQ(owed_threshold_end(st)->pw_a, 8);
}

}  // namespace
