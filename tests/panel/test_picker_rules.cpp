// The red marks of the pickers and their openers, case by case at the rules' boundaries.

#include <gtest/gtest.h>

#include <set>

#include "common/lang_strings.h"
#include "panel/picker_rules.h"

using namespace panel;
using pickers::Ink;
using pickers::OpenRequest;
using pickers::PickerKind;
using pickers::PickerModel;

namespace {

struct Host : pickers::PickerHost {
  explicit Host(const ProgramState& s) : st(s) {}
  const ProgramState& st;
  void update_screen() override {}
  std::string text(int n) const override { return load_lang_string(st, n).toStdString(); }
};

class RulesTest : public ::testing::Test {
 protected:
  // An implant read: its values are marked as held.
  RulesTest() { st.serial_no = 4660; }
  // Opens the picker and returns the buttons painted red.
  std::set<int> red(PickerKind k, int sel, int family, int mode) {
    st.model_code = family;
    st.par.mode_idx = mode;
    const auto& v = model.open(OpenRequest(k, sel));
    std::set<int> out;
    for (std::size_t i = 0; i < v.buttons.size(); ++i)
      if (v.buttons[i].visible && v.buttons[i].ink == Ink::Red) out.insert(static_cast<int>(i));
    return out;
  }
  static std::set<int> range(int from, int to) {
    std::set<int> s;
    for (int i = from; i <= to; ++i) s.insert(i);
    return s;
  }

