// The threshold test run over a scripted port: steps, replies, the end and its restoration.

#include <functional>

#include "common/lang_strings.h"
#include "link/implant_requests.h"
#include "link/owed_urgent_entries.h"
#include "models/param_twins.h"
#include "threshold_fixture.h"

namespace {

const Bytes kNext(kThrNextRequest.begin(), kThrNextRequest.end());
const Bytes kEnd(kThrEndRequest.begin(), kThrEndRequest.end());

std::string txt(const ProgramState& st, int n) { return load_lang_string(st, n).toStdString(); }

TEST_F(ThresholdTest, ManualAmplitudeTestOnASingleChamberImplant) {
  implant(2);
  st.par.mode_idx = st.pm.mode_idx = 22;  // AAIR: the test runs in AAI
  const ParamSet before = st.pm;
  const int amp = st.par.amp_a_idx;
  ASSERT_GT(amp, 1);
  open();
  EXPECT_EQ(st.par.mode_idx, 4);
  EXPECT_TRUE(w[ThrCtl::amplitude_option].value);

  port.replies = {accepted(27)};
  EXPECT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  ASSERT_EQ(port.writes.size(), 1u);
  EXPECT_EQ(port.writes[0][0], 27);
  EXPECT_EQ(port.writes[0][1], 56 + (0));  // opening form of a 7-byte family
  EXPECT_TRUE(st.thr.running);
  EXPECT_TRUE(st.thr.start_pending);
  // Single-chamber families keep the caption untrimmed.
  EXPECT_EQ(st.thr.step_text.toStdString(), " amp_a " + std::to_string(amp) + " ");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Pace(Amplitude) Threshold  OK");
  EXPECT_EQ(log.entries[0].kind, 8);
  EXPECT_EQ(w[ThrCtl::start_button].caption.toStdString(), txt(st, 88));
  EXPECT_TRUE(w[ThrCtl::start_button].enabled);
  EXPECT_FALSE(w[ThrCtl::pulse_width_row].enabled);  // the row is off after the first reply
  EXPECT_FALSE(w[ThrCtl::sensitivity_option].enabled);
  EXPECT_EQ(port.receive_threshold(), 46);

  // Next: the interface is asked first, then the lowered value alone is sent.
  port.replies = {accepted(6), accepted(27)};
  EXPECT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  ASSERT_EQ(port.writes.size(), 3u);
  EXPECT_EQ(port.writes[1], kNext);
  EXPECT_EQ(port.writes[2][3], 45);
  EXPECT_EQ(st.par.amp_a_idx, amp - 1);
  EXPECT_EQ(st.thr.step_text.toStdString(), " amp_a " + std::to_string(amp - 1) + " ");

  // End: the working set comes back from the implant twins and the interface ends the test.
  port.replies = {accepted(6)};
  run.on_end_test_clicked();
  ASSERT_EQ(port.writes.size(), 4u);
  EXPECT_EQ(port.writes[3], kEnd);
  EXPECT_EQ(st.par, before);
  EXPECT_FALSE(st.thr.running);
  EXPECT_TRUE(host.called("intervals 0"));
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(ThresholdTest, NextAtTheBottomOfTheListEndsWithoutSending) {
  implant(2);
  open();
  port.replies = {accepted(27)};
  ASSERT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  st.par.amp_a_idx = 0;
  port.replies = {accepted(6)};  // the end request's answer
  EXPECT_EQ(run.on_start_step_clicked(), StepEnd::EndOfLimit);
  ASSERT_EQ(port.writes.size(), 2u);
  EXPECT_EQ(port.writes[1], kEnd);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, txt(st, 182));
  EXPECT_TRUE(host.called("ecgoff"));
  EXPECT_EQ(fx.calls.back(), "watchdog 10000");
}

TEST_F(ThresholdTest, AutomaticTestThatRunsOutSaysNoThresholdFound) {
  implant(2);
  open();
  run.option_clicked(ThrOption::Sensitivity);
  EXPECT_TRUE(w[ThrCtl::automatic_box].visible);
  run.auto_clicked(true);
  port.replies = {accepted(27)};
  ASSERT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  EXPECT_FALSE(w[ThrCtl::start_button].enabled);  // the events step the test
  st.par.sens_a_idx = 0;
  st.thr.auto_count = 0;
  port.replies = {accepted(6)};
  run.feed_automatic();
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, txt(st, 182) + ",NO  Sens Threshold Found");
}

