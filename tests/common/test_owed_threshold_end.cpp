// An end owed by a threshold test stays with the implant it is owed to, whichever implants are
// read meanwhile, and keeps the implant's whole set before the test: every value a step changed
// (the tested one and the row's) is given back or settled value by value.

#include <gtest/gtest.h>

#include "common/owed_fields.h"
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

// A set with the four values a test of 5..8 and 10 lowers, a rate and a ventricular amplitude.
ParamSet held_set(int pw_a, int sens_a, int pw_v, int sens_v, double rate = 12, int amp_v = 9) {
  ParamSet p;
  p.pw_a_idx = pw_a;
  p.sens_a_idx = sens_a;
  p.pw_v_idx = pw_v;
  p.sens_v_idx = sens_v;
  p.rate_idx = rate;
  p.amp_v_idx = amp_v;
  return p;
}

std::vector<std::string> names_on_test(const OwedThresholdEnd& o, const ParamSet& holds) {
  std::vector<std::string> out;
  for (const ValueOnTest& v : values_on_test(o, holds)) out.emplace_back(v.name());
  return out;
}

}  // namespace

// The table of values by number holds every value of the set, once, in for_each_param_field's
// order, each read and written as itself.
TEST(OwedFields, EveryValueByNumberAndName) {
  int k = 0;
  for_each_param_field([&](auto member) {
    ParamSet p;
    set_param_field(p, k, 7);
    EXPECT_EQ(double(p.*member), 7) << param_field_name(k);
    ParamSet q;
    q.*member = 5;
    EXPECT_EQ(param_field(q, k), 5) << param_field_name(k);
    // No other value moved.
    for (int other = 0; other < kParamFieldCount; ++other)
      if (other != k) EXPECT_EQ(param_field(p, other), 0) << param_field_name(k) << " " << param_field_name(other);
    EXPECT_EQ(param_field_index(param_field_name(k)), k);
    ++k;
  });
  EXPECT_EQ(k, kParamFieldCount);
  EXPECT_EQ(param_field_name(param_field_index("pw_v_idx")), "pw_v_idx");
  EXPECT_EQ(param_field_index("nothing"), -1);
  ParamSet half;
  set_param_field(half, param_field_index("rate_idx"), 12.5);
  EXPECT_EQ(half.rate_idx, 12.5);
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
    // A first test lowered the atrial pulse width from 5 to 3.
    ParamSet first_step = held_set(5, 6, 7, 8);
    first_step.pw_a_idx = 3;
    owe_threshold_end(st, held_set(5, 6, 7, 8), &first_step);
    // A later test of A keeps the value before the first one where that one left a test value;
    // the others are what A held as the later test began.
    ParamSet later_step = held_set(3, 6, 4, 5);
    later_step.pw_a_idx = 2;
    owe_threshold_end(st, held_set(3, 6, 4, 5), &later_step);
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
    EXPECT_EQ(owed->before.pw_a_idx, 5);
    EXPECT_EQ(owed->left[std::size_t(param_field_index("pw_a_idx"))].values, (std::vector<double>{2, 3}));
    EXPECT_EQ(owed->before.sens_v_idx, 5);
    EXPECT_FALSE(owed->left[std::size_t(param_field_index("sens_v_idx"))].any());
    // B owes nothing, so settling A leaves nobody owing.
    settle_threshold_end(st);
    EXPECT_FALSE(st.thr_end_outstanding);
    EXPECT_TRUE(st.thr_ends_owed.empty());
  }
}

TEST(OwedEnds, EachImplantSettlesItsOwn) {
  ProgramState st;
  read(st, {6, 1});
  owe_threshold_end(st, held_set(4, 0, 0, 0));
  read(st, {6, 2});
  owe_threshold_end(st, held_set(9, 0, 0, 0));
  settle_threshold_end(st);
  EXPECT_FALSE(st.thr_end_outstanding);
  read(st, {6, 1});
  ASSERT_NE(owed_threshold_end(st), nullptr);
  EXPECT_EQ(owed_threshold_end(st)->before.pw_a_idx, 4);
  read(st, {6, 2});
  EXPECT_EQ(owed_threshold_end(st), nullptr);
}

