// The "MRI Safe" mode: where the image carries it, and that a decoded image alone decides it
// (never the flag of the implant read before).
#include <gtest/gtest.h>

#include "common/message_box.h"
#include "models/decode_dispatch.h"
#include "models/mri_mode.h"
#include "models/nominal_sets.h"

namespace {

// Bit 6 of element 33 (12, 24), 24 (25, 27), 38 (the plus families).
struct Where {
  int family;
  int element;  // 0: the image has no such bit
};
const Where kWhere[] = {{2, 0},   {5, 0},   {9, 0},   {11, 0},  {12, 33}, {13, 0},
                        {16, 38}, {19, 38}, {21, 38}, {24, 33}, {25, 24}, {27, 24},
                        {28, 38}, {29, 0},  {30, 0}};

TEST(MriMode, TheImageBitOfEachFamily) {
  for (const Where& w : kWhere) {
    ProgramState st;
    st.model_code = w.family;
    EXPECT_EQ(mri_image_element(w.family).value_or(0), w.element) << w.family;
    for (int e : {24, 33, 38}) st.param_buf[std::size_t(e)] = 0xFF & ~64;
    EXPECT_FALSE(image_carries_mri(st)) << w.family;
    for (int e : {24, 33, 38}) st.param_buf[std::size_t(e)] = 64;
    EXPECT_EQ(image_carries_mri(st), w.element != 0) << w.family;
  }
}

// The flag left on by another implant, then this family's image decoded, with the bit set where
// the family has it and where it does not.
TEST(MriMode, ADecodedImageAloneDecidesTheFlag) {
  ScriptedMessageBox box;
  set_message_box(&box);
  for (const Where& w : kWhere) {
    for (bool bit : {false, true}) {
      ProgramState st;
      ASSERT_TRUE(apply_family_nominal(st, w.family)) << w.family;
      int& byte = st.param_buf[std::size_t(w.element ? w.element : 24)];
      byte = bit ? (byte | 64) : (byte & ~64);
      st.par.mri_on = -1;
      const DecodeOutcome out = decode_params(st);
      ASSERT_TRUE(out.decoded) << w.family;
      EXPECT_EQ(st.par.mri_on, w.element && bit ? -1 : 0) << w.family << " bit " << bit;
    }
  }
  set_message_box(nullptr);
}

}  // namespace
