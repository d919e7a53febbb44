// The editing road without a display: a panel button opens its picker, a choice stores the
// value, repaints and clears the openers' states on the panel model.

#include <gtest/gtest.h>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "panel/panel_controls.h"
#include "panel/panel_picker_host.h"
#include "picker_road.h"

using namespace panel;
using pickers::PickerKind;
using pickers::PickerModel;

namespace {

// Drives panel clicks through to stored settings with real panel and picker models and no window.
// A click on the controls opens a model held by the window, and choosing a button there writes an
// index into the shared program state. The host counts repaints and looks up texts from that same
// state, so the tests can check state, captions and marks directly.
struct Host : PanelPickerHost {
  Host(PanelModel& pm, const ProgramState& s) : PanelPickerHost(pm), st(s) {}
  const ProgramState& st;
  int updates = 0;
  void update_screen() override { ++updates; }
  std::string text(int n) const override { return load_lang_string(st, n).toStdString(); }
};

using Window = RoadWindow;

class Road : public ::testing::Test {
 protected:
  // Installed only once the fixture is fully built, and removed in TearDown before box is
  // destroyed, so the global pointer never dangles.
  void SetUp() override { set_message_box(&box); }
  void TearDown() override { set_message_box(nullptr); }
  ProgramState st;
  PanelModel pm;
  // Declaration order matters from here: host takes pm and st, win takes host, and controls takes
  // win, so each must already exist.
  Host host{pm, st};
  Window win{st, host};
  PanelControls controls{st, pm, win};
  ScriptedMessageBox box;
};

TEST_F(Road, PulseWidthFromTheButtonToTheWorkingSet) {
  st.model_code = 12;
  pm[Ctl::amplitude_button].caption = "7.5 V";
  pm[Ctl::pulse_width_button].selected = true;
  pm[Ctl::ventricular_pulse_width_button].highlighted = true;
  controls.click(Ctl::pulse_width_button);
  PickerModel& fp = win.model(PickerKind::Fp);
  ASSERT_TRUE(fp.is_open());
  EXPECT_EQ(fp.view().buttons[15].ink, pickers::Ink::Red);
  ASSERT_TRUE(fp.choose(5));
  EXPECT_EQ(st.par.pw_a_idx, 5);
  // Counted since the fixture was built, so a repaint on opening would fail this too.
  EXPECT_EQ(host.updates, 1);
  EXPECT_FALSE(pm[Ctl::pulse_width_button].selected);
  EXPECT_FALSE(pm[Ctl::ventricular_pulse_width_button].highlighted);
}

TEST_F(Road, BlankingChoiceRecaptionsItsButton) {
  st.model_code = 12;
  // Starts black so that the blue checked below must come from the choice.
  pm[Ctl::blanking_button].colour = PanelColour::Black;
  controls.blanking_press(10, 10);
  ASSERT_TRUE(win.model(PickerKind::Fbl).choose(3));
  EXPECT_EQ(st.par.blank_idx, 3);
  EXPECT_EQ(pm[Ctl::blanking_button].caption, "68 ms");
  EXPECT_EQ(pm[Ctl::blanking_button].colour, PanelColour::Blue);
}

TEST_F(Road, ReopeningTheAvPickerForAnotherDelay) {
  st.model_code = 12;
  pm[Ctl::dynamic_av_delay_1].selected = true;
  controls.click(Ctl::sensed_av_delay_button);
  // This reference is used again after the second click, so reopening must reuse the same model
  // object.
  PickerModel& fav = win.model(PickerKind::av_delay_picker);
  EXPECT_EQ(st.sel_delay, 1);
  controls.click(Ctl::paced_av_delay_button);  // unloads first: the openers' states go
  EXPECT_FALSE(pm[Ctl::dynamic_av_delay_1].selected);
  ASSERT_TRUE(fav.choose(4));
  EXPECT_EQ(st.par.pavi_idx, 4);
  // Never set in this test: choosing 4 must reach only the paced delay.
  EXPECT_EQ(st.par.savi_idx, 3);
}

TEST_F(Road, UpperRateBehaviourRecaptionsLur1) {
  st.model_code = 6;
  controls.click(Ctl::upper_rate_mode_button);
  ASSERT_TRUE(win.model(PickerKind::Futr).choose(2));
  EXPECT_EQ(st.par.urate_mode_idx, 2);
  EXPECT_EQ(pm[Ctl::upper_rate_mode_button].caption, "Wenkebk");
}

}  // namespace
