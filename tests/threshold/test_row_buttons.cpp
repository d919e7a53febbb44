// The row buttons' pickers: selector by family, mode and chamber; rate picker; AV delays.

#include <gtest/gtest.h>

#include "threshold/row_buttons.h"

using pickers::PickerKind;

namespace {

struct Opened {
  PickerKind picker;
  int selector;
};

// Clicks one row button on a fresh state, so no case inherits a selector from an earlier one.
// Besides returning the result, it checks that the selector value was also stored in the state
// field which the result names.
Opened open(int family, int mode, int chamber, ThrCtl button) {
  ProgramState st;
  st.model_code = family;
  st.par.mode_idx = mode;
  ThresholdWindowModel w;
  w.chamber = chamber;
  const auto r = row_button_click(st, w, button, "DDD", "Rate", {});
  EXPECT_TRUE(r.has_value());
  // An opened picker leaves -1 here; a refused click leaves 0, as SensedDelayOnlyInVDD checks.
  EXPECT_EQ(st.thr_grid_refresh, -1);
  if (r && r->selector == PickerSelector::sel_amp) { EXPECT_EQ(st.sel_amp, r->selector_value); }
  if (r && r->selector == PickerSelector::sel_pw) { EXPECT_EQ(st.sel_pw, r->selector_value); }
  if (r && r->selector == PickerSelector::sel_sens) { EXPECT_EQ(st.sel_sens, r->selector_value); }
  // The fallback selector -1 matches no expected value in the tables, so a missing picker fails
  // the caller's comparison as well.
  return r ? Opened{r->picker, r->selector_value} : Opened{PickerKind::Frt, -1};
}

// The chamber alone does not decide the selector. Family 24 in mode 4 gives 0 although chamber 1
// is chosen, and family 19 in mode 0 gives 1 although chamber 0 is. Family 6 in mode 8 differs by
// row: only the pulse width follows chamber 1. With no chamber (-1) the selector is 0.
TEST(ThresholdRowButtons, ChannelSelectorsByFamily) {
  struct Case {
    int family;
    int mode;
    int chamber;
    int amp;
    int pw;
    int sens;
  };
  const Case cases[] = {
      {12, 8, 1, 1, 1, 1}, {21, 8, 2, 2, 2, 2}, {24, 4, 1, 0, 0, 0}, {28, 0, 1, 1, 1, 1},
      {16, 4, 1, 1, 1, 1}, {19, 0, 0, 1, 1, 1}, {6, 8, 1, 0, 1, 0},  {6, 4, 1, 0, 0, 0},
      {5, 8, 1, 0, 0, 0},  {7, 8, 1, 0, 0, 0},  {2, 0, -1, 0, 0, 0}, {12, 8, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Packs the case into one number for the failure message: family 21, mode 8, chamber 2 reads
    // 2182.
    SCOPED_TRACE(c.family * 100 + c.mode * 10 + c.chamber);
    EXPECT_EQ(open(c.family, c.mode, c.chamber, ThrCtl::amplitude_row).selector, c.amp);
    EXPECT_EQ(open(c.family, c.mode, c.chamber, ThrCtl::pulse_width_row).selector, c.pw);
    EXPECT_EQ(open(c.family, c.mode, c.chamber, ThrCtl::sensitivity_row).selector, c.sens);
  }
}

// Family 8 alone in this table sets a picker height; 0 is expected for the others. The selector is
// checked in the result and in the state, since both must agree.
TEST(ThresholdRowButtons, RatePickerByFamily) {
  struct Case {
    int family;
    PickerKind picker;
    int selector;
    int height;
  };
  const Case cases[] = {{8, PickerKind::Frtms, 0, 3705}, {12, PickerKind::Frtms, 0, 0},
                        {27, PickerKind::Frtms, 0, 0},   {21, PickerKind::Frt, 20, 0},
                        {2, PickerKind::Frt, 0, 0},      {11, PickerKind::Frt, 0, 0}};
  for (const Case& c : cases) {
    ProgramState st;
    st.model_code = c.family;
    const auto r = row_button_click(st, {}, ThrCtl::rate_row, "VVI", "Rate", {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->picker, c.picker) << c.family;
    EXPECT_EQ(r->selector, PickerSelector::sel_param);
    EXPECT_EQ(r->selector_value, c.selector) << c.family;
    EXPECT_EQ(st.sel_param, c.selector) << c.family;
    EXPECT_EQ(r->height_twips, c.height) << c.family;
    EXPECT_EQ(r->caption, "Rate (BPM)");
  }
}

// The mode comes from the caption argument here, as the state's mode index is never set. The
// refused click must be made first: once a picker has opened, the refresh flag no longer shows
// that a refusal left it alone.
TEST(ThresholdRowButtons, SensedDelayOnlyInVDD) {
  ProgramState st;
  st.model_code = 7;
  EXPECT_FALSE(row_button_click(st, {}, ThrCtl::sensed_av_delay_row, "DDD", "Rate", {}));
  EXPECT_EQ(st.thr_grid_refresh, 0);
  const auto r = row_button_click(st, {}, ThrCtl::sensed_av_delay_row, "VDD", "Rate", {});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->picker, PickerKind::av_delay_picker);
  EXPECT_EQ(r->selector_value, 1);
  EXPECT_EQ(r->setup, PickerSetup::sensed_av_delay);
  EXPECT_TRUE(r->owner_main);
  const auto p = row_button_click(st, {}, ThrCtl::paced_av_delay_row, "DDD", "Rate", {});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->selector_value, 0);
  EXPECT_EQ(p->setup, PickerSetup::paced_av_delay);
}

// The inputs differ from each other so that a dropped or swapped term changes a sum. The panel's
// left is in pixels and is scaled, 10 x 15 = 150, giving 1161 in all; its top is added as it is,
// giving 3180.
TEST(ThresholdRowButtons, PlacedBesideTheClick) {
  ProgramState st;
  st.model_code = 2;
  PickerPlace pl;
  pl.mouse_x = 3;
  pl.mouse_y = 4;
  pl.window_left = 1000;
  pl.window_top = 2000;
  pl.button_left = 8;
  pl.button_top = 56;
  pl.twips_px_x = 15;
  pl.fpar_left = 10;
  pl.fpar_top = 500;
  pl.tb1_height = 420;
  const auto r = row_button_click(st, {}, ThrCtl::amplitude_row, "VVI", "Rate", pl);
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->left, 3 + 1000 + 8 + 150);
  EXPECT_FLOAT_EQ(r->top, 200 + 4 + 2000 + 56 + 420 + 500);
  const auto u = row_button_click(st, {}, ThrCtl::upper_rate_row, "VVI", "Rate", pl);
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->upper_rate_handler);
  EXPECT_FALSE(row_button_click(st, {}, ThrCtl::mode_row, "VVI", "Rate", pl));
}

}  // namespace
