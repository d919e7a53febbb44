// Every way temporary pacing ends, through the real program against the simulated interface:
// afterwards the interface paces no more (its own report), or the user has been told plainly
// that it may.

#include <QPushButton>
#include <QSignalSpy>

#include "app_on_sim.h"
#include "tools/temp_pacing.h"
#include "tools/ui/temp_pacing_window.h"

namespace {

struct Bench {
  e2e::AppOnSim& a;

  TempPacingWindow* open() {
    if (!a.toolbar(8)) return nullptr;
    return a.app().temp_pacing_window();
  }
  // Program, with `during` run from inside the start's loop once (a click of the user's while
  // pacing starts or runs).
  void program(TempPacingWindow* t, const std::function<bool()>& when = {},
               const std::function<void()>& during = {}) {
    QTimer poll;
    poll.setInterval(20);
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!done && when && when()) {
        done = true;
        during();
      }
    });
    if (when) poll.start();
    t->start_pacing_button->click();
    poll.stop();
  }
  bool pacing_shown(TempPacingWindow* t) {
    return t && t->end_pacing_button->text() == "Cancel" && t->end_pacing_button->isEnabled();
  }
  // Nothing paces, nothing runs, the window has let go of the program.
  bool check(QString& why) {
    if (!QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs)) why += "a command runs; ";
    if (e2e::temp_pacing(a.sim())) why += "still pacing; ";
    if (a.st().temp_end_outstanding) why += "an end is outstanding; ";
    if (a.w().view().cmds[CommandStates::toolbar(8)].pressed) why += "button 8 down; ";
    return why.isEmpty();
  }
};


const std::string kError = "Temporary programming Error";
const std::string kKept = "the implant may still pace at the temporary rate";

}  // namespace

