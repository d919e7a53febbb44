// Every family's stored nominal image decodes to the family's nominal working values. The values
// are the nominal tables' (typed here, not taken from the nominal routines); where the stored
// bytes hold something else, the row says what the bytes hold and why.

#include <string>
#include <vector>

#include "test_codec_support.h"

namespace {

struct NominalRow {
  int model_code;
  std::vector<FieldValue> values;
};

const std::vector<FieldValue> kSingle = {
    F(mode_idx, 0), F(rate_idx, 19), F(amp_a_idx, 31), F(sens_a_idx, 2), F(refr_a_idx, 8), F(urate_idx, 10)};
const std::vector<FieldValue> kDual = {
    F(rate_idx, 15), F(amp_a_idx, 0), F(amp_v_idx, 0), F(sens_a_idx, 1), F(sens_v_idx, 1), F(refr_a_idx, 4),
    F(refr_v_idx, 9), F(urate_idx, 31), F(urate_mode_idx, 2), F(blank_idx, 3), F(pavi_idx, 5),
    F(savi_idx, 5), F(dyn_avi1_idx, 5), F(dyn_avi2_idx, 5), F(dyn_rate1, 32), F(dyn_rate2, 32), F(pol_v, 0)};
const std::vector<FieldValue> kDualRr = {
    F(mode_idx, 8), F(rate_idx, 15), F(amp_a_idx, 31), F(amp_v_idx, 31), F(pw_a_idx, 4), F(pw_v_idx, 4),
    F(sens_a_idx, 1), F(sens_v_idx, 1), F(refr_a_idx, 2), F(refr_v_idx, 5), F(pvarp_idx, 6), F(hyst_idx, 0),
    F(pavi_idx, 8), F(savi_idx, 7), F(urate_idx, 20), F(blank_idx, 3), F(pol_a, 1), F(pol_v, 1), F(pol_sens, 1),
    F(av_hyst_idx, 0), F(hyst_search_on, 0), F(av_hyst_search_on, 0), F(rr_urate_idx, 20), F(rr_up_idx, 2),
    F(rr_down_idx, 4), F(rr_slope_idx, 1), F(at_rate_idx, 35), F(at_entry_idx, 1), F(at_exit_idx, 1),
    F(at_on, 0), F(arc_on, -1), F(autopol_on, 0), F(mri_on, 0)};
const std::vector<FieldValue> kPlus = {
    F(rate_idx, 15), F(amp_a_idx, 20), F(amp_v_idx, 20), F(pw_a_idx, 4), F(pw_v_idx, 4), F(sens_a_idx, 1),
    F(sens_v_idx, 1), F(refr_a_idx, 2), F(refr_v_idx, 5), F(pvarp_idx, 6), F(hyst_idx, 0), F(pavi_idx, 8),
    F(savi_idx, 7), F(urate_idx, 20), F(blank_idx, 3), F(pol_a, 1), F(pol_v, 1), F(pol_sens, 1),
    F(av_hyst_idx, 0), F(hyst_search_on, 0), F(av_hyst_search_on, 0), F(rr_urate_idx, 20), F(rr_up_idx, 2),
    F(rr_down_idx, 4), F(rr_slope_idx, 1), F(at_rate_idx, 35), F(at_entry_idx, 1), F(at_exit_idx, 1),
    F(at_on, 0), F(autopol_on, 0), F(af_on, 0), F(night_rate_idx, 10), F(night_on, 0), F(night_min_idx, 0),
    F(night_hour, 22), F(auto_day_on, 0), F(day_min_idx, 0), F(day_hour, 6), F(ldmon_only_on, 0),
    F(pvc_on, 0), F(vsp_on, 0), F(ncap_on, 0), F(rdrop_on, 0), F(rdrop_rate_idx, 8), F(rdrop_dur_idx, 5),
    F(rdrop_upper_idx, 17), F(rdrop_lower_idx, 10), F(rdrop_det1_idx, 11), F(rdrop_det2_idx, 2),
    F(lv_aux_code, 2), F(pw_lv_idx, 4), F(amp_lv_idx, 20), F(alv_delay_idx, 1), F(pol_lv_idx, 0),
    F(lv_first_on, 0), F(lv_only_on, 0), F(biv_on, 0), F(mri_on, 0)};
const std::vector<FieldValue> kSingleRr = {
    F(mode_idx, 0), F(rate_idx, 14), F(amp_a_idx, 31), F(pw_a_idx, 9), F(sens_a_idx, 1), F(refr_a_idx, 8),
    F(urate_idx, 44), F(pol_v, 1), F(pol_sens, 1), F(hyst_search_on, 0), F(rr_urate_idx, 44), F(rr_up_idx, 2),
    F(rr_down_idx, 4), F(rr_slope_idx, 10)};

std::vector<FieldValue> plus(std::vector<FieldValue> v, std::initializer_list<FieldValue> more) {
  v.insert(v.end(), more);
  return v;
}

const std::vector<NominalRow>& rows() {
  static const std::vector<NominalRow> r = {
      {2, plus(kSingle, {F(pw_a_idx, 9), F(hyst_idx, 0), F(pol_v, 1), F(pol_sens, 1)})},
      {3, plus(kSingle, {F(pw_a_idx, 9), F(hyst_idx, 0), F(pol_v, 1), F(pol_sens, 1)})},
      {4, plus(kSingle, {F(pw_a_idx, 8), F(hyst_idx, 2), F(pol_v, 0), F(pol_sens, 0)})},
      // The stored rate-drop bytes 50, 195, 50, 180, 30 are not the nominal 11, 2, 8, 5, 16, 9:
      // the first reads as detections 18 and 1, the last as a lower limit of index 14, and 195
      // (odd), 50 (no duration) and 180 (beyond the rate list) name no entry at all.
      {9, plus(kSingle, {F(pw_a_idx, 9), F(hyst_idx, 0), F(pol_v, 1), F(pol_sens, 1), F(am_on, 0), F(rdrop_on, 0),
                         F(rdrop_det1_idx, 17), F(rdrop_det2_idx, 0), F(rdrop_rate_idx, unread_value(195)),
                         F(rdrop_dur_idx, unread_value(50)), F(rdrop_upper_idx, unread_value(180)),
                         F(rdrop_lower_idx, 14)})},
      // Element 21 is stored as 16: 5.0 V with both polarities bipolar, where the nominal values
      // say unipolar.
      {11, plus(kSingle, {F(pw_a_idx, 9), F(hyst_idx, 0), F(pol_v, 0), F(pol_sens, 0)})},
      // Bits 0..3 of element 29 are stored 0: PVARP index 0, where the nominal value is 9.
      {5, plus(kDual, {F(mode_idx, 8), F(pw_a_idx, 4), F(pw_v_idx, 4), F(pvarp_idx, 0), F(pol_a, 0), F(pol_sens, 0),
                       F(dyn_avi_on, 0)})},
      {7, plus(kDual, {F(mode_idx, 8), F(pw_a_idx, 3), F(pw_v_idx, 3), F(pvarp_idx, 0), F(pol_a, 0), F(pol_sens, 0),
                       F(amp35_a_on, 0), F(amp35_v_on, 0), F(dyn_avi_on, 0)})},
      // Family 8 stores family 7's bytes: the mode byte is DDD (48), where the nominal mode is VDD.
      {8, plus(kDual, {F(mode_idx, 8), F(pw_a_idx, 3), F(pw_v_idx, 3), F(pvarp_idx, 0), F(pol_sens, 0),
                       F(amp35_a_on, 0), F(amp35_v_on, 0), F(dyn_avi_on, 0)})},
      {6, plus(kDual, {F(mode_idx, 8), F(pw_a_idx, 3), F(pw_v_idx, 3), F(pvarp_idx, 0), F(pw_lv_idx, 3),
                       F(alv_delay_idx, 5), F(biv_on, 0)})},
      // Element 22 is stored 221: pulse-width index 2 in both halves, where the nominal values are 3.
      {10, plus(kDual, {F(mode_idx, 9), F(pw_a_idx, 2), F(pw_v_idx, 2), F(pol_a, 0), F(pol_sens, 0),
                        F(dyn_avi_on, 0)})},
      {12, kDualRr},
      {24, plus(kDualRr, {F(am_v_on, 0), F(af_on, 0)})},
      // The stored element 21 (64) has ARC on and element 22 (1) a hysteresis of index 1 with rate
      // hysteresis off, where the nominal values are ARC off (family 13: on) and index 0.
      {13, plus(kSingleRr, {F(arc_on, -1), F(hyst_idx, 1), F(am_on, 0)})},
      {25, plus(kSingleRr, {F(arc_on, -1), F(hyst_idx, 1), F(am_on, 0), F(mri_on, 0)})},
      {27, plus(kSingleRr, {F(arc_on, -1), F(hyst_idx, 1), F(am_on, 0), F(mri_on, 0)})},
      {29, plus(kSingleRr, {F(arc_on, -1), F(hyst_idx, 1), F(am_on, 0)})},
      {30, plus(kSingleRr, {F(arc_on, -1), F(hyst_idx, 1), F(am_on, 0)})},
      // Element 26 is stored 20: ARC off, where the nominal value is on.
      {28, plus(kPlus, {F(mode_idx, 8), F(arc_on, 0), F(am_a_on, 0), F(am_v_on, 0)})},
      {21, plus(kPlus, {F(mode_idx, 8), F(arc_on, 0), F(am_a_on, 0), F(am_v_on, 0)})},
      {19, plus(kPlus, {F(mode_idx, 0), F(arc_on, 0), F(am_a_on, 0), F(am_v_on, 0)})},
      {16, plus(kPlus, {F(mode_idx, 0), F(arc_on, 0), F(am_a_on, 0), F(am_v_on, 0)})},
  };
  return r;
}

class NominalImageDecode : public CodecTest, public ::testing::WithParamInterface<StoredImage> {};

TEST_P(NominalImageDecode, GivesTheNominalValues) {
  const StoredImage& img = GetParam();
  const NominalRow* row = nullptr;
  for (const auto& r : rows())
    if (r.model_code == img.model_code) row = &r;
  ASSERT_NE(row, nullptr);
  load_image(st, img);
  // Values no field of the image sets stay at this marker, so an unset field is seen.
  for (const auto& f : row->values) f.set(st.par, -77);
  st.rate_hyst_on = -77;
  const CodecResult r = decode(st);
  for (const auto& f : row->values) EXPECT_EQ(f.get(st.par), f.value) << f.name;
  // Only family 9's three rate-drop bytes go unread.
  EXPECT_EQ(r.issues.size(), img.model_code == 9 ? 3u : 0u) << r.describe();
  if (img.model_code == 13 || img.model_code == 25 || img.model_code == 27 || img.model_code == 29 ||
      img.model_code == 30) {
    EXPECT_EQ(st.rate_hyst_on, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, NominalImageDecode, ::testing::ValuesIn(stored_images()),
                         [](const auto& info) { return "family_" + std::to_string(info.param.model_code); });

}  // namespace
