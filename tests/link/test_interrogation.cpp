#include <algorithm>

#include "command_fixture.h"
#include "link/implant_requests.h"
#include "link/interrogation.h"
#include "link/programming.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"

namespace {

// The 25 image bytes a family-28 implant answers with: its nominal image and a battery byte.
Bytes image28() {
  const auto img = nominal_image(28);
  Bytes out(img.begin(), img.end());
  out.resize(25, 0xC8);
  return out;
}

Bytes interrogation_reply(int id, int hi, int lo, const Bytes& image) {
  Bytes data = {kReqInterrogate, std::uint8_t(id), std::uint8_t(hi), std::uint8_t(lo)};
  data.insert(data.end(), image.begin(), image.end());
  return reply(kStatusAccepted, data);
}

Bytes refusal(std::uint8_t code, std::uint8_t reason) { return reply(kStatusRefused, {code, reason}); }

Bytes request_wire(int model_id) {
  LinkState l;
  build_interrogation(l, model_id, 0);
  complete_request_frame(l);
  return l.tx_str;
}

class Interrogation : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    POR_qorR(st);  // start-up: family 25
  }
};

}  // namespace

TEST_F(Interrogation, Family28ImplantFoundFromModelId25ThroughTheIdentificationSequence) {
  port.replies = {refusal(kReqInterrogate, 'O'),
                  cat({stream_pair(), reply(kStatusAccepted, {kReqIdentify, 28, 0x12, 0x34})}),
                  reply(kStatusAccepted, {kReqHandshake1}),
                  reply(kStatusAccepted, {kReqHandshake2}),
                  cat({stream_pair(), interrogation_reply(28, 0x12, 0x34, image28()), stream_pair()})};

  EXPECT_EQ(on_interrogate_clicked(ctx), CommandEnd::Done);

  ASSERT_EQ(port.writes.size(), 5u);
  EXPECT_EQ(port.writes[0], request_wire(25));
  EXPECT_EQ(port.writes[1], Bytes(kIdentifyFrame.begin(), kIdentifyFrame.end()));
  EXPECT_EQ(port.writes[2], Bytes(kHandshakeStep1Frame.begin(), kHandshakeStep1Frame.end()));
  EXPECT_EQ(port.writes[3], Bytes(kHandshakeStep2Frame.begin(), kHandshakeStep2Frame.end()));
  EXPECT_EQ(port.writes[4], hex("01 0D 27 02 03 05 01 1C 01 01 01 F4 1C 02 19 E4 C0 FF"));

  EXPECT_EQ(st.model_code, 28);
  EXPECT_EQ(st.model_id, 28);
  EXPECT_EQ(st.model_id_var, 28);
  EXPECT_EQ(st.serial_no, 4660);
  EXPECT_EQ(st.param_buf[7], 28);
  EXPECT_EQ(st.param_buf[8], 0x12);
  EXPECT_EQ(st.param_buf[9], 0x34);
  const Bytes img = image28();
  for (int k = 0; k < 25; ++k) EXPECT_EQ(st.param_buf[19 + k], img[k]) << k;
  EXPECT_EQ(st.par, st.pm);  // decoded and saved
  EXPECT_TRUE(box.asked.empty());

  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Interrogation OK");
  EXPECT_EQ(log.entries[0].kind, 1);
  EXPECT_TRUE(log.entries[0].plus);
  EXPECT_FALSE(log.entries[0].error);

  EXPECT_TRUE(fx.called("timer2 10000"));
  EXPECT_TRUE(fx.called("main hidden"));
  EXPECT_TRUE(fx.main_visible);
  EXPECT_TRUE(fx.called("chk_model_menu"));
  // The display update's rule check sets the commands; nothing after it enables them over it.
  const auto shown = std::find(fx.calls.rbegin(), fx.calls.rend(), "update_screen");
  ASSERT_NE(shown, fx.calls.rend());
  EXPECT_TRUE(std::none_of(fx.calls.rbegin(), shown, [](const std::string& c) {
    return c.rfind("but_stat", 0) == 0;
  }));
  EXPECT_EQ(fx.calls.back(), "watchdog 10000");
  EXPECT_EQ(port.thresholds.back(), 46);
  EXPECT_FALSE(st.command_running);
}