class TempPacingEndings : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;  // the log tree: a temporary folder

 private slots:
  void everyEndingStopsPacing_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("single chamber 2") << 2;
    QTest::newRow("dual chamber 7 (end code 29)") << 7;
    QTest::newRow("plus 21") << 21;
    QTest::newRow("single rate-responsive 25") << 25;
  }

  void everyEndingStopsPacing() {
    QFETCH(int, family);
    e2e::AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    Bench b{a};

    // Cancel while pacing runs. (The start-up may have asked its search's box once more on a
    // loaded machine: only what this path asks counts.)
    const std::size_t boxes_before = a.box.asked.size();
    TempPacingWindow* t = b.open();
    QVERIFY(t);
    b.program(t, [&] { return b.pacing_shown(t) && e2e::temp_pacing(a.sim()); }, [&] { t->end_pacing_button->click(); });
    ENDED_WELL(b, "Cancel");
    QCOMPARE(t->end_pacing_button->text(), QString("Exit"));
    QVERIFY2(a.box.asked.size() == boxes_before,
             a.box.asked.size() > boxes_before ? a.box.asked.back().text.c_str() : "");

    // The end's reply late, behind several stream pairs but within the wait: taken, no box.
    const std::string end_code = family == 7 ? "29" : "26";
    QVERIFY(e2e::control(a.sim(), "delay " + end_code + " 800"));
    b.program(t, [&] { return b.pacing_shown(t); }, [&] { t->end_pacing_button->click(); });
    QVERIFY(e2e::control(a.sim(), "delay " + end_code + " 0"));
    ENDED_WELL(b, "end answered late");
    QCOMPARE(a.box.asked.size(), boxes_before);

    // The window closed while pacing runs: the end goes out first.
    b.program(t, [&] { return b.pacing_shown(t); }, [&] { t->close(); });
    ENDED_WELL(b, "window closed while pacing");
    QVERIFY(QTest::qWaitFor([&] { return !a.app().temp_pacing_window(); }, kLoadedWaitMs));

    // The window closed just after Program, before the interface's first answer.
    t = b.open();
    QVERIFY(t);
    QPointer<TempPacingWindow> guard(t);
    b.program(t, [&] { return a.st().command_running; }, [&] { t->close(); });
    ENDED_WELL(b, "window closed at once");
    QVERIFY(QTest::qWaitFor([&] { return guard.isNull(); }, kLoadedWaitMs));

    // The interface stops on its own: normal end, then an error end cancelled.
    t = b.open();
    b.program(t, [&] { return b.pacing_shown(t); }, [&] { a.sim().command("temp-stop 36"); });
    ENDED_WELL(b, "stopped by the interface");
    a.box.answer(kError, {2});
    b.program(t, [&] { return b.pacing_shown(t); }, [&] { a.sim().command("temp-stop 7"); });
    QCOMPARE(a.asked(kError), 1);
    ENDED_WELL(b, "stopped with an error, Cancel");

    // The start unanswered (its reply lost, the stream stopped): the interface paces all the
    // same, so once the wait is over the end is sent.
    QVERIFY(e2e::control(a.sim(), "stream stop"));
    QVERIFY(e2e::control(a.sim(), "drop-reply"));
    b.program(t);
    QVERIFY(e2e::control(a.sim(), "stream start"));
    ENDED_WELL(b, "start unanswered");

    // The stream stops while pacing runs: no more word from the interface, the end is sent.
    b.program(t, [&] { return b.pacing_shown(t); }, [&] { a.sim().command("stream stop"); });
    QVERIFY(e2e::control(a.sim(), "stream start"));
    ENDED_WELL(b, "stream stopped");

    // The end refused, Retry.
    a.box.answer(kError, {1});
    b.program(t, [&] { return b.pacing_shown(t); }, [&] {
      // Taken by the simulator before the end goes out.
      QVERIFY(e2e::control(a.sim(), "refuse-next " + end_code));
      t->end_pacing_button->click();
    });
    QCOMPARE(a.asked(kError), 2);
    ENDED_WELL(b, "end refused, Retry");

    // The end refused, Cancel: the user is told; the window offers the end again, also anew.
    a.box.answer(kError, {2});
    b.program(t, [&] { return b.pacing_shown(t); }, [&] {
      // Taken by the simulator before the end goes out.
      QVERIFY(e2e::control(a.sim(), "refuse-next " + end_code));
      t->end_pacing_button->click();
    });
    QVERIFY(a.asked(kKept) > 0);
    // A refusal is an answer: the box says so, and does not wait for the interface to answer.
    QCOMPARE(e2e::box_texts(a).filter(QString::fromStdString(kKept)).last(),
             QStringLiteral("Temporary pacing could not be ended: the end was refused, and the implant "
                            "may still pace at the temporary rate. Put the wand over the pacemaker, open "
                            "Temporary pacing and press Cancel to send the end again."));
    QVERIFY(e2e::temp_pacing(a.sim()));
    QCOMPARE(t->end_pacing_button->text(), QString("Cancel"));
    t->close();  // closing sends the end again, and it gets through
    ENDED_WELL(b, "end refused, Cancel, window closed");

    // The program closed while pacing runs: the end goes out before the closing frame.
    t = b.open();
    QSignalSpy closed(&a.w(), &MainWindow::closed);
    b.program(t, [&] { return b.pacing_shown(t) && e2e::temp_pacing(a.sim()); }, [&] { a.w().close(); });
    QVERIFY(QTest::qWaitFor([&] { return closed.count() == 1; }, kLoadedWaitMs));
      QVERIFY(!e2e::temp_pacing(a.sim()));
    QCOMPARE(a.asked(kKept), 1);
  }

  void autoMeasureOnRefusesTemporaryPacing() {
    // A family whose implant measures automatically: the refusal names it, nothing is sent.
    e2e::AppOnSim a(28, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(28));
    a.st().pm.am_v_on = 1;
    a.w().action(CommandStates::toolbar(8))->trigger();
    QVERIFY(a.asked("Switch off Auto Mode") > 0);
    QVERIFY(!a.app().temp_pacing_window());
    a.st().pm.am_v_on = 0;
    a.w().action(CommandStates::toolbar(8))->trigger();
    QVERIFY(a.app().temp_pacing_window());
  }
};

QTEST_MAIN(TempPacingEndings)
#include "qtest_temp_pacing_endings_sim.moc"
