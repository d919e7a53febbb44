// The display update over the panel model: labels, caption, pending mark, the family branches
// and the order of the calls it makes.

#include <gtest/gtest.h>

#include "display_fixture.h"
#include "models/model_select.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"

namespace {

using C = Ctl;

// Drives the display update against a model of the panel and recorded services. Tests change the
// program state `st`, call `update()`, then read the result from the panel and captions in `view`,
// the service calls in `svc.calls` and the message boxes in `box.asked`. Each test on this fixture
// begins with `activate()`, which brings up family 25 as the starting display. State and panel
// carry over from one update to the next within a test, so the order of steps matters and the
// recorded lists are cleared before the part that is checked.
class DisplayUpdate : public ::testing::Test, public MainFixture {};

TEST_F(DisplayUpdate, StartUpShowsFamily25WithoutAnImplant) {
  activate();
  EXPECT_EQ(st.model_code, 25);
  // The caption is family letter, blank, number. Family 25 has no letter, so the text begins with
  // the blank.
  EXPECT_EQ(view.panel[C::serial_label].caption, " 65535");
  EXPECT_EQ(view.panel[C::model_label].caption, "Qorvane-R");
  EXPECT_EQ(view.caption, "Qorvane-R Single Chamber Rate Responsive Pacemaker");
  EXPECT_EQ(view.status[1], "Korvani Medvolta Ltd.");
  EXPECT_EQ(view.status[4], "Sat, Dec 12, 2026");
  EXPECT_EQ(st.params_changed, 0);
  // The serial label names no implant: only Interrogate and the panel are offered.
  EXPECT_TRUE(view.panel[C::interrogate_button].enabled);
  EXPECT_TRUE(view.panel[C::parameter_panel].enabled);
  EXPECT_FALSE(view.panel[C::program_button].enabled);
  EXPECT_FALSE(view.cmds[u"tbmark"].enabled);
  // Single chamber: the dual-chamber group is hidden, Auto Measure sits in the blanking place.
  EXPECT_FALSE(view.panel[C::ventricular_amplitude_button].visible);
  EXPECT_FALSE(view.panel[C::av_delay_frame].visible);
  EXPECT_TRUE(view.panel[C::auto_measure_frame].visible);
  // Compared with the blanking frame and not with a number, so the check holds for whatever layout
  // the panel was given.
  EXPECT_EQ(view.panel[C::auto_measure_frame].left, view.panel[C::blanking_frame].left);
  EXPECT_TRUE(view.cmds[u"rst"].visible);
  EXPECT_FALSE(view.cmds[u"stDTTM"].visible);
  // The Models menu offers 11, 13 and 20 and ticks 11.
  EXPECT_TRUE(view.cmds[CommandStates::model_entry(11)].checked);
  // This is the menu entry number, not the family code: entry 11 stands for family 25.
  EXPECT_EQ(st.checked_model_item, 11);
  // The match is exact: single carriage returns end the lines, doubled ones leave an empty line
  // between entries, and dashes fill the places of the missing values.
  EXPECT_EQ(view.panel[C::implant_info_label].caption,
            "* Life (Approx) --- yrs\r\r* Impedance(Ohms) = ---\r\r* Threshold = ---");
}

TEST_F(DisplayUpdate, CallsInTheirFixedOrder) {
  activate();
  // Drops what activation itself recorded, so that the list below belongs to one update.
  svc.calls.clear();
  // A hidden main window sets up the show_main step expected between the screen routine and the
  // rule check.
  svc.visible = false;
  update();
  const std::vector<std::string> want = {"QorvR_screen", "show_main", "check_rules", "read_patient_name"};
  // Comparing the whole vector fixes the order and also rules out extra or repeated calls.
  EXPECT_EQ(svc.calls, want);
}

TEST_F(DisplayUpdate, SecondActivationDoesNothingMore) {
  activate();
  svc.calls.clear();
  // An edit is left waiting here. Had the second activation run an update, the edit would have set
  // `params_changed` to 1, as in the pending mark test; 0 together with an empty call list shows
  // that it stopped early.
  st.par.rate_idx += 1;
  activate();
  EXPECT_TRUE(svc.calls.empty());
  EXPECT_EQ(st.params_changed, 0);
}

// An edit is pending while a working value differs from its twin. One step of `rate_idx` therefore
// sets the mark, and copying the twins back removes it on the next update without any separate
// reset.
TEST_F(DisplayUpdate, PendingMarkFollowsAnEditAndIsClearedByCancel) {
  activate();
  // Starts as saved, so that the false expected after the update can only come from the pending
  // edit.
  st.is_report_saved = true;
  st.par.rate_idx += 1;
  update();
  EXPECT_EQ(st.params_changed, 1);
  EXPECT_EQ(view.caption, "Qorvane-R Single Chamber Rate Responsive Pacemaker  *");
  EXPECT_TRUE(view.panel[C::program_button].implant_mark);
  EXPECT_EQ(view.panel[C::rate_bpm_button].colour, PanelColour::Blue);
  EXPECT_FALSE(st.is_report_saved);
  // A second update with the edit still pending carries one mark, not two.
  update();
  EXPECT_EQ(view.caption, "Qorvane-R Single Chamber Rate Responsive Pacemaker  *");
  // Cancel: every working value from its twin.
  restore_from_twins(st);
  update();
  EXPECT_EQ(st.params_changed, 0);
  EXPECT_EQ(view.caption, "Qorvane-R Single Chamber Rate Responsive Pacemaker");
  EXPECT_FALSE(view.panel[C::program_button].implant_mark);
  // The button colour has to be written back as well; an update that only ever set blue would
  // leave it behind after the cancel.
  EXPECT_EQ(view.panel[C::rate_bpm_button].colour, PanelColour::Black);
}

TEST_F(DisplayUpdate, PatientNameFollowsThePendingMarkAndIsNotRepeated) {
  activate();
  svc.name = QStringLiteral("Jane Roe");
  st.par.rate_idx += 1;
  update();
  // The repeat catches an update that appends to the caption it finds instead of building it anew,
  // which would double the mark and the name.
  update();
  EXPECT_EQ(view.caption, "Qorvane-R Single Chamber Rate Responsive Pacemaker  * - Jane Roe");
  svc.name = QString();
  restore_from_twins(st);
  update();
  // With the edit undone the mark goes, while the separator before the name stays at the end of
  // the caption.
  EXPECT_EQ(view.caption, "Qorvane-R Single Chamber Rate Responsive Pacemaker - ");
}

// Families chosen from the Models menu: labels, caption, serial letter, screen routine.
struct MenuCase {
  // Menu entry passed to `select_model`. It is numbered independently of the family: entry 4 gives
  // family 5, entry 20 gives family 24.
  int entry;
  int family;
  const char* label;
  const char* caption;
  // The screen routine that must be the first call of the update.
  const char* screen;
  // Expected visibility of the ventricular amplitude frame. It can't be read off the caption: both
  // `SSIR_N_screen` rows are true although their captions say Single Chamber.
  bool dual_shown;
};

// All rows run on one fixture, so each family is drawn over the panel left by the row before.
// Single and dual chamber rows are mixed, which exposes a frame that one family shows and the next
// fails to hide.
TEST_F(DisplayUpdate, FamiliesChosenFromTheModelsMenu) {
  activate();
  // Labels and captions are compared character by character, including the leading, doubled and
  // trailing blanks in some of them.
  const MenuCase cases[] = {
      {11, 25, "Qorvane-R", "Qorvane-R Single Chamber Rate Responsive Pacemaker", "QorvR_screen",
       false},
      {13, 27, "Qorvane N5274", "Qorvane N5274 Single Chamber Pacemaker", "QorvR_screen", false},
      {20, 24, "Marvik-DR", "Marvik-DR Dual Chamber Rate Responsive Pacemaker", "MarvikDR_screen",
       true},
      {4, 5, "Marvik", "Marvik N561+ Dual Chamber Pacemaker", "marvik_screen", true},
      {6, 10, "Ruvel", "Ruvel N318+ VDD Multi programmable Pacemaker", "marvik_screen", true},
      {9, 8, "Ruvel", "Ruvel N318+ VDD Multi programable Pacemaker", "marvik_screen", true},
      {7, 6, "Tesvora", "Tesvora  Cardiac Resynchronisation Therapy ", "marvik_screen", true},
      {8, 9, "Qorvane-AM", " Qorvane-AM (Auto Threshold Measure) ", "qorvN5274_screen", false},
      {12, 13, "Nimbrel-R", "Nimbrel-R Single Chamber Pacemaker", "QorvR_screen", false},
      {15, 29, "Belvoro", "Belvoro Single Chamber Pacemaker", "QorvR_screen", false},
      {16, 30, "Dovra", "Pacemaker Programmer for Dovra ", "QorvR_screen", false},
      {14, 28, "Marvik-DR+", "Marvik-DR+ Dual Chamber Rate Responsive Pacemaker",
       "MarvikDR_N_screen", true},
      {17, 21, "Tesvora+", "Tesvora+  Cardiac Resynchronisation Therapy ", "MarvikDR_N_screen",
       true},
      {18, 19, "Qorvane-R+", "Qorvane-R+ Single Chamber Rate Responsive Pacemaker", "SSIR_N_screen",
       true},
      {19, 16, "Qorvane+", "Qorvane+ Single Chamber Pacemaker", "SSIR_N_screen", true},
      {3, 4, "Belvoro /Qor-T/ Nimbrel+", "Pacemaker Programmer for Belvoro/Qor-T/Nimbrel+",
       "qorvN5274_screen", false},
      {2, 3, "Qorvane V+", "Pacemaker Programmer for Qorvane V+ N5287+ / N5288+ ",
       "qorvN5274_screen", false},
  };
  ModelSelectHooks hooks;
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.family);
    // Stops the test if the choice is refused, since the checks below would otherwise describe the
    // previous family.
    ASSERT_TRUE(select_model(st, c.entry, hooks));
    svc.calls.clear();
    update();
    EXPECT_EQ(st.model_code, c.family);
    EXPECT_EQ(view.panel[C::model_label].caption, c.label);
    EXPECT_EQ(view.caption, c.caption);
    // Must come before the next check, because `front()` on an empty vector is undefined.
    ASSERT_FALSE(svc.calls.empty());
    EXPECT_EQ(svc.calls.front(), c.screen);
    EXPECT_EQ(view.panel[C::ventricular_amplitude_frame].visible, c.dual_shown);
    // Choosing a family must not look like an edit: the working values and their twins have to
    // agree afterwards.
    EXPECT_EQ(st.params_changed, 0);
    // No implant is in hand: "-----" on every family, no letter, as at the choice itself.
    EXPECT_EQ(view.panel[C::serial_label].caption, "-----");
  }
  EXPECT_TRUE(box.asked.empty());
}

