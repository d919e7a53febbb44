// The wand's keys and the main window's Interrogate and Program while temporary pacing runs or a
// threshold test is open, through the real program against the simulated interface. A key is
// the clinician's command: during pacing the Interrogate key ends the pacing, closes its window
// and reads the implant; the commands not offered meanwhile (the buttons disabled) are not run by
// their keys either, and a key not taken says so. Oracles: the frames the simulator received,
// its own report of pacing and of the test, its image, and the command log read by this test's
// own reader.

#include <QElapsedTimer>
#include <QPushButton>

#include "app_on_sim.h"
#include "command_log_file.h"
#include "threshold/ui/threshold_window.h"
#include "tools/ui/temp_pacing_window.h"

using e2e::count_of;

namespace {

enum class Command { KeyInterrogate, KeyProgram, ToolbarInterrogate, ProgramButton };

const QString kPacingEnd = QStringLiteral("Temporary Programming End");
const QString kInterrogationOk = QStringLiteral("Interrogation OK");
const char* const kProgramKeyDuringPacing =
    "Temporary pacing is running: the wand's Program key is not taken. Press Cancel in the "
    "temporary pacing window to end pacing, then program.";

// The position of the first frame received since `mark` that starts with `start`; npos if none.
std::size_t received_at(RunningSim& sim, std::size_t mark, const std::string& start) {
  return sim.log_text().find("rx " + start, mark);
}

// A log tree of the row's own and the program on the implant `family`; the question about
// saving parameters answered No.
struct Session {
  e2e::DataFolder data;
  e2e::AppOnSim a;
  explicit Session(int family) : a(family, -1) { a.box.answer("save parameters", {2}); }
};

struct Run {
  e2e::AppOnSim& a;
  Command command;

  QAction* toolbar_interrogate() { return a.w().action(CommandStates::toolbar(2)); }
  FlatButton* program_button() { return a.w().command_button(Ctl::program_button); }

  // Gives the command as the clinician gives it; false when a button it needs is offered while
  // it must not be.
  bool give() {
    switch (command) {
      case Command::KeyInterrogate:
        a.sim().command("key interrogate");
        return true;
      case Command::KeyProgram:
        a.sim().command("key program");
        return true;
      case Command::ToolbarInterrogate:
        if (toolbar_interrogate()->isEnabled()) return false;
        toolbar_interrogate()->trigger();
        return true;
      case Command::ProgramButton:
        if (program_button()->isEnabled()) return false;
        QTest::mouseClick(program_button(), Qt::LeftButton);
        return true;
    }
    return false;
  }
  // Once the command has been taken (or plainly not taken): a key that is not taken has told so.
  bool settled(const char* notice) {
    if (command == Command::KeyInterrogate || command == Command::KeyProgram)
      return a.asked(notice) == 1;
    return true;
  }
};

}  // namespace

class WandKeysInTests : public QObject {
  Q_OBJECT

  static void add_commands(const char* state, int family) {
    const std::pair<Command, const char*> commands[] = {
        {Command::KeyInterrogate, "wand Interrogate key"},
        {Command::KeyProgram, "wand Program key"},
        {Command::ToolbarInterrogate, "toolbar Interrogate"},
        {Command::ProgramButton, "Program button"}};
    for (const auto& [c, name] : commands)
      QTest::addRow("%s %d, %s", state, family, name) << family << int(c);
  }

