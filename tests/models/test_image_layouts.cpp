// Working values and the exact image bytes they give, one table per family group. The bytes are
// worked out by hand from the image layouts (element, bits, code of each index), not taken from
// the encoder: every field carries a value of its own, so two fields swapped in both encoder and
// decoder change the bytes and fail here. Each row is checked both ways: the values encode to
// the bytes, and the bytes decode to the values.

#include <string>
#include <vector>

#include "test_codec_support.h"

namespace {

struct LayoutRow {
  const char* what;
  int model_code;
  int serial_no;
  int batt_raw;
  int rate_hyst_on;  // families 13, 25, 27, 29, 30
  std::vector<FieldValue> values;
  std::vector<int> bytes;  // element 19 on, as far as the programming request goes
};

std::string name_of(const LayoutRow& r) { return r.what; }

class ImageLayout : public CodecTest, public ::testing::WithParamInterface<LayoutRow> {};

TEST_P(ImageLayout, ValuesGiveTheBytesAndTheBytesGiveTheValues) {
  const LayoutRow& row = GetParam();
  st.model_code = st.model_id = st.model_id_var = row.model_code;
  st.serial_no = row.serial_no;
  st.sn_hi = row.serial_no / 256;
  st.sn_lo = row.serial_no % 256;
  st.batt_raw = row.batt_raw;
  st.rate_hyst_on = row.rate_hyst_on;
  for (const auto& f : row.values) f.set(st.par, f.value);

  const CodecResult enc = encode(st);
  ASSERT_TRUE(enc.ok()) << enc.describe();
  for (std::size_t i = 0; i < row.bytes.size(); ++i)
    EXPECT_EQ(st.param_buf[19 + i], row.bytes[i]) << "element " << 19 + i;
  for (const auto& f : row.values) EXPECT_EQ(f.get(st.par), f.value) << f.name << " changed by the encoder";

  ProgramState back;
  back.model_code = row.model_code;
  back.serial_no = row.serial_no;
  back.sn_hi = st.sn_hi;
  back.sn_lo = st.sn_lo;
  for (std::size_t i = 0; i < row.bytes.size(); ++i) back.param_buf[19 + i] = row.bytes[i];
  const CodecResult dec = decode(back);
  EXPECT_TRUE(dec.ok()) << dec.describe();
  for (const auto& f : row.values) EXPECT_EQ(f.get(back.par), f.value) << f.name;
  if (row.model_code == 13 || row.model_code == 25 || row.model_code == 27 || row.model_code == 29 ||
      row.model_code == 30) {
    EXPECT_EQ(back.rate_hyst_on, row.rate_hyst_on);
  }
}

// ---- families 1, 2, 3, 4, 9 and 11 ----
// 19: am_on (7), mode code (1..6), rate drop (0); 20: pulse-width code (family 9 with serial
// 9000..9050: the rate-drop flag in bit 7); 21: sensing (7) and pacing (6) polarity, amplitude
// code; 22: hysteresis count of 7.8 ms steps and remainder class; 23: sensitivity code (5..7),
// refractory code 2 x index; 24: 2 x (rate index + 1); 25: upper-rate code; family 9: 26 the
// detection counts (count - 1 = index) in 0..4 and 5..7, 27 2 x (rate index + 25), 28 the
// duration, 29 and 30 2 x (limit index + 1), 31 battery. Family 11: mode codes of its own, the
// polarities in bits 6 and 5, five amplitude bits, 26..28 fixed 45, 4, 15 and 29 battery.
const std::vector<LayoutRow> kSingle = {
    {"family9_vvt",
     9, 8500, 50, 0,
     {F(mode_idx, 2), F(am_on, -1), F(rdrop_on, 1), F(pw_a_idx, 10), F(amp_a_idx, 20), F(pol_sens, 1),
      F(pol_v, 0), F(sens_a_idx, 3), F(refr_a_idx, 5), F(rate_idx, 14), F(hyst_idx, 2), F(urate_idx, 7),
      F(rdrop_det1_idx, 4), F(rdrop_det2_idx, 2), F(rdrop_rate_idx, 8), F(rdrop_dur_idx, 5),
      F(rdrop_upper_idx, 16), F(rdrop_lower_idx, 9)},
     {128 + 120 + 1,  // am on, VVT 120, rate drop
      19,             // 0.6 ms: code 19
      128 + 21,       // sensing unipolar, pacing bipolar, 3.3 V: code 21
      204,            // 10 % of 1000 ms: 12 steps, 6.4 ms left: class 3
      32 + 10,        // 2.0 mV: code 32; 281 ms: code 10
      30,             // rate index 14
      73,             // upper-rate index 7
      5 + 32 * 3,     // detections 5 and 3
      66, 180, 34, 20, 50}},
    {"family9_autopolarity_aai",
     9, 9020, 33, 0,
     {F(mode_idx, 4), F(am_on, 0), F(rdrop_on, 1), F(pw_a_idx, 3), F(amp_a_idx, 31), F(pol_sens, 0),
      F(pol_v, 1), F(sens_a_idx, 6), F(refr_a_idx, 12), F(rate_idx, 30), F(hyst_idx, 0), F(urate_idx, 20),
      F(rdrop_det1_idx, 29), F(rdrop_det2_idx, 6), F(rdrop_rate_idx, 0), F(rdrop_dur_idx, 7),
      F(rdrop_upper_idx, 34), F(rdrop_lower_idx, 4)},
     {24,             // AAI; the flag lives in element 20 on these serials
      128 + 4,        // the flag, 0.16 ms: code 4
      64 + 16,        // pacing unipolar, 5.0 V: code 16
      0, 128 + 24,    // 3.5 mV: code 128; 391 ms: code 24
      62, 49, 30 + 32 * 7, 50, 240, 70, 10, 33}},
    {"family2_aai",
     2, 100, 40, 0,
     {F(mode_idx, 4), F(pw_a_idx, 0), F(amp_a_idx, 15), F(pol_sens, 0), F(pol_v, 1), F(sens_a_idx, 7),
      F(refr_a_idx, 15), F(rate_idx, 0), F(hyst_idx, 0), F(urate_idx, 27)},
     {24, 1, 64 + 0, 0, 0 + 30, 2, 42, 40}},
    {"family2_half_rate_step",
     2, 100, 12, 0,
     {F(mode_idx, 7), F(pw_a_idx, 19), F(amp_a_idx, 47), F(pol_sens, 1), F(pol_v, 1), F(sens_a_idx, 0),
      F(refr_a_idx, 0), F(rate_idx, 1.5), F(hyst_idx, 1), F(urate_idx, 0)},
     // rate code 5; 5 % of 1664 ms (index 1.5 reads entry 2): 83 ms, 10 steps, 5.0 left: class 2
     {8, 48, 128 + 64 + 32, 128 + 10, 224 + 0, 5, 98, 12}},
    {"family11_aoo",
     11, 100, 45, 0,
     {F(mode_idx, 5), F(pw_a_idx, 9), F(amp_a_idx, 31), F(pol_sens, 1), F(pol_v, 0), F(sens_a_idx, 1),
      F(refr_a_idx, 2), F(rate_idx, 19), F(hyst_idx, 0), F(urate_idx, 10)},
     {19, 15, 64 + 16, 0, 96 + 4, 40, 66, 45, 4, 15, 45}},
    {"family11_vvt",
     11, 100, 20, 0,
     {F(mode_idx, 2), F(pw_a_idx, 2), F(amp_a_idx, 7), F(pol_sens, 0), F(pol_v, 1), F(sens_a_idx, 4),
      F(refr_a_idx, 9), F(rate_idx, 4), F(hyst_idx, 4), F(urate_idx, 1)},
     // 20 % of 1500 ms: 300 ms, 38 steps, 3.6 ms left: class 2
     {123, 3, 32 + 8, 128 + 38, 192 + 18, 10, 96, 45, 4, 15, 20}},
};
INSTANTIATE_TEST_SUITE_P(Single, ImageLayout, ::testing::ValuesIn(kSingle),
                         [](const auto& i) { return name_of(i.param); });

// ---- families 5, 6, 7, 8, 10 ----
// 19: paced AV index + 1 (4..7), sensed AV index (0..3); 20: second (4..7) and first (0..3)
// dynamic AV index, on family 6 the A-LV index + 1 and the A-LV index; 21: atrial (4..7) and
// ventricular (0..3) refractory; 22: atrial and ventricular pulse-width code (15 - index on 5
// and 10); 23: blanking (6..7), 7 - ventricular (3..5) and 7 - atrial (0..2) sensitivity; 24:
// atrial polarity (7; family 8 the ventricular one again, family 6 biventricular pacing),
// ventricular polarity (6), mode code; 25: sensing polarity (7), interval count (basic interval
// less the paced AV delay in the dual modes, in 15.625 ms steps, less 1); 26: upper-rate
// behaviour (6..7), upper-rate code; 27: first dynamic rate; 28: atrial (7) and ventricular (6)
// amplitude index, second dynamic rate; 29: 3.5 V flags (7 ventricle, 6 atrium; families 7, 8),
// LV pulse width (4..7, family 6), PVARP index or hysteresis count (0..3).
const std::vector<LayoutRow> kDual = {
    {"family7_ddd_dynamic_av",
     7, 100, 52, 0,
     {F(mode_idx, 8), F(pavi_idx, 5), F(dyn_avi_on, -1), F(savi_idx, 4), F(dyn_avi1_idx, 3),
      F(dyn_avi2_idx, 2), F(refr_a_idx, 4), F(refr_v_idx, 9), F(pw_a_idx, 6), F(pw_v_idx, 2),
      F(blank_idx, 3), F(sens_v_idx, 1), F(sens_a_idx, 5), F(pol_a, 1), F(pol_v, 0), F(pol_sens, 1),
      F(rate_idx, 15), F(urate_mode_idx, 2), F(urate_idx, 31), F(dyn_rate1, 40), F(dyn_rate2, 35),
      F(amp_a_idx, 1), F(amp_v_idx, 0), F(amp35_a_on, 1), F(amp35_v_on, 0), F(pvarp_idx, 9)},
     {16 * 6 + 4, 3 + 16 * 2, 0x49, 16 * 6 + 2,
      192 + 8 * 6 + 2,  // blanking 3, 7 - 1, 7 - 5
      128 + 48,         // atrial unipolar, DDD 48
      128 + 54,         // 1003 - 141 = 862 ms: Int(55.17) - 1 = 54
      128 + 31, 40, 128 + 35, 64 + 9}},
    {"family5_aai_hysteresis",
     5, 100, 128, 0,
     {F(mode_idx, 4), F(pavi_idx, 2), F(dyn_avi_on, 0), F(refr_a_idx, 7), F(refr_v_idx, 3),
      F(pw_a_idx, 0), F(pw_v_idx, 11), F(blank_idx, 0), F(sens_v_idx, 7), F(sens_a_idx, 0), F(pol_a, 0),
      F(pol_v, 1), F(pol_sens, 0), F(rate_idx, 15), F(urate_mode_idx, 1), F(urate_idx, 40),
      F(amp_a_idx, 0), F(amp_v_idx, 1), F(hyst_idx, 2)},
     {16 * 3 + 2, 0x22, 0x73,
      16 * 15 + 4,  // 15 - 0, 15 - 11
      0 + 0 + 7, 64 + 0,
      63,           // AAI: the whole 1003 ms, Int(64.19) - 1
      64 + 40,
      41, 64 + 41,  // dynamic rates follow the upper rate
      6}},          // 10 % of 1003 ms: Round(6.42) steps
    {"family6_ddd_biventricular",
     6, 100, 40, 0,
     {F(mode_idx, 8), F(biv_on, -1), F(pol_v, 1), F(pavi_idx, 7), F(alv_delay_idx, 3), F(refr_a_idx, 2),
      F(refr_v_idx, 12), F(pw_a_idx, 1), F(pw_v_idx, 8), F(pw_lv_idx, 12), F(blank_idx, 1),
      F(sens_v_idx, 4), F(sens_a_idx, 2), F(rate_idx, 30), F(urate_mode_idx, 0), F(urate_idx, 30),
      F(amp_a_idx, 0), F(amp_v_idx, 1), F(pvarp_idx, 5)},
     {16 * 8 + 7, 16 * 4 + 3, 0x2C, 0x18, 64 + 8 * 3 + 5, 128 + 64 + 48,
      // 769 - 172 = 597 ms: Int(38.2) - 1 = 37; no sensing-polarity bit on family 6
      37, 30, 31, 64 + 31, 16 * 12 + 5}},
    {"family8_vdd",
     8, 100, 45, 0,
     {F(mode_idx, 9), F(pol_v, 1), F(pavi_idx, 10), F(dyn_avi_on, 0), F(refr_a_idx, 15), F(refr_v_idx, 0),
      F(pw_a_idx, 14), F(pw_v_idx, 13), F(blank_idx, 2), F(sens_v_idx, 0), F(sens_a_idx, 6),
      F(pol_sens, 0), F(rate_idx, 50), F(urate_mode_idx, 2), F(urate_idx, 25), F(amp_a_idx, 1),
      F(amp_v_idx, 1), F(amp35_a_on, 0), F(amp35_v_on, 1), F(pvarp_idx, 3)},
     {16 * 11 + 10, 0xAA, 0xF0, 16 * 14 + 13, 128 + 8 * 7 + 1,
      128 + 64 + 33,  // family 8 sends the ventricular polarity in bit 7 as well; VDD 33
      // VDD takes off the sensed delay: 456 - 209 = 247 ms, Int(15.8) - 1 = 14
      14, 128 + 25, 26, 128 + 64 + 26, 128 + 3}},
};
INSTANTIATE_TEST_SUITE_P(Dual, ImageLayout, ::testing::ValuesIn(kDual),
                         [](const auto& i) { return name_of(i.param); });

// ---- families 12 and 24 ----
// 19: mode code; 20: atrial (4..7) and ventricular (0..3) pulse width; 21: atrial polarity (6),
// amplitude code; 22: sensing (7) and ventricular (6) polarity, amplitude code; 23: ventricular
// refractory, hysteresis; 24: PVARP, atrial refractory; 25: AT entry (6..7), upper rate; 26: ARC
// (7), AT therapy (6), sensor upper rate; 27: blanking (6..7), atrial (3..5) and ventricular
// (0..2) sensitivity; 28: hysteresis search (7), AV hysteresis search (6), rate; 29: AV
// hysteresis (5..7), paced AV; 30: reaction (5..7), sensed AV; 31: slope, recovery; 32: AT exit
// (6..7), AT rate; 33: auto polarity (7), MRI (6), family 24 ventricular AM (5) and AF (3).
const std::vector<LayoutRow> kDualRr = {
    {"family24_dddr",
     24, 100, 140, 0,
     {F(mode_idx, 14), F(pw_a_idx, 3), F(pw_v_idx, 12), F(amp_a_idx, 16), F(pol_a, 1), F(amp_v_idx, 33),
      F(pol_v, 0), F(pol_sens, 1), F(refr_v_idx, 6), F(hyst_idx, 2), F(pvarp_idx, 9), F(refr_a_idx, 1),
      F(at_entry_idx, 2), F(urate_idx, 17), F(arc_on, -1), F(at_on, 1), F(rr_urate_idx, 33),
      F(blank_idx, 1), F(sens_a_idx, 6), F(sens_v_idx, 2), F(hyst_search_on, 1), F(av_hyst_search_on, 0),
      F(rate_idx, 21), F(av_hyst_idx, 5), F(pavi_idx, 11), F(rr_up_idx, 4), F(savi_idx, 10),
      F(rr_slope_idx, 13), F(rr_down_idx, 7), F(at_exit_idx, 3), F(at_rate_idx, 44), F(autopol_on, 1),
      F(mri_on, -1), F(am_v_on, 1), F(af_on, 1)},
     {252, 0x3C,
      64 + 17,        // 2.7 V: code 17
      128 + 40,       // 6.3 V: code 40
      0x62, 0x91, 128 + 17, 128 + 64 + 33, 64 + 48 + 2, 128 + 21, 160 + 11, 128 + 10, 0xD7, 192 + 44,
      128 + 64 + 32 + 8}},
    {"family12_vvi",
     12, 100, 150, 0,
     {F(mode_idx, 0), F(pw_a_idx, 15), F(pw_v_idx, 0), F(amp_a_idx, 15), F(pol_a, 0), F(amp_v_idx, 35),
      F(pol_v, 1), F(pol_sens, 0), F(refr_v_idx, 12), F(hyst_idx, 15), F(pvarp_idx, 0), F(refr_a_idx, 11),
      F(at_entry_idx, 1), F(urate_idx, 50), F(arc_on, 0), F(at_on, 0), F(rr_urate_idx, 2),
      F(blank_idx, 2), F(sens_a_idx, 1), F(sens_v_idx, 7), F(hyst_search_on, 0), F(av_hyst_search_on, 1),
      F(rate_idx, 45), F(av_hyst_idx, 0), F(pavi_idx, 22), F(rr_up_idx, 0), F(savi_idx, 21),
      F(rr_slope_idx, 0), F(rr_down_idx, 9), F(at_exit_idx, 0), F(at_rate_idx, 3), F(autopol_on, 0),
      F(mri_on, 0)},
     {84, 0xF0,
      0,              // 2.5 V: code 0
      64 + 32,        // 7.5 V: code 32
      0xCF, 0x0B, 64 + 50, 2, 128 + 8 + 7, 64 + 45, 22, 21, 0x09, 3, 0}},
};
INSTANTIATE_TEST_SUITE_P(DualRr, ImageLayout, ::testing::ValuesIn(kDualRr),
                         [](const auto& i) { return name_of(i.param); });

// ---- families 13, 25, 27, 29, 30 ----
// 19: mode code (3..7), reaction time (0..2); 20: sensing (7) and pacing (6) polarity,
// pulse-width code; 21: rate hysteresis (7), ARC (6), amplitude code (this group's column);
// 22: hysteresis; 23: hysteresis search (5), refractory; 24: AM (7), MRI (6, families 25 and
// 27), sensitivity; 25..29 whole bytes: rate, upper rate, sensor upper rate, slope (a slope code
// on 13 and 25), recovery.
const std::vector<LayoutRow> kSingleRr = {
    {"family25_aatr",
     25, 5000, 144, -1,
     {F(mode_idx, 24), F(rr_up_idx, 3), F(pw_a_idx, 11), F(pol_sens, 0), F(pol_v, 1), F(arc_on, 0),
      F(amp_a_idx, 20), F(hyst_idx, 12), F(hyst_search_on, 1), F(refr_a_idx, 17), F(am_on, -1),
      F(mri_on, -1), F(sens_a_idx, 6), F(rate_idx, 33), F(urate_idx, 40), F(rr_urate_idx, 50),
      F(rr_slope_idx, 26), F(rr_down_idx, 5)},
     {184 + 3,
      64 + 23,        // 0.7 ms: code 23
      128 + 5,        // rate hysteresis; 3.3 V: code 5 in this group
      12, 32 + 17, 128 + 64 + 6, 33, 40, 50, 26, 5}},
    {"family29_vvtr",
     29, 100, 120, 0,
     {F(mode_idx, 21), F(rr_up_idx, 0), F(pw_a_idx, 0), F(pol_sens, 1), F(pol_v, 0), F(arc_on, -1),
      F(amp_a_idx, 31), F(hyst_idx, 0), F(hyst_search_on, 0), F(refr_a_idx, 20), F(am_on, 0),
      F(sens_a_idx, 3), F(rate_idx, 0), F(urate_idx, 74), F(rr_urate_idx, 24), F(rr_slope_idx, 14),
      F(rr_down_idx, 9)},
     {248, 128 + 2, 64 + 0, 0, 20, 3, 0, 74, 24, 14, 9}},
    {"family13_aoo",
     13, 100, 100, 0,
     {F(mode_idx, 5), F(rr_up_idx, 5), F(pw_a_idx, 19), F(pol_sens, 1), F(pol_v, 1), F(arc_on, 0),
      F(amp_a_idx, 0), F(hyst_idx, 20), F(hyst_search_on, 0), F(refr_a_idx, 0), F(am_on, 0),
      F(sens_a_idx, 7), F(rate_idx, 44), F(urate_idx, 24), F(rr_urate_idx, 74), F(rr_slope_idx, 110),
      F(rr_down_idx, 0)},
     {16 + 5, 128 + 64 + 49, 17, 20, 0, 7, 44, 24, 74, 110, 0}},
};
INSTANTIATE_TEST_SUITE_P(SingleRr, ImageLayout, ::testing::ValuesIn(kSingleRr),
                         [](const auto& i) { return name_of(i.param); });

// ---- families 16, 19, 21, 28 ----
// 19: mode code; 20: atrial and ventricular pulse width; 21: sensing (7), atrial (6) and
// ventricular (5) polarity, atrial amplitude; 22: blanking (5..6), ventricular amplitude; 23:
// ventricular refractory, hysteresis; 24: PVARP, atrial refractory; 25: AT entry, upper rate;
// 26: ARC, AT therapy, sensor upper rate; 27: atrial and ventricular sensitivity; 28: hysteresis
// search (7), rate; 29: AV hysteresis, paced AV; 30: reaction, sensed AV; 31: slope, recovery;
// 32: AT exit, AT rate; 33: auto polarity, AV hysteresis search, night rate; 34 and 35: night
// and day flag (7), minutes (5..6), hour; 36: ventricular AM, monitor only, PVC, VSP, NCAP,
// atrial AM, AF, rate drop; 37: duration (5..7), rate-drop rate; 38: biventricular (7), MRI (6),
// upper limit - 10; 39: VV delay (5..7), lower limit - 5; 40: second (5..7) and first
// detection; 41: LV pulse width, LV only (3), the 3-bit code; 42: LV polarity (6..7), LV first
// (5), LV amplitude.
const std::vector<LayoutRow> kPlus = {
    {"family28_vddr",
     28, 100, 140, 0,
     {F(mode_idx, 15), F(pw_a_idx, 7), F(pw_v_idx, 4), F(pol_sens, 1), F(pol_a, 0), F(pol_v, 1),
      F(amp_a_idx, 19), F(blank_idx, 2), F(amp_v_idx, 13), F(refr_v_idx, 11), F(hyst_idx, 4),
      F(pvarp_idx, 3), F(refr_a_idx, 8), F(at_entry_idx, 1), F(urate_idx, 29), F(arc_on, 0), F(at_on, 1),
      F(rr_urate_idx, 41), F(sens_a_idx, 9), F(sens_v_idx, 14), F(hyst_search_on, 0), F(rate_idx, 60),
      F(av_hyst_idx, 6), F(pavi_idx, 20), F(rr_up_idx, 5), F(savi_idx, 19), F(rr_slope_idx, 2),
      F(rr_down_idx, 9), F(at_exit_idx, 2), F(at_rate_idx, 12), F(autopol_on, 0),
      F(av_hyst_search_on, 1), F(night_rate_idx, 23), F(night_on, 1), F(night_min_idx, 3),
      F(night_hour, 21), F(auto_day_on, 0), F(day_min_idx, 1), F(day_hour, 7), F(am_v_on, 0),
      F(ldmon_only_on, 1), F(pvc_on, 0), F(vsp_on, 1), F(ncap_on, 0), F(am_a_on, 1), F(af_on, 0),
      F(rdrop_on, 1), F(rdrop_dur_idx, 6), F(rdrop_rate_idx, 17), F(biv_on, -1), F(mri_on, 0),
      F(rdrop_upper_idx, 33), F(alv_delay_idx, 5), F(rdrop_lower_idx, 14), F(rdrop_det2_idx, 4),
      F(rdrop_det1_idx, 27), F(pw_lv_idx, 10), F(lv_only_on, 1), F(lv_aux_code, 6), F(pol_lv_idx, 2),
      F(lv_first_on, 1), F(amp_lv_idx, 26)},
     {248, 0x74, 128 + 32 + 19, 64 + 13, 0xB4, 0x38, 64 + 29, 64 + 41, 0x9E, 60, 192 + 20, 160 + 19,
      0x29, 128 + 12, 64 + 23, 128 + 96 + 21, 32 + 7, 64 + 16 + 4 + 1, 192 + 17, 128 + 23, 160 + 9,
      128 + 27, 160 + 8 + 6, 128 + 32 + 26}},
    {"family16_vvi",
     16, 100, 130, 0,
     {F(mode_idx, 0), F(pw_a_idx, 0), F(pw_v_idx, 15), F(pol_sens, 0), F(pol_a, 1), F(pol_v, 0),
      F(amp_a_idx, 31), F(blank_idx, 1), F(amp_v_idx, 0), F(refr_v_idx, 2), F(hyst_idx, 13),
      F(pvarp_idx, 12), F(refr_a_idx, 5), F(at_entry_idx, 3), F(urate_idx, 0), F(arc_on, -1), F(at_on, 0),
      F(rr_urate_idx, 50), F(sens_a_idx, 15), F(sens_v_idx, 1), F(hyst_search_on, 1), F(rate_idx, 75),
      F(av_hyst_idx, 1), F(pavi_idx, 0), F(rr_up_idx, 1), F(savi_idx, 22), F(rr_slope_idx, 14),
      F(rr_down_idx, 0), F(at_exit_idx, 1), F(at_rate_idx, 50), F(autopol_on, 1),
      F(av_hyst_search_on, 0), F(night_rate_idx, 35), F(night_on, 0), F(night_min_idx, 1),
      F(night_hour, 0), F(auto_day_on, 1), F(day_min_idx, 2), F(day_hour, 23), F(am_v_on, 1),
      F(ldmon_only_on, 0), F(pvc_on, 1), F(vsp_on, 0), F(ncap_on, 1), F(am_a_on, 0), F(af_on, 1),
      F(rdrop_on, 0), F(rdrop_dur_idx, 1), F(rdrop_rate_idx, 30), F(biv_on, 0), F(mri_on, -1),
      F(rdrop_upper_idx, 10), F(alv_delay_idx, 0), F(rdrop_lower_idx, 25), F(rdrop_det2_idx, 0),
      F(rdrop_det1_idx, 0), F(pw_lv_idx, 3), F(lv_only_on, 0), F(lv_aux_code, 1), F(pol_lv_idx, 1),
      F(lv_first_on, 0), F(amp_lv_idx, 0)},
     {84, 0x0F, 64 + 31, 32 + 0, 0x2D, 0xC5, 192 + 0, 128 + 50, 0xF1, 128 + 75, 32 + 0, 32 + 22, 0xE0,
      64 + 50, 128 + 35, 32 + 0, 128 + 64 + 23, 128 + 32 + 8 + 2, 32 + 30, 64 + 0, 0 + 20, 0,
      48 + 1, 64 + 0}},
};
INSTANTIATE_TEST_SUITE_P(Plus, ImageLayout, ::testing::ValuesIn(kPlus),
                         [](const auto& i) { return name_of(i.param); });

}  // namespace