  ProgramState st;
  PanelModel pm;
  Host host{st};
  PanelPickerRules rules{pm};
  PickerModel model{st, host, &rules};
};

TEST_F(RulesTest, Blanking) {
  st.par.pavi_idx = 0;  // 20 ms: shorter than every blanking + 20
  EXPECT_EQ(red(PickerKind::Fbl, 0, 12, 8), range(0, 3));
  st.par.pavi_idx = 3;  // 65 ms: DDI is red where 65 < tag, that is 68
  EXPECT_EQ(red(PickerKind::Fbl, 0, 12, 11), std::set<int>{3});
  st.par.am_a_on = 1;
  EXPECT_EQ(red(PickerKind::Fbl, 0, 12, 0), range(0, 2));
}

TEST_F(RulesTest, RefractoryOpeners) {
  // Six families, AAT, upper rate 130 bpm: P = 461; 475 and 500 red, 450 not.
  st.par.urate_idx = 25;
  EXPECT_EQ(red(PickerKind::Frf, 0, 12, 6), (std::set<int>{11, 12}));

  // Dual chamber DDD: Q = P(120) + 3 = 503; tag + 150 > 503 from tag 367 (button 11) on.
  pm[Ctl::upper_rate_button].caption = "120 BPM";
  pm[Ctl::sensed_av_delay_button].caption = "150 ms";
  pm[Ctl::pvarp_button].caption = "500 ms";
  st.par.dyn_avi_on = 0;
  EXPECT_EQ(red(PickerKind::Frf, 0, 6, 8), range(11, 15));
  pm[Ctl::upper_rate_button].visible = false;  // the Q rule still reads the hidden caption
  EXPECT_EQ(red(PickerKind::Frf, 0, 6, 8), range(11, 15));
  pm[Ctl::upper_rate_button].visible = true;

  // Ventricular refractory, dual chamber, upper rate 140 (428.57 ms): caption 422 blue, 438 red.
  pm[Ctl::upper_rate_button].caption = "140 BPM";
  EXPECT_EQ(red(PickerKind::Frf, 1, 6, 0), std::set<int>{15});

  // Six families, VDD, UR 120 (500 ms), SAVD 170: 325 blue, 350 to 500 red.
  st.par.urate_idx = 20;
  st.par.savi_idx = 10;
  EXPECT_EQ(red(PickerKind::Frf, 1, 12, 9), range(6, 12));

  // PVARP, six families, DDD, ARef 300: 200 to 275 red (and 500 by the upper rate).
  st.par.savi_idx = 0;
  st.par.refr_a_idx = 4;
  EXPECT_EQ(red(PickerKind::Frf, 2, 12, 8), (std::set<int>{0, 1, 2, 3, 12}));
  EXPECT_EQ(red(PickerKind::Frf, 2, 12, 11), std::set<int>{});  // no ARef rule in DDI

  // PVARP, dual chamber VDD: atrial refractory tag 258, sensed AV 170, upper rate 150 (400):
  // 170 + 258 > 400, every button red whatever its value.
  pm[Ctl::sensed_av_delay_button].caption = "170 ms";
  pm[Ctl::upper_rate_button].caption = "150 BPM";
  pm[Ctl::refractory_button].caption = "100 ms";
  pm[Ctl::rate_ms_button].caption = "2000 ms";
  st.par.pvarp_idx = 0;
  EXPECT_EQ(red(PickerKind::Frf, 2, 6, 9), range(0, 15));
  pm[Ctl::upper_rate_button].caption = "120 BPM";  // 500: only the other rules
  EXPECT_EQ(red(PickerKind::Frf, 2, 6, 9), std::set<int>{});
}

TEST_F(RulesTest, UpperRateOpeners) {
  // Six families, AAT, ARef 350: P(172) = 348, so 172 to 180 red, 170 not.
  st.par.refr_a_idx = 6;
  EXPECT_EQ(red(PickerKind::Furd, 7, 12, 6), range(46, 50));

  // DDD with the trigger rate at 120 bpm: 116 and above red.
  st.par.refr_a_idx = 0;
  st.par.at_on = 1;
  st.par.at_rate_idx = 20;
  const auto ddd = red(PickerKind::Furd, 7, 12, 8);
  EXPECT_TRUE(ddd.count(18));   // 116
  EXPECT_FALSE(ddd.count(17));  // 114

  // Dual chamber DDD: refractory_button 250 + sensed_av_delay_button 200 = 450 against Q: 136, 141, 147 red, 132 not.
  st.par.at_on = 0;
  st.par.dyn_avi_on = 0;
  pm[Ctl::refractory_button].caption = "250 ms";
  pm[Ctl::sensed_av_delay_button].caption = "200 ms";
  const auto dual = red(PickerKind::Furd, 1, 5, 8);
  EXPECT_EQ(dual, range(36, 38));

  // Single chamber: refractory_button 336 and a basic rate of 80: 179, 183 red (period), 78, 80 red (rate).
  pm[Ctl::refractory_button].caption = "336 ms";
  st.par.rate_idx = 24;
  EXPECT_EQ(red(PickerKind::furs, 1, 2, 0), (std::set<int>{0, 1, 26, 27}));

  // Trigger rate, family 24: basic 70, upper 130: 80 to 134 red; DDDR with 140 adds up to 144.
  st.par.rate_idx = 20;
  st.par.urate_idx = 25;
  EXPECT_EQ(red(PickerKind::Furd, 17, 24, 8), range(0, 27));
  st.par.rr_urate_idx = 30;
  EXPECT_EQ(red(PickerKind::Furd, 17, 24, 14), range(0, 32));

  // Dynamic rates of family 8 with upper_rate_mode_button on: codes below the second limit (40) are red, and
  // rates below the basic rate; with upper_rate_mode_button "OFF" nothing is red.
  pm[Ctl::upper_rate_mode_button].caption = "2:1 Block";
  st.par.dyn_rate2 = 40;
  st.par.rate_idx = 30;
  auto expect = range(24, 38);
  for (int i = 0; i <= 14; ++i) expect.insert(i);
  EXPECT_EQ(red(PickerKind::Furd, 5, 8, 8), expect);
  pm[Ctl::upper_rate_mode_button].caption = "OFF";
  EXPECT_EQ(red(PickerKind::Furd, 5, 8, 8), std::set<int>{});

  // Night start after day start: hours up to the day hour red.
  st.par.day_hour = 7;
  EXPECT_EQ(red(PickerKind::furs, 22, 21, 8), range(0, 7));
}

TEST_F(RulesTest, RateInMilliseconds) {
  // Family 12 DOO, paced AV 305: 108 bpm (555 ms) red in bpm view only.
  st.par.pavi_idx = 19;
  st.par.at_rate_idx = 50;
  st.par.urate_idx = 50;
  st.par.rr_urate_idx = 50;
  EXPECT_TRUE(red(PickerKind::Frtms, 0, 12, 10).count(39));
  EXPECT_FALSE(red(PickerKind::Frtms, 2, 12, 10).count(39));

  // Family 12 DDD, upper rate 100: 100 bpm (button 35) and up red.
  st.par.pavi_idx = 0;
  st.par.urate_idx = 10;
  const auto ddd = red(PickerKind::Frtms, 0, 12, 8);
  EXPECT_TRUE(ddd.count(35));
  EXPECT_FALSE(ddd.count(34));
  // ... and with the trigger rate at 80 bpm, 76 bpm (button 23) and up.
  st.par.at_rate_idx = 0;
  EXPECT_EQ(*red(PickerKind::Frtms, 0, 12, 8).begin(), 23);

  // Family 12 rate hysteresis 12 bpm: 30 to 40 bpm red.
  st.par.at_rate_idx = 50;
  st.par.urate_idx = 50;
  st.rate_hyst_on = -1;
  st.par.hyst_idx = 3;
  EXPECT_EQ(red(PickerKind::Frtms, 2, 12, 0), range(0, 5));
  st.rate_hyst_on = 0;

  // Family 13 VVI, refractory 500: only 120 bpm (500 ms).
  st.par.refr_a_idx = 20;
  st.par.urate_idx = 44;
  EXPECT_EQ(red(PickerKind::Frtms, 0, 13, 0), std::set<int>{44});

  // Family 5, dynamic AV on, first limit 50: buttons 29 to 50 red.
  st.par.dyn_avi_on = -1;
  st.par.dyn_rate1 = 50;
  EXPECT_EQ(red(PickerKind::Frtms, 0, 5, 0), range(29, 50));
}

TEST_F(RulesTest, RateInBeatsPerMinute) {
  // Rate-drop limits: plus family, intervention rate 0: upper limits from index 25 red.
  st.par.rdrop_rate_idx = 0;
  st.par.rdrop_lower_idx = 5;
  const auto up = red(PickerKind::Frt, 9, 16, 0);
  EXPECT_TRUE(up.count(25));
  EXPECT_FALSE(up.count(24));
  EXPECT_EQ(red(PickerKind::Frt, 9, 9, 0).count(24), 1u);

  // Night list: a night rate not below the basic rate is red.
  st.par.rate_idx = 10;
  st.par.urate_idx = 50;
  st.par.rr_urate_idx = 50;
  st.par.at_rate_idx = 50;
  const auto night = red(PickerKind::Frt, 21, 21, 0);
  EXPECT_TRUE(night.count(10));
  EXPECT_FALSE(night.count(9));

  // Single chamber AAT with the upper rate 100 on the panel: 100 bpm and up red.
  pm[Ctl::mode_button].caption = "AAT";
  pm[Ctl::upper_rate_button].caption = "100 BPM";
  st.par.rate_idx = 14;
  const auto s = red(PickerKind::Frt, 0, 2, 6);
  EXPECT_TRUE(s.count(34));   // 100
  EXPECT_FALSE(s.count(33));  // 99
}

TEST_F(RulesTest, CountsAndRateDrop) {
  st.par.rdrop_det2_idx = 2;
  st.pm.rdrop_det1_idx = 1;
  st.par.rdrop_det1_idx = 5;
  const auto& v = model.open(OpenRequest(PickerKind::Frmbeats, 11));
  (void)v;
  EXPECT_EQ(red(PickerKind::Frmbeats, 11, 9, 0), (std::set<int>{0, 2}));  // the implant's 2 stays black
  EXPECT_TRUE(model.view().buttons[1].implant_mark);
  EXPECT_EQ(model.view().buttons[1].ink, Ink::Black);
  st.par.rdrop_det1_idx = 4;
  EXPECT_EQ(red(PickerKind::Frmbeats, 12, 9, 0), range(4, 6));

  st.par.rdrop_upper_idx = 30;
  EXPECT_EQ(red(PickerKind::frdrt, 8, 16, 0), range(0, 5));
  EXPECT_EQ(red(PickerKind::frdrt, 8, 9, 0), range(0, 6));
}

TEST_F(RulesTest, Hysteresis) {
  // Single chamber at 32 bpm (1875 ms): 10 % and more exceed 1992 ms, both columns.
  st.par.rate_idx = 0;
  EXPECT_EQ(red(PickerKind::fhy, 0, 2, 0), (std::set<int>{2, 3, 4, 7, 8, 9}));
  // Rate responsive single chamber: a hysteresis above the basic rate's index.
  st.par.rate_idx = 5;
  EXPECT_EQ(red(PickerKind::fhy, 0, 25, 0), range(6, 20));
  // Six families, rate hysteresis at 40 bpm: more than 2 steps of 4 fall below 30.
  st.rate_hyst_on = -1;
  EXPECT_EQ(red(PickerKind::fhy, 0, 12, 0), range(3, 15));
}

TEST_F(RulesTest, AvDelays) {
  // Family 12 DOO at 120 bpm (500 ms): 260 ms and longer red, 245 not.
  st.par.rate_idx = 45;
  st.par.urate_idx = 50;
  EXPECT_EQ(red(PickerKind::av_delay_picker, 0, 12, 10), range(16, 22));

  // Family 21 VV delay with biventricular pacing and ventricular AM: beyond 10 ms red.
  st.par.rate_idx = 0;
  st.par.biv_on = -1;
  st.par.am_v_on = 1;
  EXPECT_EQ(red(PickerKind::av_delay_picker, 8, 21, 0), range(2, 7));

  // Dynamic AV first step: not below the second step, not above the paced delay.
  st.par.pavi_idx = 10;
  st.par.dyn_avi1_idx = 4;
  st.pm.savi_idx = 1;  // the implant's own value shows black even where it breaks the order
  auto expect = std::set<int>{0, 2, 3};
  for (int i = 11; i <= 14; ++i) expect.insert(i);
  const auto dyn = red(PickerKind::av_delay_picker, 5, 6, 8);
  for (int i = 0; i <= 14; ++i) EXPECT_EQ(dyn.count(i), expect.count(i)) << i;
  EXPECT_EQ(model.view().buttons[1].ink, Ink::Black);
}

}  // namespace
