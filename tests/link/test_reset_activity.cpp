/*
 * Runs the pacemaker reset and the activity read against a fake port, message box, log and
 * effects, and checks the bytes sent, the boxes shown and the entries logged. Each test queues the
 * port's replies and the button numbers to press, then calls the click handler, which consumes
 * both before it returns, so the queues must be filled first. A reset goes request, question,
 * confirmation, interrogation; a failure on the way ends in an error box whose first button
 * retries. Tests that loop over cases share one fixture, so they empty the fakes between cases.
 */
#include "command_fixture.h"
#include "link/implant_requests.h"
#include "link/reset_activity.h"
#include "models/nominal_sets.h"

namespace {

class ResetActivity : public CommandTest {
 protected:
  // Hides the two-argument version so that every test has serial number 500, which is 0x01F4 and
  // appears as 01 F4 in the expected requests.
  void implant(int menu_idx) { CommandTest::implant(menu_idx, 500); }
};

// The request code is the first data byte and the extra bytes follow it: answer(kStatusRefused,
// kReqReset, {3}) carries the data kReqReset, 3.
Bytes answer(std::uint8_t status, std::uint8_t code, Bytes more = {}) {
  Bytes data = {code};
  data.insert(data.end(), more.begin(), more.end());
  return reply(status, data);
}

}  // namespace

