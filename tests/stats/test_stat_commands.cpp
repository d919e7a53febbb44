// The statistics commands against a scripted port: bytes on the wire, the paths of a refusal,
// a damaged reply and no reply, and what is logged.
#include <gtest/gtest.h>

#include "../link/fake_link_port.h"
#include "common/message_box.h"
#include "stats/stat_commands.h"
#include "stats_fakes.h"

namespace {

using fake::Bytes;
using fake::operator+;

class StatCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    set_message_box(&box);
    port.open("sim");
    st.model_id_var = 0x1C;
    st.sn_hi = 0x12;
    st.sn_lo = 0x34;
    st.serial_no = 0x1234;
  }
  void TearDown() override { set_message_box(nullptr); }

  Bytes reply(std::uint8_t status, Bytes data) {
    data.insert(data.begin(), 7);
    return fake::wire(status, data);
  }

  ProgramState st;
  fake::FakeLinkPort port;
  RecordingStatLog log;
  RecordingEffects fx;
  ScriptedMessageBox box;
  CommandContext c{st, port, fx, log};
};

Bytes dual_block() {
  Bytes d(27, 0);
  d[3] = 9;   // V paced 9
  d[7] = 8;   // V sensed 8
  d[11] = 7;  // A paced 7
  d[15] = 6;  // A sensed 6
  d[19] = 5;  // AT 5
  d[22] = 4;  // noise 4
  d[26] = 3;  // noise pacing 3
  return d;
}

}  // namespace

TEST_F(StatCommands, DualReadPutsItsFrameOnTheWireAndLogsTheCounters) {
  st.model_code = 12;
  port.answers[7] = {reply(4, dual_block())};
  EXPECT_EQ(read_statistics(c), StatResult::Done);
  ASSERT_EQ(port.written.size(), 1u);
  EXPECT_EQ(port.written[0],
            fake::wire(7, {39, 3, 3, 5, 3, 0x1C, 0x12, 0x34, 1, 1, 1, 244, 201, 2, 27}));
  EXPECT_EQ(st.cnt_pace, 9);
  EXPECT_EQ(st.cnt_sens_100_120, 6);
  EXPECT_EQ(st.cnt_noise_pace, 3);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Statistics Read OK");
  EXPECT_EQ(log.entries[0].kind, 9);
  EXPECT_FALSE(log.entries[0].plus);
  EXPECT_EQ(log.entries[0].counters[0], "9");
  EXPECT_EQ(log.entries[0].counters[8], "0");
  // The caller restores the receive event and the watchdog.
  EXPECT_EQ(port.receive_threshold(), 0);
  EXPECT_FALSE(fx.called("watchdog 10000"));
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(StatCommands, AMarkerStreamIsSwitchedOffAndStaysOff) {
  st.model_code = 5;
  fx.marker_on = true;
  port.answers[7] = {reply(4, dual_block())};
  EXPECT_EQ(read_statistics(c), StatResult::Done);
  EXPECT_FALSE(fx.marker_on);
  EXPECT_EQ(fx.marker_toggles, 1);
}

TEST_F(StatCommands, RefusalsAndDamagedReplies) {
  st.model_code = 1;
  // Not interrogated: 193, No; nothing logged.
  port.answers[7] = {reply(5, {79})};
  box.answers = {2};
  EXPECT_EQ(read_statistics(c), StatResult::NotDone);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text,
            "The pacemaker under the wand did not take the request for the one shown (serial "
            "number 4660): it may be another pacemaker.\nPacemaker is not Interrogated, Interrogate?");
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(port.receive_threshold(), 46);

  // A damaged reply, then a telemetry refusal, then Cancel: two error entries, two boxes.
  Bytes damaged = reply(4, dual_block());
  damaged[5] ^= 1;
  port.answers[7] = {damaged, reply(5, {100})};
  box.asked.clear();
  box.answers = {1, 2};
  EXPECT_EQ(read_statistics(c), StatResult::NotDone);
  ASSERT_EQ(box.asked.size(), 2u);
  EXPECT_EQ(box.asked[0].text, "Reading Statistics Error");
  EXPECT_EQ(box.asked[0].button1, "Retry");
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_TRUE(log.entries[0].error);
  EXPECT_EQ(log.entries[0].kind, 0);
  EXPECT_EQ(log.entries[0].counters[0], "");
  EXPECT_EQ(port.written.size(), 3u);
}

TEST_F(StatCommands, NoReplyEndsTheBoundedWaitOnTheErrorPath) {
  st.model_code = 13;
  box.answers = {2};
  EXPECT_EQ(read_statistics(c), StatResult::NotDone);
  EXPECT_LE(port.waited_ms, 2100);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Reading Statistics Error");
}

