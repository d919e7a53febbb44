// The temporary pacing window against the simulated interface: Program, then Cancel or closing
// the window while pacing runs.
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "../wait_bound.h"
#include "sim_tools_app.h"
#include "tools/ui/temp_pacing_window.h"

using App = SimToolsApp;

class TempWindowEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void programThenCancel() {
    RunningSim sim(options_for(21), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 21);
    QVERIFY(app.opened);
    app.st.par.mode_idx = 4;  // AAI: the atrium is offered and chosen
    TempPacingWindow w(app.ctx);
    QVERIFY(!w.atrium_option->isHidden());
    QTimer cancel;
    cancel.setInterval(50);
    int polls = 0;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
      if (w.end_pacing_button->text() == "Cancel" && w.end_pacing_button->isEnabled() && ++polls == 5)
        w.end_pacing_button->click();
    });
    cancel.start();
    w.start_pacing_button->click();
    cancel.stop();
    QVERIFY(sim.log_has("temporary pacing on, atrium, rate code 204"));
    QVERIFY(sim.log_has("temporary pacing ended"));
    QCOMPARE(w.end_pacing_button->text(), QString("Exit"));
    QVERIFY(w.start_pacing_button->isEnabled());
    QCOMPARE(app.log.entries.size(), std::size_t(2));
    QCOMPARE(app.log.entries[0].kind, 7);
    QVERIFY(app.log.entries[0].plus);
    QVERIFY(!app.st.command_running);
  }

  void closingWhilePacingEndsItFirst() {
    RunningSim sim(options_for(7), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 7);
    auto* w = new TempPacingWindow(app.ctx);
    QTimer closer;
    closer.setInterval(50);
    bool closed = false;
    // Closed once the interface paces at the temporary rate.
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (closed || w->end_pacing_button->text() != "Cancel" ||
          sim.log_text().find("temporary pacing on") == std::string::npos)
        return;
      closed = true;
      w->close();
    });
    closer.start();
    w->start_pacing_button->click();
    closer.stop();
    QVERIFY(sim.log_has("rx 1D 03 0C 00 00"));  // the end request of families 5..8 and 10
    QVERIFY(sim.log_has("temporary pacing ended"));
    QVERIFY(w->isHidden());
    QVERIFY(!app.fx.toolbar_pressed(8));
    QPointer<TempPacingWindow> gone = w;
    w->deleteLater();
    QTRY_VERIFY_WITH_TIMEOUT(!gone, kLoadedWaitMs);
  }

  // Closed just after Program, before the interface's first answer: the end goes out, and the
  // window (deleting itself on close) stays until the start's loop has returned, even when
  // deferred deletions run in that loop meanwhile.
  void closingJustAfterProgramEndsPacingAndOutlivesTheStart() {
    RunningSim sim(options_for(2), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    App app(sim, 2);
    QVERIFY(app.opened);
    QPointer<TempPacingWindow> w = new TempPacingWindow(app.ctx);
    w->setAttribute(Qt::WA_DeleteOnClose);
    bool alive_after_close = false;
    QTimer::singleShot(0, [&] {
      w->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      alive_after_close = !w.isNull();
    });
    w->start_pacing_button->click();
    QVERIFY(alive_after_close);
    QVERIFY(sim.log_has("temporary pacing on"));
    QVERIFY(sim.log_has("temporary pacing ended"));
    QVERIFY(!app.st.temp_end_outstanding);
    QVERIFY(!app.st.command_running);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
  }
};

QTEST_MAIN(TempWindowEndToEnd)
#include "qtest_temp_window_e2e.moc"