TEST_F(ThresholdTest, AutomaticStepFollowsWhenTheStripHasCountedDown) {
  implant(2);
  open();
  run.option_clicked(ThrOption::Sensitivity);
  run.auto_clicked(true);
  const int sens = st.par.sens_a_idx;
  port.replies = {accepted(27)};
  ASSERT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  // Events still to come: nothing happens.
  st.thr.auto_count = 1;
  run.feed_automatic();
  EXPECT_EQ(port.writes.size(), 1u);
  // The strip has counted its three events: the next step, and the count re-armed.
  st.thr.auto_count = 0;
  port.replies = {accepted(6), accepted(27)};
  run.feed_automatic();
  EXPECT_EQ(st.thr.auto_count, 3);
  EXPECT_EQ(st.par.sens_a_idx, sens - 1);
  EXPECT_EQ(port.writes.size(), 3u);
  EXPECT_FALSE(w[ThrCtl::start_button].enabled);
  EXPECT_TRUE(w[ThrCtl::end_button].enabled);
  // Once the window has closed, no automatic step runs.
  port.replies = {accepted(6)};
  host.close_window();
  const std::size_t sent = port.writes.size();
  st.thr.auto_on = true;
  st.thr.auto_count = 0;
  run.feed_automatic();
  EXPECT_EQ(port.writes.size(), sent);
}

TEST_F(ThresholdTest, RefusalsBeforeAnythingIsSent) {
  implant(9);
  st.pm.am_on = -1;
  open();
  EXPECT_EQ(run.on_start_step_clicked(), StepEnd::Refused);
  EXPECT_TRUE(port.writes.empty());
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, txt(st, 172));

  st.pm.am_on = 0;
  w[ThrCtl::amplitude_option].visible = false;  // the selected option is not offered
  EXPECT_EQ(run.on_start_step_clicked(), StepEnd::Refused);
  EXPECT_EQ(box.asked.back().text, txt(st, 173));
  EXPECT_TRUE(port.writes.empty());
  EXPECT_FALSE(st.thr.running);
}

struct FailureCase {
  const char* name;
  bool damaged;  // else refused
  int answer;    // 1 Retry, 2 Cancel
};

TEST_F(ThresholdTest, AFollowingStepRefusedOrDamagedThenRetryOrCancel) {
  const FailureCase cases[] = {{"refused, retry", false, 1},
                               {"refused, cancel", false, 2},
                               {"damaged, retry", true, 1},
                               {"damaged, cancel", true, 2},
                               {"no reply, retry", true, 1}};
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    st = ProgramState{};
    port = FakePort{};
    log.entries.clear();
    box.asked.clear();
    host.window_open = true;
    w = ThresholdWindowModel{};
    implant(12);
    open();
    port.replies = {accepted(27)};
    ASSERT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
    const int amp = st.par.amp_v_idx;
    const Bytes bad = std::string(c.name).rfind("no reply", 0) == 0 ? Bytes{}
                      : c.damaged                                   ? damaged(accepted(27))
                                                                    : refused(27);
    box.answers = {c.answer};
    // A refusal asks the interface which implant is under the wand: here the one in hand.
    const Bytes in_hand = reply(4, {kReqIdentify, std::uint8_t(st.model_id), 0x12, 0x34});
    if (c.damaged)
      port.replies = {accepted(6), bad, accepted(27)};
    else
      port.replies = {accepted(6), bad, in_hand, accepted(27)};
    const StepEnd end = run.on_start_step_clicked();
    const std::size_t asked_which = c.damaged ? 0 : 1;
    // A refusal given up leaves the value the implant took last, which the next step lowers; a
    // Retry sends the lowered value again, and a damaged answer may have been taken.
    EXPECT_EQ(st.par.amp_v_idx, !c.damaged && c.answer == 2 ? amp : amp - 1);
    ASSERT_GE(log.entries.size(), 2u);
    EXPECT_TRUE(log.entries[1].error);
    EXPECT_EQ(log.entries[1].kind, 0);
    // A refusal leaves the implant as it was; a damaged or missing answer leaves unknown
    // whether it took the step.
    EXPECT_EQ(log.entries[1].text,
              c.damaged ? std::string("V Threshold Test outcome unknown") : txt(st, 206));
    EXPECT_EQ(box.asked[0].text,
              c.damaged ? txt(st, 206) +
                              "\nNo whole answer came back: the pacemaker may be on the test "
                              "step's values.\nInterrogate to read what it holds."
                        : txt(st, 206));
    EXPECT_EQ(st.implant_unconfirmed, c.damaged);
    EXPECT_EQ(box.asked[0].button1, "Retry");
    if (c.answer == 1) {
      // Sent again as a first step: the whole set, with the value already lowered.
      EXPECT_EQ(end, StepEnd::Accepted);
      ASSERT_EQ(port.writes.size(), 4u + asked_which);
      EXPECT_EQ(port.writes[3 + asked_which][1], 57);
      EXPECT_TRUE(st.thr.running);
    } else {
      EXPECT_EQ(end, StepEnd::Failed);
      EXPECT_EQ(port.writes.size(), 3u + asked_which);
      EXPECT_TRUE(st.thr.running);  // the test still runs
      EXPECT_TRUE(w[ThrCtl::start_button].enabled);
      EXPECT_TRUE(w[ThrCtl::end_button].enabled);
    }
    EXPECT_EQ(port.receive_threshold(), 46);
  }
}

