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
    owe_threshold_end(st, start(5));
    // A later test of A keeps the values of the first one as those to give back.
    owe_threshold_end(st, start(2));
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
    EXPECT_EQ(owed->sens_v, 8);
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

}  // namespace
