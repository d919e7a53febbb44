// The active-button highlight, the remembered secondary window and the load-time tables.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "mainwin/core/active_control.h"
#include "mainwin/core/fixed_tables.h"

namespace {

using C = Ctl;

// The panel model's controls plus a few window-layer controls and windows.
class FakeWindows : public PanelControlRegistry {
 public:
  // These three ids must differ from every ctrl_id() of a panel control. kind() tests for them
  // first and would hide the real control's kind.
  static constexpr CtrlId kStrip = 1000;   // a picture box
  static constexpr CtrlId kLog = 1001;     // the log grid
  static constexpr CtrlId kLongevityButton = 1002;  // a flat button of another window

  explicit FakeWindows(PanelModel& pm) : PanelControlRegistry(pm) {}

  bool main_maximised() const override { return maximised; }
  FocusKind kind(CtrlId c) const override {
    if (c == kStrip) return FocusKind::PictureBox;
    if (c == kLog) return FocusKind::Grid;
    if (c == kLongevityButton) return FocusKind::FlatButton;
    return PanelControlRegistry::kind(c);
  }
  QString name(CtrlId c) const override {
    if (c == kLongevityButton) return QStringLiteral("lfrate");
    return PanelControlRegistry::name(c);
  }
  // Records the highlight of the other window's button, which the tests cannot read from pm, then
  // forwards every id so that panel buttons still update the model.
  void set_option_button(CtrlId c, bool on) override {
    if (c == kLongevityButton) other_highlight = on;
    PanelControlRegistry::set_option_button(c, on);
  }
  void set_but_sel(CtrlId c, bool on) override { PanelControlRegistry::set_but_sel(c, on); }

  // at() throws for an id missing from the map, so a test using a new window must list it in
  // windows first.
  QString window_name(WinId w) const override { return windows.at(w); }
  // A window without an entry in visible counts as hidden. The count() test comes first so that
  // at() cannot throw for it.
  bool window_visible(WinId w) const override { return visible.count(w) && visible.at(w); }
  // Keeps the order of unloading for the tests to compare, and marks the window hidden so that
  // later visibility queries see it as closed.
  void unload_window(WinId w) override {
    unloaded.push_back(w);
    visible[w] = false;
  }