// A following step refused by another implant under the wand, which the interface names when
// asked: nothing of the other implant's refusal goes into the log of the implant whose test
// runs, only that its test was not ended; the user is told so, and End stays offered.
TEST_F(ThresholdTest, AStepRefusedByAnotherImplantIsNotThisImplantsError) {
  implant(12);
  open();
  port.replies = {accepted(27)};
  ASSERT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  const std::size_t logged = log.entries.size();
  box.asked.clear();
  port.writes.clear();
  port.replies = {accepted(6), refused(27, 69), reply(4, {kReqIdentify, 21, 0x12, 0x35})};
  EXPECT_EQ(run.on_start_step_clicked(), StepEnd::Failed);
  ASSERT_EQ(port.writes.size(), 3u);
  EXPECT_EQ(port.writes[2], Bytes(kIdentifyFrame.begin(), kIdentifyFrame.end()));
  ASSERT_EQ(log.entries.size(), logged + 1);
  EXPECT_EQ(log.entries.back().text, "Threshold Test not ended");
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text,
            "The step was refused by another pacemaker under the wand (identification byte 21, "
            "serial number 4661). The threshold test of the pacemaker in hand (serial number "
            "4660) was not ended on it, which may still hold test values: put the wand back over "
            "it and press End.");
  EXPECT_EQ(box.asked[0].button2, "");
  EXPECT_TRUE(st.thr_end_outstanding);
  EXPECT_TRUE(w[ThrCtl::end_button].enabled);
  EXPECT_FALSE(st.implant_unconfirmed);
  EXPECT_EQ(port.receive_threshold(), 46);
}

// The programmed steps of 5..8 and 10, and every first step, are addressed: another implant
// under the wand refuses them as unknown. The interface is asked which implant is there before
// any interrogation is offered; before a step of the implant in hand was taken the box says
// nothing of test values and its log gains nothing.
TEST_F(ThresholdTest, AnAddressedStepRefusedByAnotherImplantNamesIt) {
  struct Case {
    int family;
    bool step_taken;
  } cases[] = {{5, true}, {5, false}, {28, false}, {7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family * 10 + c.step_taken);
    implant(c.family);
    st.thr.running = false;
    st.thr_end_outstanding = false;
    st.thr_left_unconfirmed = false;
    ThresholdRun& r = reopen();
    const std::uint8_t code = thr_group(c.family) == ThrGroup::Dual ? 4 : 27;
    if (c.step_taken) {
      port.replies = {accepted(code)};
      ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
    }
    const std::size_t logged = log.entries.size();
    box.asked.clear();
    port.writes.clear();
    port.replies = {refused(code, 79), reply(4, {kReqIdentify, 21, 0x12, 0x35})};
    EXPECT_EQ(r.on_start_step_clicked(), StepEnd::Failed);
    ASSERT_EQ(port.writes.size(), 2u);
    EXPECT_EQ(port.writes[1], Bytes(kIdentifyFrame.begin(), kIdentifyFrame.end()));
    ASSERT_EQ(box.asked.size(), 1u);
    if (c.step_taken) {
      EXPECT_EQ(box.asked[0].text,
                "The step was refused by another pacemaker under the wand (identification byte "
                "21, serial number 4661). The threshold test of the pacemaker in hand (serial "
                "number 4660) was not ended on it, which may still hold test values: put the wand "
                "back over it and press End.");
      ASSERT_EQ(log.entries.size(), logged + 1);
      EXPECT_EQ(log.entries.back().text, "Threshold Test not ended");
      EXPECT_TRUE(log.entries.back().error);
      EXPECT_TRUE(st.thr_end_outstanding);
    } else {
      EXPECT_EQ(box.asked[0].text,
                "The step was refused by another pacemaker under the wand (identification byte "
                "21, serial number 4661). No step of the threshold test of the pacemaker in hand "
                "(serial number 4660) was taken: put the wand back over it to test it.");
      EXPECT_EQ(log.entries.size(), logged);
      EXPECT_FALSE(st.thr_end_outstanding);
    }
    EXPECT_EQ(st.model_code, c.family);  // nothing interrogated
    EXPECT_TRUE(r.window()[ThrCtl::end_button].enabled);
    EXPECT_FALSE(st.implant_unconfirmed);
  }
}

