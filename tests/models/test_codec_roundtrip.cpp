// Decoding a family's stored nominal image and encoding it again gives the same bytes, apart from
// the elements the encoder is known to rewrite; decoding the encoder's output gives the same
// working values again.

#include "test_codec_support.h"

namespace {

// Checks the codec in both directions for each stored image: bytes to working values and back to
// bytes, then working values through a second decode and encode. Both tests screen the battery
// value between decode and encode. Family 9 is the exception throughout, since three of its stored
// bytes cannot be read.
class StoredImageRoundTrip : public CodecTest, public ::testing::WithParamInterface<StoredImage> {};

TEST_P(StoredImageRoundTrip, DecodeThenEncodeGivesTheStoredBytes) {
  const StoredImage& img = GetParam();
  load_image(st, img);
  // A copy is needed because the encoder writes into the same buffer.
  const auto before = st.param_buf;
  const CodecResult dec = decode(st);
  if (img.model_code == 9) {
    // The stored rate-drop bytes hold codes outside their lists: named, not read.
    std::vector<std::string> named;
    // Compared as a sequence, so the decoder must report the rate before the duration and the
    // upper limit.
    for (const auto& i : dec.issues) named.push_back(i.field);
    EXPECT_EQ(named, (std::vector<std::string>{"rdrop_rate_idx", "rdrop_dur_idx", "rdrop_upper_idx"}));
    EXPECT_TRUE(is_unread(st.par.rdrop_rate_idx));
  } else {
    EXPECT_TRUE(dec.ok()) << dec.describe();
    EXPECT_TRUE(box.asked.empty());
  }
  screen_battery(st);

  const CodecResult enc = encode(st);
  ASSERT_TRUE(enc.ok()) << enc.describe();
  // Elements below 19 are not part of the stored image. The range ends at 43 for the plus families
  // and at 34 for the others.
  for (int e = 19; e <= last_element(img.model_code); ++e) {
    if (img.rewritten.count(e)) continue;
    EXPECT_EQ(st.param_buf[e], before[e]) << "family " << img.model_code << " element " << e;
  }
  // Keeps the exception list honest: an element that now comes back unchanged must be taken off
  // it.
  for (int e : img.rewritten) EXPECT_NE(st.param_buf[e], before[e]) << "element " << e;
}

TEST_P(StoredImageRoundTrip, EncodedImageDecodesToTheSameWorkingSet) {
  load_image(st, GetParam());
  decode(st);
  screen_battery(st);
  ASSERT_TRUE(encode(st).ok());
  const ParamSet encoded = st.par;
  const auto image = st.param_buf;
  // Drops notices from the first decode, so the check below covers the second one alone.
  box.asked.clear();
  // Family 9 must fail again, because its unread bytes were sent back as they came.
  ASSERT_EQ(decode(st).ok(), GetParam().model_code != 9);
  EXPECT_EQ(st.par, encoded);
  EXPECT_TRUE(box.asked.empty());
  screen_battery(st);
  ASSERT_TRUE(encode(st).ok());
  // A second encode must change nothing, including the elements rewritten by the first.
  EXPECT_EQ(st.param_buf, image);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, StoredImageRoundTrip, ::testing::ValuesIn(stored_images()),
                         [](const auto& info) { return "family_" + std::to_string(info.param.model_code); });

// What the stored images decode to, where the nominal sets name the value.
TEST_F(CodecTest, StoredImagesDecodeToTheirNominalValues) {
  // Picked by position, so reordering the table breaks this check and the one for family 4; the
  // later blocks search by model code.
  load_image(st, stored_images()[0]);  // family 2
  decode(st);
  EXPECT_EQ(st.par.mode_idx, 0);
  EXPECT_EQ(st.par.rate_idx, 19);
  EXPECT_EQ(st.par.amp_a_idx, 31);
  EXPECT_EQ(st.par.pw_a_idx, 9);
  EXPECT_EQ(st.par.sens_a_idx, 2);
  EXPECT_EQ(st.par.refr_a_idx, 8);
  EXPECT_EQ(st.par.urate_idx, 10);
  EXPECT_EQ(st.par.pol_v, 1);
  EXPECT_EQ(st.par.pol_sens, 1);

  load_image(st, stored_images()[2]);  // family 4
  decode(st);
  EXPECT_EQ(st.par.pw_a_idx, 8);
  EXPECT_EQ(st.par.hyst_idx, 2);
  EXPECT_EQ(st.par.pol_v, 0);

  for (const auto& img : stored_images()) {
    if (img.model_code != 5) continue;
    load_image(st, img);
    decode(st);
    EXPECT_EQ(st.par.mode_idx, 8);
    EXPECT_EQ(st.par.rate_idx, 15);
    EXPECT_EQ(st.par.pavi_idx, 5);
    EXPECT_EQ(st.par.pw_a_idx, 4);
    EXPECT_EQ(st.par.refr_a_idx, 4);
    EXPECT_EQ(st.par.refr_v_idx, 9);
    EXPECT_EQ(st.par.urate_idx, 31);
    EXPECT_EQ(st.par.urate_mode_idx, 2);
    EXPECT_EQ(st.par.blank_idx, 3);
  }
  for (const auto& img : stored_images()) {
    if (img.model_code != 28) continue;
    load_image(st, img);
    decode(st);
    EXPECT_EQ(st.par.amp_a_idx, 20);
    EXPECT_EQ(st.par.rdrop_upper_idx, 17);
    EXPECT_EQ(st.par.rdrop_lower_idx, 10);
    EXPECT_EQ(st.par.rdrop_det1_idx, 11);
    EXPECT_EQ(st.par.night_hour, 22);
    EXPECT_EQ(st.par.day_hour, 6);
    EXPECT_EQ(st.par.lv_aux_code, 2);
  }
}

}  // namespace