// What settles an End value by value: the values the implant is known to hold (a read, a set it
// took). A value that holds no test value of its End is settled and never given back; the End is
// settled once none is left. The row's values set for the test count as the tested one does. The
// interface's own test (28) is settled by its end alone.
TEST(OwedEnds, ValuesHeldSettleValueByValue) {
  // The test began at pulse widths 8 (A) and 6 (V), sensitivities 3 and 4, rate 12, V amplitude 9;
  // its row set the rate to 2 and the V amplitude to 5; its steps left the ventricular pulse width
  // at 5 then 4, and the ventricular sensitivity at its start 7 then 6.
  const ParamSet began = held_set(8, 3, 6, 4);
  std::vector<ParamSet> steps(3, held_set(8, 3, 6, 4, 2, 5));
  steps[0].sens_v_idx = 7;
  steps[1].pw_v_idx = 5;
  steps[1].sens_v_idx = 6;
  steps[2].pw_v_idx = 4;
  steps[2].sens_v_idx = 6;
  struct Case {
    const char* name;
    int family;
    ParamSet holds;
    bool chosen_pw_v;  // a programming whose V pulse width the clinician chose
    bool settled;
    std::vector<std::string> on_test;  // after it
  };
  const Case cases[] = {
      {"read on the last step", 5, held_set(8, 3, 4, 6, 2, 5), false, false,
       {"rate_idx", "amp_v_idx", "pw_v_idx", "sens_v_idx"}},
      {"read on an earlier step (its last step's outcome unknown)", 10, held_set(8, 3, 5, 7, 2, 5), false, false,
       {"rate_idx", "amp_v_idx", "pw_v_idx", "sens_v_idx"}},
      {"read back on the values before the test", 5, held_set(8, 3, 6, 4), false, true, {}},
      {"the tested values back, the row's rate still the test's", 5, held_set(8, 3, 6, 4, 2, 9), false, false,
       {"rate_idx"}},
      {"read on an urgent set outside the test's values", 5, held_set(2, 0, 9, 1, 14, 10), false, true, {}},
      {"read with one value back", 6, held_set(8, 3, 6, 6, 12, 9), false, false, {"sens_v_idx"}},
      {"an atrial value moved (the test left none there)", 7, held_set(1, 1, 4, 6, 2, 5), false, false,
       {"rate_idx", "amp_v_idx", "pw_v_idx", "sens_v_idx"}},
      {"the clinician chose a test value; the row's values programmed back", 8, held_set(8, 3, 5, 4), true, true, {}},
      // Its End is owed whatever the implant holds, its values before the test included.
      {"the family whose test the interface runs", 28, held_set(8, 3, 6, 4), false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState st;
    read(st, {6, 4660});
    for (const ParamSet& step : steps) owe_threshold_end(st, began, &step);
    ParamSet twins = c.holds;
    if (c.chosen_pw_v) twins.pw_v_idx = 4;  // the implant's value as last read: a test value
    EXPECT_EQ(settle_by_values_held(st, c.family, c.holds, c.chosen_pw_v ? &twins : nullptr), c.settled);
    EXPECT_EQ(st.thr_end_outstanding, !c.settled);
    const OwedThresholdEnd* owed = owed_threshold_end(st);
    ASSERT_EQ(owed != nullptr, !c.settled);
    if (!owed) continue;
    EXPECT_EQ(names_on_test(*owed, c.holds), c.on_test);
    for (const ValueOnTest& v : values_on_test(*owed, c.holds)) {
      EXPECT_EQ(v.now, param_field(c.holds, v.field));
      EXPECT_EQ(v.before, param_field(began, v.field));
    }
    // The End gives back exactly those, and leaves every other value as held.
    const ParamSet back = end_values(*owed, c.holds);
    for (int f = 0; f < kParamFieldCount; ++f) {
      const bool given = std::find(c.on_test.begin(), c.on_test.end(), std::string(param_field_name(f))) !=
                         c.on_test.end();
      EXPECT_EQ(param_field(back, f), given ? param_field(began, f) : param_field(c.holds, f)) << param_field_name(f);
    }
  }
}

// A value settled stays settled: programmed since, it is never given back, even where it later
// holds a value the test once left.
TEST(OwedEnds, AValueSettledIsNotGivenBackLater) {
  ProgramState st;
  read(st, {6, 4660});
  const ParamSet began = held_set(8, 3, 6, 4);
  ParamSet step = began;
  step.pw_v_idx = 4;
  step.sens_v_idx = 2;
  owe_threshold_end(st, began, &step);
  ParamSet programmed = step;
  programmed.pw_v_idx = 9;  // the clinician's ventricular pulse width, taken
  EXPECT_FALSE(settle_by_values_held(st, 5, programmed, &step));
  ParamSet read_again = programmed;
  read_again.pw_v_idx = 4;
  ASSERT_NE(owed_threshold_end(st), nullptr);
  EXPECT_EQ(names_on_test(*owed_threshold_end(st), read_again), std::vector<std::string>{"sens_v_idx"});
  // A later test lowering it again: its value before that test is the one programmed.
  ParamSet again = programmed;
  again.pw_v_idx = 8;
  owe_threshold_end(st, programmed, &again);
  EXPECT_EQ(owed_threshold_end(st)->before.pw_v_idx, 9);
  EXPECT_EQ(owed_threshold_end(st)->before.sens_v_idx, 4);
}

// Another implant took a step: it owes the End with the values the step sent, which a read of it
// then shows as still on test; one already owed keeps what it has and gains the step's values.
TEST(OwedEnds, AnotherImplantThatTookAStepOwesWhatItWasSent) {
  ProgramState st;
  read(st, {6, 4660});
  const ParamSet began = held_set(8, 3, 6, 4);
  ParamSet step = began;
  step.pw_a_idx = 6;
  owe_threshold_end_to(st, 6, 4661, began, &step);
  EXPECT_FALSE(st.thr_end_outstanding);  // the implant in hand owes nothing
  read(st, {6, 4661});
  ASSERT_NE(owed_threshold_end(st), nullptr);
  const std::vector<ValueOnTest> left = values_on_test(*owed_threshold_end(st), step);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].name(), "pw_a_idx");
  EXPECT_EQ(left[0].before, 8);
  EXPECT_EQ(left[0].now, 6);
  owe_threshold_end_to(st, 6, 4661, held_set(2, 2, 2, 2), &step);
  EXPECT_EQ(owed_threshold_end(st)->before.pw_a_idx, 8);
}