// The end meets another implant under the wand: on 5..8 and 10 the initial values, addressed to
// the implant in hand, are refused by it and the interface names it; on the other families, once
// another implant was met during the test, the end (which names no implant) is not sent while it
// is there. Either way the user is told once, with no error box, the implant in hand's log says
// that its test was not ended (once: nothing went out to it), its values are not confirmed, and
// its end stays owed.
TEST_F(ThresholdTest, AnEndThatMeetsAnotherImplantStaysOwed) {
  for (int family : {5, 28}) {
    SCOPED_TRACE(family);
    implant(family);
    st.thr.running = false;
    st.thr_end_outstanding = false;
    st.thr_left_unconfirmed = false;
    st.implant_unconfirmed = false;
    ThresholdRun& r = reopen();
    const bool dual = family == 5;
    port.replies = {accepted(dual ? 4 : 27)};
    ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
    const Bytes other = reply(4, {kReqIdentify, 21, 0x12, 0x35});
    const std::size_t logged = log.entries.size();
    if (!dual) {
      port.replies = {accepted(6), refused(27, 69), other};
      ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Failed);
    }
    box.asked.clear();
    port.writes.clear();
    if (dual)
      port.replies = {refused(4, 79), other};
    else
      port.replies = {other};
    host.close_window();
    EXPECT_EQ(codes(), dual ? std::vector<int>({4, 2}) : std::vector<int>({2}));
    ASSERT_EQ(box.asked.size(), 1u);
    EXPECT_EQ(box.asked[0].text,
              "Another pacemaker is under the wand (identification byte 21, serial number 4661): "
              "the end of the threshold test was not taken. The threshold test of the pacemaker "
              "in hand (serial number 4660) was not ended on it, which may still hold test "
              "values: put the wand back over it, open the threshold test and press End.");
    std::vector<std::string> added;
    for (std::size_t i = logged; i < log.entries.size(); ++i) added.push_back(log.entries[i].text);
    EXPECT_EQ(added, std::vector<std::string>({"Threshold Test not ended"}));
    EXPECT_TRUE(st.thr_end_outstanding);
    EXPECT_TRUE(st.implant_unconfirmed);
    EXPECT_EQ(port.receive_threshold(), 46);
  }
}

// The interface's own urgent set is owed for the read that follows it; the test's end, which goes
// out before that read, asks which implant is under the wand first: that identification is the
// first one after the set, and says who is under the wand right after it. A read that then names
// another implant (the wand moved after the end) is no evidence of who took the set.
TEST_F(ThresholdTest, TheEndsIdentificationAfterAnInterfaceSetIsTheOneRightAfterIt) {
  implant(28);
  ThresholdRun& r = reopen();
  port.replies = {accepted(27)};
  ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
  const int set = owe_unconfirmed_set(st, QStringLiteral("Urgent Programming OK"), false, 3, std::nullopt, true);
  port.writes.clear();
  port.replies = {accepted(6)};
  r.end_for_urgent();
  const OwedUrgentEntry* e = owed_urgent_entry(st, set);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->named_after.has_value());
  EXPECT_EQ(e->named_after->serial_no(), 0x1234);
  // The read's own identification names another implant: the set is no longer that read's to file.
  identification_heard(st, NamedImplant{21, 0x12, 0x35});
  EXPECT_FALSE(owed_urgent_entry(st, set)->next_read_files);
}

TEST_F(ThresholdTest, NotInterrogatedAnsweredNo) {
  implant(13);
  open();
  box.answers = {2};
  port.replies = {refused(27, 79)};
  EXPECT_EQ(run.on_start_step_clicked(), StepEnd::Failed);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, txt(st, 193));
  EXPECT_FALSE(st.thr.running);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(ThresholdTest, ClosingBeforeAnyAcceptedStepSendsNothing) {
  implant(12);
  st.par.mode_idx = 14;  // DDDR
  st.pm.mode_idx = 14;
  open();
  EXPECT_EQ(st.par.mode_idx, 8);  // shown as a pending change while the window is open
  host.close_window();
  EXPECT_TRUE(port.writes.empty());
  EXPECT_EQ(st.par.mode_idx, 14);
  EXPECT_FALSE(st.thr_test_open);
}