TEST_F(ResetActivity, ResetOfFamily25ConfirmedThenInterrogated) {
  implant(11);
  // The confirmation's answer arrives behind a stream pair, so the command has to find its reply
  // among stream frames.
  port.replies = {answer(kStatusAccepted, kReqReset), cat({stream_pair(), answer(kStatusAccepted, kReqResetConfirm)})};
  box.answers = {1, 2};  // Ok; then Cancel in the interrogation's no-reply box
  on_reset_activity_clicked(ctx);
  // At least three, as the interrogation that follows gets no reply and its own writes are not
  // counted here.
  ASSERT_GE(port.writes.size(), 3u);
  const Bytes& r = port.writes[0];
  EXPECT_EQ(Bytes(r.begin(), r.begin() + 15), hex("0A 0D 27 02 03 05 01 19 01 01 01 F4 1C 02 0E"));
  const Bytes& conf = port.writes[1];
  EXPECT_EQ(conf[0], kReqResetConfirm);
  EXPECT_EQ(Bytes(conf.begin() + 7, conf.begin() + 10), (Bytes{25, 0x01, 0xF4}));
  EXPECT_EQ(port.writes[2][0], kReqInterrogate);
  ASSERT_GE(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Press OK to confirm pacemaker reset");
  EXPECT_EQ(box.asked[0].button1, "Ok");
  ASSERT_GE(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "pacemaker reset OK");
  EXPECT_EQ(log.entries[0].kind, 0);
  EXPECT_FALSE(log.entries[0].error);
  EXPECT_TRUE(fx.called("billboard pacemaker reset OK"));
}

// Only the first request goes out. Cancel still counts as Failed, and the receive threshold and
// the watchdog are set again as after any other end.
TEST_F(ResetActivity, CancelInTheConfirmationBoxEndsWithoutEntry) {
  implant(11);
  port.replies = {answer(kStatusAccepted, kReqReset)};
  box.answers = {2};
  EXPECT_EQ(on_reset_activity_clicked(ctx), CommandEnd::Failed);
  EXPECT_EQ(port.writes.size(), 1u);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(fx.calls.back(), "watchdog 10000");
  EXPECT_EQ(port.thresholds.back(), 46);
  EXPECT_TRUE(fx.but_stats().empty());  // the reset leaves the commands as they are
}

// A refused or damaged reply leaves one error entry, while silence leaves none; the box is the
// same for all of them.
TEST_F(ResetActivity, ResetFailuresShowTheErrorBox) {
  struct Case { const char* name; Bytes first; Bytes second; std::size_t entries; };
  const Case cases[] = {
      {"refused", answer(kStatusRefused, kReqReset, {3}), {}, 1},
      {"confirmation refused", answer(kStatusAccepted, kReqReset), answer(kStatusRefused, kReqResetConfirm, {3}), 1},
      {"bad crc", damaged(answer(kStatusAccepted, kReqReset)), {}, 1},
      {"no reply", {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    implant(11);
    // A new port also drops the recorded thresholds; otherwise the last check could be met by the
    // 46 of the case before.
    port = FakePort();
    port.replies = {c.first, c.second};
    box.asked.clear();
    // Without a second reply the question is never reached, so the only box is the error box and 2
    // cancels it. With one, 1 answers the question first.
    box.answers = c.second.empty() ? std::deque<int>{2} : std::deque<int>{1, 2};
    log.entries.clear();
    EXPECT_EQ(on_reset_activity_clicked(ctx), CommandEnd::Failed);
    ASSERT_FALSE(box.asked.empty());
    EXPECT_EQ(box.asked.back().text, "Pacemaker Reset Error");
    EXPECT_EQ(box.asked.back().button1, "Retry");
    ASSERT_EQ(log.entries.size(), c.entries);
    if (c.entries) {
      EXPECT_EQ(log.entries[0].text, "Pacemaker Reset Error");
      EXPECT_TRUE(log.entries[0].error);
    }
    EXPECT_EQ(port.thresholds.back(), 46);
  }
}

// Retry starts over from the reset request instead of repeating the confirmation, so the third
// write equals the first.
TEST_F(ResetActivity, RetryAfterARefusedConfirmationSendsANewReset) {
  implant(11);
  port.replies = {answer(kStatusAccepted, kReqReset), answer(kStatusRefused, kReqResetConfirm, {3})};
  box.answers = {1, 1, 2};  // Ok, Retry, then Cancel the unanswered new reset
  on_reset_activity_clicked(ctx);
  ASSERT_EQ(port.writes.size(), 3u);
  EXPECT_EQ(port.writes[2], port.writes[0]);
}

// Ok sends the confirmation built for the implant the question was asked for, whatever the
// address bytes hold once it is answered; once another implant is in hand nothing is sent, and a
// box names the implant it was asked for.
TEST_F(ResetActivity, TheConfirmationGoesToTheImplantItWasAskedForOrNowhere) {
  struct Case {
    const char* name;
    bool other_in_hand;
  };
  for (const Case& c : {Case{"the address bytes rewritten above the question", false},
                        Case{"another implant in hand", true}}) {
    SCOPED_TRACE(c.name);
    implant(11);
    port.writes.clear();
    box.asked.clear();
    log.entries.clear();
    port.replies = {answer(kStatusAccepted, kReqReset), answer(kStatusAccepted, kReqResetConfirm)};
    box.answers = {1, 1, 2};  // Ok; the box after it; Cancel the interrogation's no-reply box
    // Acts only while the first box, the question, is open; later boxes leave the state alone.
    box.during = [this, &c] {
      if (box.asked.size() != 1) return;
      // 0x0960 is 2400, so a confirmation built from these bytes after the answer would not carry
      // 01 F4.
      st.sn_hi = 0x09;
      st.sn_lo = 0x60;
      // The session count, not the serial number, is what marks another implant as being in hand:
      // the other case changes the same address bytes and still sends.
      if (c.other_in_hand) ++st.implant_session;
    };
    on_reset_activity_clicked(ctx);
    // The hook refers to this pass's case, so it must not outlive the pass.
    box.during = nullptr;
    ASSERT_GE(box.asked.size(), 1u);
    EXPECT_EQ(box.asked[0].text, "Press OK to confirm pacemaker reset");
    if (c.other_in_hand) {
      EXPECT_EQ(port.writes.size(), 1u);
      ASSERT_EQ(box.asked.size(), 2u);
      // Checked in two parts, which leaves open what stands between the words "serial number" and
      // 500.
      const QString told = QString::fromStdString(box.asked[1].text);
      EXPECT_TRUE(told.startsWith("Pacemaker Reset not sent: it was asked for the pacemaker with serial number "));
      EXPECT_TRUE(told.contains(" 500, and that pacemaker is no longer the one in hand.")) << told.toStdString();
      EXPECT_TRUE(log.entries.empty());
    } else {
      ASSERT_GE(port.writes.size(), 2u);
      const Bytes& conf = port.writes[1];
      EXPECT_EQ(conf[0], kReqResetConfirm);
      EXPECT_EQ(Bytes(conf.begin() + 7, conf.begin() + 10), (Bytes{25, 0x01, 0xF4}));
    }
  }
}

// The refusal comes before anything is written, and it is not counted as a lost link.
TEST_F(ResetActivity, ResetForAFamilyWithoutTheRequestSendsNothing) {
  implant(20);  // family 24
  EXPECT_EQ(on_reset_activity_clicked(ctx), CommandEnd::NotAllowed);
  EXPECT_TRUE(port.writes.empty());
  EXPECT_EQ(box.texts(), std::vector<std::string>{"Pacemaker Reset Error"});
  EXPECT_EQ(fx.link_lost_count, 0);
}

// A value of 0 is a valid reading and is logged and shown like any other. The result box offers
// Retry as its first button, so 2 leaves it and the command ends as Done.
TEST_F(ResetActivity, ActivityValueIsLoggedAndShown) {
  implant(11);
  port.replies = {cat({stream_pair(), answer(kStatusAccepted, kReqActivity, {0})})};
  box.answers = {2};
  EXPECT_EQ(on_read_activity_clicked(ctx), CommandEnd::Done);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Activity =  0");
  EXPECT_EQ(log.entries[0].kind, 0);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "         Activity =  0         ");
  EXPECT_EQ(box.asked[0].button1, "Retry");
  EXPECT_EQ(port.writes[0][1], 15);
  EXPECT_EQ(port.writes[0][14], 122);
}

// Unlike a reset, a refused read logs nothing. Only a damaged reply followed by Retry leaves an
// entry; cancelling the same box leaves none.
TEST_F(ResetActivity, ActivityFailures) {
  struct Case { const char* name; Bytes answer; int retry; std::size_t entries; };
  const Case cases[] = {
      {"refused", answer(kStatusRefused, kReqActivity, {3}), 2, 0},
      {"refused retried", answer(kStatusRefused, kReqActivity, {3}), 1, 0},
      {"bad crc", damaged(answer(kStatusAccepted, kReqActivity, {7})), 2, 0},
      {"bad crc retried", damaged(answer(kStatusAccepted, kReqActivity, {7})), 1, 1},
      {"no reply", {}, 2, 0},
      {"no reply retried", {}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    implant(14);  // family 28: the short request
    port = FakePort();
    port.replies = {c.answer};
    box.asked.clear();
    // When the first answer is Retry, the second request finds no reply queued and the 2 cancels
    // the box that follows, hence two writes for retried cases and one for the others.
    box.answers = {c.retry, 2};
    log.entries.clear();
    EXPECT_EQ(on_read_activity_clicked(ctx), CommandEnd::Failed);
    EXPECT_EQ(box.asked[0].text, "Activity Read Error");
    EXPECT_EQ(log.entries.size(), c.entries);
    EXPECT_EQ(port.writes.size(), c.retry == 1 ? 2u : 1u);
    EXPECT_EQ(port.writes[0][1], 12);
    EXPECT_EQ(fx.calls.back(), "watchdog 10000");
  }
}

// The stream is on beforehand and the read succeeds, yet it is not switched on again afterwards.
TEST_F(ResetActivity, ActivityLeavesTheMarkerStreamOff) {
  implant(11);
  fx.marker_on = true;
  port.replies = {answer(kStatusAccepted, kReqActivity, {42})};
  box.answers = {2};
  on_read_activity_clicked(ctx);
  EXPECT_FALSE(fx.marker_on);
  EXPECT_EQ(log.entries[0].text, "Activity =  42");
}

TEST_F(ResetActivity, SecondCommandDuringTheWaitIsRefused) {
  implant(11);
  // Starts as Done so that the test fails if the nested call never runs.
  CommandEnd nested = CommandEnd::Done;
  // Starts the read while the reset is still waiting for its reply. It must be turned away before
  // it writes, which the single write below shows.
  port.on_wait = [&] { nested = on_read_activity_clicked(ctx); };
  port.replies = {answer(kStatusAccepted, kReqReset)};
  box.answers = {2};
  on_reset_activity_clicked(ctx);
  EXPECT_EQ(nested, CommandEnd::Busy);
  EXPECT_EQ(port.writes.size(), 1u);
}
