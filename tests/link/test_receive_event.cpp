#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/link_crc.h"
#include "link/owed_urgent_entries.h"
#include "link/receive_event.h"
#include "wire.h"

namespace {

// Records every effect as one line, in order.
class RecordingEffects : public ReceiveEffects {
 public:
  std::vector<std::string> calls;
  bool box_open = false;
  bool interrogate_on = true;
  bool program_on = true;
  bool box_retry_changes = false;  // the open box's Retry sends a change again
  bool box_about_closing = false;  // the open box asks about closing the program
  std::vector<Bytes> drawn;  // packet data of each drawn pair
  bool draw_fails = false;     // the strip drawer throws
  std::vector<std::string> reported;

  void stop_watchdog() override { calls.push_back("stop_watchdog"); }
  void start_watchdog(int ms) override { calls.push_back("start_watchdog " + std::to_string(ms)); }
  void set_receive_threshold(int n) override { calls.push_back("threshold " + std::to_string(n)); }
  void start_trouble_timer() override { calls.push_back("trouble_timer"); }
  void draw_ecg(const Frame& packet, const Frame& marker) override {
    if (draw_fails) throw std::runtime_error("strip fault");
    drawn.push_back(packet.data);
    calls.push_back("draw marker L" + std::to_string(marker.length));
  }
  void feed_threshold_test() override { calls.push_back("threshold_feed"); }
  void stream_gap() override { calls.push_back("stream_gap"); }
  bool message_box_visible() const override { return box_open; }
  void press_message_box_first_button() override { calls.push_back("box_button1"); }
  void close_message_box_unanswered() override { calls.push_back("box_closed"); }
  bool message_box_retry_changes_implant() const override { return box_retry_changes; }
  bool message_box_about_closing() const override { return box_about_closing; }
  bool interrogate_enabled() const override { return interrogate_on; }
  void run_interrogate() override { calls.push_back("interrogate"); }
  void run_interrogate_after_command() override { calls.push_back("interrogate after the command"); }
  void interrogate_key_not_taken() override { calls.push_back("interrogate key not taken"); }
  void program_key_not_taken() override { calls.push_back("program key not taken"); }
  bool view_shown = false;  // the main window shows a viewed log
  bool log_view_shown() const override { return view_shown; }
  void program_key_in_view() override { calls.push_back("program key in view"); }
  bool pacing = false;  // temporary pacing runs
  bool temp_pacing_runs() const override { return pacing; }
  void end_temp_pacing_and_interrogate() override { calls.push_back("end pacing, interrogate"); }
  void program_key_during_pacing() override { calls.push_back("program key during pacing"); }
  bool program_enabled() const override { return program_on; }
  void run_program() override { calls.push_back("program"); }
  void run_program_after_command() override { calls.push_back("program after the command"); }
  void marker_stopped_by_interface() override { calls.push_back("marker_stopped"); }
  void show_billboard_result(const QString& t) override { calls.push_back("billboard " + t.toStdString()); }
  void show_log_entry(const QString& msg, int kind, bool err) override {
    calls.push_back("show_log_entry " + msg.toStdString() + " kind " + std::to_string(kind) + (err ? " error" : ""));
  }
  void show_plus_log_entry(const QString& msg, int kind, bool err) override {
    calls.push_back("show_plus_log_entry " + msg.toStdString() + " kind " + std::to_string(kind) + (err ? " error" : ""));
  }

  void report_error(const QString& what) override {
    reported.push_back(what.toStdString());
    calls.push_back("reported");
  }

  // The calls between the opening and the closing steps.
  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c != "stop_watchdog" && c != "start_watchdog 4500" && c != "threshold 46" && c != "trouble_timer")
        out.push_back(c);
    return out;
  }
  bool called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

using Calls = std::vector<std::string>;

Bytes packet(std::uint8_t fill = 0x40) { return build_frame(kCodeEcgPacket, Bytes(34, fill)); }
const Bytes kIdleMarker = hex("07 02 35 00 ED 41 FF");
Bytes event(const Bytes& data) { return build_frame(kCodeEvent, data); }

struct Fixture : testing::Test {
  ProgramState st;
  RecordingEffects fx;
  ReceiveEvent rx{st, fx};
  void receive(const Bytes& b) { rx.on_receive(b); }
};

}  // namespace

using ReceiveEventTest = Fixture;