TEST_F(ThresholdTest, AnAcceptedStepIsUndoneEvenAfterARetryClearedTheTestState) {
  implant(2);
  open();
  port.replies = {accepted(27)};
  ASSERT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  // Link trouble: Retry starts a first step again, which fails; the user cancels.
  box.answers = {2};
  port.replies = {refused(27)};
  EXPECT_EQ(run.restart_after_link_trouble(), StepEnd::Failed);
  EXPECT_FALSE(st.thr.running);
  port.replies = {accepted(6)};
  host.close_window();
  EXPECT_EQ(port.writes.back(), kEnd);
}

TEST_F(ThresholdTest, AnEndThatFailsTellsTheUserTheValuesWereNotRestored) {
  implant(2);
  open();
  port.replies = {accepted(27)};
  ASSERT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  box.answers = {1, 2};  // Retry once, then Cancel
  port.replies = {refused(6), damaged(accepted(6))};
  host.close_window();
  EXPECT_EQ(codes(), (std::vector<int>{27, 6, 6}));
  ASSERT_EQ(box.asked.size(), 3u);
  // The refusal is plain; the damaged answer leaves unknown whether the end was taken.
  EXPECT_EQ(box.asked[0].text, txt(st, 206));
  EXPECT_EQ(box.asked[1].text, txt(st, 206) +
                                   "\nNo whole answer came back: the pacemaker may still be on "
                                   "the test values.\nInterrogate to read what it holds.");
  // Plainly: the implant may still be on test values, and what to do.
  EXPECT_EQ(QString::fromStdString(box.asked[2].text), test_values_kept_text());
  EXPECT_EQ(log.entries.back().text, "Threshold Test outcome unknown");
  EXPECT_TRUE(log.entries.back().error);
  EXPECT_TRUE(st.implant_unconfirmed);
  EXPECT_TRUE(st.thr_end_outstanding);
  // A later window's End, before any step, sends the end again.
  port.replies = {accepted(6)};
  reopen().on_end_test_clicked();
  EXPECT_EQ(port.writes.back(), kEnd);
  EXPECT_FALSE(st.thr_end_outstanding);
  EXPECT_EQ(box.asked.size(), 3u);
}

TEST_F(ThresholdTest, DualChamberStepsAreProgrammingFramesAndTheEndRestoresTheSavedValues) {
  implant(7);
  const ParamSet saved = st.par;
  open();
  run.option_clicked(ThrOption::PulseWidth);  // chamber 1: ventricular pulse width
  port.replies = {accepted(4)};
  ASSERT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  EXPECT_EQ(log.entries.back().text, "Threshold  OK");
  port.replies = {accepted(4)};
  ASSERT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  EXPECT_EQ(st.par.pw_v_idx, saved.pw_v_idx - 1);
  EXPECT_EQ(codes(), (std::vector<int>{4, 4}));
  const Bytes lowered = port.writes[1];
  // The end programs the saved values (the interrogation after it finds no answer here).
  port.replies = {accepted(4)};
  box.answers = {2, 2, 2, 2};  // the interrogation's questions
  host.close_window();
  ASSERT_GE(port.writes.size(), 3u);
  EXPECT_EQ(port.writes[2], port.writes[0]);
  EXPECT_NE(port.writes[2], lowered);
  EXPECT_EQ(st.par.pw_v_idx, saved.pw_v_idx);
}

// An amplitude step on 5..8 and 10 would program the same frame again and again, lowering
// nothing: the test is not offered there. The window opens on the pulse width, and an amplitude
// test chosen all the same is refused before anything is sent, with the reason.
TEST_F(ThresholdTest, DualChamberOffersNoAmplitudeTestThatLowersNothing) {
  for (int family : {5, 6, 7, 8, 10}) {
    SCOPED_TRACE(family);
    implant(family);
    w = ThresholdWindowModel();
    port.writes.clear();
    box.asked.clear();
    open();
    EXPECT_FALSE(w[ThrCtl::amplitude_option].visible);
    EXPECT_EQ(w.selected_option(), ThrOption::PulseWidth);
    EXPECT_TRUE(w.any_option_counts());
    run.chamber_clicked(0);
    EXPECT_FALSE(w[ThrCtl::amplitude_option].visible);
    w.select_option(ThrOption::Amplitude);
    EXPECT_EQ(run.on_start_step_clicked(), StepEnd::Refused);
    EXPECT_TRUE(port.writes.empty());
    ASSERT_EQ(box.asked.size(), 1u);
    EXPECT_EQ(box.asked[0].text, txt(st, 173));
    st.thr_test_open = false;
  }
  // The families the interface steps keep Amplitude, first.
  implant(12);
  w = ThresholdWindowModel();
  open();
  EXPECT_TRUE(w[ThrCtl::amplitude_option].visible);
  EXPECT_EQ(w.selected_option(), ThrOption::Amplitude);
}