TEST_F(Interrogation, InputIsClearedBeforeEachSendNeverAfter) {
  port.input = interrogation_reply(25, 0, 1, Bytes(25, 0));  // stale bytes from before
  port.replies = {refusal(kReqInterrogate, 'O'), Bytes{}};
  box.answers = {2};
  on_interrogate_clicked(ctx);
  // every write follows a clear; an answered write is followed by the read, no clear between
  int answered = 1;
  for (std::size_t k = 0; k < port.events.size(); ++k) {
    if (port.events[k] != "write") continue;
    ASSERT_GT(k, 0u);
    EXPECT_EQ(port.events[k - 1], "clear");
    if (answered-- > 0) { EXPECT_EQ(port.events[k + 1], "read"); }
  }
  EXPECT_EQ(port.writes.size(), 2u);  // the stale reply was not taken as the answer
}

TEST_F(Interrogation, FirstMatchingFrameWins) {
  port.replies = {cat({refusal(kReqInterrogate, 'O'), interrogation_reply(25, 0, 5, Bytes(25, 0))}),
                  Bytes{}};
  box.answers = {2};
  EXPECT_EQ(on_interrogate_clicked(ctx), CommandEnd::Failed);
  ASSERT_EQ(port.writes.size(), 2u);
  EXPECT_EQ(port.writes[1], Bytes(kIdentifyFrame.begin(), kIdentifyFrame.end()));
  EXPECT_EQ(st.serial_no, 65535);  // the later reply was not acted on
}

