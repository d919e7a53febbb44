// The threshold window offscreen: it renders the run's model and hands clicks to the run.

#include <QTemporaryDir>
#include <QTest>

#include "../link/command_recorders.h"
#include "../link/fake_port.h"
#include "fake_host.h"
#include "identify_answer.h"
#include "models/nominal_sets.h"
#include "threshold/step_frame.h"
#include "threshold/ui/show_thr_form.h"
#include "threshold/ui/threshold_window.h"

namespace {

// What a threshold window works with, on the nominal values of a family; show() opens the window
// the way the main window opens it.
struct FormBench {
  QTemporaryDir data;
  ProgramState st;
  FakePort port;
  RecordingEffects fx;
  RecordingLog log;
  QueueBox box;
  FakeHost host;
  QPointer<ThresholdWindow> current;

  explicit FormBench(int family = 2) {
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    set_message_box(&box);
    apply_family_nominal(st, family);
    answer_identify_as_in_hand(port, st);
  }
  ~FormBench() { set_message_box(nullptr); }
  ThresholdWindow* show() {
    return show_thr_form(current, st, port, fx, log, host, nullptr, QPoint());
  }
};

// A threshold window built directly on a test already open, in the given mode.
struct Bench : FormBench {
  ThresholdWindow* win = nullptr;

  Bench(int family, int mode) : FormBench(family) {
    st.par.mode_idx = mode;
    st.model_id_var = 7;
    fx.on_update_screen = [this] { captions(); };
    captions();
    win = new ThresholdWindow(st, port, fx, log, host);
    host.run = &win->run();
    host.on_close = [this] { win->close_by_test(); };
    st.thr_test_open = true;
    win->load();
    win->show();
  }
  ~Bench() { delete win; }
  void captions() {
    host.captions["rate_bpm_button"] = "70";
    host.captions["mode_button"] = st.par.mode_idx == 9 ? "VDD" : "DDD";
    host.captions["pulse_width_button"] = QString("A %1").arg(st.par.pw_a_idx);
    host.captions["ventricular_pulse_width_button"] = QString("V %1").arg(st.par.pw_v_idx);
    host.captions["amplitude_button"] = QString("A %1").arg(st.par.amp_a_idx);
    host.captions["ventricular_amplitude_button"] = QString("V %1").arg(st.par.amp_v_idx);
    host.captions["sensitivity_button"] = QString("A %1").arg(st.par.sens_a_idx);
    host.captions["ventricular_sensitivity_button"] = QString("V %1").arg(st.par.sens_v_idx);
    host.captions["paced_av_delay_button"] = "150";
    host.captions["sensed_av_delay_button"] = "120";
    host.captions["upper_rate_button"] = "130";
  }
};

}  // namespace

class ThresholdWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheRowOfTheTestMode() {
    Bench b(12, 14);
    QCOMPARE(b.win->windowTitle(), QString("Threshold Measurement"));
    QVERIFY(b.win->flat(ThrCtl::pulse_width_row)->isVisible());
    QCOMPARE(b.win->flat(ThrCtl::pulse_width_row)->caption(), b.host.captions["ventricular_pulse_width_button"]);
    QCOMPARE(b.win->push(ThrCtl::upper_rate_row)->text(), QString("130"));
    QCOMPARE(b.win->label(3)->text(), QString("Pulse Width"));
    QVERIFY(b.win->chamber()->isVisible());
    QCOMPARE(b.win->chamber()->currentText(), QString("Ventricle"));
    QCOMPARE(b.win->push(ThrCtl::start_button)->text(), QString("Start"));
    QVERIFY(!b.win->automatic()->isVisible());
    // The atrium: captions of the atrial buttons.
    b.win->chamber()->setCurrentIndex(0);
    emit b.win->chamber()->activated(0);
    QCOMPARE(b.win->flat(ThrCtl::amplitude_row)->caption(), b.host.captions["amplitude_button"]);
  }

  // Each label above the row reads whole and none runs into its neighbour, the two AV labels
  // of a dual-chamber mode included.
  void rowLabelsAreLegible() {
    Bench b(12, 14);
    QVERIFY(b.win->label(6)->isVisible() && b.win->label(7)->isVisible());
    for (int n = 1; n <= 8; ++n) {
      QLabel* l = b.win->label(n);
      if (!l->isVisible()) continue;
      const QRect need = l->fontMetrics().boundingRect(l->contentsRect(), int(l->alignment()) | Qt::TextWordWrap,
                                                       l->text());
      QVERIFY2(l->contentsRect().contains(need), qPrintable(l->text()));
      for (int m = n + 1; m <= 8; ++m)
        if (b.win->label(m)->isVisible())
          QVERIFY2(!l->geometry().intersects(b.win->label(m)->geometry()),
                   qPrintable(l->text() + QStringLiteral(" / ") + b.win->label(m)->text()));
    }
  }

  void sensitivityOffersAutomatic() {
    Bench b(2, 0);
    b.win->option(ThrOption::Sensitivity)->click();
    QVERIFY(b.win->automatic()->isVisible());
    b.win->automatic()->click();
    QVERIFY(b.st.thr.auto_on);
    b.win->option(ThrOption::PulseWidth)->click();
    QVERIFY(!b.win->automatic()->isVisible());
    QVERIFY(!b.st.thr.auto_on);
  }

  void startThenCloseSendsTheEnd() {
    Bench b(2, 0);
    b.port.replies = {build_frame(4, std::vector<std::uint8_t>{27})};
    QTest::mouseClick(b.win->push(ThrCtl::start_button), Qt::LeftButton);
    QCOMPARE(b.port.writes.size(), std::size_t(1));
    QCOMPARE(b.win->push(ThrCtl::start_button)->text(), QString("Next"));
    QVERIFY(!b.win->flat(ThrCtl::amplitude_row)->isEnabled());
    QVERIFY(!b.win->option(ThrOption::Sensitivity)->isEnabled());
    b.port.replies = {build_frame(4, std::vector<std::uint8_t>{6})};
    b.win->close();
    QCOMPARE(b.port.writes.size(), std::size_t(2));
    QCOMPARE(b.port.writes[1],
             std::vector<std::uint8_t>(kThrEndRequest.begin(), kThrEndRequest.end()));
    QVERIFY(!b.st.thr_test_open);
  }

  void rowButtonOpensThePicker() {
    Bench b(12, 14);
    QTest::mouseClick(b.win->flat(ThrCtl::amplitude_row), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(b.host.pickers_opened.size(), std::size_t(1));
    QCOMPARE(int(b.host.pickers_opened[0].picker), int(pickers::PickerKind::Fam));
    QCOMPARE(b.st.sel_amp, 1);
    QCOMPARE(b.st.thr_grid_refresh, -1);
    QTest::mouseClick(b.win->push(ThrCtl::sensed_av_delay_row), Qt::LeftButton);
    QCOMPARE(b.host.pickers_opened.size(), std::size_t(1));  // "DDD": nothing opens
    // The picker stores a value and closes: the row shows the new caption.
    b.st.par.amp_v_idx -= 1;
    b.captions();
    b.win->refresh_row();
    QCOMPARE(b.win->flat(ThrCtl::amplitude_row)->caption(), b.host.captions["ventricular_amplitude_button"]);
  }

  void openingAgainEndsTheOpenTestFirst() {
    FormBench f;
    ThresholdWindow* first = f.show();
    f.host.run = &first->run();
    f.port.replies = {build_frame(4, std::vector<std::uint8_t>{27})};
    QCOMPARE(int(first->run().on_start_step_clicked()), int(StepEnd::Accepted));
    f.port.replies = {build_frame(4, std::vector<std::uint8_t>{6})};
    ThresholdWindow* second = f.show();
    QCOMPARE(f.port.writes.size(), std::size_t(2));  // the first test's end
    QCOMPARE(f.port.writes[1][0], std::uint8_t(6));
    QVERIFY(f.st.thr_test_open);
    QVERIFY(f.current == second);
    QVERIFY(second->isVisible());
    QCOMPARE(second->push(ThrCtl::start_button)->text(), QString("Start"));
    QVERIFY(second->flat(ThrCtl::amplitude_row)->isEnabled());  // a new window starts enabled
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    second->close();
  }

  void endOfLimitClosesTheWindowFromItsOwnClick() {
    FormBench f;
    ThresholdWindow* win = f.show();
    f.host.on_close = [&] {
      if (f.current) f.current->close_by_test();
    };
    f.port.replies = {build_frame(4, std::vector<std::uint8_t>{27})};
    QTest::mouseClick(win->push(ThrCtl::start_button), Qt::LeftButton);
    QCOMPARE(f.port.writes.size(), std::size_t(1));
    f.st.par.amp_a_idx = 0;
    f.port.replies = {build_frame(4, std::vector<std::uint8_t>{6})};
    QTest::mouseClick(win->push(ThrCtl::start_button), Qt::LeftButton);
    QCOMPARE(f.port.writes.size(), std::size_t(2));
    QCOMPARE(f.port.writes[1],
             std::vector<std::uint8_t>(kThrEndRequest.begin(), kThrEndRequest.end()));
    QCOMPARE(f.box.texts(), std::vector<std::string>{"End of Limit"});
    QVERIFY(!f.st.thr_test_open);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.current.isNull());  // the window has gone
  }

  // A step whose request cannot be written runs the link-lost exit, which closes the window and
  // then waits in its own message box, a nested event loop that runs deferred deletions: the
  // window, with the run on the stack, stays until the step has returned, then goes.
  void closedFromInsideItsOwnStepGoesOnlyOnceTheStepReturns() {
    FormBench f;
    ThresholdWindow* win = f.show();
    f.host.on_close = [&] {
      if (f.current) f.current->close_by_test();
    };
    f.port.replies = {build_frame(4, std::vector<std::uint8_t>{27})};
    QTest::mouseClick(win->push(ThrCtl::start_button), Qt::LeftButton);
    bool alive_during_exit = false;
    f.fx.on_link_lost = [&] {
      f.current->run().link_gone();
      f.current->close_by_test();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      alive_during_exit = !f.current.isNull();
    };
    f.port.writes_allowed = 2;  // Next goes out, the step frame after it does not
    f.port.replies = {build_frame(4, std::vector<std::uint8_t>{6})};
    QTest::mouseClick(win->push(ThrCtl::start_button), Qt::LeftButton);
    QCOMPARE(f.fx.link_lost_count, 1);
    QVERIFY(alive_during_exit);
    QVERIFY(!f.st.thr_test_open);
    QCOMPARE(f.box.texts().back(), test_values_kept_text().toStdString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.current.isNull());  // deleted once the step returned
  }

  void panelCaptionsByName() {
    PanelModel pm;
    pm[Ctl::sensitivity_button].caption = " 2.0 mV";
    QCOMPARE(panel_caption(pm, "sensitivity_button"), QString(" 2.0 mV"));
    QCOMPARE(panel_caption(pm, "nothing"), QString());
  }
};

QTEST_MAIN(ThresholdWindowTest)
#include "qtest_threshold_window.moc"
