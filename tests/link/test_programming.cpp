#include <deque>
#include <functional>
#include <optional>

#include "command_fixture.h"
#include "common/families.h"
#include "link/implant_requests.h"
#include "link/interrogation.h"
#include "link/programming.h"
#include "models/codecs.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"

namespace {

Bytes accepted() { return reply(kStatusAccepted, {kReqProgram}); }
Bytes refused(std::uint8_t reason) { return reply(kStatusRefused, {kReqProgram, reason}); }

class Programming : public CommandTest {};

}  // namespace

TEST_F(Programming, Family16SendsL56AndLogsThroughThePlusWriter) {
  implant(19);  // family 16
  ASSERT_EQ(st.model_code, 16);
  port.replies = {cat({stream_pair(), accepted(), stream_pair()})};
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::Done);
  ASSERT_EQ(port.writes.size(), 1u);
  const Bytes& w = port.writes[0];
  EXPECT_EQ(w[0], 4);
  EXPECT_EQ(w[1], 56);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Programming OK");
  EXPECT_EQ(log.entries[0].kind, 2);
  EXPECT_TRUE(log.entries[0].plus);
  EXPECT_FALSE(log.entries[0].error);
  EXPECT_EQ(fx.but_stats().back(), "but_stat 11");
  EXPECT_EQ(fx.calls.back(), "watchdog 10000");
}

// Program closes a threshold window first, whose end brings back the clinician's edits of
// before the test: a set that then breaks a rule is held back, nothing is sent.
TEST_F(Programming, TheSetAThresholdTestsEndBringsBackIsCheckedBeforeItGoesOut) {
  implant(11);  // family 25
  st.par.rate_idx = st.par.rate_idx + 1;
  fx.on_unload_threshold = [this] { st.rules_refuse = true; };
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::NotAllowed);
  EXPECT_TRUE(port.writes.empty());
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(fx.but_stats().back(), "but_stat 11");
  EXPECT_NE(st.par, st.pm);  // still pending
}

TEST_F(Programming, SentValuesBecomeTheTwins) {
  implant(11);  // family 25
  st.par.rate_idx = st.par.rate_idx + 1;
  port.replies = {accepted()};
  on_program_clicked(ctx);
  EXPECT_EQ(st.par, st.pm);
  EXPECT_EQ(st.pm.rate_idx, st.par.rate_idx);
  // the image sent is the encoder's
  ProgramState again = st;
  ASSERT_TRUE(encode_params(again).ok());
  for (int k = 0; k < 11; ++k) EXPECT_EQ(port.writes[0][19 + k], again.param_buf[19 + k]) << k;
}

TEST_F(Programming, MriSafeNoteFollowsTheText) {
  implant(11);
  st.par.mri_on = -1;
  port.replies = {accepted()};
  on_program_clicked(ctx);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Programming OK(MRI Safe)");
  EXPECT_EQ(log.entries[0].kind, 2);
  EXPECT_FALSE(log.entries[0].plus);
}

// The note names what the image sent carries: bit 6 of element 24 (25, 27), 33 (12, 24) or 38
// (plus families); a flag left on where the image has no such bit is not sent and not logged.
TEST_F(Programming, TheMriNoteFollowsTheImageSent) {
  struct Case {
    int menu_idx;
    int family;
    int element;  // 0: no such bit
  };
  for (const Case c : {Case{11, 25, 24}, {13, 27, 24}, {10, 12, 33}, {20, 24, 33}, {14, 28, 38}, {19, 16, 38},
                       {1, 2, 0}, {15, 29, 0}, {12, 13, 0}, {4, 5, 0}}) {
    st = ProgramState{};
    implant(c.menu_idx);
    ASSERT_EQ(st.model_code, c.family);
    st.par.mri_on = -1;
    port.writes.clear();
    log.entries.clear();
    port.replies = {accepted()};
    EXPECT_EQ(on_program_clicked(ctx), CommandEnd::Done) << c.family;
    ASSERT_EQ(log.entries.size(), 1u) << c.family;
    EXPECT_EQ(log.entries[0].text, c.element ? "Programming OK(MRI Safe)" : "Programming OK") << c.family;
    ASSERT_EQ(port.writes.size(), 1u);
    // Request byte 19 + k carries image element 19 + k.
    if (c.element) {
      EXPECT_TRUE(port.writes[0][std::size_t(c.element)] & 64) << c.family;
    }
  }
}

