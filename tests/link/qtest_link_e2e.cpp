// The link against the simulated interface over its pseudo-terminal: SerialLink, the search, the
// receive event feeding the watchdog, the link-lost exit and the version query.
#include <QTest>

#include "../wait_bound.h"
#include "../sim/sim_fixture.h"
#include "common/message_box.h"
#include "link/link_supervisor.h"
#include "link/receive_event.h"
#include "link/serial_link.h"
#include "recording_effects.h"

namespace {

// The receive event's window side: counts the pairs drawn and hands the watchdog to the
// supervisor, as the main window does.
class StreamEffects : public ReceiveEffects {
 public:
  StreamEffects(LinkSupervisor& s, SerialLink& l) : sup(s), link(l) {}
  void stop_watchdog() override { sup.stop_watchdog(); }
  void start_watchdog(int ms) override { sup.start_watchdog(ms); }
  void set_receive_threshold(int bytes) override { link.set_receive_threshold(bytes); }
  void start_trouble_timer() override { sup.start_trouble_timer(); }
  void draw_ecg(const Frame&, const Frame&) override { ++drawn; }
  void feed_threshold_test() override {}
  bool message_box_visible() const override { return false; }
  void press_message_box_first_button() override {}
  void close_message_box_unanswered() override {}
  bool interrogate_enabled() const override { return false; }
  void run_interrogate() override {}
  bool program_enabled() const override { return false; }
  void run_program() override {}
  void marker_stopped_by_interface() override {}
  void show_billboard_result(const QString&) override {}
  void show_log_entry(const QString&, int, bool) override {}
  void show_plus_log_entry(const QString&, int, bool) override {}

  LinkSupervisor& sup;
  SerialLink& link;
  int drawn = 0;
};

struct App {
  explicit App(RunningSim& sim)
      : sup(st, link, fx, log, [] { return std::vector<PortEntry>{}; }),
        stream(sup, link),
        receive(st, stream) {
    ::setenv("PROGRAMMER_PORT", sim.device().c_str(), 1);
    set_message_box(&box);
    link.set_receive_handler([this](std::span<const std::uint8_t> b) { receive.on_receive(b); });
  }
  ~App() {
    set_message_box(nullptr);
    ::unsetenv("PROGRAMMER_PORT");
  }

  ProgramState st;
  SerialLink link;
  RecordingLinkEffects fx;
  RecordingLog log;
  ScriptedMessageBox box;
  LinkSupervisor sup;
  StreamEffects stream;
  ReceiveEvent receive;
};

// Positions in the simulator's log of the frames it received, in the order given; false when one
// is missing or out of order.
bool received_in_order(const std::string& log, const std::vector<std::string>& frames) {
  std::size_t at = 0;
  for (const std::string& f : frames) {
    at = log.find("rx " + f + " :", at);
    if (at == std::string::npos) return false;
    ++at;
  }
  return true;
}

int count_of_frames(const std::string& log, const std::string& head) {
  int n = 0;
  for (std::size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) ++n;
  return n;
}

}  // namespace

class LinkEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void startUpPutsHandshakeAndGainStepsOnTheWire() {
    RunningSim sim(options_for(25), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim);
    app.sup.on_first_search_timer();
    QVERIFY(app.box.asked.empty());
    QVERIFY(app.st.link_seen);
    QVERIFY(app.link.is_open());
    QCOMPARE(app.link.receive_threshold(), 46);
    QCOMPARE(app.st.ecg_gain, 0);  // the simulator starts at gain 2
    QCOMPARE(app.st.ecg_scale, 20);
    QVERIFY(sim.log_has("gain down, gain 0"));
    const std::string log = sim.log_text();
    QVERIFY2(received_in_order(log, {"06 03 0C 00 00 34 32", "12 01 0B C5 63", "15 02 2C F2 94 C1",
                                     "15 02 2C F2 94 C1"}),
             log.c_str());
    QVERIFY(log.find("rx 0E") == std::string::npos);
  }

  // A second copy of the program on the interface the first one holds: its search says the
  // interface is in use, not that there is none, and sends nothing; once the first has let go,
  // the second finds the interface.
  void aSecondCopyIsToldTheInterfaceIsInUse() {
    RunningSim sim(options_for(25), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App first(sim);
    first.sup.on_first_search_timer();
    QVERIFY(first.st.link_seen);
    QVERIFY(first.link.is_open());
    const std::string received = sim.log_text();
    {
      App second(sim);
      second.box.answers = {2};
      second.sup.on_first_search_timer();
      QVERIFY(!second.st.link_seen);
      QVERIFY(!second.link.is_open());
      QCOMPARE(second.box.asked.size(), std::size_t(1));
      QCOMPARE(second.box.asked[0].text,
               "The programming interface (" + sim.device() +
                   ") is in use by another program, perhaps another copy of this program. Close "
                   "it, then press Retry.");
      QCOMPARE(second.box.asked[0].button1, std::string("Retry"));
      QCOMPARE(second.box.asked[0].button2, std::string("Cancel"));
      QCOMPARE(count_of_frames(sim.log_text(), "rx 06 "), count_of_frames(received, "rx 06 "));

      first.link.close();
      second.box.asked.clear();
      second.sup.on_first_search_timer();
      QVERIFY(second.box.asked.empty());
      QVERIFY(second.st.link_seen);
      QVERIFY(second.link.is_open());
    }
  }

  void aStoppedStreamLetsTheWatchdogTakeTheLinkLostExit() {
    RunningSim sim(options_for(25), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim);
    app.sup.on_first_search_timer();
    QVERIFY(app.st.link_seen);
    // The stream's receive events re-arm the watchdog at 4.5 s.
    QTRY_VERIFY_WITH_TIMEOUT(app.stream.drawn >= 3, kLoadedWaitMs);
    QCOMPARE(app.sup.watchdog().interval(), 4500);
    QVERIFY(app.sup.watchdog().isActive());

    sim.command("stream stop");
    QVERIFY(sim.log_has("control: stream stop"));
    // Once the last pair is in, nothing re-arms the watchdog any more: it runs down (a pair
    // still coming in would set it back to 4.5 s each time).
    QTRY_VERIFY_WITH_TIMEOUT(app.sup.watchdog().isActive() && app.sup.watchdog().remainingTime() <= 4500 - 250, kLoadedWaitMs);
    QVERIFY(app.box.asked.empty());

    app.box.answers = {2};
    app.sup.watchdog().setInterval(20);  // instead of waiting the rest of the 4.5 s
    QTRY_COMPARE_WITH_TIMEOUT(app.box.asked.size(), std::size_t(1), kLoadedWaitMs);
    QCOMPARE(app.box.asked[0].text, std::string("Interface connection lost, please check connection"));
    QVERIFY(!app.link.is_open());
    QVERIFY(!app.sup.watchdog().isActive());
    QVERIFY(std::find(app.fx.calls.begin(), app.fx.calls.end(), "commands off, interrogate on") !=
            app.fx.calls.end());
  }

  void versionQueryAnswersWithTheInterfacesNumbers() {
    RunningSim sim(options_for(28), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim);
    app.sup.on_first_search_timer();
    QVERIFY(app.st.link_seen);
    QTRY_VERIFY_WITH_TIMEOUT(app.stream.drawn >= 1, kLoadedWaitMs);
    app.st.model_code = 28;
    app.sup.on_interface_version_clicked();
    QVERIFY(sim.log_has("rx 0E 01 0B C7 55 : interface version"));
    const std::string text = "Interface Model=3\rVersion=12,Serial No.1234";
    QCOMPARE(app.box.asked.size(), std::size_t(1));
    QCOMPARE(app.box.asked[0].text, text);
    QCOMPARE(app.log.entries.size(), std::size_t(1));
    // The entry keeps every number beside its stamp: the serial's label gives way.
    QCOMPARE(app.log.entries[0].text, std::string("Model=3\rVersion=12,Serial No.1234"));
    QVERIFY(app.log.entries[0].plus);
    QCOMPARE(app.link.receive_threshold(), 46);
    // The stream goes on to the receive event afterwards.
    const int drawn = app.stream.drawn;
    QTRY_VERIFY_WITH_TIMEOUT(app.stream.drawn > drawn, kLoadedWaitMs);
  }

  void aDroppedVersionReplyKeepsTheLinkAndSaysSo() {
    RunningSim sim(options_for(25), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim);
    app.sup.on_first_search_timer();
    QVERIFY(app.st.link_seen);
    sim.command("drop-reply");
    QVERIFY(sim.log_has("control: drop-reply"));
    app.box.answers = {2};
    app.sup.on_interface_version_clicked();
    QCOMPARE(app.box.asked.size(), std::size_t(1));
    QCOMPARE(app.box.asked[0].text, std::string("Interface Version Error"));
    QCOMPARE(app.log.entries.size(), std::size_t(1));
    QVERIFY(app.log.entries[0].error);
    QVERIFY(app.link.is_open());
    QCOMPARE(app.link.receive_threshold(), 46);
    const int drawn = app.stream.drawn;
    QTRY_VERIFY_WITH_TIMEOUT(app.stream.drawn > drawn, kLoadedWaitMs);

    // With the stream stopped as well nothing answers: that is a lost link.
    sim.command("stream stop");
    sim.command("drop-reply");
    // The second drop-reply of the test, taken after the stream stop.
    const auto drops = [&] {
      const std::string log = sim.log_text();
      int n = 0;
      for (std::size_t at = log.find("control: drop-reply"); at != std::string::npos;
           at = log.find("control: drop-reply", at + 1))
        ++n;
      return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(drops(), 2, kLoadedWaitMs);
    app.box.asked.clear();
    app.box.answers = {2};
    app.log.entries.clear();
    app.sup.on_interface_version_clicked();
    QCOMPARE(app.box.asked.size(), std::size_t(1));
    QCOMPARE(app.box.asked[0].text, std::string("Interface connection lost, please check connection"));
    QVERIFY(app.log.entries.empty());
    QVERIFY(!app.link.is_open());
  }
};

QTEST_GUILESS_MAIN(LinkEndToEnd)
#include "qtest_link_e2e.moc"
