// The link timers over a simulated port: the first search, the link-lost exit in its order, the
// link-trouble timer, and the commands that end in the link-lost exit.
#include <QTest>

#include "../wait_bound.h"
#include "common/message_box.h"
#include "fake_link_port.h"
#include "link/link_supervisor.h"
#include "recording_effects.h"

using fake::accepted;

namespace {

// Records, at the moment each box is asked, whether the port was still open.
class WatchingBox : public ScriptedMessageBox {
 public:
  // Keeps only a reference, so the port has to outlive this box.
  explicit WatchingBox(const fake::FakeLinkPort& p) : port(p) {}
  int ask(const MessageRequest& r) override {
    // The port is sampled before the scripted answer is given, so the entry shows its state as the
    // question appears and not after the answer has been acted on.
    port_open_at_box.push_back(port.is_open());
    return ScriptedMessageBox::ask(r);
  }
  const fake::FakeLinkPort& port;
  std::vector<bool> port_open_at_box;
};

// A fresh supervisor with its fakes for each test. Member order matters: box refers to port, and
// sup is built last because it takes st, port, fx and log.
struct Rig {
  // The port list is handed over as a function that reads the member at each call, so a test can
  // still change ports after construction.
  Rig() : box(port), sup(st, port, fx, log, [this] { return ports; }) {
    ::unsetenv("PROGRAMMER_PORT");
    // The message box is a global pointer to a member of this rig; the destructor resets it so
    // that it never outlives the box.
    set_message_box(&box);
    port.answers[6] = {accepted(6)};
    port.answers[18] = {accepted(18)};
    // Code 21 is sent twice in a search and needs two answers in turn, {1} and then {0}; with 6
    // and 18 this gives the sequence 6, 18, 21, 21 that the tests expect.
    port.answers[21] = {accepted(21, {1}), accepted(21, {0})};
  }
  ~Rig() { set_message_box(nullptr); }

  ProgramState st;
  fake::FakeLinkPort port;
  RecordingLinkEffects fx;
  RecordingLog log;
  WatchingBox box;
  std::vector<PortEntry> ports = {{"ttyUSB4", "Programming Interface"}};
  LinkSupervisor sup;
};

// The part of the link-lost exit that does not depend on the answer. What follows it varies: "main
// window shown" if that window was hidden, while a retry with it visible finishes with "billboard
// unloaded".
const std::vector<std::string> kLinkLostEffects = {
    "toolbar released",       "threshold window unloaded", "marker off",
    "commands off, interrogate on", "ecg recording disabled", "ecg recording cleared",
    "recordings ended",       "stream ended",
};

}  // namespace

class LinkSupervisorTest : public QObject {
  Q_OBJECT

 private slots:
  void firstSearchStartsTheWatchdogAtTenSeconds() {
    Rig r;
    r.sup.start_first_search();
    // The search runs from a timer, so the event loop has to turn before its result can be seen.
    QTRY_VERIFY_WITH_TIMEOUT(r.st.link_seen, kLoadedWaitMs);
    QVERIFY(r.sup.watchdog().isActive());
    QCOMPARE(r.sup.watchdog().interval(), 10000);
    QCOMPARE(r.port.codes(), (std::vector<int>{6, 18, 21, 21}));
    QVERIFY(r.box.asked.empty());
  }

  void aCancelledFirstSearchLeavesTheWatchdogOff() {
    Rig r;
    // With no port to offer, the search must fail and ask.
    r.ports.clear();
    r.box.answers = {2};
    // Started beforehand so that finding it inactive afterwards proves the cancelled search
    // stopped it.
    r.sup.start_watchdog(10000);
    r.sup.on_first_search_timer();
    QVERIFY(!r.st.link_seen);
    QVERIFY(!r.sup.watchdog().isActive());
    QCOMPARE(r.box.asked.size(), std::size_t(1));
    QCOMPARE(r.box.asked[0].text, std::string("Interface not Found"));
  }