 private slots:
  // Failed on the old code: "pacing 12, wand Interrogate key" (the key was lost among the pacing
  // batches: no read, the pacing went on) and "pacing 12, wand Program key" (no word that the key
  // was not taken).
  void duringTemporaryPacing_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("command");
    for (int family : {12, 30}) add_commands("pacing", family);
  }
  void duringTemporaryPacing() {
    QFETCH(int, family);
    QFETCH(int, command);
    Session session(family);
    e2e::AppOnSim& a = session.a;
    QVERIFY(a.started_and_interrogated(family));
    const int serial = a.st().serial_no;
    Run run{a, Command(command)};
    const bool reads = run.command == Command::KeyInterrogate;
    QVERIFY(a.toolbar(8));
    TempPacingWindow* t = a.app().temp_pacing_window();
    QVERIFY(t);
    const QStringList entries_before = e2e::entry_texts_of_serial(serial);
    const std::string end_frame = "1A ";  // the end request of these families (26)

    std::size_t given_at = std::string::npos;  // the simulator's log when the command was given
    bool offered_wrongly = false;
    bool cancelled = false;
    QElapsedTimer since_given;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const bool pacing_shown =
          t->end_pacing_button->text() == "Cancel" && t->end_pacing_button->isEnabled();
      if (given_at == std::string::npos) {
        if (!pacing_shown || !e2e::temp_pacing(a.sim())) return;
        given_at = a.sim().log_text().size();
        since_given.start();
        offered_wrongly = !run.give();
        return;
      }
      // A command lost among the pacing batches would leave it pacing: the test ends it (and a
      // row that expects a read or a notice fails).
      if (!cancelled && since_given.hasExpired(10000) && pacing_shown) {
        cancelled = true;
        t->end_pacing_button->click();
      }
      // Not ended by the command: the clinician's Cancel ends it once the command has settled.
      if (!reads && !cancelled && run.settled(kProgramKeyDuringPacing) && pacing_shown) {
        cancelled = true;
        QVERIFY(e2e::temp_pacing(a.sim()));
        t->end_pacing_button->click();
      }
    });
    poll.start();
    QPointer<TempPacingWindow> window(t);
    t->start_pacing_button->click();
    poll.stop();
    QVERIFY(given_at != std::string::npos);
    QVERIFY(!offered_wrongly);
    QVERIFY(!e2e::temp_pacing(a.sim()));
    QVERIFY(!reads || !cancelled);

    const QStringList expected_entries =
        reads ? QStringList{kPacingEnd, kInterrogationOk} : QStringList{kPacingEnd};
    if (reads) {
      // The window closes and the implant is read after the end went out.
      QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(
          e2e::entry_texts_of_serial(serial).size() >= entries_before.size() + 3, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
      const std::size_t end_at = received_at(a.sim(), given_at, end_frame);
      const std::size_t read_at = received_at(a.sim(), given_at, "01 ");
      QVERIFY(end_at != std::string::npos);
      QVERIFY(read_at != std::string::npos && read_at > end_at);
      QVERIFY(a.w().view().panel[Ctl::program_button].enabled);
    } else {
      QVERIFY(cancelled);
      QVERIFY(window);
      QCOMPARE(t->end_pacing_button->text(), QString("Exit"));
      QCOMPARE(count_of(a.sim().log_text().substr(given_at), "rx 01 "), 0);
      QCOMPARE(count_of(a.sim().log_text().substr(given_at), "rx 04 "), 0);
      QCOMPARE(count_of(a.sim().log_text().substr(given_at), "rx " + end_frame), 1);
      const int notices = run.command == Command::KeyProgram ? 1 : 0;
      QCOMPARE(a.asked(kProgramKeyDuringPacing), notices);
    }
    // The log gained the pacing's start and end (and the read after it), nothing else.
    const QStringList entries = e2e::entry_texts_of_serial(serial);
    QStringList added = entries.mid(entries_before.size());
    QVERIFY(!added.isEmpty() && added.takeFirst().startsWith("Temporary Programming ON("));
    QCOMPARE(added, expected_entries);
  }

  // The threshold test holds the implant in hand: Interrogate and Program are not offered, and
  // the keys are not taken (the wand may be over another implant); the test runs on until End.
  void duringThresholdTest_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("command");
    for (int family : {28, 5}) add_commands("threshold test", family);
  }
  void duringThresholdTest() {
    QFETCH(int, family);
    QFETCH(int, command);
    Session session(family);
    e2e::AppOnSim& a = session.a;
    QVERIFY(a.started_and_interrogated(family));
    const int serial = a.st().serial_no;
    const std::vector<int> programmed = e2e::sim_image(a.sim());
    Run run{a, Command(command)};
    QVERIFY(a.toolbar(9));
    QPointer<ThresholdWindow> t = a.app().threshold_window();
    QVERIFY(t);
    // Two steps: every family's implant then runs on a test value.
    t->push(ThrCtl::start_button)->click();
    t->push(ThrCtl::start_button)->click();
    auto on_test_values = [&] {
      return e2e::in_threshold_test(a.sim()) || e2e::sim_image(a.sim()) != programmed;
    };
    QTRY_VERIFY_WITH_TIMEOUT(on_test_values() && !a.st().command_running, kLoadedWaitMs);
    const QStringList entries_before = e2e::entry_texts_of_serial(serial);
    const std::size_t given_at = a.sim().log_text().size();

    QVERIFY(run.give());
    const QString key = run.command == Command::KeyProgram ? "Program" : "Interrogate";
    const std::string notice = ("the wand's " + key + " key is not taken").toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(run.settled(notice.c_str()), kLoadedWaitMs);
    QVERIFY(!a.st().command_running);
    // Nothing was sent: the test still runs, on the implant in hand, in its window.
    const std::string since = a.sim().log_text().substr(given_at);
    QVERIFY2(count_of(since, "rx ") == 0 || (count_of(since, "rx 01 ") == 0 &&
                                              count_of(since, "rx 04 ") == 0),
             since.c_str());
    QVERIFY(t);
    QVERIFY(on_test_values());
    QCOMPARE(e2e::entry_texts_of_serial(serial), entries_before);
    const bool key_row = run.command == Command::KeyInterrogate || run.command == Command::KeyProgram;
    QCOMPARE(a.asked("key is not taken"), key_row ? 1 : 0);

    // End gives the implant its programmed values back.
    t->push(ThrCtl::end_button)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().threshold_window() && !a.st().command_running, kLoadedWaitMs);
    QVERIFY(!e2e::in_threshold_test(a.sim()));
    QCOMPARE(e2e::sim_image(a.sim()), programmed);
  }
};

QTEST_MAIN(WandKeysInTests)
#include "qtest_wand_keys_in_tests_sim.moc"