TEST_F(Interrogation, FailuresShowTheirTextLogAnErrorAndRetry) {
  struct Case {
    const char* name;
    Bytes answer;
    std::string text;
  };
  const Case cases[] = {
      {"wand", refusal(kReqInterrogate, 100), "Please Reposition Wand"},
      {"refused", refusal(kReqInterrogate, 3), "Interrogation Error"},
      {"identify refused", refusal(kReqIdentify, 3), "Interrogation Error"},
      {"bad crc", damaged(interrogation_reply(28, 0x12, 0x34, image28())), "Interrogation Error"},
      {"no reply", Bytes{}, "Telemetry Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState fresh;
    st = fresh;
    POR_qorR(st);
    st.model_id = 28;  // a family 28 implant read before: the request asks for its 25 bytes
    fx = RecordingEffects();
    log.entries.clear();
    box.asked.clear();
    port = FakePort();
    port.replies = {c.answer, interrogation_reply(28, 0x12, 0x34, image28())};
    box.answers = {1};  // Retry

    EXPECT_EQ(on_interrogate_clicked(ctx), CommandEnd::Done);
    ASSERT_EQ(box.texts(), std::vector<std::string>{c.text});
    EXPECT_EQ(box.asked[0].button1, "Retry");
    EXPECT_EQ(box.asked[0].button2, "Cancel");
    // No reply identified the implant that failed (the wand may have moved since the last
    // read): the failure blames none; the read that follows is filed under what it names.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, "Interrogation OK");
    EXPECT_EQ(st.answered_implant, (ImplantIdentity{28, 28, 0x1234}));
    ASSERT_EQ(port.writes.size(), 2u);
    EXPECT_EQ(port.writes[1], port.writes[0]);  // the request sent again
    EXPECT_EQ(st.model_code, 28);
  }
}

// A reply that is not whole (valid CRC, right status and echo, but not the image count the
// request asked for) is no interrogation: nothing of it is decoded, shown or logged as read.
struct NotWholeCase {
  const char* name;
  Bytes answer;
};

class InterrogationNotWhole : public CommandTest, public testing::WithParamInterface<NotWholeCase> {};

TEST_P(InterrogationNotWhole, TakesTheErrorPathAndKeepsTheSetInForce) {
  POR_qorR(st);
  st.model_id = 28;  // asks for the 25 bytes of family 28
  st.par.rate_idx = 3;
  const ParamSet twins = st.pm;
  const auto buf = st.param_buf;
  port.replies = {GetParam().answer};
  box.answers = {2};  // Cancel
  EXPECT_EQ(on_interrogate_clicked(ctx), CommandEnd::Failed);
  EXPECT_EQ(box.texts(), std::vector<std::string>{"Interrogation Error"});
  // Nothing whole identified an implant: no entry, and none filed under anyone until a read.
  EXPECT_TRUE(log.entries.empty());
  EXPECT_FALSE(st.answered_implant);
  EXPECT_EQ(st.model_code, 25);
  EXPECT_EQ(st.pm, twins);
  EXPECT_EQ(st.par, twins) << "the pending edit was dropped, nothing read was applied";
  EXPECT_EQ(st.param_buf, buf);
  EXPECT_EQ(fx.but_stats().back(), "but_stat 01");
  EXPECT_FALSE(program_allowed(st) && fx.but_stats().back() == "but_stat 11");
}

Bytes image_of(std::size_t n) {
  Bytes img = image28();
  img.resize(n, 0x33);
  return img;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterrogationNotWhole,
    testing::Values(
        NotWholeCase{"one_image_byte_short", interrogation_reply(28, 0x12, 0x34, image_of(24))},
        NotWholeCase{"image_gone", interrogation_reply(28, 0x12, 0x34, {})},
        NotWholeCase{"one_image_byte_long", interrogation_reply(28, 0x12, 0x34, image_of(26))},
        NotWholeCase{"another_familys_count", interrogation_reply(25, 0x12, 0x34, image_of(14))},
        NotWholeCase{"identification_reply_short", reply(kStatusAccepted, {kReqIdentify, 28, 0x12})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Interrogation, CancelAfterFailureLeavesOnlyInterrogateAndTheOldSet) {
  st.par.rate_idx = 3;  // a pending edit
  const ParamSet twins = st.pm;
  port.replies = {refusal(kReqInterrogate, 100)};
  box.answers = {2};
  EXPECT_EQ(on_interrogate_clicked(ctx), CommandEnd::Failed);
  EXPECT_EQ(fx.but_stats().back(), "but_stat 01");
  EXPECT_EQ(st.par, twins);  // the edit was dropped by Cancel
  EXPECT_EQ(st.model_code, 25);
  EXPECT_EQ(fx.calls.back(), "watchdog 10000");
}

TEST_F(Interrogation, MarkerStreamResumedExceptAfterARefusal) {
  struct Case { const char* name; Bytes answer; bool on_after; };
  const Case cases[] = {
      {"success", interrogation_reply(25, 0x12, 0x34, Bytes(14, 0)), true},
      {"bad crc", damaged(interrogation_reply(25, 0x12, 0x34, Bytes(14, 0))), true},
      {"no reply", Bytes{}, true},
      {"refused", refusal(kReqInterrogate, 100), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx = RecordingEffects();
    fx.marker_on = true;
    port = FakePort();
    port.replies = {c.answer};
    box.answers = {2};
    on_interrogate_clicked(ctx);
    EXPECT_EQ(fx.marker_on, c.on_after);
    EXPECT_FALSE(st.marker_paused);
  }
}

TEST_F(Interrogation, UnacceptedIdentificationByteEndsWithUnknownImplant) {
  port.replies = {refusal(kReqInterrogate, 'O'), reply(kStatusAccepted, {kReqIdentify, 99, 0, 7})};
  EXPECT_EQ(on_interrogate_clicked(ctx), CommandEnd::Failed);
  EXPECT_EQ(st.model_code, 0);
  EXPECT_EQ(st.model_id, 99);
  EXPECT_EQ(port.writes.size(), 2u);  // no handshake
  EXPECT_EQ(fx.but_stats().back(), "but_stat 01");
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(Interrogation, UnknownModelOutcome) {
  port.replies = {refusal(kReqInterrogate, 'O'), reply(kStatusAccepted, {kReqIdentify, 14, 0xC3, 0x51}),
                  reply(kStatusAccepted, {kReqHandshake1}), reply(kStatusAccepted, {kReqHandshake2}),
                  interrogation_reply(14, 0xC3, 0x51, Bytes(9, 0))};  // serial 50001
  EXPECT_EQ(on_interrogate_clicked(ctx), CommandEnd::Failed);
  EXPECT_EQ(st.model_code, 1);
  EXPECT_EQ(box.texts(), std::vector<std::string>{"Unknown Model"});
  EXPECT_TRUE(fx.called("blank_para"));
  EXPECT_TRUE(fx.called("unknown_model"));
  EXPECT_EQ(fx.but_stats().back(), "but_stat 01");
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(st.log_msg.isEmpty());  // nothing left to be prefixed to a later entry
  EXPECT_EQ(port.writes[4], request_wire(14));  // count 9 for byte 14
}

TEST_F(Interrogation, NoFamilyWritesNoEntryAndKeepsTheTwins) {
  const ParamSet twins = st.pm;
  // Byte 5 answered directly, with the 14 image bytes the request for family 25 asked for.
  port.replies = {interrogation_reply(5, 0, 9, Bytes(14, 0))};
  on_interrogate_clicked(ctx);
  EXPECT_EQ(st.model_code, 0);
  EXPECT_TRUE(fx.called("wuno"));
  EXPECT_EQ(st.pm, twins);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_NE(fx.but_stats().back(), "but_stat 11");
  EXPECT_FALSE(program_allowed(st));
}

// An implant no family takes is in hand (read after a family-28 implant), and the clinician
// interrogates again. The request goes out as the day's first does (the start-up family's
// address and count, never a request for no bytes), the identification sequence names the
// implant under the wand, and a failure is logged as the implant in hand's (one no family takes
// has a log of its own; which file that is, the log file tests say), written with that implant,
// never the family-28 one, in hand.
TEST_F(Interrogation, AfterAnImplantOfNoFamilyTheNextInterrogationStartsAsTheFirst) {
  struct Case {
    const char* name;
    std::vector<Bytes> no_family;  // the answers that put the implant of no family in hand
    std::vector<Bytes> next;  // the answers to the second interrogation's writes
    CommandEnd end;
    std::vector<std::string> boxes;
    int model_code;
    std::vector<std::string> logged;
  };
  const Bytes identify99 = reply(kStatusAccepted, {kReqIdentify, 99, 0, 7});
  const std::vector<Bytes> by99 = {refusal(kReqInterrogate, 'O'), identify99};
  // Byte 5 ("Wuno") named by the interface, then read with the count of the request before.
  const std::vector<Bytes> wuno = {refusal(kReqInterrogate, 'O'),
                                   reply(kStatusAccepted, {kReqIdentify, 5, 0, 9}),
                                   reply(kStatusAccepted, {kReqHandshake1}),
                                   reply(kStatusAccepted, {kReqHandshake2}),
                                   interrogation_reply(5, 0, 9, Bytes(25, 0))};
  const std::vector<Bytes> family28 = {refusal(kReqInterrogate, 'O'),
                                       reply(kStatusAccepted, {kReqIdentify, 28, 0x12, 0x34}),
                                       reply(kStatusAccepted, {kReqHandshake1}),
                                       reply(kStatusAccepted, {kReqHandshake2}),
                                       interrogation_reply(28, 0x12, 0x34, image28())};
  const Case cases[] = {
      {"byte 99 still under the wand", by99,
       {refusal(kReqInterrogate, 'O'), identify99}, CommandEnd::Failed, {}, 0, {}},
      {"byte 99, then no reply", by99, {Bytes{}}, CommandEnd::Failed, {"Telemetry Error"}, 0, {}},
      {"byte 99, then a refusal", by99, {refusal(kReqInterrogate, 3)}, CommandEnd::Failed,
       {"Interrogation Error"}, 0, {}},
      {"byte 99, then a family-28 implant", by99, family28, CommandEnd::Done, {}, 28,
       {"Interrogation OK"}},
      {"Wuno, then no reply", wuno, {Bytes{}}, CommandEnd::Failed, {"Telemetry Error"}, 0, {}},
      {"Wuno, then a family-28 implant", wuno, family28, CommandEnd::Done, {}, 28, {"Interrogation OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState fresh;
    st = fresh;
    POR_qorR(st);
    fx = RecordingEffects();
    port = FakePort();
    // A family-28 implant read first, then the implant of no family.
    port.replies = {family28.begin(), family28.end()};
    ASSERT_EQ(on_interrogate_clicked(ctx), CommandEnd::Done);
    ASSERT_EQ(st.model_code, 28);
    port.replies = {c.no_family.begin(), c.no_family.end()};
    port.writes.clear();
    on_interrogate_clicked(ctx);
    ASSERT_EQ(st.model_code, 0);
    log.entries.clear();
    box.asked.clear();

    port.writes.clear();
    port.replies = {c.next.begin(), c.next.end()};
    box.answers = {2};  // Cancel
    EXPECT_EQ(on_interrogate_clicked(ctx), c.end);
    ASSERT_FALSE(port.writes.empty());
    EXPECT_EQ(port.writes[0], request_wire(25));
    EXPECT_EQ(box.texts(), c.boxes);
    EXPECT_EQ(st.model_code, c.model_code);
    std::vector<std::string> logged;
    for (const auto& e : log.entries) logged.push_back(e.text);
    EXPECT_EQ(logged, c.logged);
    // A failure leaves the implant no family takes in hand.
    if (c.end == CommandEnd::Failed) {
      EXPECT_NE(st.model_id, 28);
    }
  }
}

TEST_F(Interrogation, ShorterImageIsNotPaddedWithWhatFollowsTheFrame) {
  Bytes img(14, 0x11);
  port.replies = {cat({interrogation_reply(25, 0x01, 0x02, img), stream_pair()})};
  on_interrogate_clicked(ctx);
  EXPECT_EQ(st.model_code, 25);
  for (int k = 19; k < 33; ++k) EXPECT_EQ(st.param_buf[k], 0x11) << k;
  for (int k = 33; k <= 43; ++k) EXPECT_EQ(st.param_buf[k], 0) << k;
}

TEST_F(Interrogation, SecondCommandDuringTheBoxIsRefused) {
  port.replies = {refusal(kReqInterrogate, 100)};
  CommandEnd nested = CommandEnd::Done;
  std::size_t writes_inside = 0;
  box.during = [&] {
    nested = on_interrogate_clicked(ctx);  // the wand's interrogate key while the box is open
    writes_inside = port.writes.size();
  };
  box.answers = {2};
  on_interrogate_clicked(ctx);
  EXPECT_EQ(nested, CommandEnd::Busy);
  EXPECT_EQ(writes_inside, 1u);
  EXPECT_FALSE(st.command_running);
}

TEST_F(Interrogation, WriteFailureTakesTheLinkLostExit) {
  port.fail_writes = true;
  EXPECT_EQ(on_interrogate_clicked(ctx), CommandEnd::LinkLost);
  EXPECT_EQ(fx.link_lost_count, 1);
  // The link-lost exit's box is the one said; no internal text follows it.
  EXPECT_TRUE(box.asked.empty());
  EXPECT_TRUE(log.entries.empty());  // nothing blames the implant for a port that is gone
  EXPECT_FALSE(fx.watchdog_on);  // stays stopped until the search runs again
}

TEST_F(Interrogation, WaitsAreBounded) {
  port.replies = {Bytes{}};
  box.answers = {2};
  on_interrogate_clicked(ctx);
  ASSERT_FALSE(port.wait_bounds.empty());
  for (int b : port.wait_bounds) EXPECT_LE(b, 5000);
}

TEST_F(Interrogation, TwoIdentificationSequencesInARow) {
  const auto plus_q = nominal_image(16);
  Bytes image16(plus_q.begin(), plus_q.end());
  image16.resize(25, 0xC8);
  port.replies = {refusal(kReqInterrogate, 'O'), reply(kStatusAccepted, {kReqIdentify, 28, 0x12, 0x34}),
                  reply(kStatusAccepted, {kReqHandshake1}), reply(kStatusAccepted, {kReqHandshake2}),
                  // the implant changed again before the second request
                  refusal(kReqInterrogate, 'O'), reply(kStatusAccepted, {kReqIdentify, 16, 0x00, 0x10}),
                  reply(kStatusAccepted, {kReqHandshake1}), reply(kStatusAccepted, {kReqHandshake2}),
                  interrogation_reply(16, 0x00, 0x10, image16)};
  EXPECT_EQ(on_interrogate_clicked(ctx), CommandEnd::Done);
  EXPECT_EQ(port.writes.size(), 9u);
  EXPECT_EQ(std::count(fx.calls.begin(), fx.calls.end(), "main hidden"), 2);
  EXPECT_EQ(std::count(fx.calls.begin(), fx.calls.end(), "timer2 10000"), 2);
  EXPECT_EQ(port.writes[4], request_wire(28));
  EXPECT_EQ(port.writes[8], request_wire(16));
  EXPECT_EQ(st.model_code, 16);
  EXPECT_EQ(st.serial_no, 16);
  EXPECT_TRUE(fx.main_visible);
}

TEST_F(Interrogation, NoteOfTheFamilyScreenFollowsTheLogText) {
  fx.on_update_screen = [&] { st.log_msg = "(Noise)"; };
  port.replies = {interrogation_reply(25, 0x01, 0xF4, Bytes(14, 0))};
  on_interrogate_clicked(ctx);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Interrogation OK(Noise)");
  EXPECT_FALSE(log.entries[0].plus);
}