  void linkLostExitInItsOrder() {
    Rig r;
    // Opened first, so that the closed port checked below is the work of the exit.
    r.port.open("ttyUSB4");
    r.fx.threshold_loaded = true;
    r.fx.main_visible = false;
    r.box.answers = {2};
    // Another implant the interface named under the wand: once the link is back nothing says it
    // is still there.
    r.st.other_implant_unread = true;
    r.st.unread_implant_named = NamedImplant{21, 18, 53};
    r.sup.start_watchdog(4500);
    r.sup.link_lost_exit();
    QVERIFY(!r.st.unread_implant_named);

    // The main window starts hidden here, so showing it is expected as the ninth and last effect.
    std::vector<std::string> expected = kLinkLostEffects;
    expected.push_back("main window shown");
    QCOMPARE(r.fx.calls, expected);
    QVERIFY(!r.sup.watchdog().isActive());
    QVERIFY(!r.port.is_open());
    QCOMPARE(r.box.asked.size(), std::size_t(1));
    // The port is closed before the question is put, not after it is answered.
    QCOMPARE(r.box.port_open_at_box, std::vector<bool>{false});
    const MessageRequest& box = r.box.asked[0];
    QCOMPARE(box.text, std::string("Interface connection lost, please check connection"));
    QCOMPARE(box.button1, std::string("Retry"));
    QCOMPARE(box.button2, std::string("Cancel"));
    QCOMPARE(box.icon, std::string("excl"));
  }

  void linkLostRetrySearchesAgainAndLeavesTheWatchdogToTheStream() {
    Rig r;
    // Answer 1 is Retry. The rig still lists ttyUSB4 and has its answers ready, so the new search
    // succeeds and opens the port again.
    r.box.answers = {1};
    r.sup.link_lost_exit();
    QVERIFY(r.port.is_open());
    QCOMPARE(r.port.codes(), (std::vector<int>{6, 18, 21, 21}));
    QVERIFY(!r.sup.watchdog().isActive());
    // Only the last effect is compared, since the search adds its own calls after those of the
    // exit.
    QCOMPARE(r.fx.calls.back(), std::string("billboard unloaded"));  // main window was visible
  }

  void theWatchdogFiresTheLinkLostExit() {
    Rig r;
    r.port.open("ttyUSB4");
    r.box.answers = {2};
    r.sup.start_watchdog(4500);
    QCOMPARE(r.sup.watchdog().interval(), 4500);
    // Changing the interval of a running QTimer restarts it with the new value, so the timeout
    // comes after about 20 ms.
    r.sup.watchdog().setInterval(20);  // rather than waiting the 4.5 s out
    QTRY_COMPARE_WITH_TIMEOUT(r.box.asked.size(), std::size_t(1), kLoadedWaitMs);
    QVERIFY(!r.port.is_open());
    QVERIFY(!r.sup.watchdog().isActive());
  }

