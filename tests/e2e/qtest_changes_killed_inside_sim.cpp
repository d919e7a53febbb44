// A confirmed change that is no programming (the statistics reset, the pacemaker reset) is on disk
// before it goes out: the program killed after the implant took it and before its answer came
// leaves a record, and the program started next files it in that implant's own log as of unknown
// outcome and tells it in a box, as an unplugged interface at the same moment does; its record is
// gone after. Through the real program against the simulated interface, one table:
//   {statistics reset of 24 (the older window), of 28 (the plus window), pacemaker reset of 28}
// Oracles: the simulator's counters and image and the frames it received, the Owed folder and the
// command log by the test's own readers, the whole texts of the boxes.
//
// The killed program is a child process of this test (this executable started with --child
// SCENARIO FAMILY SERIAL): it reads the implant, readies the change, says "ready", and on the line
// "go" from its standard input starts the change it is killed inside.

#include <QDateTime>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "app_on_sim.h"
#include "child_program.h"
#include "command_log_entries.h"
#include "log_tree.h"
#include "owed_end_child.h"
#include "owed_files.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
#include "urgent_checks.h"

using namespace e2e;

namespace {

enum class Change { statistics_reset, pacemaker_reset };

constexpr int kSerial = 4660;

// The request code that carries the change, and the simulator's log word for it.
int code_of(Change c) { return c == Change::statistics_reset ? 0x08 : 0x09; }
std::string rx_of(Change c) { return c == Change::statistics_reset ? "rx 08 " : "rx 09 "; }

bool client_left(RunningSim& sim, int left) {
  return QTest::qWaitFor([&] { return count_of(sim.log_text(), "the client closed the device") >= left; },
                         kLoadedWaitMs);
}

// The sum of the implant's statistics counters as the simulator prints it; -1 when it prints none.
long long counter_sum(RunningSim& sim) {
  const std::string s = sim_says(sim, "statistics");
  const std::size_t at = s.find_last_of(' ');
  return at == std::string::npos ? -1 : std::stoll(s.substr(at + 1));
}

// The child: reads the implant, opens what the change needs, says "ready"; on "go" makes it.
int run_child(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 5) return 2;
  const std::string scenario = argv[2];
  const int family = std::atoi(argv[3]);
  const int serial = std::atoi(argv[4]);
  std::atomic<int> gos{0};
  count_lines_from_stdin("go", gos);
  const auto say = [](const std::string& s) { std::cout << s << std::endl; };
  const auto fail = [&say](const std::string& why) {
    say(why);
    return 3;
  };
  ProgrammerApp programmer([] { return std::vector<PortEntry>{}; });
  // The clinician confirms the change.
  AnsweringBox box;
  box.answer("Interface not Found", {1});
  box.answer("Please confirm to reset internal counters", {1});
  box.answer("Press OK to confirm pacemaker reset", {1});
  set_message_box(&box);
  MainWindow& w = programmer.window();
  ProgramState& st = programmer.state();
  if (const std::string why = child_started_and_read(programmer, family, serial); !why.empty()) return fail(why);
  QDialog* stats = nullptr;
  if (scenario == "statistics") {
    if (!AppOnSim::trigger_when_enabled(w.action(CommandStates::toolbar(6)))) return fail("no statistics");
    if (!QTest::qWaitFor([&] { return programmer.stats_window_open() && !st.command_running; }, kLoadedWaitMs))
      return fail("no statistics window");
    stats = programmer.stats_window();
  }
  say("ready");
  if (!QTest::qWaitFor([&] { return gos > 0; }, kLoadedWaitMs)) return fail("no go");
  // Each returns only when its exchange has ended: killed in there.
  if (auto* older = qobject_cast<FstatWindow*>(stats)) older->reset();
  if (auto* plus = qobject_cast<FstatNWindow*>(stats)) plus->reset();
  if (scenario == "reset") AppOnSim::trigger_when_enabled(w.action(QStringLiteral("rst")));
  return app.exec();
}

}  // namespace

Q_DECLARE_METATYPE(Change)

class ChangesKilledInside : public QObject {
  Q_OBJECT

