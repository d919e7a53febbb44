// What a threshold step carries of the row: each value the row shows goes out as it shows it,
// whole: the 3.5 V output with the amplitude of 7 and 8, Auto Measure switched off by an
// amplitude outside its range, the paired AV delay, family 4's refractory that follows the rate.
// The step's image is read against the image layouts, the bits written out by hand; every other
// bit of the image is the implant's own.

#include <functional>
#include <vector>

#include "models/param_twins.h"
#include "threshold/step_image.h"
#include "threshold_fixture.h"

namespace {

struct CarriedBits {
  int element;
  int mask;
  int value;  // the bits under the mask
};

struct RowCase {
  const char* name;
  int family;
  int chamber;  // the window's chamber list (-1: none, one channel)
  ThrOption option;
  std::function<void(ParamSet&)> held;    // the implant's values (over the family's nominal set)
  std::function<void(ParamSet&)> chosen;  // what the row shows, chosen and not programmed
  std::vector<CarriedBits> carried;              // the step's bits of the values the row shows
  std::vector<int> follows;  // elements the encoding derives from a value carried (not compared)
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// Parameter bytes from element 19 that a step carries.
int image_bytes(int family) {
  if (is_plus_family(family)) return 24;
  if (family == 12 || family == 24) return 15;
  if (family == 9) return 12;
  if (family == 11) return 10;
  if (family >= 1 && family <= 4) return 7;
  return 11;
}

// Families 5..8, 10: the image's mode code; 12, 24 and the plus families: the mode byte.
void held_mode_ddd(ParamSet& p) { p.mode_idx = 8; }

const std::vector<RowCase> kRowValues = {
    // ---- 5, 6, 7, 8, 10: 28 atrial (7) and ventricular (6) amplitude index, 29 the 3.5 V
    // output (7 ventricle, 6 atrium); 22 pulse width (atrial high nibble; 15 - index on 5 and
    // 10); 23 7 - sensitivity (ventricle 3..5, atrium 0..2); 19 paced AV index + 1 and the
    // sensed one; 20 the dynamic steps, which follow the paced delay with dynamic AV off; 25 the
    // interval count less the paced delay in DDD; 26 upper-rate code; 27, 28 the dynamic rates.
    {"f7_ventricle_3v5_over_5v0", 7, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.amp_v_idx = 0; p.amp35_v_on = 0; },
     [](ParamSet& p) { p.amp_v_idx = 0; p.amp35_v_on = 1; },
     {{28, 0x40, 0x00}, {29, 0x80, 0x80}}, {}},
    {"f7_ventricle_5v0_over_3v5", 7, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.amp_v_idx = 0; p.amp35_v_on = 1; },
     [](ParamSet& p) { p.amp_v_idx = 0; p.amp35_v_on = 0; },
     {{28, 0x40, 0x00}, {29, 0x80, 0x00}}, {}},
    // A sensitivity test starts at index 7 of its chamber: 7 - 7 in the chamber's bits.
    {"f7_ventricle_2v5_over_3v5", 7, 1, ThrOption::Sensitivity,
     [](ParamSet& p) { held_mode_ddd(p); p.amp_v_idx = 0; p.amp35_v_on = 1; },
     [](ParamSet& p) { p.amp_v_idx = 1; p.amp35_v_on = 0; },
     {{28, 0x40, 0x40}, {29, 0x80, 0x00}, {23, 0x38, 0}}, {}},
    {"f7_atrium_3v5_over_2v5", 7, 0, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.amp_a_idx = 1; p.amp35_a_on = 0; },
     [](ParamSet& p) { p.amp_a_idx = 0; p.amp35_a_on = 1; },
     {{28, 0x80, 0x00}, {29, 0x40, 0x40}}, {}},
    {"f8_ventricle_3v5_over_5v0", 8, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.amp_v_idx = 0; p.amp35_v_on = 0; },
     [](ParamSet& p) { p.amp35_v_on = 1; },
     {{28, 0x40, 0x00}, {29, 0x80, 0x80}}, {}},
    {"f8_ventricle_5v0_over_3v5", 8, 1, ThrOption::Sensitivity,
     [](ParamSet& p) { held_mode_ddd(p); p.amp_v_idx = 0; p.amp35_v_on = 1; },
     [](ParamSet& p) { p.amp35_v_on = 0; },
     {{28, 0x40, 0x00}, {29, 0x80, 0x00}, {23, 0x38, 0}}, {}},
    {"f5_ventricle_2v5", 5, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.amp_v_idx = 0; }, [](ParamSet& p) { p.amp_v_idx = 1; },
     {{28, 0x40, 0x40}}, {}},
    {"f5_ventricle_pulse_width_index_3", 5, 1, ThrOption::Sensitivity,
     [](ParamSet& p) { held_mode_ddd(p); p.pw_v_idx = 5; }, [](ParamSet& p) { p.pw_v_idx = 3; },
     {{22, 0x0F, 15 - 3}, {23, 0x38, 0}}, {}},
    {"f7_atrial_pulse_width_index_9", 7, 0, ThrOption::Sensitivity,
     [](ParamSet& p) { held_mode_ddd(p); p.pw_a_idx = 4; }, [](ParamSet& p) { p.pw_a_idx = 9; },
     {{22, 0xF0, 0x90}, {23, 0x07, 0}}, {}},
    {"f10_ventricle_sensitivity_index_2", 10, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.sens_v_idx = 5; }, [](ParamSet& p) { p.sens_v_idx = 2; },
     {{23, 0x38, (7 - 2) << 3}}, {}},
    // The sensed AV delay button of VDD shows the paced index's sensed delay, and its picker
    // sets that index.
    {"f10_vdd_sensed_av_delay", 10, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { p.mode_idx = 9; p.dyn_avi_on = 0; p.pavi_idx = p.savi_idx = p.dyn_avi1_idx = p.dyn_avi2_idx = 5; },
     [](ParamSet& p) { p.pavi_idx = 9; },
     {{19, 0xFF, 16 * 10 + 9}, {20, 0xFF, 16 * 9 + 9}}, {25}},
    {"f6_upper_rate_code_40", 6, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.urate_idx = 31; p.dyn_rate1 = p.dyn_rate2 = 32; },
     [](ParamSet& p) { p.urate_idx = 40; },
     {{26, 0x3F, 40}, {27, 0x3F, 41}, {28, 0x3F, 41}}, {}},
    // DDD, paced AV index 5 (141 ms), rate index 30 (769 ms): 628 ms, Int(40.19) - 1 = 39.
    {"f5_rate_index_30", 5, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.pavi_idx = 5; p.rate_idx = 15; },
     [](ParamSet& p) { p.rate_idx = 30; },
     {{25, 0x7F, 39}}, {}},

    // ---- 12, 24: 20 pulse widths (atrial high nibble); 22 ventricular amplitude code (0..5);
    // 25 upper rate (0..5); 27 sensitivities (atrium 3..5); 28 rate (0..5); 29 paced and 30
    // sensed AV index (0..4); 33 family 24's ventricular Auto Measure (5).
    {"f24_ventricular_amplitude_outside_auto_measure", 24, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.amp_v_idx = 16; p.am_v_on = 1; },
     [](ParamSet& p) { p.amp_v_idx = 33; p.am_v_on = 0; },  // 6.3 V: code 40
     {{22, 0x3F, 40}, {33, 0x20, 0x00}}, {}},
    {"f12_vdd_sensed_av_pair", 12, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { p.mode_idx = 9; p.pavi_idx = 5; p.savi_idx = 4; },
     [](ParamSet& p) { p.savi_idx = 10; p.pavi_idx = 11; },
     {{29, 0x1F, 11}, {30, 0x1F, 10}}, {}},
    {"f12_atrial_pulse_width", 12, 0, ThrOption::Sensitivity,
     [](ParamSet& p) { held_mode_ddd(p); p.pw_a_idx = 7; }, [](ParamSet& p) { p.pw_a_idx = 3; },
     {{20, 0xF0, 0x30}, {27, 0x38, 7 << 3}}, {}},
    {"f24_atrial_sensitivity", 24, 0, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.sens_a_idx = 2; }, [](ParamSet& p) { p.sens_a_idx = 6; },
     {{27, 0x38, 6 << 3}}, {}},
    {"f12_upper_rate", 12, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.urate_idx = 20; }, [](ParamSet& p) { p.urate_idx = 17; },
     {{25, 0x3F, 17}}, {}},
    {"f12_rate", 12, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.rate_idx = 15; }, [](ParamSet& p) { p.rate_idx = 21; },
     {{28, 0x3F, 21}}, {}},

    // ---- plus: 21 atrial and 22 ventricular amplitude (0..4); 29 paced and 30 sensed AV index
    // (0..4); 36 ventricular (7) and atrial (2) Auto Measure; 42 LV amplitude (0..4); 20 pulse
    // widths (ventricular low nibble).
    {"f21_ventricular_amplitude_outside_auto_measure", 21, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.amp_v_idx = 13; p.am_v_on = 1; },
     [](ParamSet& p) { p.amp_v_idx = 25; p.am_v_on = 0; },
     {{22, 0x1F, 25}, {36, 0x80, 0x00}}, {}},
    {"f28_atrial_amplitude_outside_auto_measure", 28, 0, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.amp_a_idx = 12; p.am_a_on = 1; },
     [](ParamSet& p) { p.amp_a_idx = 20; p.am_a_on = 0; },
     {{21, 0x1F, 20}, {36, 0x04, 0x00}}, {}},
    {"f21_lv_amplitude", 21, 2, ThrOption::PulseWidth,
     [](ParamSet& p) { held_mode_ddd(p); p.biv_on = -1; p.amp_lv_idx = 10; },
     [](ParamSet& p) { p.amp_lv_idx = 26; },
     {{42, 0x1F, 26}}, {}},
    {"f28_vdd_sensed_av_pair", 28, 1, ThrOption::PulseWidth,
     [](ParamSet& p) { p.mode_idx = 9; p.dyn_avi_on = 0; p.pavi_idx = 6; p.savi_idx = 5; },
     [](ParamSet& p) { p.savi_idx = 19; p.pavi_idx = 20; },
     {{29, 0x1F, 20}, {30, 0x1F, 19}}, {}},
    {"f16_ventricular_pulse_width", 16, 1, ThrOption::Sensitivity,
     [](ParamSet& p) { p.mode_idx = 0; p.pw_v_idx = 9; }, [](ParamSet& p) { p.pw_v_idx = 4; },
     {{20, 0x0F, 4}, {27, 0x0F, 15}}, {}},

    // ---- 13, 25, 27, 29, 30: 21 amplitude code of the group's column (0..5); 24 Auto Measure
    // (7) and sensitivity; 20 pulse-width code (0..5); 25 rate.
    {"f25_amplitude_outside_auto_measure", 25, -1, ThrOption::PulseWidth,
     [](ParamSet& p) { p.mode_idx = 0; p.amp_a_idx = 20; p.am_on = -1; },
     [](ParamSet& p) { p.amp_a_idx = 31; p.am_on = 0; },  // 5.0 V: code 0
     {{21, 0x3F, 0}, {24, 0x80, 0x00}}, {}},
    {"f25_pulse_width", 25, -1, ThrOption::Sensitivity,
     [](ParamSet& p) { p.mode_idx = 0; p.pw_a_idx = 5; }, [](ParamSet& p) { p.pw_a_idx = 11; },  // 0.7 ms: code 23
     {{20, 0x3F, 23}, {24, 0x0F, 7}}, {}},
    {"f13_sensitivity", 13, -1, ThrOption::PulseWidth,
     [](ParamSet& p) { p.mode_idx = 0; p.sens_a_idx = 3; }, [](ParamSet& p) { p.sens_a_idx = 7; },
     {{24, 0x3F, 7}}, {}},
    {"f29_rate", 29, -1, ThrOption::PulseWidth,
     [](ParamSet& p) { p.mode_idx = 0; p.rate_idx = 30; }, [](ParamSet& p) { p.rate_idx = 44; },
     {{25, 0xFF, 44}}, {}},

    // ---- 4: 24 rate code 2 x (index + 1); 23 refractory code 2 x index (0..4), set from the
    // rate: index 30 gives refractory index 5; 22 the hysteresis as a count of the interval.
    {"f4_rate_with_its_refractory", 4, -1, ThrOption::PulseWidth,
     [](ParamSet& p) { p.mode_idx = 0; p.rate_idx = 19; p.refr_a_idx = 8; },
     [](ParamSet& p) { p.rate_idx = 30; p.refr_a_idx = 5; },
     {{24, 0xFF, 62}, {23, 0x1F, 10}}, {22}},  // 22: the hysteresis count, of the rate
};

