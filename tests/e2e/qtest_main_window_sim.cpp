// The whole application offscreen against the simulated interface over its pseudo-terminal:
// start-up through the splash and the interface search, the stream, and the exit.

#include <QLabel>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <QScrollArea>

#include "../wait_bound.h"
#include "app_on_sim.h"
#include "../sim/sim_fixture.h"
#include "app/wiring/programmer_app.h"
#include "common/message_box.h"
#include "logs/log_paths.h"
#include "mainwin/flat_button.h"
#include "mainwin/param_panel.h"
#include "pickers/ui/picker_windows.h"

namespace {

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string kClosingFrame = "rx 06 03 0C 00 00 34 32 :";

}  // namespace

class MainWindowSim : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir data_;

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
  }

  void startsFindsTheInterfaceAndClosesWithTheClosingFrame() {
    RunningSim sim(options_for(25), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(sim.device()));
    ScriptedMessageBox box;
    {
      ProgrammerApp app([] { return std::vector<PortEntry>{}; });
      set_message_box(&box);  // in place of the window's box: answers are scripted
      app.start();
      MainWindow& w = app.window();
      // The splash shows the main window a second later; its first activation searches.
      QTRY_VERIFY_WITH_TIMEOUT(w.isVisible(), kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(app.state().link_seen, kLoadedWaitMs);
      QCOMPARE(w.status_panel(2)->text(), QStringLiteral("Korvani Medvolta Ltd."));
      // Once the stream runs the splash goes and Interrogate is offered.
      QTRY_VERIFY_WITH_TIMEOUT(w.command_button(Ctl::interrogate_button)->isEnabled(), kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(!app.splash()->isVisible(), kLoadedWaitMs);
      QVERIFY(!w.command_button(Ctl::program_button)->isEnabled());
      QCOMPARE(w.windowTitle(),
               QStringLiteral("Qorvane-R Single Chamber Rate Responsive Pacemaker"));
      // The family screen captioned the panel from the nominal set.
      QVERIFY(!w.view().panel[Ctl::rate_bpm_button].caption.isEmpty());
      QVERIFY(box.asked.empty());
      // Every family folder exists.
      for (const char* f :
           {"DOVRA", "Qorvane", "Belvoro", "QorvaneR", "NimbrelR", "Ruvel", "Marvik", "BiVent"})
        QVERIFY2(QDir(log_root() + "/" + f).exists(), f);

      QCOMPARE(count_of(sim.log_text(), kClosingFrame), 1);  // the handshake's first step
      box.answers = {2};                                     // "NO" to the save question
      QVERIFY(w.close());
      QVERIFY(!app.link().is_open());
      QTRY_COMPARE_WITH_TIMEOUT(count_of(sim.log_text(), kClosingFrame), 2, kLoadedWaitMs);
      QCOMPARE(QString::fromStdString(box.asked.back().text),
               QStringLiteral("Do you want to save parameters ?"));
    }
    set_message_box(nullptr);
    qunsetenv("PROGRAMMER_PORT");
  }

  void theWandsInterrogateKeyInterrogatesAndOffersProgram() {
    // The power-on image with ARC off: VVI has no ARC, so an implant holding it on would show a
    // pending change at once (qtest_read_back_sim covers that).
    sim::Options o = options_for(25, 1234);
    o.image = {90, 208, 0, 1, 8, 1, 14, 44, 44, 10, 4, 144, 0};
    RunningSim sim(o, false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(sim.device()));
    ScriptedMessageBox box;
    {
      ProgrammerApp app([] { return std::vector<PortEntry>{}; });
      set_message_box(&box);
      app.start();
      MainWindow& w = app.window();
      QTRY_VERIFY_WITH_TIMEOUT(app.state().link_seen, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(!app.splash()->isVisible(), kLoadedWaitMs);
      QVERIFY(w.command_button(Ctl::interrogate_button)->isEnabled());
      QVERIFY(!w.command_button(Ctl::program_button)->isEnabled());

      sim.command("key interrogate");
      QTRY_COMPARE_WITH_TIMEOUT(app.state().serial_no, 1234, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(w.command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
      QCOMPARE(app.state().model_code, 25);
      QCOMPARE(w.view().panel[Ctl::serial_label].caption, QStringLiteral(" 1234"));
      QCOMPARE(app.state().params_changed, 0);
      QCOMPARE(w.windowTitle(),
               QStringLiteral("Qorvane-R Single Chamber Rate Responsive Pacemaker"));
      QVERIFY(w.action(CommandStates::toolbar(5))->isEnabled());
      // The entry is in the implant's command log and in the log grid.
      QTRY_VERIFY_WITH_TIMEOUT(app.logs().list.rows() > 0, kLoadedWaitMs);
      QVERIFY(app.logs().list.all_rows().last().startsWith(QStringLiteral("Interrogation OK")));
      QVERIFY(box.asked.empty());

      // An edit marks the caption and Program; Cancel takes it back.
      const QString title = w.windowTitle();
      app.state().par.rate_idx += 1;
      w.update_screen();
      QCOMPARE(w.windowTitle(), title + QStringLiteral("  *"));

      // A second picker closes the first; coming back to the main window closes the second.
      QTest::mouseClick(w.panel()->button(Ctl::amplitude_button), Qt::LeftButton, {}, QPoint(5, 5));
      pickers::PickerWindow* amplitude = app.pickers().window(pickers::PickerKind::Fam);
      QVERIFY(amplitude && amplitude->isVisible());
      QTest::mouseClick(w.panel()->button(Ctl::mode_button), Qt::LeftButton, {}, QPoint(5, 5));
      pickers::PickerWindow* mode = app.pickers().window(pickers::PickerKind::fmd);
      QVERIFY(mode && mode->isVisible());
      QVERIFY(!amplitude->isVisible());
      // The window system may tell of the main window's activation only after the click's
      // picker is up: that picker stays, the click opened it.
      w.activate_main();
      QVERIFY(mode->isVisible());
      // Coming back to the main window later (a click that opens nothing) closes it.
      QTest::mouseClick(w.log_grid()->viewport(), Qt::LeftButton);
      w.activate_main();
      QVERIFY(!mode->isVisible());
      QCOMPARE(w.view().panel[Ctl::rate_bpm_button].colour, PanelColour::Blue);
      QTest::mouseClick(w.command_button(Ctl::cancel_button), Qt::LeftButton);
      QCOMPARE(w.windowTitle(), title);
      QCOMPARE(app.state().params_changed, 0);

      // The same edit programmed: the implant takes it and nothing is pending any more.
      app.state().par.rate_idx += 1;
      const double programmed = app.state().par.rate_idx;
      w.update_screen();
      QTest::mouseClick(w.command_button(Ctl::program_button), Qt::LeftButton);
      QTRY_COMPARE_WITH_TIMEOUT(app.state().pm.rate_idx, programmed, kLoadedWaitMs);
      QCOMPARE(app.state().params_changed, 0);
      QCOMPARE(w.windowTitle(), title);
      QVERIFY(sim.log_has("rx 04"));
      QVERIFY(box.asked.empty());

      // The rate button opens the rate picker beside it; a choice there is pending.
      QTest::mouseClick(w.panel()->button(Ctl::rate_bpm_button), Qt::LeftButton, {}, QPoint(5, 5));
      pickers::PickerWindow* picker = app.pickers().window(pickers::PickerKind::Frtms);
      QVERIFY(picker);
      QTRY_VERIFY_WITH_TIMEOUT(picker->isVisible(), kLoadedWaitMs);
      QVERIFY(w.view().panel[Ctl::rate_bpm_button].option_button);
      const double before = app.state().par.rate_idx;
      QTest::mouseClick(picker->button(2), Qt::LeftButton);
      QVERIFY(app.state().par.rate_idx != before);
      QCOMPARE(app.state().params_changed, 1);
      QCOMPARE(w.windowTitle(), title + QStringLiteral("  *"));

      // A click on the live strip takes the highlight off the rate button and does nothing else:
      // the choice stays pending, and the button the clinician sees is drawn plain again.
      QVERIFY(w.view().panel[Ctl::rate_bpm_button].option_button);
      QVERIFY(w.panel()->button(Ctl::rate_bpm_button)->optionButton());
      QTest::mouseClick(w.strip_widget(), Qt::LeftButton, {}, QPoint(40, 20));
      QVERIFY(!w.view().panel[Ctl::rate_bpm_button].option_button);
      QVERIFY(!w.view().panel[Ctl::rate_bpm_button].but_sel);
      QVERIFY(!w.panel()->button(Ctl::rate_bpm_button)->optionButton());
      QVERIFY(!w.panel()->button(Ctl::rate_bpm_button)->butSel());
      QCOMPARE(app.state().params_changed, 1);
      QCOMPARE(w.windowTitle(), title + QStringLiteral("  *"));
      QVERIFY(box.asked.empty());

      // Closing while the marker stream runs: the stream goes off first, the billboard's second
      // later the close runs again and asks its question.
      QTRY_VERIFY_WITH_TIMEOUT(w.action(CommandStates::toolbar(5))->isEnabled(), kLoadedWaitMs);
      w.action(CommandStates::toolbar(5))->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(app.state().marker_on, kLoadedWaitMs);
      QVERIFY(w.action(CommandStates::toolbar(5))->isChecked());
      // The marker-off request unanswered: the close is dropped, not left pending for some
      // later billboard.
      sim.command("drop-reply");
      QVERIFY(sim.log_has("control: drop-reply"));
      for (int i = 0; i < 10; ++i) box.answers.push_back(2);
      QVERIFY(!w.close());
      QVERIFY(!app.state().exit_pending);
      QVERIFY(w.isVisible());
      if (!app.state().marker_on) {
        QTRY_VERIFY_WITH_TIMEOUT(w.action(CommandStates::toolbar(5))->isEnabled(), kLoadedWaitMs);
        w.action(CommandStates::toolbar(5))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(app.state().marker_on, kLoadedWaitMs);
      }

      QSignalSpy closed(&w, &MainWindow::closed);
      box.answers = {2};
      QVERIFY(!w.close());
      QVERIFY(!app.state().marker_on);
      QVERIFY(app.state().exit_pending);
      QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, kLoadedWaitMs);
      QCOMPARE(QString::fromStdString(box.asked.back().text),
               QStringLiteral("Do you want to save parameters ?"));
    }
    set_message_box(nullptr);
    qunsetenv("PROGRAMMER_PORT");
  }

  void toolbarWindowsOpenOverAnInterrogatedImplant() {
    RunningSim sim(options_for(28, 4660), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(sim.device()));
    ScriptedMessageBox box;
    {
      ProgrammerApp app([] { return std::vector<PortEntry>{}; });
      set_message_box(&box);
      app.start();
      MainWindow& w = app.window();
      QTRY_VERIFY_WITH_TIMEOUT(app.state().link_seen, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(w.command_button(Ctl::interrogate_button)->isEnabled(), kLoadedWaitMs);
      // The splash, when it goes, leaves the implant commands off: it must be gone before an
      // interrogation turns them on.
      QTRY_VERIFY_WITH_TIMEOUT(!app.splash()->isVisible(), kLoadedWaitMs);
      QTest::mouseClick(w.command_button(Ctl::interrogate_button), Qt::LeftButton);
      // From model 25 through the identification sequence to family 28.
      QTRY_COMPARE_WITH_TIMEOUT(app.state().model_code, 28, kLoadedWaitMs);
      QCOMPARE(w.view().panel[Ctl::serial_label].caption, QStringLiteral("K 4660"));
      QTRY_VERIFY_WITH_TIMEOUT(w.command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
      for (int i = 0; i < 20; ++i) box.answers.push_back(2);

      // Statistics: the plus families' window, its toolbar button down while it is open.
      QTRY_VERIFY_WITH_TIMEOUT(w.action(CommandStates::toolbar(6))->isEnabled(), kLoadedWaitMs);
      w.action(CommandStates::toolbar(6))->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(app.stats_window_open(), kLoadedWaitMs);
      QVERIFY(w.action(CommandStates::toolbar(6))->isChecked());

      // Temporary pacing: its window, button 8 down.
      QTRY_VERIFY_WITH_TIMEOUT(w.action(CommandStates::toolbar(8))->isEnabled(), kLoadedWaitMs);
      w.action(CommandStates::toolbar(8))->trigger();
      QVERIFY(app.temp_pacing_window() && app.temp_pacing_window()->isVisible());
      QVERIFY(w.view().cmds[CommandStates::toolbar(8)].pressed);
      app.temp_pacing_window()->close();
      QTRY_VERIFY_WITH_TIMEOUT(!w.view().cmds[CommandStates::toolbar(8)].pressed, kLoadedWaitMs);

      // The threshold window opens below the panel and closes again.
      QTRY_VERIFY_WITH_TIMEOUT(w.action(CommandStates::toolbar(9))->isEnabled(), kLoadedWaitMs);
      w.action(CommandStates::toolbar(9))->trigger();
      QVERIFY(app.threshold_window() && app.threshold_window()->isVisible());
      QVERIFY(app.state().thr_test_open);
      app.threshold_window()->close();
      QTRY_VERIFY_WITH_TIMEOUT(!app.threshold_window(), kLoadedWaitMs);

      // Longevity and the Tools entries of this family.
      QTRY_VERIFY_WITH_TIMEOUT(w.action(CommandStates::toolbar(14))->isEnabled(), kLoadedWaitMs);
      w.action(CommandStates::toolbar(14))->trigger();
      QVERIFY(w.action(QStringLiteral("stDTTM"))->isVisible());
      QVERIFY(w.action(QStringLiteral("rst"))->isVisible());

      // The size button moves the strip over the lower half of the panel and back.
      const int below = w.strip_widget()->y();
      QTest::mouseClick(w.size_button(), Qt::LeftButton);
      QVERIFY(app.state().ecg_big_on);
      QVERIFY(w.strip_widget()->y() < below);
      QTest::mouseClick(w.size_button(), Qt::LeftButton);
      QCOMPARE(w.strip_widget()->y(), below);

      // "YES" to the save question opens the patient report instead of closing.
      box.answers = {1};
      QVERIFY(!w.close());
      QVERIFY(app.report_window() && app.report_window()->isVisible());
      QVERIFY(w.isVisible());
      app.report_window()->close();

      box.answers = {2};
      QVERIFY(w.close());
    }
    set_message_box(nullptr);
    qunsetenv("PROGRAMMER_PORT");
  }

  // The window restored to a size smaller than the screen (900 x 700, or smaller still): the
  // controls keep their places and the window scrolls to them, so Interrogate, Program and
  // Cancel can each be brought inside the window and clicked there.
  void theCommandButtonsAreReachableInASmallWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("900 x 700") << QSize(900, 700);
    QTest::newRow("640 x 480") << QSize(640, 480);
  }
  void theCommandButtonsAreReachableInASmallWindow() {
    QFETCH(QSize, size);
    e2e::AppOnSim a(25, 3400);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(25));
    MainWindow& w = a.w();
    w.showNormal();
    w.resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(w.size(), size, kLoadedWaitMs);
    QVERIFY(e2e::loop_turns());
    QWidget* area = w.centralWidget();
    const auto bring_into_view = [](QWidget* b) {
      for (QWidget* up = b->parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(b);
    };
    for (Ctl c : {Ctl::interrogate_button, Ctl::program_button, Ctl::cancel_button}) {
      FlatButton* b = w.command_button(c);
      bring_into_view(b);
      const QRect in_area(b->mapTo(area, QPoint(0, 0)), b->size());
      QVERIFY2(area->rect().contains(in_area),
               qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, the window's area %6x%7")
                              .arg(b->caption())
                              .arg(in_area.x())
                              .arg(in_area.y())
                              .arg(in_area.width())
                              .arg(in_area.height())
                              .arg(area->width())
                              .arg(area->height())));
    }
    // Brought into view, Interrogate reads the implant.
    FlatButton* interrogate = w.command_button(Ctl::interrogate_button);
    bring_into_view(interrogate);
    const int reads = e2e::count_of(a.sim().log_text(), "rx 01 ");
    QTest::mouseClick(interrogate, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::count_of(a.sim().log_text(), "rx 01 ") > reads && !a.st().command_running,
                             kLoadedWaitMs);
  }
};

QTEST_MAIN(MainWindowSim)
#include "qtest_main_window_sim.moc"