TEST_F(Programming, RefusedNotIdentifiedAnsweredNo) {
  implant(11);
  st.par.rate_idx = st.par.rate_idx + 1;
  const ParamSet edited = st.par;
  fx.marker_on = true;
  port.replies = {refused('O')};
  box.answers = {2};
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::Failed);
  // The implant under the wand did not take the request for the one shown.
  EXPECT_EQ(box.texts(),
            std::vector<std::string>{"The pacemaker under the wand did not take the request for the one "
                                     "shown (serial number " + std::to_string(st.serial_no) +
                                     "): it may be another pacemaker.\nPacemaker is not "
                                     "Interrogated, Interrogate?"});
  EXPECT_EQ(box.asked[0].button1, "Yes");
  EXPECT_EQ(box.asked[0].button2, "No");
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(fx.but_stats().back(), "but_stat 11");
  EXPECT_FALSE(fx.marker_on);  // stays off after a refusal
  EXPECT_EQ(st.par, edited);   // the edits are kept
}

TEST_F(Programming, RefusedNotIdentifiedAnsweredYesInterrogatesInside) {
  implant(11);
  port.replies = {refused('O'), reply(kStatusRefused, {kReqInterrogate, 100})};
  box.answers = {1, 2};  // Yes, then Cancel in the interrogation's box
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::Failed);
  ASSERT_EQ(port.writes.size(), 2u);
  EXPECT_EQ(port.writes[1][0], kReqInterrogate);
  // the failed interrogation left only Interrogate on; Program does not enable everything again
  EXPECT_EQ(fx.but_stats().back(), "but_stat 01");
  EXPECT_FALSE(st.command_running);
}

TEST_F(Programming, FailuresLogAnErrorAndRetryEncodesAgain) {
  // A refusal leaves the implant as it was; a damaged or overlong acceptance may have been the
  // implant's acceptance: its outcome is unknown until the retry is accepted.
  const std::string unknown_box =
      "Programming Error\nNo whole answer came back: the pacemaker may hold the new values."
      "\nInterrogate to read what it holds.";
  struct Case { const char* name; Bytes answer; std::string box; const char* entry; };
  const Case cases[] = {
      {"refused", refused(3), "Programming Error", "Programming Error"},
      {"bad crc", damaged(accepted()), unknown_box, "Programming outcome unknown"},
      {"acceptance with a data byte", reply(kStatusAccepted, {kReqProgram, 0}), unknown_box,
       "Programming outcome unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port = FakePort();
    log.entries.clear();
    box.asked.clear();
    implant(11);
    port.replies = {c.answer, accepted()};
    box.answers = {1};
    EXPECT_EQ(on_program_clicked(ctx), CommandEnd::Done);
    EXPECT_EQ(box.texts(), std::vector<std::string>{c.box});
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].text, c.entry);
    EXPECT_TRUE(log.entries[0].error);
    // The accepted retry confirms the whole set.
    EXPECT_FALSE(st.implant_unconfirmed);
    EXPECT_EQ(log.entries[1].text, "Programming OK");
    EXPECT_EQ(port.writes.size(), 2u);
    EXPECT_EQ(port.writes[0], port.writes[1]);
  }
}

TEST_F(Programming, NoReplyFromASilentPortNotesTheUnknownOutcomeAndTakesTheLinkLostExit) {
  implant(11);
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::LinkLost);
  EXPECT_EQ(fx.link_lost_count, 1);
  // The request went out: the implant may hold it.
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Programming outcome unknown");
  EXPECT_TRUE(log.entries[0].error);
  EXPECT_TRUE(st.implant_unconfirmed);
  EXPECT_TRUE(box.asked.empty());  // the link-lost exit says it
  EXPECT_FALSE(fx.watchdog_on);
  for (int b : port.wait_bounds) EXPECT_LE(b, 3000);
}

TEST_F(Programming, ValueOutsideItsListIsALocalErrorThatKeepsTheLink) {
  implant(11);
  st.par.mode_idx = 999;
  const auto image = st.param_buf;
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::LocalError);
  EXPECT_TRUE(port.writes.empty());
  EXPECT_EQ(fx.link_lost_count, 0);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text.rfind("Programming Error", 0), 0u);
  EXPECT_EQ(box.asked[0].button2, "");
  EXPECT_EQ(st.param_buf, image);
  EXPECT_EQ(fx.calls.back(), "watchdog 10000");
  EXPECT_EQ(fx.but_stats().back(), "but_stat 11");

  // The same set again is refused before anything is made or asked; a changed set may go.
  EXPECT_FALSE(program_allowed(st));
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::NotAllowed);
  EXPECT_EQ(box.asked.size(), 1u);
  EXPECT_TRUE(port.writes.empty());
  st.par.mode_idx = 0;
  EXPECT_TRUE(program_allowed(st));
  st.par.mode_idx = 999;
  EXPECT_FALSE(program_allowed(st));
  st.serial_no += 1;  // another implant: its own set
  EXPECT_TRUE(program_allowed(st));
}

