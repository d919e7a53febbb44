#include <gtest/gtest.h>

#include <stdexcept>

#include "common/message_box.h"
#include "models/decode_dispatch.h"

namespace {

class DecodeDispatch : public ::testing::Test {
 protected:
  void SetUp() override { set_message_box(&box); }
  void TearDown() override { set_message_box(nullptr); }
  // GoogleTest builds a new fixture object per test, so the box and the state start fresh each
  // time. The box has to be a member because the global pointer set in SetUp refers to it until
  // TearDown.
  ScriptedMessageBox box;
  ProgramState st;
};

// Raises a standard exception, which carries no number of its own; the dispatcher has to supply
// the text and the 9 that the first test expects.
CodecResult throws_subscript(ProgramState& st) {
  st.par.mode_idx = 4;  // set before the fault: stays
  throw std::out_of_range("index");
}

CodecResult throws_fault(ProgramState&) { throw DecodeFault("Type mismatch", 13); }

CodecResult decodes(ProgramState& st) {
  st.par.rate_idx = 3;
  return {};
}

// The box text is the description, two spaces and the number. The outcome carries the same string,
// and the mode written before the throw is not rolled back.
TEST_F(DecodeDispatch, FaultIsShownInTheErrorBoxAndValuesSetBeforeItStay) {
  const DecodeOutcome out = run_decoder(throws_subscript, st);
  EXPECT_FALSE(out.decoded);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Subscript out of range  9");
  EXPECT_EQ(box.asked[0].button1, "OK");
  EXPECT_EQ(box.asked[0].button2, "");
  EXPECT_EQ(box.asked[0].icon, "info");
  EXPECT_EQ(st.par.mode_idx, 4);
  ASSERT_TRUE(out.fault);
  EXPECT_EQ(*out.fault, "Subscript out of range  9");
}

TEST_F(DecodeDispatch, FaultCarriesItsOwnDescriptionAndNumber) {
  run_decoder(throws_fault, st);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Type mismatch  13");
}

TEST_F(DecodeDispatch, NormalReturnShowsNothing) {
  const DecodeOutcome out = run_decoder(decodes, st);
  EXPECT_TRUE(out.decoded);
  EXPECT_TRUE(box.asked.empty());
  EXPECT_EQ(st.par.rate_idx, 3);
}

TEST_F(DecodeDispatch, NoFamilyChangesNothing) {
  for (int code : {0, 14, 46, 99}) {
    st.model_code = code;
    st.par.mode_idx = 7;
    // Puts a nonzero byte in the buffer and a mode in the parameters, so that a decoder run by
    // mistake has something to change.
    st.param_buf[19] = 24;
    const ParamSet before = st.par;
    EXPECT_FALSE(decode_params(st).decoded) << code;
    EXPECT_FALSE(decode_para_thr(st).decoded) << code;
    EXPECT_EQ(st.par, before) << code;
  }
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(DecodeDispatch, ThresholdDecoderOnlyWhereTheFamilyHasOne) {
  for (int code : {5, 6, 7, 8, 10}) {
    st.model_code = code;
    st.thr_amp_a = "x";
    EXPECT_FALSE(decode_para_thr(st).decoded) << code;
    EXPECT_EQ(st.thr_amp_a, "x");
  }
}

TEST(DecodeDispatchTable, EachGroupHasItsDecoder) {
  const std::pair<int, DecodeFn> rows[] = {
      {1, decode_qorN5274},     {2, decode_qorN5274},   {3, decode_qorN5274},
      {4, decode_qorN5274},     {9, decode_qorN5274},   {5, decode_marvik},
      {6, decode_marvik},       {7, decode_marvik},     {8, decode_marvik},
      {10, decode_marvik},      {11, decode_qorvM},     {12, decode_marvik_DR},
      {24, decode_marvik_DR},   {13, decode_qorR},      {25, decode_qorR},
      {27, decode_qorR},        {29, decode_qorR},      {30, decode_qorR},
      {16, decode_marvik_N_DR}, {19, decode_marvik_N_DR}, {21, decode_marvik_N_DR},
      {28, decode_marvik_N_DR},
  };
  for (auto [code, fn] : rows) EXPECT_EQ(find_family(code)->decoder, fn) << code;
  const std::pair<int, DecodeFn> thr[] = {
      {1, decode_qorN5274_thr}, {9, decode_qorN5274_thr}, {11, decode_qorvM_thr},
      {12, decode_marvik_DR_Thr},
      {24, decode_marvik_DR_Thr}, {13, decode_qorR_thr},  {30, decode_qorR_thr},
      {16, decode_marvik_N_DR_thr}, {28, decode_marvik_N_DR_thr},
  };
  for (auto [code, fn] : thr) EXPECT_EQ(find_family(code)->thr_decoder, fn) << code;
}

}  // namespace

namespace {

TEST(IdentifyAndDecode, UnknownByteLeavesTheTwinsOfThePreviousImplantAlone) {
  ScriptedMessageBox box;
  set_message_box(&box);
  ProgramState st;
  st.model_code = 25;
  // The working value 3 and the twin 14 differ on purpose: a copy from one to the other would show
  // in the twin.
  st.par.rate_idx = 3;  // an edit pending on the implant before
  st.pm.rate_idx = 14;
  const InterrogationDecode out = identify_and_decode(st, 200, 0, 7);
  EXPECT_EQ(out.id.outcome, IdOutcome::no_family);
  EXPECT_FALSE(out.decode.decoded);
  EXPECT_EQ(st.model_code, 0);
  EXPECT_EQ(st.pm.rate_idx, 14);
  EXPECT_EQ(st.serial_no, 7);

  // The two serial bytes combine as 195 * 256 + 81 = 50001. This serial does yield a model code,
  // 1, yet the twins still have to stay as they were.
  const InterrogationDecode unknown = identify_and_decode(st, 14, 0xC3, 0x51);  // 50001
  EXPECT_EQ(unknown.id.outcome, IdOutcome::unknown_model);
  EXPECT_EQ(st.model_code, 1);
  EXPECT_EQ(st.pm.rate_idx, 14);
  set_message_box(nullptr);
}

TEST(IdentifyAndDecode, KnownFamilyIsDecodedAndCopiedToTheTwins) {
  ScriptedMessageBox box;
  set_message_box(&box);
  ProgramState st;
  // The stored nominal image of family 25 as an interrogation reply.
  const int image[] = {90, 208, 64, 1, 8, 1, 14, 44, 44, 10, 4, 144, 0};
  for (int i = 0; i < 13; ++i) st.param_buf[19 + i] = image[i];
  // Starts away from the expected 14, so the checks below fail if either the decode or the copy to
  // the twins is skipped.
  st.par.rate_idx = 3;
  const InterrogationDecode out = identify_and_decode(st, 25, 0, 100);
  EXPECT_EQ(out.id.model_code, 25);
  EXPECT_TRUE(out.decode.decoded);
  EXPECT_EQ(st.par.rate_idx, 14);
  EXPECT_EQ(st.pm.rate_idx, 14);
  set_message_box(nullptr);
}

}  // namespace