TEST_F(ThresholdTest, PlusFamilyLogTextNamesTheChamberOnlyWhereItsImageCannot) {
  // The step's image carries its test mode: in AAI and VVI, and on the one-channel families 16
  // and 19, that names the chamber and the text stays as other programs read it. In DDD only
  // the chamber box tells the atrium, the ventricle and the left ventricle apart.
  struct Case {
    int family;
    int mode;
    int biv_on;
    int chamber;
    const char* text;
  } cases[] = {{21, 8, 0, 1, "V Pace(PW) Threshold  OK"},
               {21, 8, 0, 0, "A Pace(PW) Threshold  OK"},
               {21, 8, -1, 2, "LV Pace(PW) Threshold  OK"},
               {28, 0, 0, 1, "Pace(PW) Threshold  OK"},
               {28, 4, 0, 0, "Pace(PW) Threshold  OK"},
               {16, 4, 0, 1, "Pace(PW) Threshold  OK"},
               {19, 0, 0, 1, "Pace(PW) Threshold  OK"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(" ") + std::to_string(c.family));
    implant(c.family);
    st.par.mode_idx = c.mode;
    st.par.biv_on = c.biv_on;
    log.entries.clear();
    ThresholdRun& r = reopen();
    r.chamber_clicked(c.chamber);
    r.option_clicked(ThrOption::PulseWidth);
    port.replies = {accepted(27)};
    ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_TRUE(log.entries[0].plus);
    EXPECT_EQ(log.entries[0].text, c.text);
    port.replies = {accepted(6)};
    host.close_window();
  }
}

// The first step's frame with and without an edit that is not the test's: equal, so the edit
// never reaches the implant; an edit of a value the row shows does.
TEST_F(ThresholdTest, StepsCarryTheProgrammedValuesNotPendingEdits) {
  for (int family : {2, 12, 25, 21}) {
    SCOPED_TRACE(family);
    auto first_step = [&](const std::function<void(ParamSet&)>& edit) {
      implant(family);
      edit(st.par);
      write_captions();
      port.writes.clear();
      ThresholdRun& r = reopen();
      port.replies = {accepted(27)};
      EXPECT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
      port.replies = {accepted(6)};
      host.close_window();
      return port.writes.empty() ? Bytes{} : port.writes.front();
    };
    const Bytes plain = first_step([](ParamSet&) {});
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(first_step([](ParamSet& p) { p.refr_a_idx = p.refr_a_idx == 0 ? 1 : 0; }), plain);
    EXPECT_EQ(first_step([](ParamSet& p) { p.hyst_idx = p.hyst_idx == 0 ? 1 : 0; }), plain);
    // The row shows the amplitude under test: that value is the test's.
    EXPECT_NE(first_step([&](ParamSet& p) {
                if (family == 12 || family == 21)
                  p.amp_v_idx -= 1;
                else
                  p.amp_a_idx -= 1;
              }),
              plain);
  }
}

// The last programming frame written (the end on 5..8, 10; an interrogation follows it).
Bytes last_programming(const std::vector<Bytes>& writes) {
  for (auto it = writes.rbegin(); it != writes.rend(); ++it)
    if (!it->empty() && (*it)[0] == 4) return *it;
  return {};
}

TEST_F(ThresholdTest, DualChamberTestRunsInTheProgrammedModeAndEndsOnTheProgrammedSet) {
  implant(5);
  open();
  run.option_clicked(ThrOption::PulseWidth);
  port.replies = {accepted(4)};
  ASSERT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  const Bytes plain = port.writes[0];
  port.replies = {accepted(4)};
  box.answers = {2, 2, 2, 2};
  host.close_window();
  const Bytes end_plain = last_programming(port.writes);
  EXPECT_EQ(end_plain, plain);  // nothing lowered: the end programs what the first step did

  // A mode picked on the screen and not programmed: neither a step nor the end carries it.
  implant(5);
  st.par.mode_idx = st.pm.mode_idx == 0 ? 8 : 0;
  port.writes.clear();
  ThresholdRun& r = reopen();
  r.option_clicked(ThrOption::PulseWidth);
  port.replies = {accepted(4)};
  ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
  EXPECT_EQ(port.writes[0], plain);
  port.replies = {accepted(4)};
  ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
  EXPECT_NE(port.writes[1], plain);  // the lowered pulse width
  port.replies = {accepted(4)};
  host.close_window();
  EXPECT_EQ(last_programming(port.writes), plain);
}