// While the rule check refuses the set, or its box is still up, Program sends nothing, whatever
// calls it (the wand's key included).
TEST_F(Programming, NothingWhileTheRulesRefuseTheSet) {
  implant(11);
  st.rules_refuse = true;
  EXPECT_FALSE(program_allowed(st));
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::NotAllowed);
  EXPECT_TRUE(port.writes.empty());
  EXPECT_TRUE(box.asked.empty());
  st.rules_refuse = false;
  EXPECT_TRUE(program_allowed(st));
}

TEST_F(Programming, TemporaryPacingWindowReopensAfterAcceptance) {
  implant(11);
  fx.temporary_pressed = true;
  port.replies = {accepted()};
  on_program_clicked(ctx);
  EXPECT_TRUE(fx.called("unload_tfrm"));
  EXPECT_TRUE(fx.called("show_tfrm"));
}

TEST_F(Programming, MarkerStreamResumedAfterAcceptance) {
  implant(11);
  fx.marker_on = true;
  port.replies = {accepted()};
  on_program_clicked(ctx);
  EXPECT_TRUE(fx.marker_on);
  EXPECT_EQ(fx.marker_toggles, 2);
}

TEST_F(Programming, OnlyForAnIdentifiedImplantOfAKnownFamily) {
  ASSERT_TRUE(apply_menu_nominal(st, 11));
  EXPECT_FALSE(program_allowed(st));  // offline nominal set: serial 65535
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::NotAllowed);
  EXPECT_TRUE(port.writes.empty());
  st.serial_no = 4660;
  EXPECT_TRUE(program_allowed(st));
  for (int code : {0, 1}) {
    st.model_code = code;
    EXPECT_FALSE(program_allowed(st)) << code;
  }
}

TEST_F(Programming, CancelRestoresTheTwinsAndRedraws) {
  implant(11);
  st.par.rate_idx = st.par.rate_idx + 2;
  st.pm.mri_on = 1;
  on_cancel_clicked(ctx);
  EXPECT_EQ(st.par.rate_idx, st.pm.rate_idx);
  EXPECT_EQ(st.par.mri_on, -1);
  EXPECT_TRUE(fx.called("mri 1"));
  EXPECT_TRUE(fx.called("update_screen"));
  EXPECT_EQ(fx.calls.back(), "unload_active");
}

TEST_F(Programming, LinkLostInsideTheNestedInterrogationRunsTheExitOnce) {
  implant(11);
  port.replies = {refused('O')};
  port.writes_allowed = 1;
  box.answers = {1, 1};  // Yes; OK to the error description
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::LinkLost);
  EXPECT_EQ(fx.link_lost_count, 1);
  EXPECT_FALSE(fx.watchdog_on);
  EXPECT_FALSE(st.command_running);
}

TEST_F(Programming, PlusEncoderOffersTheActivityEntry) {
  implant(14);  // family 28
  st.par.auto_day_on = 1;
  port.replies = {accepted()};
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::Done);
  EXPECT_TRUE(fx.called("activity_entry"));
}

TEST_F(Programming, BytesInsideAnEarlierFrameAreNotReadAsTheReply) {
  implant(11);
  st.par.rate_idx = st.par.rate_idx + 1;
  const ParamSet twins = st.pm;
  // an intermediate report whose data reads "04 04 04" followed by the real answer, a refusal
  port.replies = {cat({reply(kStatusReport, {kReqProgram, 4, 0, 4}), refused(3)})};
  box.answers = {2};
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::Failed);
  EXPECT_EQ(box.texts(), std::vector<std::string>{"Programming Error"});
  EXPECT_EQ(st.pm, twins);
}

// The screen's update after the acceptance may open a rule box (a modal loop): the implant holds
// the set by then, and its entry is already in the log, whatever becomes of the program under the
// box.
TEST_F(Programming, TheEntryIsWrittenBeforeTheScreenUpdateThatMayOpenABox) {
  implant(11);  // family 25
  st.par.rate_idx = st.par.rate_idx + 1;
  port.replies = {accepted()};
  std::vector<std::string> logged_at_update;
  fx.on_update_screen = [&] {
    for (const auto& e : log.entries) logged_at_update.push_back(e.text);
  };
  EXPECT_EQ(on_program_clicked(ctx), CommandEnd::Done);
  EXPECT_EQ(logged_at_update, std::vector<std::string>{"Programming OK"});
}