  // Answer 0, a box closed without a choice, must act like Cancel; families 25 and 5 must log as
  // not plus, and 28 as plus.
  void linkTroubleDuringAThresholdTest_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("answer");
    QTest::newRow("retry, older family") << 25 << 1;
    QTest::newRow("cancel, plus family") << 28 << 2;
    QTest::newRow("box closed, older family") << 5 << 0;
  }
  void linkTroubleDuringAThresholdTest() {
    QFETCH(int, family);
    QFETCH(int, answer);
    Rig r;
    r.st.model_code = family;
    // Filled so that the empty check at the end proves the trouble handling cleared it.
    r.st.tx_str = {1, 2, 3};
    r.fx.threshold_loaded = true;
    r.box.answers = {answer};
    r.sup.start_trouble_timer();
    QTRY_COMPARE_WITH_TIMEOUT(r.box.asked.size(), std::size_t(1), kLoadedWaitMs);

    QCOMPARE(r.log.entries.size(), std::size_t(1));
    QCOMPARE(r.log.entries[0].plus, family == 28);
    QCOMPARE(r.log.entries[0].text, std::string("Communication Lost"));
    QCOMPARE(r.log.entries[0].kind, 0);
    QVERIFY(r.log.entries[0].error);
    QCOMPARE(r.box.asked[0].text, std::string("Communication Lost"));
    QCOMPARE(r.box.asked[0].button2, std::string("Cancel"));
    QCOMPARE(r.box.asked[0].icon, std::string("crit"));
    // The order is fixed: the button is released before the test is restarted or ended, and the
    // billboard's closing comes last. Only answer 1 restarts; 2 and 0 both end the test.
    const std::vector<std::string> expected = {
        "threshold button released",
        // Cancel ends the test as its End button does: the link still answers.
        answer == 1 ? "threshold test restarted" : "threshold test ended",
        "billboard closing"};
    QCOMPARE(r.fx.calls, expected);
    // Nothing in this test started the watchdog, so it was the trouble handling that set it going
    // at 10000 ms.
    QVERIFY(r.sup.watchdog().isActive());
    QCOMPARE(r.sup.watchdog().interval(), 10000);
    QVERIFY(r.st.tx_str.empty());
  }

  // The trouble's box never opens inside an exchange's wait (an urgent call's above all, which
  // it would hold until answered): it is told once the exchange has ended.
  void linkTroubleWaitsForTheExchangeThatHoldsTheGate() {
    Rig r;
    r.st.model_code = 25;
    r.box.answers = {2};
    // Marks an exchange as running and waiting, which is what must hold the box back.
    r.st.command_running = true;
    r.st.exchange_waits = 1;
    r.sup.start_trouble_timer();
    // qWait keeps the event loop turning, so the timer has its chance to fire while the gate is
    // held.
    QTest::qWait(400);
    QCOMPARE(r.box.asked.size(), std::size_t(0));
    QVERIFY(r.log.entries.empty());
    r.st.command_running = false;
    r.st.exchange_waits = 0;
    QTRY_COMPARE_WITH_TIMEOUT(r.box.asked.size(), std::size_t(1), kLoadedWaitMs);
    QCOMPARE(r.box.asked[0].text, std::string("Communication Lost"));
    // One entry in all: the time spent waiting must not have logged the trouble repeatedly.
    QCOMPARE(r.log.entries.size(), std::size_t(1));
  }

  void commandsThatCannotReachTheInterfaceEndInTheLinkLostExit() {
    {
      Rig r;  // port closed
      r.box.answers = {2};
      r.sup.on_interface_version_clicked();
      QCOMPARE(r.box.asked.size(), std::size_t(1));
      QCOMPARE(r.box.asked[0].icon, std::string("excl"));
    }
    {
      Rig r;
      r.port.open("ttyUSB4");
      // An empty answer list for code 14 leaves the command unanswered, while the stream still
      // shows that the interface is there.
      r.port.answers[14] = {};  // open, streaming, but no answer: said so, the link stays
      r.box.answers = {2};
      r.sup.on_interface_version_clicked();
      QCOMPARE(r.box.asked.size(), std::size_t(1));
      QCOMPARE(r.box.asked[0].text, std::string("Interface Version Error"));
      QCOMPARE(r.log.entries.size(), std::size_t(1));
      QVERIFY(r.port.is_open());
    }
    {
      Rig r;
      r.port.open("ttyUSB4");
      // With no stream pairs left there is no sign of life, so the same click ends in the
      // link-lost box and logs no version error.
      r.port.stream_pairs_left = 0;  // open but silent: the link is gone
      r.box.answers = {2};
      r.sup.on_interface_version_clicked();
      QCOMPARE(r.box.asked.size(), std::size_t(1));
      QCOMPARE(r.box.asked[0].text, std::string("Interface connection lost, please check connection"));
      QVERIFY(r.log.entries.empty());
    }
    {
      Rig r;  // port closed
      r.box.answers = {2};
      r.sup.on_gain_down_clicked();
      QCOMPARE(r.box.asked.size(), std::size_t(1));
      QCOMPARE(r.box.asked[0].icon, std::string("excl"));
    }
    {
      Rig r;
      r.port.open("ttyUSB4");
      // With the port open the command goes through without a box, leaving gain 1 and scale 50.
      r.sup.on_gain_down_clicked();
      QVERIFY(r.box.asked.empty());
      QCOMPARE(r.st.ecg_gain, 1);
      QCOMPARE(r.st.ecg_scale, 50);
    }
  }
};

QTEST_GUILESS_MAIN(LinkSupervisorTest)
#include "qtest_link_supervisor.moc"