// Within these two families the serial number decides the name. Family 2 is Dovra from 12000 to
// 19999, both ends included, and Qorvane + at 11999 and 20000. Family 11 runs the other way: Dovra
// at 14999 and 20000, Qorvane + at 15000.
TEST_F(DisplayUpdate, SerialRangesOfFamilies2And11) {
  activate();
  struct Case {
    int family, serial;
    const char* label;
    const char* caption;
  };
  const Case cases[] = {
      {2, 11999, "Qorvane +", "Pacemaker Programmer for Qorvane+ N5273+ / N5274+"},
      {2, 12000, "Dovra", "Pacemaker Programmer for Dovra"},
      {2, 19999, "Dovra", "Pacemaker Programmer for Dovra"},
      {2, 20000, "Qorvane +", "Pacemaker Programmer for Qorvane+ N5273+ / N5274+"},
      {11, 14999, "Dovra", "Pacemaker Programmer for Dovra "},
      {11, 15000, "Qorvane +", "Pacemaker Programmer for Qorvane+ N5273+ / N5274+"},
      {11, 20000, "Dovra", "Pacemaker Programmer for Dovra "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    // Code and serial are set directly, as for an implant in hand; a choice from the menu would
    // show "-----" in place of the number.
    st.model_code = c.family;
    st.serial_no = c.serial;
    update();
    EXPECT_EQ(view.panel[C::model_label].caption, c.label);
    EXPECT_EQ(view.caption, c.caption);
    EXPECT_EQ(view.panel[C::serial_label].caption, QStringLiteral(" %1").arg(c.serial));
    // An implant is shown: the general commands are offered.
    EXPECT_TRUE(view.panel[C::program_button].enabled);
  }
}

TEST_F(DisplayUpdate, NoFamilyAndUnknownCodesShowTheirBoxEveryTime) {
  activate();
  // The list is not cleared again in this test, so the search for screen routines at the end
  // covers code 0 and code 14 together.
  svc.calls.clear();
  st.model_code = 0;
  update();
  update();
  // Two updates, two boxes: the message isn't remembered as already shown.
  ASSERT_EQ(box.asked.size(), 2u);
  EXPECT_EQ(box.asked[0].text, "Unknown Pacemaker");
  EXPECT_EQ(box.asked[0].button2, "");
  EXPECT_EQ(view.panel[C::serial_label].caption, "-----");
  EXPECT_EQ(view.panel[C::model_label].caption, "Unknown Model");
  EXPECT_EQ(view.caption, "Unknown Model");
  EXPECT_EQ(st.param_buf[30], 128);
  EXPECT_FALSE(view.panel[C::program_button].enabled);
  EXPECT_TRUE(view.panel[C::interrogate_button].enabled);

  box.asked.clear();
  st.model_code = 14;
  st.serial_no = 4660;
  // Cleared so that the 128 expected below must be written by the update for code 14 and is not
  // left over from code 0.
  st.param_buf[30] = 0;
  update();
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Unknown Model");
  EXPECT_EQ(view.panel[C::battery_label].caption, "--");
  EXPECT_EQ(view.caption, "Unknown Model");
  EXPECT_TRUE(view.cmds[u"rst"].visible);
  EXPECT_EQ(st.param_buf[30], 128);
  // No screen routine runs for either.
  for (const std::string& c : svc.calls) EXPECT_EQ(c.find("_screen"), std::string::npos) << c;
}

// The unknown model read after a dual-chamber implant: each display update, the second too, keeps
// the two-chamber frames its screen hides.
TEST_F(DisplayUpdate, TheUnknownModelKeepsTheTwoChamberFramesHidden) {
  activate();
  st.model_code = 28;
  update();
  // Guards the setup: if family 28 had not shown the frame, the checks for hidden frames would
  // prove nothing.
  ASSERT_TRUE(view.panel[C::av_delay_frame].visible);
  // Here the unknown model is given as code 1 together with `model_id` 14.
  st.model_code = 1;
  st.model_id = 14;
  st.serial_no = 60001;
  // The second pass starts from frames already hidden and catches an update that hides them only
  // when the model changes.
  for (int pass : {1, 2}) {
    SCOPED_TRACE(pass);
    update();
    for (C c : {C::ventricular_amplitude_frame, C::ventricular_pulse_width_frame, C::ventricular_sensing_frame,
                C::ventricular_refractory_frame, C::av_delay_frame, C::blanking_frame, C::pvarp_frame,
                C::dynamic_av_delay_frame, C::upper_rate_button})
      EXPECT_FALSE(view.panel[c].visible) << PanelModel::key(c).toStdString();
  }
}

TEST_F(DisplayUpdate, WithoutAFamilyNoButtonKeepsTheValueOfTheImplantBefore) {
  activate();
  const C buttons[] = {C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::pulse_width_button, C::sensitivity_button, C::refractory_button, C::hysteresis_button};
  // The old values are written again for each code. Otherwise the dots left by code 0 would let
  // 14, 46 and 1 pass without writing anything.
  for (int code : {0, 14, 46, 1}) {
    SCOPED_TRACE(code);
    // What the screen of the implant before wrote.
    for (C c : buttons) view.panel[c].caption = QStringLiteral(" 70");
    view.panel[C::mode_button].caption = QStringLiteral("DDD");
    // The battery reading lives in the state, not just on the panel, so the update has to ignore a
    // value that is still there.
    st.bats_caption = "2.8 V";
    st.bats_colour = BatteryColour::Green;
    st.model_code = code;
    box.asked.clear();
    svc.calls.clear();
    update();
    for (C c : buttons)
      EXPECT_EQ(view.panel[c].caption, "......") << PanelModel::key(c).toStdString();
    EXPECT_EQ(view.panel[C::mode_button].caption, "......");
    // Only the old reading is ruled out, not one fixed replacement text.
    EXPECT_NE(view.panel[C::battery_label].caption, "2.8 V");
    EXPECT_EQ(view.panel[C::battery_label].colour, PanelColour::Black);
    // No rule is checked over the blanks, and Program is not offered.
    for (const std::string& c : svc.calls) EXPECT_NE(c, "check_rules");
    EXPECT_FALSE(view.panel[C::program_button].enabled);
    EXPECT_TRUE(view.panel[C::interrogate_button].enabled);
  }
}

TEST_F(DisplayUpdate, ALogOfNoFamilyIsNotTakenForAnImplantUnderTheWand) {
  // The log loader has told the clinician that the picked log names no family it knows; the
  // boxes about an implant under the wand stay away.
  activate();
  box.asked.clear();
  // This flag makes the difference: codes 0 and 14 each raise a box when no log is chosen.
  st.is_log_chosen = true;
  for (int code : {0, 14}) {
    st.model_code = code;
    update();
    EXPECT_EQ(view.panel[C::rate_bpm_button].caption, "......");
    EXPECT_FALSE(view.panel[C::program_button].enabled);
  }
  EXPECT_TRUE(box.asked.empty());
}

// The label and caption text expected here are those family 25 left at activation, which shows
// that the branch for code 1 writes neither.
TEST_F(DisplayUpdate, Family1KeepsLabelAndCaptionAndClearsTheNightFlags) {
  activate();
  st.model_code = 1;
  st.par.night_on = 1;
  st.par.auto_day_on = 1;
  svc.name = QStringLiteral("Ann");
  update();
  EXPECT_EQ(view.panel[C::model_label].caption, "Qorvane-R");
  // The mark appears in the caption even though the update ends with both flags back at 0.
  EXPECT_EQ(view.caption, "Qorvane-R Single Chamber Rate Responsive Pacemaker  * - Ann");
  EXPECT_EQ(st.par.night_on, 0);
  EXPECT_EQ(st.par.auto_day_on, 0);
  EXPECT_FALSE(view.panel[C::night_show_frame].visible);
}

TEST_F(DisplayUpdate, Family4LeavesTheModelLabelWrapping) {
  activate();
  st.model_code = 4;
  update();
  EXPECT_TRUE(view.panel[C::model_label].word_wrap);
  EXPECT_FALSE(view.panel[C::hysteresis_button].enabled);
  st.model_code = 25;
  update();
  // Wrapping, once turned on by family 4, stays on for the next family, whereas the hysteresis
  // button disabled by family 4 is enabled again.
  EXPECT_TRUE(view.panel[C::model_label].word_wrap);
  EXPECT_TRUE(view.panel[C::hysteresis_button].enabled);
}

TEST_F(DisplayUpdate, RuvelShowsDynamicAviOnlyWhenOn) {
  activate();
  st.model_code = 8;
  st.par.dyn_avi_on = 0;
  update();
  EXPECT_FALSE(view.panel[C::dynamic_av_delay_frame].visible);
  EXPECT_FALSE(view.panel[C::amplitude_button].visible);
  // On is -1 here, so the flag has to be tested against zero; a comparison with 1 would keep the
  // frame hidden.
  st.par.dyn_avi_on = -1;
  update();
  EXPECT_TRUE(view.panel[C::dynamic_av_delay_frame].visible);
}

TEST_F(DisplayUpdate, MriSafeTogglesTwiceBackWhenTheScreenTicksFromTheFlag) {
  activate();
  ModelSelectHooks hooks;
  select_model(st, 13, hooks);  // family 27 carries the MRI-safe mode
  // Makes the screen routine rewrite the menu tick from the working flag, so the tick follows each
  // click through the update it causes.
  svc.on_screen = [this] { view.cmds[u"MRI"].checked = st.par.mri_on != 0; };
  update();
  // Remembered instead of assumed, so the test doesn't depend on the value the family starts with.
  const int before = st.par.mri_on;
  on_mri_safe_clicked(st, view, svc, text());
  EXPECT_NE(st.par.mri_on, before);
  EXPECT_EQ(st.params_changed, 1);
  on_mri_safe_clicked(st, view, svc, text());
  EXPECT_EQ(st.par.mri_on, before);
  // The second click brings the flag back to its twin, so nothing is pending any more.
  EXPECT_EQ(st.params_changed, 0);
}

// Calls `blank_para` on a bare panel model, without state or services. These are the same six dots
// that the display update shows for codes without a family.
TEST(BlankPara, ModeAndParameterButtonsShowDots) {
  PanelModel pm;
  blank_para(pm);
  for (Ctl c : {C::mode_button, C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::hysteresis_button, C::hysteresis_interval_button, C::refractory_button, C::pulse_width_button, C::sensitivity_button, C::paced_av_delay_button,
                C::upper_rate_button, C::upper_rate_mode_button, C::ventricular_amplitude_button, C::ventricular_pulse_width_button, C::ventricular_sensitivity_button, C::sensed_av_delay_button, C::blanking_button, C::pvarp_button})
    EXPECT_EQ(pm[c].caption, "......") << PanelModel::key(c).toStdString();
}

}  // namespace