// Program pressed with the threshold window open: the close hands over the edits its test set
// aside when it opened (a rate and the hysteresis switch, which the panel did not show) instead of
// giving them back. Whatever becomes of the programming (taken, refused, unanswered, the link lost,
// held back by a rule, a question answered No, a value shown pending that went with the test),
// none of them goes out, and they come back pending after it; a value shown pending that went
// with the test while an edit set aside holds it as shown goes out, as the panel showed it.
TEST_F(Programming, EditsAThresholdTestSetAsideGoOutInNoEndingAndComeBack) {
  struct Case {
    const char* name;
    std::deque<Bytes> replies;
    std::deque<int> answers;
    std::function<void(ProgramState&)> at_close;  // what the close leaves besides
    CommandEnd end;
    bool sent;
    bool row_value = false;  // a value of the test shown pending, which the close takes back
    bool aside_holds_it = false;  // and an edit set aside holds it as shown
  };
  const Case cases[] = {
      {"taken", {accepted()}, {}, nullptr, CommandEnd::Done, true},
      {"refused, Cancel", {refused(3)}, {2}, nullptr, CommandEnd::Failed, true},
      {"refused as another implant's, Interrogate? No", {refused('O')}, {2}, nullptr, CommandEnd::Failed, true},
      {"no whole answer, Cancel", {damaged(accepted())}, {2}, nullptr, CommandEnd::Failed, true},
      {"the link lost", {}, {}, nullptr, CommandEnd::LinkLost, true},
      {"a rule refuses the set", {}, {}, [](ProgramState& s) { s.rules_refuse = true; }, CommandEnd::NotAllowed,
       false},
      {"Program anyway? No", {}, {2}, [](ProgramState& s) { s.rules_unchecked = {"Rate: ---"}; },
       CommandEnd::NotAllowed, false},
      {"a row's value shown pending went with the test", {}, {1},
       [](ProgramState& s) { s.par.pw_v_idx = s.pm.pw_v_idx; }, CommandEnd::NotAllowed, false, true},
      {"that value held as shown by an edit set aside", {accepted()}, {},
       [](ProgramState& s) { s.par.pw_v_idx = s.pm.pw_v_idx; }, CommandEnd::Done, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port = FakePort();
    port.gate = &st;
    log.entries.clear();
    box.asked.clear();
    fx.calls.clear();
    st = ProgramState();
    implant(11);  // family 25: the hysteresis switch is the implant's own
    ASSERT_TRUE(is_single_rr_family(st.model_code));
    st.thr_test_open = true;
    const WorkingEdits left = WorkingEdits::of(st);
    WorkingEdits given = left;
    given.par.rate_idx += 1;
    given.rate_hyst_on = left.rate_hyst_on ? 0 : -1;
    if (c.row_value) st.par.pw_v_idx = st.pm.pw_v_idx + 1;
    if (c.aside_holds_it) given.par.pw_v_idx = st.par.pw_v_idx;
    const ParamSet shown = st.par;
    ProgramState as_shown = st;
    ASSERT_TRUE((is_plus_family(st.model_code) ? encode_plus_params(as_shown) : encode_params(as_shown)).ok());
    const int model = st.model_code, serial = st.serial_no;
    fx.edits_aside = [=] { return std::optional<SetAsideEdits>(SetAsideEdits(given, left, model, serial)); };
    fx.on_unload_threshold = [&] {
      st.thr_test_open = false;
      if (c.at_close) c.at_close(st);
    };
    port.replies = c.replies;
    box.answers = c.answers;

    EXPECT_EQ(on_program_clicked(ctx), c.end);
    EXPECT_TRUE(fx.called("unload_thr aside"));
    if (c.sent) {
      ASSERT_FALSE(port.writes.empty());
      ASSERT_EQ(port.writes[0][0], kReqProgram);
      for (int k = 0; k < programming_byte_count(model); ++k)
        EXPECT_EQ(port.writes[0][std::size_t(19 + k)], as_shown.param_buf[std::size_t(19 + k)]) << k;
    } else {
      EXPECT_TRUE(port.writes.empty());
    }
    if (c.end == CommandEnd::Done) EXPECT_EQ(st.pm, twins_of(shown));
    // Back, pending.
    EXPECT_EQ(st.par.rate_idx, given.par.rate_idx);
    EXPECT_EQ(st.rate_hyst_on, given.rate_hyst_on);
    ParamSet rest = st.par;
    rest.rate_idx = shown.rate_idx;
    if (c.sent) EXPECT_EQ(rest, shown);
  }
}