 private slots:
  void aChangeKilledInsideIsFiledAtTheNextStart_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("family");
    QTest::addRow("statistics reset, 24") << Change::statistics_reset << 24;
    QTest::addRow("statistics reset, 28") << Change::statistics_reset << 28;
    QTest::addRow("pacemaker reset, 28") << Change::pacemaker_reset << 28;
  }

  void aChangeKilledInsideIsFiledAtTheNextStart() {
    QFETCH(Change, change);
    QFETCH(int, family);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    RunningSim sim(options_for(family, kSerial), false);
    QVERIFY(sim.opened());
    // Counters to clear, or values a reset puts back to the power-on set.
    if (change == Change::statistics_reset) QVERIFY(control(sim, "stat-counter noise 77"));
    QVERIFY(counter_sum(sim) != 0 || change == Change::pacemaker_reset);
    QProcess child;
    const auto end_child = qScopeGuard([&child] {
      if (child.state() == QProcess::NotRunning) return;
      child.kill();
      child.waitForFinished(kLoadedWaitMs);
    });
    QVERIFY(start_child_program(child, sim.device(), data.path(), family, kSerial,
                                {QString::fromLatin1(change == Change::statistics_reset ? "statistics" : "reset")}));
    QCOMPARE(next_line(child), QStringLiteral("ready"));
    const int id = sim_number(sim, "image", " model_id ");

    // The change goes out, the implant takes it, its answer is held back, and the program dies.
    const std::string hold = "delay " + std::to_string(code_of(change));
    QVERIFY(control(sim, hold + " 10000"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const int sent_before = count_of(sim.log_text(), rx_of(change));
    child.write("go\n");
    const bool seen = QTest::qWaitFor([&] { return count_of(sim.log_text(), rx_of(change)) > sent_before; },
                                      kLoadedWaitMs);
    child.kill();
    child.waitForFinished(kLoadedWaitMs);
    QVERIFY(seen);
    QVERIFY(client_left(sim, 1));
    QVERIFY(control(sim, hold + " 0"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    if (change == Change::statistics_reset) QCOMPARE(counter_sum(sim), 0LL);

    // On disk before it went out, under the implant it went to.
    const QString file = QStringLiteral("%1-%2.owe").arg(id).arg(kSerial);
    const std::map<QString, OwedFile> owed = owed_folder();
    QCOMPARE(owed.size(), std::size_t(1));
    QCOMPARE(owed.begin()->first, file);
    const OwedFile& r = owed.begin()->second;
    QVERIFY(r.whole);
    QCOMPARE(r.changes, std::vector<int>{change == Change::statistics_reset ? 1 : 2});
    QVERIFY(!r.end && !r.pacing && r.urgent.isEmpty());
    const QDateTime sent = QDateTime::fromMSecsSinceEpoch(r.changes_at.at(0));
    QVERIFY2(sent >= before && sent <= after, qPrintable(sent.toString()));

    // The program started next files it, as of unknown outcome, in that implant's own log, and
    // tells it; nothing is owed any more.
    const QString command = change == Change::statistics_reset ? QStringLiteral("Statistics Reset")
                                                               : QStringLiteral("Pacemaker Reset");
    AppOnSim a(sim);
    QVERIFY(a.started());
    const QString told = QStringLiteral(
                             "The program ended before the answer to the %1 sent to the pacemaker with serial "
                             "number %2 (identification byte %3) on %4 came back. Its log says so.\n%5\nNo whole "
                             "answer came back: %6.\nInterrogate to read what it holds.")
                             .arg(command.toLower())
                             .arg(kSerial)
                             .arg(id)
                             .arg(sent.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                                  change == Change::statistics_reset ? QStringLiteral("Statistics Reset Error")
                                                                     : QStringLiteral("Pacemaker Reset Error"),
                                  change == Change::statistics_reset
                                      ? QStringLiteral("the pacemaker's statistics counters may have been reset")
                                      : QStringLiteral("the pacemaker may have been reset"));
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("The program ended before the answer") > 0, kLoadedWaitMs);
    QStringList boxes;
    for (const MessageRequest& m : a.box.asked)
      if (QString::fromStdString(m.text).startsWith(QStringLiteral("The program ended"))) boxes << QString::fromStdString(m.text);
    QCOMPARE(boxes, QStringList{told});
    QVERIFY(owed_folder().empty());
    const std::map<QString, int> filed = entries_by_implant(command + QStringLiteral(" outcome unknown"));
    QCOMPARE(filed, (std::map<QString, int>{{QString::number(id) + "/" + QString::number(kSerial), 1}}));
  }
};

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return run_child(argc, argv);
  QApplication app(argc, argv);
  ChangesKilledInside test;
  return QTest::qExec(&test, argc, argv);
}

#include "qtest_changes_killed_inside_sim.moc"
