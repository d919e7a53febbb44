// A threshold test's End owed when the program is killed outright: a program process takes a
// step and has its End refused, is killed with SIGKILL (no close, no handler runs), and a program
// started afterwards on the same data folder and the same interface reads the implant, shows the
// owed-End box and gives the End.
//
// The killed program is a child process of this test: this executable started with --child runs
// the application (ProgrammerApp, as the program's own main runs it) against the simulated
// interface, clicks through the test as a clinician does and then waits to be killed.
// Oracles: the simulator's test state, image and received frames, the data folder as the test
// lists it, and the whole text of the box the program started later shows.

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "app_on_sim.h"
#include "child_program.h"
#include "owed_end_child.h"
#include "owed_texts.h"
#include "common/families.h"
#include "threshold/ui/threshold_window.h"
#include "urgent_checks.h"

using namespace e2e;

namespace {

constexpr int kSerial = 4660;

int id_of(int family) { return family == 5 ? 6 : family; }

QStringList owed_files() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Owed").entryList(QDir::Files);
}

}  // namespace

class OwedEndAfterKill : public QObject {
  Q_OBJECT

 private slots:
  // A family whose test the interface runs (its End is the interface's end request) and one whose
  // steps program the implant (its End programs the values before the test back).
  void theOwedEndOutlivesAKill_data() {
    QTest::addColumn<int>("family");
    for (int family : {28, 12, 5}) QTest::addRow("%d", family) << family;
  }
  void theOwedEndOutlivesAKill() {
    QFETCH(int, family);
    const bool dual = family == 5;
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    RunningSim sim(options_for(family, kSerial), false);
    QVERIFY(sim.opened());
    const std::vector<int> programmed = sim_image(sim);

    QProcess child;
    // Whatever fails, the child does not outlive the row.
    const auto end_child = qScopeGuard([&child] {
      if (child.state() == QProcess::NotRunning) return;
      child.kill();
      child.waitForFinished(kLoadedWaitMs);
    });
    QVERIFY(start_child_program(child, sim.device(), data.path(), family, kSerial));
    QCOMPARE(next_line(child), QStringLiteral("stepped"));
    QVERIFY(dual ? sim_image(sim) != programmed : in_threshold_test(sim));

    // The End is refused: it is owed, on disk, when the program is killed.
    QVERIFY(control(sim, dual ? "refuse-next 4" : "refuse-next 6"));
    child.write("end\n");
    QCOMPARE(next_line(child), QStringLiteral("owed 1"));
    const QString file = QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(kSerial);
    QCOMPARE(owed_files(), QStringList{file});
    child.kill();
    QVERIFY(child.waitForFinished(kLoadedWaitMs));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(owed_files(), QStringList{file});
    const std::vector<int> killed_at = sim_image(sim);
    if (!dual) QVERIFY(in_threshold_test(sim));

    // A program started later on the same data folder reads the implant: the owed End comes
    // back with its box; its End gives the implant back what it held before the test.
    AppOnSim b(sim);
    QVERIFY(b.started());
    const std::size_t boxes_before = b.box.asked.size();
    b.box.answer("was not ended", {1});
    QVERIFY(b.interrogate(family, kSerial));
    // On 5 it names the value still on test as the panel shows it now, and as it shows it once the
    // End has given it back (below).
    const QStringList read_box = box_texts(b).mid(int(boxes_before));
    const QString pw_on_test = b.caption(Ctl::ventricular_pulse_width_button);
    if (!dual) QCOMPARE(read_box, QStringList{owed_end_read_box(kSerial)});
    QVERIFY(b.st().thr_end_outstanding);
    QCOMPARE(sim_image(sim), killed_at);
    const std::size_t frames_before_end = received(sim.log_text()).frames.size();
    QVERIFY(b.toolbar(9));
    ThresholdWindow* t = b.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !b.app().threshold_window() && !b.st().command_running; }, kLoadedWaitMs));
    QVERIFY(b.settled());
    const Received got = received(sim.log_text());
    bool end_sent = false;
    for (std::size_t i = frames_before_end; i < got.frames.size(); ++i) {
      const std::vector<int>& f = got.frames[i];
      if (f.size() >= 3 && (dual ? f[0] == 0x04 && f[1] == 0x2B : f[0] == 0x06 && f[1] == 0x03 && f[2] == 0x0D))
        end_sent = true;
    }
    QVERIFY(end_sent);
    if (dual) {
      QCOMPARE(sim_image(sim), programmed);
      QCOMPARE(read_box, QStringList{owed_end_read_box(
                             kSerial, {value_on_test(QStringLiteral("V Pulse Width"), pw_on_test,
                                                     b.caption(Ctl::ventricular_pulse_width_button))})});
    } else {
      QVERIFY(!in_threshold_test(sim));
    }
    QVERIFY(!b.st().thr_end_outstanding);
    QVERIFY(owed_files().isEmpty());
    qunsetenv("XDG_DATA_HOME");
  }
};

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return run_owed_end_child(argc, argv);
  QApplication app(argc, argv);
  OwedEndAfterKill test;
  return QTest::qExec(&test, argc, argv);
}

#include "qtest_owed_end_after_kill_sim.moc"