TEST_F(StatCommands, PlusTabReadStagesThePagesAndLogsOneEntry) {
  st.model_code = 28;
  Bytes p4(36, 0), p5(24, 0), p7(36, 0), p8(24, 0);
  p4[0] = 5;    // start day of episode 0
  p8[12] = 30;  // end minute of episode 0
  port.answers[7] = {reply(4, p4), reply(4, p5), reply(4, p7), reply(4, p8)};
  // The implant's image, which the read must leave as it is.
  for (std::size_t k = 19; k < st.param_buf.size(); ++k) st.param_buf[k] = int(0x40 + k % 64);
  const auto image = st.param_buf;
  EXPECT_EQ(read_plus_statistics(c, 6), StatResult::Done);
  EXPECT_EQ(st.param_buf, image);
  ASSERT_EQ(port.written.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k)
    EXPECT_EQ(port.written[k][14], (Bytes{206, 207, 208, 211})[k]);
  EXPECT_EQ(st.at_start_day[0], 5);
  EXPECT_EQ(st.at_end_min[0], 30);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_TRUE(log.entries[0].plus);
  EXPECT_EQ(log.entries[0].kind, 64);
  EXPECT_EQ(log.entries[0].data[0], 5);
  EXPECT_EQ(log.entries[0].data[96 + 12], 30);
  // Bytes 120..127 carry no page: nothing of the image either.
  for (std::size_t k = 120; k < 128; ++k) EXPECT_EQ(log.entries[0].data[k], 0) << k;
  EXPECT_EQ(port.receive_threshold(), 46);
  EXPECT_TRUE(fx.called("watchdog 10000"));
}