TEST_F(ReceiveEventTest, DrawsAStreamPairAndRearmsTheLink) {
  st.rx_buf.fill(0x77);
  receive(cat({packet(), kIdleMarker}));
  EXPECT_EQ(fx.calls, (Calls{"stop_watchdog", "draw marker L2", "threshold_feed", "threshold 46",
                             "start_watchdog 4500"}));
  EXPECT_TRUE(st.link_seen);
  EXPECT_EQ(st.marker_frame_len, 2);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(st.rx_buf[i], 0) << i;
}

TEST_F(ReceiveEventTest, APacketWithoutItsMarkerFrameIsNotDrawn) {
  receive(cat({packet(), event(hex("28 11"))}));
  EXPECT_TRUE(fx.drawn.empty());
  receive(packet());
  EXPECT_TRUE(fx.drawn.empty());
}

TEST_F(ReceiveEventTest, LinkTroubleAfterAPairStopsTheDrawingAndStartsTheTroubleTimer) {
  const Bytes input = cat({packet(), kIdleMarker, event(hex("28 1B"))});
  ASSERT_EQ(input.size(), 53u);
  receive(input);
  EXPECT_TRUE(fx.drawn.empty());
  EXPECT_EQ(fx.calls.back(), "trouble_timer");
  EXPECT_FALSE(st.link_trouble_pending);
}

TEST_F(ReceiveEventTest, DrawsEveryPairOfOneRead) {
  receive(cat({packet(1), kIdleMarker, packet(2), build_frame(kCodeMarkerFrame, hex("35 00 11 22"))}));
  ASSERT_EQ(fx.drawn.size(), 2u);
  EXPECT_EQ(fx.drawn[1], Bytes(34, 2));
  EXPECT_EQ(st.marker_frame_len, 4);
}

TEST_F(ReceiveEventTest, AFrameSplitAcrossTwoReadsIsDrawnOnce) {
  const Bytes pair = cat({packet(), kIdleMarker});
  receive(Bytes(pair.begin(), pair.begin() + 20));
  EXPECT_TRUE(fx.drawn.empty());
  EXPECT_EQ(rx.pending_bytes(), 20u);
  receive(Bytes(pair.begin() + 20, pair.end()));
  EXPECT_EQ(fx.drawn.size(), 1u);
  EXPECT_EQ(rx.pending_bytes(), 0u);
}

TEST_F(ReceiveEventTest, APacketHandedOverBeforeItsMarkerFrameIsDrawnWithIt) {
  // A frame is handed over as soon as it is complete: the packet may come on its own.
  receive(packet(5));
  EXPECT_TRUE(fx.drawn.empty());
  EXPECT_EQ(rx.pending_bytes(), packet(5).size());
  receive(kIdleMarker);
  ASSERT_EQ(fx.drawn.size(), 1u);
  EXPECT_EQ(fx.drawn[0], Bytes(34, 5));
  EXPECT_EQ(rx.pending_bytes(), 0u);
}

TEST_F(ReceiveEventTest, AFailingStepIsReportedAndTheClosingStepsRun) {
  fx.draw_fails = true;
  receive(cat({packet(), kIdleMarker}));
  EXPECT_EQ(fx.reported, std::vector<std::string>{"strip fault"});
  EXPECT_EQ(fx.calls, (Calls{"stop_watchdog", "reported", "threshold 46", "start_watchdog 4500"}));
  // The next pair is drawn as usual.
  fx.draw_fails = false;
  receive(cat({packet(), kIdleMarker}));
  EXPECT_EQ(fx.drawn.size(), 1u);
}

TEST_F(ReceiveEventTest, ClearForgetsAFrameStillArriving) {
  const Bytes pair = cat({packet(), kIdleMarker});
  receive(Bytes(pair.begin(), pair.begin() + 20));
  rx.clear();
  receive(Bytes(pair.begin() + 20, pair.end()));
  EXPECT_TRUE(fx.drawn.empty());
}

struct KeyCase {
  const char* name;
  const char* data;
  bool box_open;
  bool enabled;
  Calls expected;
  bool retry_changes = false;  // the box's first button sends a change of the implant again
  bool about_closing = false;  // the box asks about closing the program
  bool threshold_window = false;  // a threshold window is open
  bool view_shown = false;        // a viewed log is shown
  bool pacing = false;            // temporary pacing runs
};

class WandKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(WandKeys, AnswerTheBoxAndRunTheCommandWhenEnabled) {
  const KeyCase& c = GetParam();
  ProgramState st;
  RecordingEffects fx;
  fx.box_open = c.box_open;
  fx.box_retry_changes = c.retry_changes;
  fx.box_about_closing = c.about_closing;
  st.thr_test_open = c.threshold_window;
  fx.interrogate_on = fx.program_on = c.enabled;
  fx.view_shown = c.view_shown;
  fx.pacing = c.pacing;
  ReceiveEvent rx(st, fx);
  rx.on_receive(cat({packet(), kIdleMarker, event(hex(c.data))}));
  Calls expected = {"draw marker L2", "threshold_feed"};
  expected.insert(expected.end(), c.expected.begin(), c.expected.end());
  EXPECT_EQ(fx.actions(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WandKeys,
    testing::Values(// The program key closes a box (a read's, a command's) and is not lost with it: Program
                    // follows once the box's command has ended, if it is offered then.
                    KeyCase{"program_box_open_enabled", "0C", true, true, {"box_closed", "program after the command"}},
                    KeyCase{"program_box_open_disabled", "0C", true, false, {"box_closed", "program after the command"}},
                    KeyCase{"program_no_box", "0C", false, true, {"program"}},
                    KeyCase{"interrogate_06_box_open", "06", true, true, {"box_button1", "interrogate"}},
                    KeyCase{"interrogate_0D_disabled", "0D", false, false, {}},
                    KeyCase{"interrogate_0D_enabled", "0D", false, true, {"interrogate"}},
                    KeyCase{"unknown_key", "0B", true, true, {}},
                    // The Retry of a command that changes the implant is never a key's: the
                    // interrogate key closes the box and interrogates once the command is over.
                    KeyCase{"interrogate_box_retry_changes", "06", true, false,
                            {"box_closed", "interrogate after the command"}, true},
                    KeyCase{"interrogate_0D_box_retry_changes", "0D", true, true,
                            {"box_closed", "interrogate after the command"}, true},
                    KeyCase{"program_box_retry_changes", "0C", true, false, {"box_closed", "program after the command"}, true},
                    // The question about closing the program is the clinician's alone: no key
                    // answers it, closes it or starts a command under it.
                    KeyCase{"interrogate_box_about_closing", "06", true, true, {}, false, true},
                    KeyCase{"interrogate_0D_box_about_closing", "0D", true, true, {}, false, true},
                    KeyCase{"program_box_about_closing", "0C", true, true, {}, false, true},
                    // During a threshold test neither key is taken, and the user is told so.
                    KeyCase{"interrogate_during_test", "0D", false, false, {"interrogate key not taken"}, false, false, true},
                    KeyCase{"program_during_test", "0C", false, false, {"program key not taken"}, false, false, true},
                    KeyCase{"program_test_window_offered", "0C", false, true, {"program"}, false, false, true},
                    // A viewed log shown: nothing of it is programmed, and the key is told so;
                    // a box open is closed as ever, and the Interrogate key is the command's.
                    KeyCase{"program_in_view", "0C", false, false, {"program key in view"}, false, false, false, true},
                    KeyCase{"program_in_view_during_test", "0C", false, false, {"program key in view"}, false, false, true, true},
                    KeyCase{"program_in_view_box_open", "0C", true, false, {"box_closed", "program after the command"}, false, false, false, true},
                    KeyCase{"interrogate_in_view", "0D", false, true, {"interrogate"}, false, false, false, true},
                    // Temporary pacing runs (no command offered): the Interrogate key ends it and
                    // reads, as Interrogate does; the program key is not taken, and says so. A box
                    // open is the key's to answer first.
                    KeyCase{"interrogate_during_pacing", "06", false, false, {"end pacing, interrogate"}, false, false, false, false, true},
                    KeyCase{"interrogate_0D_during_pacing", "0D", false, false, {"end pacing, interrogate"}, false, false, false, false, true},
                    KeyCase{"program_during_pacing", "0C", false, false, {"program key during pacing"}, false, false, false, false, true},
                    KeyCase{"interrogate_pacing_box_open", "06", true, false, {"box_button1"}, false, false, false, false, true},
                    KeyCase{"program_pacing_box_open", "0C", true, false, {"box_closed", "program after the command"}, false, false, false, false, true},
                    KeyCase{"interrogate_pacing_ended", "06", false, true, {"interrogate"}, false, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame a command read off the port itself: a wand key is acted on as from the stream; any
// other event is not (the urgent result has its own watch) and nothing of the stream's set-up
// runs.
TEST_F(ReceiveEventTest, AWandKeyReadByACommandIsActedOnAsTheStreamsKey) {
  fx.interrogate_on = fx.program_on = false;
  fx.pacing = true;
  for (const char* data : {"06", "0C", "4B 10", "28 11"}) {
    const FrameSplit split = parse_frames(event(hex(data)));
    ASSERT_EQ(split.frames.size(), 1u);
    rx.wand_key_read(split.frames[0]);
  }
  EXPECT_EQ(fx.calls, (Calls{"end pacing, interrogate", "program key during pacing"}));
}

TEST_F(ReceiveEventTest, KeyBytesInsideStreamSamplesNeverStartACommand) {
  Bytes samples(34, 0x40);
  for (int i = 0; i + 2 < 34; i += 3) {
    samples[i] = 8;
    samples[i + 1] = 1;
    samples[i + 2] = 0x0C;
  }
  fx.box_open = true;
  receive(cat({build_frame(kCodeEcgPacket, samples), build_frame(kCodeMarkerFrame, hex("08 01 0C"))}));
  EXPECT_EQ(fx.actions(), (Calls{"draw marker L3", "threshold_feed"}));
}

TEST_F(ReceiveEventTest, ADamagedEventFrameIsIgnored) {
  Bytes bad = event(hex("0C"));
  bad[bad.size() - 2] ^= 1;
  receive(cat({hex("08 01 0C FF"), bad, hex("08 01 0C 00 00 FF")}));
  EXPECT_TRUE(fx.actions().empty());
}

// The pairs behind the event are not drawn, and the stream is told it has a gap there, so no
// interval counts across them; an event last in its read leaves no gap.
TEST_F(ReceiveEventTest, AnEventEndsTheScan) {
  receive(cat({packet(1), kIdleMarker, event(hex("0C")), packet(2), kIdleMarker}));
  EXPECT_EQ(fx.actions(), (Calls{"draw marker L2", "threshold_feed", "program", "stream_gap"}));
  fx.calls.clear();
  receive(cat({packet(1), kIdleMarker, event(hex("0C"))}));
  EXPECT_EQ(fx.actions(), (Calls{"draw marker L2", "threshold_feed", "program"}));
}

struct UrgentCase {
  const char* name;
  int model_code;
  std::uint8_t result;
  Calls expected;
  // Another implant under the wand, not read; named by the interface (identification byte 25,
  // serial 4661) in the read the result starts, or not.
  bool other_unread = false;
  bool named = false;
  // The interrogation the result starts identified the implant by its reply; when it does not,
  // the implant read before (when not another one unread) stays in hand, confirmed by nobody.
  bool read = true;
};

// An interrogation whose reply identifies `reads`, or fails (none); at its end it files the
// urgent entries owed to the implant it identified, as every read does (the receive event's
// own effects write the lines).
struct ReadingEffects : RecordingEffects, CommandLog {
  ProgramState* st = nullptr;
  std::optional<ImplantIdentity> reads;
  std::optional<NamedImplant> names;  // the implant the read names and cannot read
  void run_interrogate() override {
    RecordingEffects::run_interrogate();
    const int before = st->replies_identified;
    if (names) {
      st->unread_implant_named = names;
      ++st->namings_of_unread;
    }
    if (reads) {
      st->answered_implant = reads;
      ++st->replies_identified;
    }
    const QString told = file_owed_urgent_entries(*st, *this, before);
    if (!told.isEmpty()) show_billboard_result(told);
  }
  void show_log_entry(ProgramState& s) override {
    RecordingEffects::show_log_entry(s.log_msg, s.log_rec_type, s.is_err_entry);
    s.log_msg.clear();
  }
  void show_plus_log_entry(ProgramState& s) override {
    RecordingEffects::show_plus_log_entry(s.log_msg, s.log_rec_type_n, s.is_err_entry);
    s.log_msg.clear();
  }
  bool store_for_named(ProgramState& s, const NamedImplant& who) override {
    calls.push_back("store_for_named " + std::to_string(who.model_id) + " " +
                    std::to_string(who.serial_no()) + " " + s.log_msg.toStdString() + " kind " +
                    std::to_string(s.log_rec_type_n) + (s.is_err_entry ? " error" : ""));
    s.log_msg.clear();
    return true;
  }
  using RecordingEffects::show_log_entry;
  using RecordingEffects::show_plus_log_entry;
};

class UrgentResult : public testing::TestWithParam<UrgentCase> {};

// The result is owed, stamped when it came, and filed once the interrogation it starts has said
// who took the set: the implant it read, the one the interface named and could not read; with
// nobody identified it stays owed for a later read.
TEST_P(UrgentResult, TheImplantIsInterrogatedThenTheResultIsFiled) {
  const UrgentCase& c = GetParam();
  ProgramState st;
  st.model_code = c.model_code;
  st.other_implant_unread = c.other_unread;
  // Named before the result: that naming says nothing of who took the set.
  if (c.other_unread) st.unread_implant_named = NamedImplant{21, 18, 60};
  if (!c.other_unread) st.answered_implant = ImplantIdentity{c.model_code, c.model_code, 4660};
  ReadingEffects fx;
  fx.st = &st;
  if (c.named) fx.names = NamedImplant{25, 18, 53};
  if (c.read && !c.other_unread) fx.reads = ImplantIdentity{c.model_code, c.model_code, 4661};
  fx.interrogate_on = false;  // runs whatever the button state
  ReceiveEvent rx(st, fx);
  const QDateTime came = QDateTime::currentDateTime();
  rx.on_receive(event(Bytes{75, c.result}));
  EXPECT_EQ(fx.actions(), c.expected);
  const bool filed = c.expected.size() > 1;
  ASSERT_EQ(st.owed_urgent_entries.size(), filed ? 0u : 1u);
  if (!filed) {
    const OwedUrgentEntry& e = st.owed_urgent_entries[0];
    EXPECT_EQ(e.text, QStringLiteral("Urgent Programming OK"));
    EXPECT_LE(came, e.at);
    EXPECT_LE(e.at, QDateTime::currentDateTime());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrgentResult,
    testing::Values(
        UrgentCase{"ok_older_family", 5, 16, {"interrogate", "show_log_entry Urgent set not identified when sent kind 0", "show_log_entry Urgent Programming OK kind 0"}},
        UrgentCase{"error_older_family", 12, 3, {"interrogate", "show_log_entry Urgent set not identified when sent kind 0", "show_log_entry Urgent Programming Error kind 0 error"}},
        UrgentCase{"ok_plus_family", 28, 16, {"interrogate", "show_plus_log_entry Urgent set not identified when sent kind 0", "show_plus_log_entry Urgent Programming OK kind 3"}},
        UrgentCase{"error_plus_family", 16, 0, {"interrogate", "show_plus_log_entry Urgent set not identified when sent kind 0", "show_plus_log_entry Urgent Programming Error kind 3 error"}},
        // The read after the result failed: nothing confirms who took the set, not even the
        // implant read before it; the result waits for a later read.
        UrgentCase{"ok_none_identified", 25, 16, {"interrogate"}, false, false, false},
        // The set went to the implant under the wand: its entry, never the implant in hand's.
        UrgentCase{"ok_other_implant_named", 28, 16,
                   {"interrogate", "store_for_named 25 4661 Urgent set not identified when sent kind 0",
                    "store_for_named 25 4661 Urgent Programming OK kind 3",
                    "billboard Urgent Programming OK\nThe entry was stored for the pacemaker with serial number 4661."},
                   true, true},
        UrgentCase{"error_other_implant_named", 5, 3,
                   {"interrogate", "store_for_named 25 4661 Urgent set not identified when sent kind 0",
                    "store_for_named 25 4661 Urgent Programming Error kind 3 error",
                    "billboard Urgent Programming Error\nThe entry was stored for the pacemaker with serial number 4661."},
                   true, true},
        // Another implant named before the result only, none by the read after it: the wand may
        // have moved in between, so the entry waits for a read that names who is under it.
        UrgentCase{"ok_other_implant_named_before_only", 28, 16, {"interrogate"}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiveEventTest, MarkerOffByTheInterfaceIsLoggedAndShown) {
  st.model_code = 21;
  receive(event(hex("28 11")));
  EXPECT_EQ(fx.actions(), (Calls{"marker_stopped", "show_plus_log_entry Marker Off OK kind 5", "billboard Marker Off OK"}));
  fx.calls.clear();
  st.model_code = 9;
  receive(event(hex("28 11 00")));
  EXPECT_EQ(fx.actions(), (Calls{"marker_stopped", "show_log_entry Marker Off OK kind 0", "billboard Marker Off OK"}));
}

TEST_F(ReceiveEventTest, LinkTroubleOnItsOwnStartsTheTroubleTimerAtTheEnd) {
  receive(event(hex("28 1B")));
  EXPECT_EQ(fx.calls, (Calls{"stop_watchdog", "threshold 46", "start_watchdog 4500", "trouble_timer"}));
}

TEST_F(ReceiveEventTest, GarbageStillRearmsTheLinkAndClearsTheBuffer) {
  st.rx_buf.fill(1);
  receive(hex("00 11 22 FF 5C 5C FF 33"));
  EXPECT_EQ(fx.calls, (Calls{"stop_watchdog", "threshold 46", "start_watchdog 4500"}));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(st.rx_buf[i], 0);
}