  bool maximised = true;
  bool other_highlight = false;
  std::map<WinId, QString> windows = {{0, QStringLiteral("fmd")},   {1, QStringLiteral("Fam")},
                                      {2, QStringLiteral("av_delay_picker")},   {3, QStringLiteral("Fthr")},
                                      {4, QStringLiteral("fmsg")},  {5, QStringLiteral("Fbbord")}};
  std::map<WinId, bool> visible;
  std::vector<WinId> unloaded;
};

// lit() and dark() are not opposites. A button with only one of its two flags set satisfies
// neither, so a half-finished update fails whichever check is used.
bool lit(const PanelModel& pm, Ctl c) { return pm[c].option_button && pm[c].but_sel; }
bool dark(const PanelModel& pm, Ctl c) { return !pm[c].option_button && !pm[c].but_sel; }

class Highlight : public ::testing::Test {
 protected:
  PanelModel pm;
  // reg refers to pm, so pm has to stay declared above it. GoogleTest builds a new fixture for
  // each test, so no highlight carries over.
  FakeWindows reg{pm};
  ActiveState st;
};

TEST_F(Highlight, MovesWithTheClickedButtonAndStaysOnASecondClick) {
  chk_active_ctrl(reg, st, ctrl_id(C::rate_bpm_button));
  EXPECT_TRUE(lit(pm, C::rate_bpm_button));
  chk_active_ctrl(reg, st, ctrl_id(C::amplitude_button));
  EXPECT_TRUE(dark(pm, C::rate_bpm_button));
  EXPECT_TRUE(lit(pm, C::amplitude_button));
  // The button is already the active one here. Clearing the old highlight after setting the new
  // one would leave it dark.
  chk_active_ctrl(reg, st, ctrl_id(C::amplitude_button));
  EXPECT_TRUE(lit(pm, C::amplitude_button));
  EXPECT_EQ(st.active_ctrl, ctrl_id(C::amplitude_button));
}

TEST_F(Highlight, ArrayElementsShareTheirName) {
  chk_active_ctrl(reg, st, ctrl_id(C::dynamic_av_delay_0));
  // Moving between two elements of the same name does not clear the first, so both are lit while
  // active_ctrl moves on to element 1. The next click therefore darkens element 1 alone.
  chk_active_ctrl(reg, st, ctrl_id(C::dynamic_av_delay_1));
  EXPECT_TRUE(lit(pm, C::dynamic_av_delay_0));
  EXPECT_TRUE(lit(pm, C::dynamic_av_delay_1));
  chk_active_ctrl(reg, st, ctrl_id(C::pulse_width_button));
  EXPECT_TRUE(lit(pm, C::dynamic_av_delay_0));  // only the remembered element loses it
  EXPECT_TRUE(dark(pm, C::dynamic_av_delay_1));
}

TEST_F(Highlight, StripOrLogRemovesItAndHighlightsNothing) {
  // The second pass begins with upper_rate_button still remembered although it is dark, because
  // the strip click of the first pass left active_ctrl alone.
  for (CtrlId other : {FakeWindows::kStrip, FakeWindows::kLog}) {
    chk_active_ctrl(reg, st, ctrl_id(C::upper_rate_button));
    chk_active_ctrl(reg, st, other);
    EXPECT_TRUE(dark(pm, C::upper_rate_button));
    EXPECT_EQ(st.active_ctrl, ctrl_id(C::upper_rate_button));
  }
}

TEST_F(Highlight, KeepFlagClearsTheHighlightAndItself) {
  chk_active_ctrl(reg, st, ctrl_id(C::mode_button));
  st.keep_active_ctrl = true;  // a toolbar or status bar click; focus still on mode_button
  chk_active_ctrl(reg, st, ctrl_id(C::mode_button));
  EXPECT_TRUE(dark(pm, C::mode_button));
  EXPECT_FALSE(st.keep_active_ctrl);
}

TEST_F(Highlight, NothingMovesWhileTheWindowIsNotMaximised) {
  chk_active_ctrl(reg, st, ctrl_id(C::mode_button));
  reg.maximised = false;
  st.keep_active_ctrl = true;
  chk_active_ctrl(reg, st, ctrl_id(C::rate_bpm_button));
  EXPECT_TRUE(lit(pm, C::mode_button));
  EXPECT_TRUE(dark(pm, C::rate_bpm_button));
  EXPECT_TRUE(st.keep_active_ctrl);  // stays set until a call while maximised
  reg.maximised = true;
  // The flag set while restored is used up by this call: the old highlight goes out, but
  // rate_bpm_button is not lit although it was clicked. A further click would be needed to light
  // it.
  chk_active_ctrl(reg, st, ctrl_id(C::rate_bpm_button));
  EXPECT_TRUE(dark(pm, C::mode_button));
  EXPECT_TRUE(dark(pm, C::rate_bpm_button));
  EXPECT_FALSE(st.keep_active_ctrl);
}

TEST_F(Highlight, AButtonOfAnotherWindowTakesIt) {
  chk_active_ctrl(reg, st, ctrl_id(C::rate_bpm_button));
  chk_active_ctrl(reg, st, FakeWindows::kLongevityButton);
  EXPECT_TRUE(dark(pm, C::rate_bpm_button));
  EXPECT_TRUE(reg.other_highlight);
  EXPECT_EQ(st.active_ctrl, FakeWindows::kLongevityButton);
}

// active_frm goes 0, 1, 1, 2. Only the last step unloads anything, because it alone finds a
// different window remembered that is also visible.
TEST_F(Highlight, ASecondPickerClosesTheFirstTheSameOneStays) {
  st.active_frm = 0;  // the mode picker, never shown
  reg.visible = {{1, true}, {2, true}};
  set_active_frm(reg, st, 1);
  EXPECT_TRUE(reg.unloaded.empty());  // fmd is not visible
  set_active_frm(reg, st, 1);
  EXPECT_TRUE(reg.unloaded.empty());
  set_active_frm(reg, st, 2);
  EXPECT_EQ(reg.unloaded, std::vector<WinId>{1});
  EXPECT_EQ(st.active_frm, 2);
}

TEST_F(Highlight, ExcludedWindowsAreNeverRemembered) {
  st.active_frm = 1;
  reg.visible = {{1, true}, {3, true}};
  set_active_frm(reg, st, 3);  // the threshold window closes the picker below it...
  EXPECT_EQ(reg.unloaded, std::vector<WinId>{1});
  EXPECT_EQ(st.active_frm, 1);  // ...but is not remembered, so it is never closed this way
  // Covers the other two excluded windows. Neither is listed in visible, so only the remembering
  // is checked here.
  for (WinId w : {4, 5}) {
    set_active_frm(reg, st, w);
    EXPECT_EQ(st.active_frm, 1);
  }
}

TEST_F(Highlight, PickersAccumulateWhileTheWindowIsRestored) {
  reg.maximised = false;
  st.active_frm = 1;
  reg.visible = {{1, true}, {2, true}};
  // Both effects are held back while restored: window 1 stays open and window 2 is not remembered,
  // so active_frm still names window 1.
  set_active_frm(reg, st, 2);
  EXPECT_TRUE(reg.unloaded.empty());
  EXPECT_EQ(st.active_frm, 1);
}

TEST(FixedTables, ValuesAsBuiltAtLoad) {
  // Compares exactly, without a tolerance, so the table must hold the same double as the literal.
  // A value computed in steps could differ in its last bits.
  EXPECT_EQ(amp_tbl.front(), 0.2);
  EXPECT_EQ(amp_tbl[15], 3.5);
  EXPECT_EQ(amp_tbl.back(), 7.5);
  EXPECT_EQ(pw_code_tbl[7], 10);
  EXPECT_EQ(pw_code_tbl.back(), 49);
  EXPECT_EQ(rr_slope_tbl[8], 31);
  EXPECT_EQ(rr_slope_tbl.back(), 110);
  EXPECT_EQ(imp_ohm_tbl[0], 240);
  EXPECT_EQ(imp_ohm_tbl[35], 493);
  EXPECT_EQ(imp_ohm_tbl[37], 500);
  EXPECT_EQ(imp_ohm_tbl[60], 1500);
  // Strictly rising, so duplicates fail too. With 493 at index 35 and 500 at index 37, the
  // unlisted entry 36 must lie between them. The loop starts at 1 because i - 1 would wrap around
  // at 0.
  for (std::size_t i = 1; i < imp_ohm_tbl.size(); ++i)
    EXPECT_LT(imp_ohm_tbl[i - 1], imp_ohm_tbl[i]) << i;
  for (std::size_t i = 1; i < amp_tbl.size(); ++i) EXPECT_LT(amp_tbl[i - 1], amp_tbl[i]) << i;
}

}  // namespace