// A step is owed before it goes out: refused, the implant owes again exactly what it owed before
// it (nothing, or an End with what earlier steps left).
TEST(OwedEnds, ARefusedStepPutsBackWhatWasOwedBeforeIt) {
  const ParamSet began = held_set(8, 3, 6, 4);
  ParamSet first = began, second = began;
  first.pw_v_idx = 5;
  second.pw_v_idx = 4;
  struct Case {
    const char* name;
    bool earlier_step;
  } cases[] = {{"the first step", false}, {"a later step", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState st;
    read(st, {6, 4660});
    if (c.earlier_step) owe_threshold_end(st, began, &first);
    const OwedEndBeforeStep was = owed_end_before_step(st);
    owe_threshold_end(st, began, c.earlier_step ? &second : &first);
    ASSERT_NE(owed_threshold_end(st), nullptr);
    put_back_owed_end(st, was);
    EXPECT_EQ(st.thr_end_outstanding, c.earlier_step);
    const OwedThresholdEnd* owed = owed_threshold_end(st);
    ASSERT_EQ(owed != nullptr, c.earlier_step);
    if (owed)
      EXPECT_EQ(owed->left[std::size_t(param_field_index("pw_v_idx"))].values, std::vector<double>{5});
  }
}

// A record of a layout that kept nothing of what its test left counts as on test only a value on
// the test's side of the one before (a shorter pulse width, a less sensitive setting), never one
// its family's urgent set holds, nor a value the implant could not read.
TEST(OwedEnds, ARecordThatKeptNoTestValuesGuessesOnlyTheTestsSide) {
  OwedThresholdEnd o;
  o.before = held_set(8, 3, 6, 4);
  const int pw_v = param_field_index("pw_v_idx"), sens_v = param_field_index("sens_v_idx");
  o.left[std::size_t(pw_v)].side = -1;
  o.left[std::size_t(sens_v)].side = 1;
  ParamSet urgent = held_set(8, 3, 5, 6);
  struct Case {
    const char* name;
    ParamSet holds;
    bool urgent_known;
    std::vector<std::string> on_test;
  } cases[] = {
      {"shorter and less sensitive", held_set(8, 3, 4, 7), true, {"pw_v_idx", "sens_v_idx"}},
      {"longer and more sensitive", held_set(8, 3, 9, 2), true, {}},
      {"the values before", held_set(8, 3, 6, 4), true, {}},
      {"the urgent set's values", held_set(8, 3, 5, 6), true, {}},
      {"the urgent set's values, the set not known", held_set(8, 3, 5, 6), false, {"pw_v_idx", "sens_v_idx"}},
      {"unread values", held_set(8, 3, unread_value(3), unread_value(200)), true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwedThresholdEnd r = o;
    if (c.urgent_known) urgent_set_may_hold(r, urgent);
    EXPECT_TRUE(kept_without_test_values(r));
    EXPECT_EQ(names_on_test(r, c.holds), c.on_test);
  }
}

// An urgent set that may have reached the implant since the test's steps (its taker not known, or
// no program listening): a value it holds is no test value, whatever the test left there, so the
// End never gives it back and a read that finds it settles that value; a value of the test it
// does not hold is still the test's. A step that sends the urgent set's value again makes it a
// test value again.
TEST(OwedEnds, AnUrgentSetsValuesAreNoTestValues) {
  // Before the test: V pulse width 6, V sensitivity 4, rate 12, V amplitude 9. The test's steps
  // left the pulse width at 5, then 4, the rate at 14 and the amplitude at 15 (the row's).
  const ParamSet began = held_set(8, 3, 6, 4, 12, 9);
  const ParamSet step1 = held_set(8, 3, 5, 4, 14, 15), step2 = held_set(8, 3, 4, 4, 14, 15);
  // The urgent set: the amplitude and the rate as the test left them, the pulse width at 4 too.
  const ParamSet urgent = held_set(8, 3, 4, 2, 14, 15);
  struct Case {
    const char* name;
    bool urgent_may_hold;
    bool step_after;  // a step after the urgent set sent the values of the second step again
    ParamSet holds;
    std::vector<std::string> on_test;
    bool settled_by_read;
  } cases[] = {
      {"the urgent set held, none known", false, false, urgent, {"rate_idx", "amp_v_idx", "pw_v_idx"}, false},
      {"the urgent set held", true, false, urgent, {}, true},
      {"the test's values held, one of them not the urgent set's", true, false, held_set(8, 3, 5, 4, 14, 15),
       {"pw_v_idx"}, false},
      // The step sends the whole set: the row's rate and amplitude too.
      {"a step after it sent the same values", true, true, urgent, {"rate_idx", "amp_v_idx", "pw_v_idx"}, false},
      {"the values before held", true, false, began, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState st;
    read(st, {6, 4660});
    owe_threshold_end(st, began, &step1);
    owe_threshold_end(st, began, &step2);
    if (c.urgent_may_hold) {
      OwedThresholdEnd& o = st.thr_ends_owed.front();
      urgent_set_may_hold(o, urgent);
    }
    if (c.step_after) owe_threshold_end(st, began, &step2);
    const OwedThresholdEnd owed = *owed_threshold_end(st);
    EXPECT_EQ(names_on_test(owed, c.holds), c.on_test);
    // The End gives back only what is still on test; the rest stays as the implant holds it.
    ParamSet expected = c.holds;
    for (const std::string& name : c.on_test) {
      const int f = param_field_index(name);
      set_param_field(expected, f, param_field(began, f));
    }
    EXPECT_TRUE(end_values(owed, c.holds) == expected);
    EXPECT_EQ(settle_by_values_held(st, 6, c.holds), c.settled_by_read);
    EXPECT_EQ(owed_threshold_end(st) == nullptr, c.settled_by_read);
  }
}