TEST_F(ThresholdTest, AStepWithAValueOutsideItsListSendsNothing) {
  implant(2);
  open();
  st.par.amp_a_idx = 500;
  EXPECT_EQ(run.on_start_step_clicked(), StepEnd::LocalError);
  EXPECT_TRUE(port.writes.empty());
  EXPECT_EQ(fx.link_lost_count, 0);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text.rfind(txt(st, 206), 0), 0u);
}

TEST_F(ThresholdTest, ChoicesDuringAnExchangeAreIgnored) {
  implant(2);
  open();
  port.on_wait = [this] {
    run.option_clicked(ThrOption::Sensitivity);
    run.auto_clicked(true);
  };
  port.replies = {accepted(27)};
  ASSERT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  EXPECT_EQ(w.selected_option(), ThrOption::Amplitude);
  EXPECT_FALSE(st.thr.auto_on);
}

TEST_F(ThresholdTest, AFirstStepWithoutAnAnswerLeavesTheEndOwed) {
  // Refused: the interface did not start; damaged or unanswered: it may have.
  struct Case {
    Bytes reply;
    bool end_sent;
  } cases[] = {{refused(27), false}, {damaged(accepted(27)), true}, {Bytes{}, true}};
  for (const Case& c : cases) {
    implant(2);
    port.writes.clear();
    box.answers = {2};  // Cancel
    ThresholdRun& r = reopen();
    port.replies = {c.reply};
    EXPECT_EQ(r.on_start_step_clicked(), StepEnd::Failed);
    EXPECT_FALSE(st.thr.running);
    port.replies = {accepted(6)};
    host.close_window();
    EXPECT_EQ(port.writes.back() == kEnd, c.end_sent);
    EXPECT_FALSE(st.thr_end_outstanding);
  }
}

TEST_F(ThresholdTest, TheLinkLostExitTriesTheEndOnceThenTellsTheUser) {
  // The interface still answers: the end gets through and nobody is bothered.
  implant(2);
  open();
  port.replies = {accepted(27)};
  ASSERT_EQ(run.on_start_step_clicked(), StepEnd::Accepted);
  run.link_gone();
  port.replies = {accepted(6)};
  host.close_window();
  EXPECT_EQ(port.writes.back(), kEnd);
  EXPECT_TRUE(box.asked.empty());
  EXPECT_FALSE(st.thr_end_outstanding);

  // It does not: one attempt, no Retry, and the user is told plainly.
  implant(2);
  port.writes.clear();
  ThresholdRun& gone = reopen();
  port.replies = {accepted(27)};
  ASSERT_EQ(gone.on_start_step_clicked(), StepEnd::Accepted);
  gone.link_gone();
  port.replies = {};
  host.close_window();
  EXPECT_EQ(codes(), (std::vector<int>{27, 6}));
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(QString::fromStdString(box.asked[0].text), test_values_kept_text());
  EXPECT_EQ(box.asked[0].icon, "crit");
  EXPECT_EQ(fx.link_lost_count, 0);  // the exit that called the end is already running
  EXPECT_FALSE(st.thr.running);
  EXPECT_TRUE(st.thr_end_outstanding);
  EXPECT_EQ(st.par, st.pm);  // the working set is the implant's again
}

}  // namespace

// The clinician's edits not yet programmed stay pending through a test: the window opens on the
// implant's values (the edits kept aside), and whether it closes before any step or after the
// end's exchange, the working set is the edited one again (the test's own changes, the test
// mode included, are gone).
TEST_F(ThresholdTest, EditsPendingBeforeTheTestAreStillPendingAfterIt) {
  struct Case {
    int family;
    bool stepped;
    std::uint8_t step_code;
  } cases[] = {{2, true, 27}, {2, false, 27}, {12, true, 27}, {25, true, 27}, {28, true, 27},
               {28, false, 27}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    SCOPED_TRACE(c.stepped);
    implant(c.family);
    st.par.rate_idx += 2;
    st.par.refr_a_idx = st.par.refr_a_idx == 0 ? 1 : 0;
    st.params_changed = 1;
    const ParamSet edited = st.par;
    port.writes.clear();
    box.asked.clear();
    ThresholdRun& r = reopen();
    EXPECT_EQ(st.par.rate_idx, st.pm.rate_idx);  // the row shows the implant's rate
    EXPECT_EQ(st.par.refr_a_idx, st.pm.refr_a_idx);
    if (c.stepped) {
      port.replies = {accepted(c.step_code)};
      ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
      port.replies = {accepted(6)};
      r.on_end_test_clicked();
      EXPECT_EQ(codes().back(), 6);
    } else {
      host.close_window();
      EXPECT_TRUE(port.writes.empty());
    }
    EXPECT_EQ(st.par, edited);
    EXPECT_TRUE(box.asked.empty());
  }
}