TEST_F(StatCommands, PlusReadStoppedPartWayLeavesTheStatisticsAsTheyWere) {
  // A read that does not finish shows nothing as read: no page of it reaches the statistics,
  // whichever page fails and however (refused, damaged, not answered).
  struct Case {
    const char* name;
    int tab;
    int pages_answered;  // pages answered whole before the one that fails
    Bytes failing;       // the failing page's reply (empty: none comes)
  };
  Bytes damaged = reply(4, Bytes(36, 0));
  damaged[6] ^= 1;
  const Case cases[] = {
      {"counts, second page refused", 0, 1, reply(5, {100})},
      {"AT episodes, third page damaged", 6, 2, damaged},
      {"AT episodes, last page unanswered", 6, 3, {}},
      {"AF episodes, second page refused", 7, 1, reply(5, {100})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    st = ProgramState{};
    st.model_id_var = 0x1C;
    st.sn_hi = 0x12;
    st.sn_lo = 0x34;
    st.model_code = 28;
    st.at_start_day[3] = 9;  // a value the statistics held before the read
    const StatCounts_N before = st;
    port.written.clear();
    log.entries.clear();
    box.asked.clear();
    // Pages full of 5s, as a whole read would show them: rate bins 40 bytes a page, episode
    // dates 36 and times 24.
    const std::size_t sizes[] = {40, 40};
    const std::size_t episode_sizes[] = {36, 24, 36, 24};
    std::vector<Bytes> answers;
    for (int i = 0; i < k.pages_answered; ++i)
      answers.push_back(reply(4, Bytes(k.tab == 0 ? sizes[i] : episode_sizes[i], 5)));
    if (!k.failing.empty()) answers.push_back(k.failing);
    port.answers[7] = answers;
    box.answers = {2};  // Cancel
    EXPECT_EQ(read_plus_statistics(c, k.tab), StatResult::NotDone);
    EXPECT_EQ(port.written.size(), std::size_t(k.pages_answered + 1));
    EXPECT_TRUE(static_cast<const StatCounts_N&>(st) == before);
    ASSERT_EQ(log.entries.size(), 1u);  // the read error, no statistics entry
    EXPECT_TRUE(log.entries[0].error);
    EXPECT_EQ(log.entries[0].kind, 0);
    for (std::uint8_t b : st.stat_entry_data) EXPECT_EQ(b, 0);
    EXPECT_EQ(port.receive_threshold(), 46);
  }
}

TEST_F(StatCommands, LeadMonitoringOffSendsNothing) {
  st.model_code = 28;
  st.pm.ldmon_only_on = 0;
  EXPECT_EQ(read_plus_statistics(c, 4), StatResult::NotDone);
  EXPECT_TRUE(port.written.empty());
}

TEST_F(StatCommands, ResetAsksFirstAndRetriesWithoutAskingAgain) {
  st.model_code = 9;
  box.answers = {2};
  EXPECT_EQ(reset_statistics(c), StatResult::NotDone);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Please confirm to reset internal counters!!");
  EXPECT_EQ(box.asked[0].button2, "NO");
  EXPECT_EQ(box.asked[0].icon, "crit");
  EXPECT_TRUE(port.written.empty());
  EXPECT_FALSE(fx.called("watchdog 10000"));

  box.asked.clear();
  port.answers[8] = {fake::wire(5, {8, 100}), fake::wire(4, {8})};
  box.answers = {1, 1};
  EXPECT_EQ(reset_statistics(c), StatResult::Done);
  ASSERT_EQ(box.asked.size(), 2u);
  EXPECT_EQ(box.asked[1].text, "Statistics Reset Error");
  ASSERT_EQ(port.written.size(), 2u);
  EXPECT_EQ(port.written[0],
            fake::wire(8, {39, 3, 3, 5, 3, 0x1C, 0x12, 0x34, 1, 1, 1, 244, 85, 7, 0, 10}));
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_TRUE(log.entries[0].error);
  EXPECT_EQ(log.entries[1].text, "Statistics Reset OK");
  EXPECT_EQ(log.entries[1].kind, 0);
  EXPECT_EQ(port.receive_threshold(), 46);
  EXPECT_TRUE(fx.called("watchdog 10000"));
}

// Yes sends the reset built for the implant the question was asked for, whatever the address
// bytes hold once it is answered; once another implant is in hand nothing is sent, and a box
// names the implant it was asked for.
TEST_F(StatCommands, TheResetGoesToTheImplantItWasAskedForOrNowhere) {
  struct Case {
    const char* name;
    bool other_in_hand;
  };
  // Rewrites the address while the confirmation stands, then answers Yes (and OK after).
  class Above : public MessageBoxService {
   public:
    Above(ProgramState& st, bool other) : st_(st), other_(other) {}
    int ask(const MessageRequest& r) override {
      asked.push_back(r);
      if (asked.size() == 1) {
        st_.sn_hi = 0x09;
        st_.sn_lo = 0x60;
        if (other_) ++st_.implant_session;
      }
      return 1;
    }
    std::vector<MessageRequest> asked;

   private:
    ProgramState& st_;
    bool other_;
  };
  for (const Case& k : {Case{"the address bytes rewritten above the question", false},
                        Case{"another implant in hand", true}}) {
    SCOPED_TRACE(k.name);
    st.model_code = 9;
    st.sn_hi = 0x12;
    st.sn_lo = 0x34;
    port.written.clear();
    log.entries.clear();
    Above above(st, k.other_in_hand);
    set_message_box(&above);
    port.answers[8] = {fake::wire(4, {8})};
    EXPECT_EQ(reset_statistics(c), k.other_in_hand ? StatResult::NotDone : StatResult::Done);
    set_message_box(&box);
    ASSERT_GE(above.asked.size(), 1u);
    EXPECT_EQ(above.asked[0].text, "Please confirm to reset internal counters!!");
    if (k.other_in_hand) {
      EXPECT_TRUE(port.written.empty());
      ASSERT_EQ(above.asked.size(), 2u);
      const QString told = QString::fromStdString(above.asked[1].text);
      EXPECT_TRUE(told.startsWith("Statistics Reset not sent: it was asked for the pacemaker with serial number "));
      EXPECT_TRUE(told.contains(" 4660, and that pacemaker is no longer the one in hand.")) << told.toStdString();
      EXPECT_TRUE(log.entries.empty());
    } else {
      ASSERT_EQ(port.written.size(), 1u);
      EXPECT_EQ(port.written[0],
                fake::wire(8, {39, 3, 3, 5, 3, 0x1C, 0x12, 0x34, 1, 1, 1, 244, 85, 7, 0, 10}));
    }
  }
}

TEST_F(StatCommands, RepliesWithoutTheCountersAreNoRead) {
  // An accepted reply of the wrong layout: the old counters are not logged again as a read.
  st.model_code = 6;
  st.cnt_pace = 41;
  port.answers[7] = {reply(4, {1, 2})};
  box.answers = {2};
  EXPECT_EQ(read_statistics(c), StatResult::NotDone);
  EXPECT_EQ(st.cnt_pace, 41);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Reading Statistics Error");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_TRUE(log.entries[0].error);

  // A page reply of the wrong length: Retry brings the page.
  st.model_code = 28;
  box.asked.clear();
  log.entries.clear();
  Bytes p6(15, 0);
  p6[1] = 5;
  port.answers[7] = {reply(4, Bytes(14, 0)), reply(4, p6)};
  box.answers = {1};
  EXPECT_EQ(read_plus_statistics(c, 8), StatResult::Done);
  EXPECT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(st.other_cnts[0], 5);
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_TRUE(log.entries[0].error);
  EXPECT_EQ(log.entries[1].kind, 66);
  EXPECT_EQ(log.entries[1].text, "Statistics Read OK");
}

TEST_F(StatCommands, PlusResetLogsToThePlusLog) {
  st.model_code = 19;
  port.answers[8] = {fake::wire(4, {8})};
  box.answers = {1};
  EXPECT_EQ(reset_statistics(c), StatResult::Done);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_TRUE(log.entries[0].plus);
  EXPECT_EQ(log.entries[0].kind, 0);
  EXPECT_EQ(log.entries[0].text, "Statistics Reset OK");
}

TEST_F(StatCommands, AConfirmedResetTakesBackTheDoubtItsLostAnswerRaised) {
  // A first try whose answer is damaged leaves the values not confirmed; what the Retry brings
  // decides: the implant's "done" confirms, a refusal tells nothing of the first try. A doubt
  // that was there before the reset is not this reset's to take back.
  Bytes damaged = fake::wire(4, {8});
  damaged[3] ^= 1;
  struct Case {
    const char* name;
    bool unconfirmed_before;
    Bytes retry_reply;
    int retry_answer;  // to the refusal's box
    bool unconfirmed_after;
  };
  const Case cases[] = {
      {"lost, Retry done", false, fake::wire(4, {8}), 0, false},
      {"lost, Retry refused, Cancel", false, fake::wire(5, {8, 100}), 2, true},
      {"lost while already unconfirmed, Retry done", true, fake::wire(4, {8}), 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    st.model_code = 28;
    st.implant_unconfirmed = k.unconfirmed_before;
    log.entries.clear();
    box.asked.clear();
    port.answers[8] = {damaged, k.retry_reply};
    box.answers = {1, 1};  // Yes to the question, Retry after the lost answer
    if (k.retry_answer) box.answers.push_back(k.retry_answer);
    reset_statistics(c);
    EXPECT_EQ(st.implant_unconfirmed, k.unconfirmed_after);
    ASSERT_GE(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].text, "Statistics Reset outcome unknown");
  }
}

TEST_F(StatCommands, OneCommandAtATime) {
  st.model_code = 12;
  // Another command holds the gate and waits for its reply (the only time a second one comes).
  st.command_running = true;
  st.exchange_waits = 1;
  EXPECT_EQ(read_statistics(c), StatResult::Busy);
  EXPECT_EQ(read_plus_statistics(c, 8), StatResult::Busy);
  EXPECT_EQ(reset_statistics(c), StatResult::Busy);
  EXPECT_TRUE(port.written.empty());
  EXPECT_TRUE(box.asked.empty());
  st.command_running = false;
  st.exchange_waits = 0;
  port.answers[7] = {reply(4, dual_block())};
  EXPECT_EQ(read_statistics(c), StatResult::Done);
  EXPECT_FALSE(st.command_running);
}

TEST_F(StatCommands, NotInterrogatedAnsweredYesInterrogates) {
  st.model_code = 12;
  st.model_id = 12;
  port.answers[7] = {reply(5, {79})};
  box.answers = {1, 2};
  EXPECT_EQ(read_statistics(c), StatResult::NotDone);
  ASSERT_GE(port.written.size(), 2u);
  EXPECT_EQ(port.written[1][0], 1);  // the interrogation request follows
}

TEST_F(StatCommands, AWriteThatFailsTakesTheLinkLostExit) {
  st.model_code = 28;
  port.failing_writes = {7};
  EXPECT_EQ(read_plus_statistics(c, 2), StatResult::LinkLost);
  EXPECT_EQ(fx.link_lost_count, 1);
  EXPECT_FALSE(st.command_running);
}

TEST_F(StatCommands, LeadMonitoringIsWhatTheImplantHoldsNotAPendingEdit) {
  st.model_code = 28;
  st.pm.ldmon_only_on = 0;
  st.par.ldmon_only_on = 1;  // switched on in the panel, not yet programmed
  port.answers[7] = {reply(5, {79})};  // were it asked, the implant would answer
  box.answers = {2};
  EXPECT_EQ(read_plus_statistics(c, 4), StatResult::NotDone);
  EXPECT_TRUE(port.written.empty());
}

// The dual layout sends no counts for fields 8 and 9 (the sensed rate bins 120..140 and >140 of
// the single layout): a read logs them as this read's (0), never as counts an earlier read or a
// replayed entry left in memory. Counters it sends are its own either way.
TEST_F(StatCommands, ADualReadLogsOnlyTheCountsItReceived) {
  const struct {
    const char* name;
    int family;
  } cases[] = {{"family 5", 5}, {"family 7", 7}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    st.model_code = k.family;
    // Left by an earlier read of the single layout, or by the statistics window's replay.
    st.cnt_sens_120_140 = 777;
    st.cnt_sens_gt140 = 888;
    st.cnt_pace = 555;
    log.entries.clear();
    port.answers[7] = {reply(4, dual_block())};
    ASSERT_EQ(read_statistics(c), StatResult::Done);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].counters[0], "9");
    EXPECT_EQ(log.entries[0].counters[7], "0");
    EXPECT_EQ(log.entries[0].counters[8], "0");
    EXPECT_EQ(st.cnt_sens_120_140, 0);
  }
}
