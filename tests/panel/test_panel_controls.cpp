/*
 * Drives PanelControls without a window and checks what clicks, ticks and presses do to the
 * working set, the panel model and the calls made back to the window. An opener ends in a picker
 * request and a place recorded by the fake PanelActions; a switch changes st.par, may ask message
 * boxes first, and calls for a screen update. The fixture's ProgramState and PanelModel are shared
 * by the controls, the fake and the test body, so changes pile up within one test. Placement uses
 * the point stored by mouse_down, which therefore has to come before the click whose place is
 * checked.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "panel/panel_controls.h"
#include "panel/panel_picker_host.h"

using namespace panel;
using pickers::OpenRequest;
using pickers::PickerKind;

namespace {

// Stands in for the main window: nothing is opened or repainted, each call is only counted or
// recorded. Effects that need a real repaint are therefore not seen in these tests.
struct Actions : PanelActions {
  explicit Actions(const ProgramState& s) : st(s) {}
  const ProgramState& st;
  int active_calls = 0;
  int updates = 0;
  int restacks = 0;
  std::vector<PickerKind> unloaded;
  std::vector<OpenRequest> opened;
  // Filled together with opened, so places[i] is where opened[i] was put.
  std::vector<PickerPlace> places;
  std::vector<PickerPlace> options;
  // The order of the calls, to check "unload before open" and similar.
  std::vector<std::string> calls;

  // Only this call, open_picker and unload_picker go into calls; updates, restacks and the options
  // dialog have counters or lists of their own and do not disturb the order being compared.
  void chk_active_ctrl() override {
    ++active_calls;
    calls.push_back("active");
  }
  void open_picker(const OpenRequest& r, double left, double top) override {
    opened.push_back(r);
    places.push_back({left, top});
    calls.push_back("open");
  }
  void unload_picker(PickerKind k) override {
    unloaded.push_back(k);
    calls.push_back("unload");
  }
  void open_options(double left, double top) override { options.push_back({left, top}); }
  void update_screen() override { ++updates; }
  // In pixels. This is the 30 that appears in the expected tops and in the calls of picker_place
  // below.
  double toolbar_height_px() const override { return 30; }
  std::string text(int n) const override { return load_lang_string(st, n).toStdString(); }
  void adjust_at_nit() override { ++restacks; }
};

class PanelTest : public ::testing::Test {
 protected:
  // The message box is a global service, so the scripted one has to be in place before the first
  // click that may ask. The panel's corner at 10, 40 pixels enters every expected place.
  void SetUp() override {
    set_message_box(&box);
    pm[Ctl::parameter_panel].left = 10;
    pm[Ctl::parameter_panel].top = 40;
  }
  // The box is a member of the fixture and goes with it, so the global pointer must be cleared
  // before that.
  void TearDown() override { set_message_box(nullptr); }

  // Sets the family and clicks. The family stays in st afterwards, and check_box and
  // blanking_press, which take none, work on the one left by the last press. The result is empty
  // when no picker was opened.
  std::optional<Opening> press(Ctl b, int family) {
    st.model_code = family;
    return controls.click(b);
  }

  ProgramState st;
  PanelModel pm;
  Actions act{st};
  ScriptedMessageBox box;
  // Holds references to st, pm and act, and so is declared after them: members are built in this
  // order and destroyed in reverse.
  PanelControls controls{st, pm, act};
};

// Works the place out by hand. Frame and panel positions are in pixels and count 15 twips each;
// the button's own position, the click point and the opener's offset are already in twips.
TEST_F(PanelTest, PlacementBesideTheClickPointWithTheOpenersOffset) {
  pm[Ctl::ventricular_pulse_width_frame].left = 300;
  pm[Ctl::ventricular_pulse_width_frame].top = 120;
  pm[Ctl::ventricular_pulse_width_button].left = 120;
  pm[Ctl::ventricular_pulse_width_button].top = 360;
  controls.mouse_down(Ctl::ventricular_pulse_width_button, 450, 90);
  ASSERT_TRUE(press(Ctl::ventricular_pulse_width_button, 12));
  // Left is 310 * 15 + 120 + 450 = 5220 twips. The top below is 190 * 15 + 360 + 90 - 200 = 3100,
  // where 190 adds toolbar, frame and panel.
  EXPECT_DOUBLE_EQ(act.places[0].left, (300 + 10) * 15.0 + 120 + 450);
  EXPECT_DOUBLE_EQ(act.places[0].top, (30 + 120 + 40) * 15.0 + 360 + 90 - 200);

  pm[Ctl::lv_pulse_width_frame].left = 300;
  pm[Ctl::lv_pulse_width_frame].top = 120;
  pm[Ctl::lv_pulse_width_button].left = 120;
  pm[Ctl::lv_pulse_width_button].top = 360;
  // No new mouse_down comes first, so the point 450, 90 is used again. With the same geometry only
  // the offset differs, +200 in place of -200, which puts this picker at 3500.
  ASSERT_TRUE(press(Ctl::lv_pulse_width_button, 21));
  EXPECT_DOUBLE_EQ(act.places[1].top, act.places[0].top + 400);
  EXPECT_TRUE(pm[Ctl::lv_pulse_width_button].highlighted);
  EXPECT_TRUE(pm[Ctl::lv_pulse_width_button].selected);

  // The same click point in rate_bpm_button and rate_ms_button: rate_bpm_button's picker 400 twips higher, per its own top.
  controls.mouse_down(Ctl::rate_bpm_button, 10, 10);
  const auto a = press(Ctl::rate_bpm_button, 12);
  const auto b = press(Ctl::rate_ms_button, 12);
  // Taking each button's own top away leaves the two offsets, 200 and -200, whatever tops the
  // panel model gives the buttons.
  EXPECT_DOUBLE_EQ((b->place.top - pm[Ctl::rate_ms_button].top) - (a->place.top - pm[Ctl::rate_bpm_button].top), 400);
}

TEST_F(PanelTest, MouseDownStoresThePointAndClearsOnlyItsOwnHighlight) {
  for (Ctl c : {Ctl::pulse_width_button, Ctl::sensitivity_button, Ctl::ventricular_sensitivity_button, Ctl::pvarp_button, Ctl::mode_button, Ctl::sensor_rate_button, Ctl::lv_amplitude_button}) {
    // Set before every press, so that a highlight that is kept can be told from one that was never
    // there.
    pm[c].highlighted = true;
    controls.mouse_down(c, 7, 9);
    EXPECT_EQ(st.mouse_x, 7);
    EXPECT_EQ(st.mouse_y, 9);
    // Three of the seven buttons drop their highlight on mouse-down and four keep it, while all
    // seven store the point. The kept ones include ventricular_sensitivity_button, though
    // sensitivity_button clears its own.
    const bool clears = c == Ctl::pulse_width_button || c == Ctl::sensitivity_button || c == Ctl::mode_button;
    EXPECT_EQ(pm[c].highlighted, !clears) << PanelModel::key(c).toStdString();
  }
}

// The family as much as the button picks the picker: rate_bpm_button opens Frtms with selector 0
// on family 5, Frt with 20 on family 16 and Frt with 0 on family 2. Titles can differ the same
// way, as with the refractory buttons.
TEST_F(PanelTest, OpenersChooseThePickerSelectorTitleAndOffset) {
  struct Case {
    Ctl button;
    int family;
    PickerKind kind;
    int selector;
    const char* title;  // nullptr: the picker's own
    // The offset in twips added to the top of the place; a negative one puts the picker higher.
    double dy;
  };
  const Case cases[] = {
      {Ctl::pulse_width_button, 5, PickerKind::Fp, 0, nullptr, -200},
      {Ctl::ventricular_sensitivity_button, 7, PickerKind::Fsn, 1, nullptr, -200},
      {Ctl::rate_bpm_button, 5, PickerKind::Frtms, 0, "Rate (BPM)", -200},
      {Ctl::rate_ms_button, 5, PickerKind::Frtms, 2, "Rate (ms)", 200},
      {Ctl::rate_bpm_button, 16, PickerKind::Frt, 20, "Rate (BPM)", -200},
      {Ctl::rate_ms_button, 16, PickerKind::Frt, 26, "Rate (ms)", 200},
      {Ctl::rate_bpm_button, 2, PickerKind::Frt, 0, "Rate (BPM)", -200},
      {Ctl::refractory_button, 6, PickerKind::Frf, 0, "A Refractory", -200},
      {Ctl::refractory_button, 2, PickerKind::Frf, 0, "Refractory", -200},
      {Ctl::ventricular_refractory_button, 16, PickerKind::Frf, 1, "Refractory", -200},
      {Ctl::ventricular_refractory_button, 12, PickerKind::Frf, 1, "V Refractory", -200},
      {Ctl::pvarp_button, 12, PickerKind::Frf, 2, "PVARP", 200},
      {Ctl::upper_rate_button, 6, PickerKind::Furd, 1, nullptr, -1000},
      {Ctl::upper_rate_button, 25, PickerKind::Furd, 7, nullptr, -1000},
      {Ctl::upper_rate_button, 3, PickerKind::furs, 1, nullptr, -1000},
      {Ctl::upper_rate_mode_button, 6, PickerKind::Futr, 27, nullptr, -200},
      {Ctl::sensor_rate_button, 13, PickerKind::Furd, 8, nullptr, 200},
      {Ctl::mode_button, 12, PickerKind::fmd, 0, nullptr, -200},
      {Ctl::amplitude_button, 12, PickerKind::Fam, 0, nullptr, -200},
      {Ctl::lv_amplitude_button, 21, PickerKind::Fam, 2, nullptr, 200},
      {Ctl::lv_polarity_button, 21, PickerKind::Futr, 28, nullptr, 200},
      {Ctl::paced_av_delay_button, 12, PickerKind::av_delay_picker, 0, nullptr, -500},
      {Ctl::a_lv_delay_button, 6, PickerKind::av_delay_picker, 2, nullptr, 200},
      {Ctl::dynamic_av_delay_1, 8, PickerKind::av_delay_picker, 6, "A V Interval", -1000},
      {Ctl::rate_drop_detection1_button, 9, PickerKind::Frmbeats, 11, "1st Detection (Beats)", -1500},
      {Ctl::rate_drop_duration_button, 16, PickerKind::Frmbeats, 13, "Intervention Beats", -200},
      {Ctl::rate_drop_rate_button, 16, PickerKind::frdrt, 8, "InterventionRate BPM", -200},
      {Ctl::rate_drop_upper_button, 16, PickerKind::Frt, 9, "Upper Limit(BPM) (BPM)", -200},
      {Ctl::rate_drop_lower_button, 9, PickerKind::Frt, 10, "Lower Limit(BPM) (BPM)", -200},
      {Ctl::night_hour_button, 21, PickerKind::furs, 22, "Night Time (Hours)", -200},
      {Ctl::day_minute_button, 21, PickerKind::furs, 25, "Day Time (Min)", 200},
      {Ctl::at_rate_button, 24, PickerKind::Furd, 17, "A-Trigger Rate", -500},
      {Ctl::dynamic_rate2_button, 8, PickerKind::Furd, 6, nullptr, -1600},
      {Ctl::at_exit_button, 24, PickerKind::Frmbeats, 19, "AT Exit Counts(Cycles)", 200},
      {Ctl::rate_slope_button, 25, PickerKind::Frmbeats, 14, "Slope", 200},
  };
  for (const auto& c : cases) {
    // The expected place is worked out for a click at 0, 0, so the stored point must be the same.
    st.mouse_x = 0;
    st.mouse_y = 0;
    const auto o = press(c.button, c.family);
    const std::string name = PanelModel::key(c.button).toStdString() + "/" + std::to_string(c.family);
    ASSERT_TRUE(o) << name;
    EXPECT_EQ(o->request.kind, c.kind) << name;
    EXPECT_EQ(o->request.selector, c.selector) << name;
    // A missing title becomes a dash and fails as an ordinary mismatch naming the row.
    if (c.title) EXPECT_EQ(o->request.title.value_or("-"), c.title) << name;
    else EXPECT_FALSE(o->request.title) << name;
    // The expected top comes from picker_place, so this line pins down the row's offset; the sum
    // itself is worked by hand in the placement test.
    const auto at = picker_place(pm, c.button, 30, 0, 0, c.dy);
    EXPECT_DOUBLE_EQ(o->place.top, at.top) << name;
  }
}

TEST_F(PanelTest, OpenerHeightsAndPickerSelectors) {
  // The dual-chamber basic-rate picker keeps its full height: every rate up to 132 bpm shows.
  EXPECT_FALSE(press(Ctl::rate_bpm_button, 5)->request.height_twips);
  EXPECT_FALSE(press(Ctl::rate_bpm_button, 12)->request.height_twips);
  // Only the BPM opener on family 16 sets a height; the opener in ms on the same family leaves it
  // to the picker.
  EXPECT_EQ(press(Ctl::rate_bpm_button, 16)->request.height_twips, 6885);
  EXPECT_FALSE(press(Ctl::rate_ms_button, 16)->request.height_twips);
  // The selector is also left in the program state. 26 is that of the last press, rate_ms_button
  // on family 16.
  EXPECT_EQ(st.sel_param, 26);
  press(Ctl::ventricular_sensitivity_button, 12);
  // Sensitivity, amplitude and delay pickers each have a selector field of their own in the state,
  // so these presses leave sel_param out of it. Here 1 stands for the ventricular or sensed one of
  // a pair.
  EXPECT_EQ(st.sel_sens, 1);
  press(Ctl::ventricular_amplitude_button, 12);
  EXPECT_EQ(st.sel_amp, 1);
  press(Ctl::sensed_av_delay_button, 12);
  EXPECT_EQ(st.sel_delay, 1);
  EXPECT_EQ(press(Ctl::hysteresis_button, 25)->request.width_twips, 6105);
  st.rate_hyst_on = -1;
  EXPECT_EQ(press(Ctl::hysteresis_button, 12)->request.title.value_or(""), "Hysteresis BPM");
  // Cleared before the AV flag is set, so that only one kind of hysteresis is on when the title is
  // chosen.
  st.rate_hyst_on = 0;
  st.av_hyst_on = -1;
  EXPECT_EQ(press(Ctl::hysteresis_button, 12)->request.title.value_or(""), "AV Hysteresis ms");
}

// Amplitude and pulse width of one chamber are partners: each opener names the other button of its
// pair, and the picker later asks the host for that button's caption by name.
TEST_F(PanelTest, EnergyPartnerAndPanelCaptionsGoToThePicker) {
  pm[Ctl::amplitude_button].caption = "7.5 V";
  pm[Ctl::ventricular_pulse_width_button].caption = "1.2 ms";
  pm[Ctl::mode_button].caption = "VVI";
  // The picker reads the partner's caption from the panel at every set-up, not a copy.
  EXPECT_EQ(press(Ctl::pulse_width_button, 12)->request.energy_partner, "amplitude_button");
  EXPECT_EQ(press(Ctl::ventricular_amplitude_button, 12)->request.energy_partner,
            "ventricular_pulse_width_button");
  // Built from the panel model alone. The captions come from the buttons in pm, so text can return
  // nothing here.
  struct Host : panel::PanelPickerHost {
    using PanelPickerHost::PanelPickerHost;
    void update_screen() override {}
    std::string text(int) const override { return {}; }
  } host(pm);
  EXPECT_EQ(host.opener_caption("amplitude_button"), "7.5 V");
  EXPECT_EQ(host.opener_caption("ventricular_pulse_width_button"), "1.2 ms");
  // The mode's caption goes with the request of a button other than mode_button too.
  const auto s = press(Ctl::sensitivity_button, 25);
  EXPECT_EQ(s->request.mode_caption, "VVI");
}

// Opening nothing does not always mean leaving the state alone, so the selectors are checked as
// well as the missing picker.
TEST_F(PanelTest, ButtonsThatOpenNothing) {
  EXPECT_FALSE(press(Ctl::lv_amplitude_button, 6));
  EXPECT_EQ(act.active_calls, 0);
  EXPECT_EQ(st.sel_amp, 0);

  // The selector is still set to 27 on this family although no picker follows.
  EXPECT_FALSE(press(Ctl::upper_rate_mode_button, 12));
  EXPECT_EQ(st.sel_param, 27);
  EXPECT_TRUE(act.opened.empty());

  // Set to a value this button never gives, so that a write to the selector would show; on family
  // 13 the same button uses 8.
  st.sel_param = 3;
  EXPECT_FALSE(press(Ctl::sensor_rate_button, 6));  // no sensor upper rate on this family
  EXPECT_EQ(st.sel_param, 3);

  EXPECT_FALSE(controls.blanking_press(5, 5).has_value() && st.model_code == 9);
  st.model_code = 9;
  EXPECT_FALSE(controls.blanking_press(5, 5));
  // The count runs over the whole test, since active_calls is never reset between the presses.
  EXPECT_EQ(act.active_calls, 2);  // the blanking press moves the highlight first
}

// The stored point 999, 999 is a decoy: if blanking_press used it in place of its own arguments,
// both coordinates would be far from the expected ones.
TEST_F(PanelTest, BlankingUsesItsOwnPressPoint) {
  st.model_code = 12;
  st.mouse_x = 999;
  st.mouse_y = 999;
  const auto o = controls.blanking_press(40, 60);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->request.kind, PickerKind::Fbl);
  const auto at = picker_place(pm, Ctl::blanking_button, 30, 40, 60, 200);
  EXPECT_DOUBLE_EQ(o->place.left, at.left);
  EXPECT_DOUBLE_EQ(o->place.top, at.top);
}

// The order of calls matters here: the mark moves first, then the old picker is unloaded, then the
// new one is opened. Checking the lists of opened and unloaded pickers alone would not show a
// wrong order.
TEST_F(PanelTest, AvDelayOpenersUnloadFirstAndTheVvButtonToggles) {
  press(Ctl::paced_av_delay_button, 12);
  EXPECT_EQ(act.calls, (std::vector<std::string>{"active", "unload", "open"}));
  act.calls.clear();
  press(Ctl::a_lv_delay_button, 6);
  // The A-LV opener goes straight to open; only the paced AV press above unloads first.
  EXPECT_EQ(act.calls, (std::vector<std::string>{"active", "open"}));

  // On family 8 this button is a switch between 0 and -1. Each press stores the value, marks the
  // button to match and asks for one update, and no picker opens.
  st.par.dyn_avi_on = 0;
  EXPECT_FALSE(press(Ctl::dynamic_av_delay_button, 8));
  EXPECT_EQ(st.par.dyn_avi_on, -1);
  EXPECT_TRUE(pm[Ctl::dynamic_av_delay_button].selected);
  EXPECT_EQ(act.updates, 1);
  press(Ctl::dynamic_av_delay_button, 8);
  EXPECT_EQ(st.par.dyn_avi_on, 0);
  EXPECT_FALSE(pm[Ctl::dynamic_av_delay_button].selected);

  // On family 21 the same button is the opener of the VV delay with selector 8, and must leave
  // dyn_avi_on as the switch left it.
  const auto vv = press(Ctl::dynamic_av_delay_button, 21);
  ASSERT_TRUE(vv);
  EXPECT_EQ(vv->request.selector, 8);
  EXPECT_EQ(st.par.dyn_avi_on, 0);

  const auto dyn = press(Ctl::dynamic_av_delay_0, 6);
  ASSERT_TRUE(dyn);
  EXPECT_EQ(dyn->request.selector, 5);
}

// Goes through the button's three roles in one body: switching auto measure off, trying to switch
// it on, and opening the options dialog on family 24. The working set is set anew before each of
// the on and off steps, because the earlier ones change it.
TEST_F(PanelTest, AutoMeasureToggleAndOptionsButtons) {
  // An amplitude high enough for the second box: index 30 asks both, while index 21 in the table
  // of SwitchBoxes asks only the first.
  st.par.amp_a_idx = 30;
  st.par.am_on = -1;
  press(Ctl::auto_measure_button, 9);
  EXPECT_EQ(st.par.am_on, 0);
  ASSERT_EQ(box.asked.size(), 2u);
  EXPECT_EQ(box.asked[0].text, "Please make sure that Amplitude is at safe value");
  EXPECT_EQ(box.asked[1].text, "Auto measure will be OFF above 4.5 Volts");

  // The old questions are dropped so that the count and the positions below belong to this press
  // alone.
  box.asked.clear();
  st.par.am_on = 0;
  // Two reasons against switching on at once: the amplitude is below the range and the mode does
  // not allow it. Both are told, amplitude first, and the value stays 0.
  st.par.amp_a_idx = 10;
  st.par.mode_idx = 1;
  press(Ctl::auto_measure_button, 25);
  EXPECT_EQ(st.par.am_on, 0);
  ASSERT_EQ(box.asked.size(), 2u);
  EXPECT_EQ(box.asked[0].text, "Auto measure will be ON between 2.5V and 4.5V");
  EXPECT_EQ(box.asked[1].text, "AM will be OFF in this mode");

  st.par.am_on = 0;
  // With index 20 and mode 0 neither reason holds, and the switch goes on, stored as -1.
  st.par.amp_a_idx = 20;
  st.par.mode_idx = 0;
  press(Ctl::auto_measure_button, 25);
  EXPECT_EQ(st.par.am_on, -1);

  // On family 24 the button opens the options dialog and must not touch the value. sel_options
  // tells the dialog which button it was opened from: 1 here, 0 for the lead monitor.
  const int am = st.par.am_on;
  press(Ctl::auto_measure_button, 24);
  EXPECT_EQ(st.par.am_on, am);
  EXPECT_EQ(st.sel_options, 1);
  ASSERT_EQ(act.options.size(), 1u);
  press(Ctl::lead_monitor_button, 24);
  EXPECT_EQ(st.sel_options, 0);
  EXPECT_EQ(act.options.size(), 2u);
  EXPECT_EQ(act.active_calls, 0);  // neither moves the highlight
}

// The boxes a switch asks are part of its click: closed without their OK (Escape, the close
// button: answer 0) at any point, the click is undone whole and nothing repaints; all answered
// with OK, the click does what it says.
struct SwitchBoxCase {
  const char* name;
  int family;
  Ctl control;
  // am_on is -1 for on and 0 for off, as in the working set.
  int am_on, amp_a_idx, mode_idx;  // the working set before the click
  std::vector<int> answers;        // the boxes' answers in turn
  // The number really asked, which can be fewer than the click would ask in full: a box closed
  // without OK stops those after it.
  std::size_t boxes;               // boxes asked
  // Read only when every answer is 1; in the other rows the whole working set must equal the one
  // before the click.
  int am_on_after;                 // when every box has its OK
};

class SwitchBoxes : public PanelTest, public ::testing::WithParamInterface<SwitchBoxCase> {};

// Runs a switch with scripted answers and checks both ends of the rule: either everything the
// click does, with one update, or nothing at all.
TEST_P(SwitchBoxes, ClosedWithoutOkUndoesTheClick) {
  const SwitchBoxCase& c = GetParam();
  st.model_code = c.family;
  st.par.am_on = c.am_on;
  st.par.amp_a_idx = c.amp_a_idx;
  st.par.mode_idx = c.mode_idx;
  // Atrial auto measure on with VSP on is what makes unticking VSP ask its box; the auto measure
  // rows are not about these two.
  st.par.am_a_on = 1;
  st.par.vsp_on = 1;
  st.pm = st.par;
  pm[Ctl::vsp_box].value = 1;
  const ParamSet before = st.par;
  box.answers.assign(c.answers.begin(), c.answers.end());
  // The value a check box passes is its new state, so 0 means the user has just unticked it. The
  // other control is a button and takes no value.
  const int value = c.control == Ctl::vsp_box ? 0 : -1;
  if (c.control == Ctl::vsp_box)
    controls.check_box(Ctl::vsp_box, value);
  else
    controls.click(c.control);
  EXPECT_EQ(box.asked.size(), c.boxes);
  // A single 0 anywhere makes this false, so a row with 1 and then 0 is expected to undo what the
  // first OK had let through.
  const bool all_ok = std::all_of(c.answers.begin(), c.answers.end(), [](int a) { return a == 1; });
  if (all_ok) {
    EXPECT_EQ(st.par.am_on, c.am_on_after);
    // Exactly one repaint, also in rows where OK only acknowledges that auto measure cannot go on
    // and the value stays 0.
    EXPECT_EQ(act.updates, 1);
  } else {
    EXPECT_EQ(st.par, before);
    EXPECT_EQ(act.updates, 0);
  }
  if (c.control == Ctl::vsp_box) {
    // Holds for both answers: OK accepts that VSP has to stay on, and closing the box undoes the
    // untick.
    EXPECT_EQ(st.par.vsp_on, 1);
    // The fake's update_screen only counts, so after OK the box still shows the 0 of the untick;
    // after a close it must read 1 again with no repaint to help.
    EXPECT_EQ(pm[Ctl::vsp_box].value, all_ok ? 0 : 1);  // OK: the repaint ticks it again
  }
}

// Rows come in groups that stop the same click at different boxes. For am_off_9_high the answers
// 1, 1 finish it, 1, 0 undo it at the second box, and 0 ends it after one box.
INSTANTIATE_TEST_SUITE_P(
    PanelTest, SwitchBoxes,
    ::testing::Values(
        SwitchBoxCase{"am_off_9_ok", 9, Ctl::auto_measure_button, -1, 21, 0, {1}, 1, 0},
        SwitchBoxCase{"am_off_9_escape", 9, Ctl::auto_measure_button, -1, 21, 0, {0}, 1, 0},
        SwitchBoxCase{"am_off_9_high_ok", 9, Ctl::auto_measure_button, -1, 30, 0, {1, 1}, 2, 0},
        SwitchBoxCase{"am_off_9_high_ok_then_escape", 9, Ctl::auto_measure_button, -1, 30, 0, {1, 0}, 2, 0},
        SwitchBoxCase{"am_off_9_high_escape", 9, Ctl::auto_measure_button, -1, 30, 0, {0}, 1, 0},
        SwitchBoxCase{"am_off_25_escape", 25, Ctl::auto_measure_button, -1, 21, 0, {0}, 1, 0},
        SwitchBoxCase{"am_on_25_low_voo_ok", 25, Ctl::auto_measure_button, 0, 10, 1, {1, 1}, 2, 0},
        SwitchBoxCase{"am_on_25_low_voo_ok_then_escape", 25, Ctl::auto_measure_button, 0, 10, 1, {1, 0}, 2, 0},
        SwitchBoxCase{"am_on_13_voo_escape", 13, Ctl::auto_measure_button, 0, 21, 1, {0}, 1, 0},
        SwitchBoxCase{"vsp_21_ddi_ok", 21, Ctl::vsp_box, 0, 0, 11, {1}, 1, 0},
        SwitchBoxCase{"vsp_28_ddd_escape", 28, Ctl::vsp_box, 0, 0, 8, {0}, 1, 0}),
    [](const ::testing::TestParamInfo<SwitchBoxCase>& i) { return std::string(i.param.name); });

// A wand key may interrogate another implant while a switch's box stands open: the OK that
// follows finishes nothing of the click, which was made on values that are gone.
TEST_F(PanelTest, SwitchBoxOkAfterTheImplantChangedStoresNothing) {
  struct Interrogating : MessageBoxService {
    ProgramState* st = nullptr;
    // Plays the interrogation from inside the box: by the time the OK is returned, the serial
    // number, the working set and the programmed set belong to another implant.
    int ask(const MessageRequest&) override {
      st->serial_no = 4321;
      st->par.am_on = 0;
      st->par.amp_a_idx = 12;
      st->pm = st->par;
      return 1;
    }
  } wand;
  wand.st = &st;
  // Takes the place of the fixture's scripted box for this test; TearDown clears the pointer.
  set_message_box(&wand);
  st.par.am_on = -1;
  st.par.amp_a_idx = 21;
  st.pm = st.par;
  press(Ctl::auto_measure_button, 9);
  EXPECT_EQ(st.par.am_on, 0);
  // 12 is the new implant's amplitude. Undoing the click by putting back the set saved before it
  // would bring 21 here, so neither finishing nor undoing is right.
  EXPECT_EQ(st.par.amp_a_idx, 12);
  EXPECT_EQ(st.par, st.pm);
  // A click that went on to store 0 for am_on would look the same in the values above; the missing
  // update is what shows that it stopped.
  EXPECT_EQ(act.updates, 0);
}

// Walks through the remaining switches in one body. State carries on from step to step, so the
// order of the steps matters and each one sets the fields it depends on.
TEST_F(PanelTest, Switches) {
  st.model_code = 21;
  st.par.am_a_on = 1;
  st.par.mode_idx = 11;  // DDI
  st.par.vsp_on = 1;
  controls.check_box(Ctl::vsp_box, 0);
  EXPECT_EQ(st.par.vsp_on, 1);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "If A AM is ON then VSP should be ON");
  // The same untick is let through in VDD: the rule that holds VSP on depends on the mode, not
  // only on atrial auto measure.
  st.par.mode_idx = 9;  // VDD
  controls.check_box(Ctl::vsp_box, 0);
  EXPECT_EQ(st.par.vsp_on, 0);

  st.par.biv_on = -1;
  st.par.lv_first_on = 1;
  st.par.lv_only_on = 1;
  // Unticking the box also clears both LV settings, which have a meaning only with biventricular
  // pacing on.
  controls.check_box(Ctl::bivent_box, 0);
  EXPECT_EQ(st.par.biv_on, 0);
  EXPECT_EQ(st.par.lv_first_on, 0);
  EXPECT_EQ(st.par.lv_only_on, 0);
  st.par.biv_on = -1;
  st.par.lv_first_on = 1;
  // Off and on again through the button ends with lv_first_on still 1, where unticking the box
  // just above cleared it.
  press(Ctl::bivent_button, 21);
  press(Ctl::bivent_button, 21);
  EXPECT_EQ(st.par.biv_on, -1);
  EXPECT_EQ(st.par.lv_first_on, 1);

  st.par.pol_a = 1;
  press(Ctl::atrial_polarity_button, 12);
  EXPECT_EQ(st.par.pol_a, 0);
  press(Ctl::atrial_polarity_button, 12);
  EXPECT_EQ(st.par.pol_a, 1);

  // One search box serves both kinds of hysteresis: the tick is stored in the field of the kind
  // now on, here AV, and the rate one stays 0.
  st.rate_hyst_on = 0;
  st.av_hyst_on = -1;
  controls.check_box(Ctl::hysteresis_search_box, 1);
  EXPECT_EQ(st.par.av_hyst_search_on, 1);
  EXPECT_EQ(st.par.hyst_search_on, 0);

  st.par.rdrop_on = -1;
  press(Ctl::rate_drop_button, 9);
  EXPECT_EQ(st.par.rdrop_on, 1);
  // Family 25 does not act on this button, so the 1 from family 9 stays. That press also leaves 25
  // as the family for the check boxes that follow.
  press(Ctl::rate_drop_button, 25);
  EXPECT_EQ(st.par.rdrop_on, 1);

  // The steps above have asked for updates too, so the two boxes are counted from here.
  const int updates = act.updates;
  controls.check_box(Ctl::arc_box, 1);
  controls.check_box(Ctl::af_box, 1);
  // The same tick of 1 is stored in the form each field uses: -1 for arc_on and 1 for af_on.
  EXPECT_EQ(st.par.arc_on, -1);
  EXPECT_EQ(st.par.af_on, 1);
  EXPECT_EQ(act.updates, updates + 2);  // each marked and ruled on at once

  controls.check_box(Ctl::night_box, 1);
  controls.check_box(Ctl::rate_drop_box, 0);
  controls.check_box(Ctl::antitachy_box, 1);
  EXPECT_EQ(st.par.night_on, 1);
  EXPECT_EQ(st.par.rdrop_on, 0);
  EXPECT_EQ(st.par.at_on, 1);

  st.model_code = 6;
  st.par.autopol_on = 0;
  // Family 6 does not take this switch, so a tick leaves the working set alone.
  controls.check_box(Ctl::auto_polarity_box, 1);
  EXPECT_EQ(st.par.autopol_on, 0);

  // This box only shows or hides the frame on the panel. Its caption names what the next click
  // will do, and each change has the window restack the controls below once, hence the count of 2.
  controls.check_box(Ctl::antitachy_show_box, 1);
  EXPECT_EQ(pm[Ctl::antitachy_show_box].caption, "Hide");
  EXPECT_TRUE(pm[Ctl::atrial_tachy_frame].visible);
  controls.check_box(Ctl::antitachy_show_box, 0);
  EXPECT_EQ(pm[Ctl::antitachy_show_box].caption, "Show");
  EXPECT_FALSE(pm[Ctl::atrial_tachy_frame].visible);
  EXPECT_EQ(act.restacks, 2);

  EXPECT_TRUE(controls.af_menu_clicked(false));
  EXPECT_EQ(st.par.af_on, 1);
}

}  // namespace

// Which clicks move the active-button mark: openers do, switches, the options dialog's buttons
// and buttons that do nothing on the family do not. The window asks `moves_highlight`; the
// headless opener's own call must agree with it.
TEST_F(PanelTest, OnlyOpenersMoveTheActiveMark) {
  struct Case {
    Ctl button;
    int family;
    bool moves;
  };
  // Several buttons differ by family: lv_amplitude_button moves the mark on 21 but not on 28 or 6,
  // where it opens nothing.
  const Case cases[] = {
      {Ctl::amplitude_button, 21, true},          {Ctl::lv_amplitude_button, 21, true},
      {Ctl::lv_amplitude_button, 28, false},      {Ctl::lv_amplitude_button, 6, false},
      {Ctl::lv_polarity_button, 21, true},        {Ctl::mode_button, 6, true},
      {Ctl::dynamic_av_delay_button, 6, true},    {Ctl::dynamic_av_delay_button, 21, true},
      {Ctl::sensing_polarity_button, 12, false},  {Ctl::atrial_polarity_button, 6, false},
      {Ctl::ventricular_polarity_button, 6, false}, {Ctl::bivent_button, 6, false},
      {Ctl::rate_drop_button, 12, false},         {Ctl::auto_measure_button, 12, false},
      {Ctl::auto_measure_button, 21, false},      {Ctl::lead_monitor_button, 21, false},
  };
  for (const Case& c : cases) {
    act.active_calls = 0;
    st.model_code = c.family;
    const std::string what = PanelModel::key(c.button).toStdString() + " on " + std::to_string(c.family);
    // Asked before the press, as the window does, so the answer cannot depend on what the click
    // changes.
    EXPECT_EQ(controls.moves_highlight(c.button), c.moves) << what;
    press(c.button, c.family);
    EXPECT_EQ(act.active_calls > 0, c.moves) << what;
  }
}

// The blanking button has no mouse-down of its own: its press leaves the stored point alone.
TEST_F(PanelTest, BlankingPressKeepsTheStoredPoint) {
  st.model_code = 12;
  // A point from a button that does store it, so that the 45, 60 of the two blanking calls would
  // show if either wrote it.
  controls.mouse_down(Ctl::rate_bpm_button, 105, 90);
  controls.mouse_down(Ctl::blanking_button, 45, 60);
  controls.blanking_press(45, 60);
  EXPECT_EQ(st.mouse_x, 105);
  EXPECT_EQ(st.mouse_y, 90);
}

namespace {

// No family reads the values of these implants (none read yet, the unknown model, a code no
// family takes): no button of the panel opens a picker or the options dialog, or changes a
// value Program could never send.
TEST_F(PanelTest, NothingOpensOrChangesWithoutAFamily) {
  for (int code : {0, kUnknownModelFamily, 77}) {
    for (Ctl b : PanelModel::all()) {
      // Check boxes and other controls are left out; only the flat buttons go through click here.
      if (ctl_info(b).kind != CtlKind::FlatButton) continue;
      // A fresh state for each button, so that a value changed by one cannot hide or cause a
      // failure at the next. press sets the family code again afterwards.
      st = ProgramState{};
      act.opened.clear();
      act.options.clear();
      act.updates = 0;
      const ParamSet before = st.par;
      const std::string what = PanelModel::key(b).toStdString() + " on " + std::to_string(code);
      EXPECT_FALSE(press(b, code)) << what;
      EXPECT_TRUE(act.opened.empty()) << what;
      EXPECT_TRUE(act.options.empty()) << what;
      EXPECT_EQ(act.updates, 0) << what;
      EXPECT_TRUE(st.par == before) << what;
    }
    // Blanking has its own entry beside click, so it is tried once for each code. blanking_press
    // takes no family, hence the code is set here.
    st.model_code = code;
    EXPECT_FALSE(controls.blanking_press(5, 5)) << code;
    EXPECT_TRUE(act.opened.empty()) << code;
  }
}

}  // namespace