// The dual-chamber group's end refused, and the user gives up: text 207 says the initial values
// were not programmed back.
TEST_F(ThresholdTest, ARefusedEndGivenUpOnTheDualChamberGroupShowsText207) {
  for (int family : {5, 6, 7, 8, 10}) {
    SCOPED_TRACE(family);
    implant(family);
    box.asked.clear();
    ThresholdRun& r = reopen();
    r.option_clicked(ThrOption::PulseWidth);
    port.replies = {accepted(4)};
    ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
    port.replies = {refused(4)};
    box.answers = {2, 1};  // Threshold Error: Cancel; then OK
    r.on_end_test_clicked();
    ASSERT_EQ(box.asked.size(), 2u);
    EXPECT_EQ(box.asked[0].text, txt(st, 206));
    EXPECT_EQ(box.asked[1].text, "Initial values Programming Error, Please check parameters");
    EXPECT_EQ(box.asked[1].icon, "crit");
    EXPECT_EQ(box.asked[1].button2, "");
    EXPECT_TRUE(st.thr_end_outstanding);  // a later End still owes the implant its values
    // The implant is on the test's values: the log says the end was refused (not taken), and the
    // screen shows nothing from before the test as its values.
    EXPECT_EQ(log.entries.back().text, "Threshold End refused");
    EXPECT_TRUE(log.entries.back().error);
    EXPECT_TRUE(st.implant_unconfirmed);
    st.thr_end_outstanding = false;
    st.implant_unconfirmed = false;
  }
}

// The clinician's edits pending when the test began come back over the working set when it
// ends; a value the test's row shows (the rate) changed while the test runs is a test value and
// goes with the test, and the main window's Cancel during the test drops the kept edits. An edit
// of a value the test neither sets nor shows, made while it runs, comes back. The values the test
// set itself (its mode, the lowered value) go, also when the end does not reach the implant, whose
// values are then named as unknown.
TEST_F(ThresholdTest, TheEndLeavesTheClinicianEditsAsTheyNowAre) {
  struct Case {
    int family;
    bool cancel;
  } cases[] = {{12, false}, {12, true}, {5, false}, {5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family * 10 + c.cancel);
    implant(c.family);
    if (c.family == 12) st.par.mode_idx = st.pm.mode_idx = 14;  // DDDR: the test runs in DDD
    st.thr.running = false;
    st.thr_end_outstanding = false;
    st.thr_left_unconfirmed = false;
    st.implant_unconfirmed = false;
    ProgramState as_read = st;
    restore_from_twins(as_read);
    // An edit before the window opens.
    st.par.refr_a_idx = as_read.par.refr_a_idx == 0 ? 1 : 0;
    st.params_changed = 1;
    box.asked.clear();
    box.answers.clear();
    ThresholdRun& r = reopen();
    const bool dual = c.family == 5;
    const std::uint8_t code = dual ? 4 : 27;
    int* tested = dual ? &st.par.pw_v_idx : &st.par.amp_v_idx;
    const int from = *tested;
    port.replies = {accepted(code)};
    ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
    if (dual)
      port.replies = {accepted(4)};
    else
      port.replies = {accepted(6), accepted(27)};
    ASSERT_EQ(r.on_start_step_clicked(), StepEnd::Accepted);
    ASSERT_EQ(*tested, from - 1);
    // A rate picked in the main window while the window is open; the row follows.
    st.par.rate_idx = as_read.par.rate_idx + 1;
    r.update_test_rows();
    ParamSet expected = as_read.par;
    expected.refr_a_idx = as_read.par.refr_a_idx == 0 ? 1 : 0;
    if (c.cancel) {
      // The main window's Cancel: the working set is the implant's; the test's own values stay
      // while it runs. Then another edit.
      restore_from_twins(st);
      r.edits_cancelled();
      r.update_test_rows();
      EXPECT_EQ(*tested, from - 1);
      if (!dual) {
        EXPECT_EQ(st.par.mode_idx, 8);
      }
      st.par.hyst_idx = as_read.par.hyst_idx == 0 ? 1 : 0;
      expected = as_read.par;
      expected.hyst_idx = st.par.hyst_idx;
    }
    // The end: accepted on 12; refused on 5 and given up.
    port.replies = {dual ? refused(4) : accepted(6)};
    box.answers = {2, 1, 1};
    r.on_end_test_clicked();
    EXPECT_EQ(st.par, expected);
    EXPECT_EQ(st.implant_unconfirmed, dual);
    if (dual) {
      EXPECT_EQ(log.entries.back().text, "Threshold End refused");
      EXPECT_TRUE(st.thr_end_outstanding);
    }
  }
}
