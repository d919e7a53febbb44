// An urgent set that may have reached implants owing a threshold test's End: which Ends it reaches
// by its address, what a refusal puts back, and how a read of the implant decides whether it
// holds the set. The urgent set's bytes come from the family's stored set (models/nominal_sets.h),
// the Ends' marks from common/owed_threshold_end.h.

#include <gtest/gtest.h>

#include "common/owed_threshold_end.h"
#include "link/urgent_reach.h"
#include "models/nominal_sets.h"

namespace {

struct Owing {
  int model_id, serial_no;
};

// Ends owed to 5/4660 (identification byte 6), 7/4660 and 28/4660, each with one test value.
ProgramState owing_three() {
  ProgramState st;
  for (const Owing o : {Owing{6, 4660}, Owing{7, 4660}, Owing{28, 4660}}) {
    OwedThresholdEnd e;
    e.model_id = o.model_id;
    e.serial_no = o.serial_no;
    e.left[3].add(9);
    st.thr_ends_owed.push_back(e);
  }
  return st;
}

bool marked(const ProgramState& st, int model_id) {
  for (const OwedThresholdEnd& o : st.thr_ends_owed)
    if (o.model_id == model_id) return urgent_set_may_be_held(o);
  return false;
}

}  // namespace

// An addressed set reaches the Ends of its identification byte; an unaddressed one (and the
// interface's own key) every End of 5..8 and 10; the interface's own test (28) gives nothing back
// and is never marked. A refusal puts back what the set's going out marked.
TEST(UrgentReach, ASetReachesTheEndsItsAddressCanAndARefusalPutsThemBack) {
  struct Case {
    const char* name;
    std::optional<int> address;
    bool five, seven;
  } cases[] = {{"addressed to byte 6", 6, true, false},
               {"addressed to byte 7", 7, false, true},
               {"unaddressed", std::nullopt, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState st = owing_three();
    const UrgentReach reach = urgent_set_may_reach(st, c.address);
    EXPECT_EQ(marked(st, 6), c.five);
    EXPECT_EQ(marked(st, 7), c.seven);
    EXPECT_FALSE(marked(st, 28));
    put_back_urgent_reach(st, reach);
    EXPECT_FALSE(marked(st, 6));
    EXPECT_FALSE(marked(st, 7));
  }
}

// A read of the implant in hand judges its End's marks: its image byte for byte the family's
// urgent set keeps them; any other image clears them. Another implant's End is not judged.
TEST(UrgentReach, AReadSaysWhetherTheImplantHoldsTheUrgentSet) {
  ModelState urgent;
  ASSERT_TRUE(apply_family_nominal(urgent, 5));
  struct Case {
    const char* name;
    int changed_element;  // 0: none
    bool kept;
  } cases[] = {{"the urgent set's bytes", 0, true},
               {"the first byte differs", 19, false},
               {"the last programmed byte differs", 29, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState st = owing_three();
    urgent_set_may_reach(st, std::nullopt);
    st.model_id = 6;
    st.serial_no = 4660;
    st.model_code = 5;
    st.param_buf = urgent.param_buf;
    if (c.changed_element) st.param_buf[std::size_t(c.changed_element)] ^= 1;
    judge_urgent_set_by_read(st);
    EXPECT_EQ(marked(st, 6), c.kept);
    EXPECT_TRUE(marked(st, 7));
  }
}