class StepImage : public ThresholdTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(StepImage, EachValueTheRowShowsGoesOutWhole) {
  const RowCase& c = GetParam();
  implant(c.family);
  c.held(st.par);
  save_para(st);  // as read from the implant
  c.chosen(st.par);
  write_captions();
  open();
  if (c.chamber >= 0) run.chamber_clicked(c.chamber);
  run.option_clicked(c.option);
  ASSERT_EQ(w.chamber, c.chamber);

  ParamSet programmed;
  ASSERT_TRUE(encode_step_image(st, w, StepSet::Programmed).ok());
  const auto held = st.param_buf;
  const CodecResult r = encode_step_image(st, w, StepSet::Test, &programmed);
  ASSERT_TRUE(r.ok()) << r.describe();
  const auto step = st.param_buf;

  std::vector<int> mask(151, 0);
  for (const CarriedBits& b : c.carried) {
    mask[std::size_t(b.element)] |= b.mask;
    EXPECT_EQ(step[std::size_t(b.element)] & b.mask, b.value)
        << "element " << b.element << " mask " << b.mask << " holds " << step[std::size_t(b.element)];
  }
  for (int e : c.follows) mask[std::size_t(e)] = 0xFF;
  for (int e = 19; e < 19 + image_bytes(c.family); ++e)
    EXPECT_EQ(step[std::size_t(e)] & ~mask[std::size_t(e)], held[std::size_t(e)] & ~mask[std::size_t(e)])
        << "element " << e << ": a bit the row does not show";
}

INSTANTIATE_TEST_SUITE_P(EveryGroup, StepImage, ::testing::ValuesIn(kRowValues),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
