// The parameter row: the test mode, the buttons and options shown, and their captions.

#include "threshold/threshold_row.h"
#include "threshold_fixture.h"

namespace {

using W = ThresholdWindowModel;

// The row's labels that the row sets (mode_label, "Mode", always shows).
std::vector<int> labels_shown(const W& w) {
  std::vector<int> out;
  for (int n : {1, 3, 4, 5, 6, 7, 8})
    if (w[W::label(n)].visible) out.push_back(n);
  return out;
}

std::string cap(const W& w, ThrCtl c) {
  return w[c].visible ? w[c].caption.trimmed().toStdString() : "-";
}

TEST(ThresholdTestMode, MapsEveryModeAndIsIdempotent) {
  struct Case {
    int family;
    int mode;
    int test;
  };
  const Case cases[] = {{12, 14, 8}, {12, 15, 9}, {12, 9, 9}, {24, 18, 8}, {21, 24, 4}, {21, 20, 0},
                        {28, 25, 0}, {13, 24, 4}, {2, 8, 0},  {13, 5, 4},  {2, 19, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(thr_test_mode(c.family, c.mode), c.test) << c.family << " " << c.mode;
    EXPECT_EQ(thr_test_mode(c.family, c.test), c.test);
  }
}

TEST_F(ThresholdTest, DualRateResponsiveInDDDRShowsTheWholeRow) {
  implant(12);
  st.par.mode_idx = 14;
  open();
  EXPECT_EQ(st.par.mode_idx, 8);
  EXPECT_EQ(labels_shown(w), (std::vector<int>{1, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(cap(w, ThrCtl::pulse_width_row), host.captions["ventricular_pulse_width_button"].trimmed().toStdString());  // chamber 1
  EXPECT_EQ(cap(w, ThrCtl::upper_rate_row), host.captions["upper_rate_button"].trimmed().toStdString());
  EXPECT_TRUE(w[ThrCtl::chamber_list].visible);
  EXPECT_EQ(w.chamber, 1);
  run.chamber_clicked(0);
  EXPECT_EQ(cap(w, ThrCtl::amplitude_row), host.captions["amplitude_button"].trimmed().toStdString());
  EXPECT_EQ(cap(w, ThrCtl::sensitivity_row), host.captions["sensitivity_button"].trimmed().toStdString());
}

TEST_F(ThresholdTest, VDDAtTheAtriumOffersOnlySensitivity) {
  implant(24);
  st.par.mode_idx = 15;
  open();
  EXPECT_EQ(st.par.mode_idx, 9);
  run.chamber_clicked(0);
  EXPECT_EQ(labels_shown(w), (std::vector<int>{1, 3, 4, 5, 7, 8}));
  EXPECT_EQ(cap(w, ThrCtl::sensitivity_row), host.captions["sensitivity_button"].trimmed().toStdString());
  for (ThrCtl c : {ThrCtl::pulse_width_row, ThrCtl::amplitude_row, ThrCtl::sensed_av_delay_row, ThrCtl::upper_rate_row,
                   ThrCtl::amplitude_option, ThrCtl::pulse_width_option})
    EXPECT_FALSE(w[c].visible);
  EXPECT_TRUE(w[ThrCtl::sensitivity_option].visible);
  // Amplitude stays selected but is not offered: Start is refused.
  EXPECT_EQ(run.on_start_step_clicked(), StepEnd::Refused);
}

TEST_F(ThresholdTest, SingleChamberRowsUseTheFirstChannel) {
  implant(13);
  st.par.mode_idx = 24;  // AATR
  open();
  EXPECT_EQ(st.par.mode_idx, 4);
  EXPECT_EQ(labels_shown(w), (std::vector<int>{1, 3, 4, 5}));
  EXPECT_EQ(cap(w, ThrCtl::pulse_width_row), host.captions["pulse_width_button"].trimmed().toStdString());
  EXPECT_FALSE(w[ThrCtl::chamber_list].visible);
  EXPECT_EQ(w.chamber, -1);
}

TEST_F(ThresholdTest, PlusSingleChamberInAAIUsesTheVentricularButtons) {
  implant(16);
  st.par.mode_idx = 4;
  open();
  EXPECT_EQ(cap(w, ThrCtl::amplitude_row), host.captions["ventricular_amplitude_button"].trimmed().toStdString());
  EXPECT_FALSE(w[ThrCtl::chamber_list].visible);
  EXPECT_EQ(w.chamber, 1);  // hidden, index kept
}

TEST_F(ThresholdTest, LeftVentricleRowOfABiventricularImplant) {
  implant(21);
  st.par.mode_idx = 8;
  st.par.biv_on = -1;
  open();
  ASSERT_EQ(w.chamber_items.size(), 3);
  run.chamber_clicked(2);
  EXPECT_EQ(cap(w, ThrCtl::amplitude_row), host.captions["lv_amplitude_button"].trimmed().toStdString());
  EXPECT_EQ(cap(w, ThrCtl::pulse_width_row), host.captions["lv_pulse_width_button"].trimmed().toStdString());
  EXPECT_EQ(cap(w, ThrCtl::sensitivity_row), host.captions["ventricular_sensitivity_button"].trimmed().toStdString());
  EXPECT_FALSE(w[ThrCtl::sensitivity_option].visible);
}

TEST_F(ThresholdTest, BiventricularOffOffersTwoChambers) {
  implant(21);
  st.par.biv_on = 0;
  open();
  EXPECT_EQ(w.chamber_items, (QStringList{"Atrium", "Ventricle"}));
  run.chamber_clicked(2);  // not in the list: ignored
  EXPECT_EQ(w.chamber, 1);
}

TEST_F(ThresholdTest, DualChamberRowFollowsTheImplantsProgrammedMode) {
  // The mode list's index, with the mode code the image carries for it.
  struct Case {
    int mode;  // VVI 0, VOO 1, VVT 2, OVO 3, AAI 4, AOO 5, AAT 6, DDD 8, VDD 9, DOO 10, DDI 11
    int code;
    std::vector<int> labels;
    bool start;
  };
  const Case cases[] = {{0, 16, {1, 3, 4, 5}, true},
                        {1, 24, {1, 3, 4}, true},
                        {4, 0, {1, 3, 4, 5}, true},
                        {5, 8, {1, 3, 4}, true},
                        {8, 48, {1, 3, 4, 5, 6, 7, 8}, true},
                        {10, 40, {1, 3, 4, 6}, true},
                        {9, 33, {1, 3, 4, 5, 7, 8}, true},
                        {11, 34, {1, 3, 4, 5, 6}, true},
                        {3, 36, {5}, true},
                        {2, 20, {}, false},
                        {6, 4, {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    implant(8);
    W fresh;
    w = fresh;
    st.pm.mode_idx = c.mode;
    // A mode picked on the screen and not programmed: the test runs in the implant's mode.
    st.par.mode_idx = c.mode == 8 ? 0 : 8;
    const int working = st.par.mode_idx;
    st.thr_test_open = true;
    run.load();
    EXPECT_EQ(st.param_buf[24] & 63, c.code);
    EXPECT_EQ(st.par.mode_idx, working);  // the dual-chamber families keep their mode
    EXPECT_EQ(labels_shown(w), c.labels);
    EXPECT_EQ(w[ThrCtl::start_button].enabled, c.start);
    EXPECT_EQ(w[ThrCtl::rate_row].visible, !c.labels.empty() && c.labels[0] == 1);
  }
}

// 5..8, 10 programmed in a one-chamber mode: the chamber box goes, and the row, the value a step
// lowers, the step's text and the row's pickers all name that chamber; in the two-chamber modes
// they follow the box.
TEST_F(ThresholdTest, DualChamberOneChamberModesNameTheirChamberEverywhere) {
  struct Case {
    int family;
    int mode;     // programmed: VVI 0, VOO 1, AAI 4, AOO 5, DDD 8, DDI 11
    int chamber;  // as the box leaves it after loading
    bool box;
  };
  const Case cases[] = {{5, 4, 0, false}, {6, 5, 0, false}, {7, 4, 0, false}, {8, 4, 0, false},
                        {10, 5, 0, false}, {7, 0, 1, false}, {8, 1, 1, false}, {6, 8, 1, true},
                        {10, 11, 1, true}};
  for (const Case& c : cases) {
    for (ThrOption o : {ThrOption::PulseWidth, ThrOption::Sensitivity, ThrOption::Amplitude}) {
      SCOPED_TRACE(c.family * 1000 + c.mode * 10 + int(o));
      implant(c.family);
      st.pm.mode_idx = c.mode;
      w = ThresholdWindowModel();
      open();
      ThresholdWindowModel& win = w;
      run.option_clicked(o);
      EXPECT_EQ(win.chamber, c.chamber);
      EXPECT_EQ(win[ThrCtl::chamber_list].visible, c.box);
      const ThrCtl row = o == ThrOption::PulseWidth ? ThrCtl::pulse_width_row
                         : o == ThrOption::Sensitivity ? ThrCtl::sensitivity_row
                                                       : ThrCtl::amplitude_row;
      if (!win[row].visible) continue;  // AOO, VOO: no sensitivity
      const bool ventricle = c.chamber == 1;
      const std::string shown(win[row].source);
      EXPECT_EQ(shown.rfind("ventricular_", 0) == 0, ventricle) << shown;
      // The value a step lowers is the one shown.
      int* lowered = lowered_index(st, o, win.chamber);
      if (o == ThrOption::PulseWidth) {
        EXPECT_EQ(lowered, ventricle ? &st.par.pw_v_idx : &st.par.pw_a_idx);
      }
      if (o == ThrOption::Sensitivity) {
        EXPECT_EQ(lowered, ventricle ? &st.par.sens_v_idx : &st.par.sens_a_idx);
      }
      step_text_from_caption(st, host, win);
      EXPECT_EQ(st.thr.step_text, host.captions[shown].trimmed());
      // Its picker edits the value shown.
      const auto picker = row_button_click(st, win, row, "DDD", "Rate", {});
      ASSERT_TRUE(picker);
      EXPECT_EQ(picker->selector_value, ventricle ? 1 : 0);
    }
  }
}

TEST_F(ThresholdTest, PulseWidthAfterSensitivityHidesAndClearsAutomatic) {
  implant(2);
  open();
  run.option_clicked(ThrOption::Sensitivity);
  EXPECT_EQ(st.par.sens_a_idx, 7);  // the one channel's least sensitive setting
  run.auto_clicked(true);
  EXPECT_EQ(st.thr.found_txt, "NO");
  run.option_clicked(ThrOption::PulseWidth);
  EXPECT_FALSE(w[ThrCtl::automatic_box].visible);
  EXPECT_FALSE(w[ThrCtl::automatic_box].value);
  EXPECT_FALSE(st.thr.auto_on);
}

TEST(ThresholdStartingSensitivity, ByFamilyAndChamber) {
  struct Case {
    int family;
    int chamber;
    int a;
    int v;
  };
  const Case cases[] = {{21, 0, 15, 0}, {28, 1, 0, 15}, {21, 2, 0, 0}, {16, 0, 0, 15},
                        {19, 2, 0, 15}, {12, 0, 7, 0},  {24, 1, 0, 7}, {24, 2, 0, 0},
                        // The channel the test lowers: the single-chamber families' one
                        // channel lives in the atrial fields; 5..8, 10 follow the chamber.
                        {2, -1, 7, 0},  {25, -1, 7, 0}, {7, 0, 7, 0},  {7, 1, 0, 7}};
  for (const Case& c : cases) {
    ProgramState st;
    st.model_code = c.family;
    set_starting_sensitivity(st, c.chamber);
    EXPECT_EQ(st.par.sens_a_idx, c.a) << c.family << " " << c.chamber;
    EXPECT_EQ(st.par.sens_v_idx, c.v) << c.family << " " << c.chamber;
  }
}

TEST(ThresholdLoweredIndex, ByGroupOptionAndChamber) {
  ProgramState st;
  ParamSet& p = st.par;
  struct Case {
    int family;
    int mode;
    ThrOption o;
    int chamber;
    int* expected;
  };
  const Case cases[] = {
      {7, 0, ThrOption::Amplitude, 1, nullptr},
      {7, 0, ThrOption::PulseWidth, 0, &p.pw_a_idx},
      {7, 0, ThrOption::Sensitivity, 1, &p.sens_v_idx},
      {2, 0, ThrOption::Amplitude, -1, &p.amp_a_idx},
      {13, 4, ThrOption::Sensitivity, -1, &p.sens_a_idx},
      {12, 8, ThrOption::Amplitude, 1, &p.amp_v_idx},
      {21, 8, ThrOption::Amplitude, 2, &p.amp_lv_idx},
      {21, 8, ThrOption::PulseWidth, 2, &p.pw_lv_idx},
      {21, 0, ThrOption::PulseWidth, 0, &p.pw_v_idx},
      {28, 4, ThrOption::Sensitivity, 1, &p.sens_v_idx},
      {28, 8, ThrOption::Sensitivity, 2, nullptr},
      {24, 9, ThrOption::PulseWidth, 0, &p.pw_a_idx},
  };
  for (const Case& c : cases) {
    st.model_code = c.family;
    p.mode_idx = c.mode;
    EXPECT_EQ(lowered_index(st, c.o, c.chamber), c.expected) << c.family << " " << c.chamber;
  }
}

}  // namespace
