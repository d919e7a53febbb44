// A clinician's walk through the real windows against the simulated interface: what a window
// shows must be reachable on the screen in hand, and what the strip shows after a command or a
// change of implant must be the patient's, not left over from before.

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolBar>
#include <QToolButton>

#include "app_on_sim.h"
#include "link/exchange_gate.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_window.h"
#include "threshold/ui/threshold_window.h"

using namespace e2e;

namespace {

// Where the style draws a part of the slider (its track, its handle) now.
QRect slider_part(QSlider* slider, QStyle::SubControl part) {
  QStyleOptionSlider opt;
  opt.initFrom(slider);
  opt.orientation = slider->orientation();
  opt.minimum = slider->minimum();
  opt.maximum = slider->maximum();
  opt.sliderPosition = slider->sliderPosition();
  opt.sliderValue = slider->value();
  opt.tickPosition = slider->tickPosition();
  opt.subControls = QStyle::SC_All;
  return slider->style()->subControlRect(QStyle::CC_Slider, &opt, part, slider);
}

QRect screen_room(const QWidget* w) {
  const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return s->availableGeometry();
}

// The window's top-left corner, and so its toolbar and first fields, lies on the screen.
bool top_left_on_screen(const QWidget* w) {
  const QRect room = screen_room(w);
  return room.contains(w->frameGeometry().topLeft());
}

// Every toolbar button of the window lies whole on the screen.
bool toolbar_on_screen(const QWidget* w) {
  const QRect room = screen_room(w);
  int seen = 0;
  for (const QToolBar* bar : w->findChildren<QToolBar*>()) {
    for (QAction* a : bar->actions()) {
      QWidget* b = bar->widgetForAction(a);
      if (!b || !b->isVisible()) continue;
      ++seen;
      const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
      if (!room.contains(r)) return false;
    }
  }
  return seen > 0;
}

}  // namespace

class WalkthroughSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // The report window is wider than a small screen: it opens with its toolbar (Save As PDF
  // first) and its patient fields on the screen, whichever way it is opened, and so does the
  // follow-up window it opens.
  void theReportWindowsOpenOnTheScreen() {
    AppOnSim a(28, 4660);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, 4660));
    const QRect room = screen_room(&a.w());
    QVERIFY2(room.width() < 1225, "the test needs a screen narrower than the report window");

    // Patient Info from the menu: the window stays open beside the main window.
    a.menu(QStringLiteral("pinfo"));
    ReportWindow* report = a.app().report_window();
    QVERIFY(report);
    QTRY_VERIFY_WITH_TIMEOUT(report->isVisible(), kLoadedWaitMs);
    QVERIFY2(top_left_on_screen(report), "report window opened from the menu");
    QVERIFY(toolbar_on_screen(report));

    // Its follow-up window, modal over it.
    bool followup_seen = false, followup_on_screen = false, followup_toolbar = false;
    answer_next_dialog<FollowupWindow>([&](FollowupWindow* f) {
      followup_seen = true;
      followup_on_screen = top_left_on_screen(f);
      followup_toolbar = toolbar_on_screen(f);
      f->reject();
    });
    report->follow_up();
    QVERIFY(followup_seen);
    QVERIFY2(followup_on_screen, "follow-up window");
    QVERIFY(followup_toolbar);
    report->close();

    // The toolbar's Patient Info button: a modal report window.
    bool modal_seen = false, modal_on_screen = false, modal_toolbar = false, urgent_in_sight = false;
    const QToolBar* main_bar = a.w().findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(main_bar);
    answer_next_dialog<ReportWindow>([&](ReportWindow* r) {
      modal_seen = true;
      modal_on_screen = top_left_on_screen(r);
      modal_toolbar = toolbar_on_screen(r);
      // The main window's toolbar, with its Urgent, stays uncovered.
      urgent_in_sight = r->frameGeometry().top() > main_bar->mapToGlobal(QPoint(0, main_bar->height() - 1)).y();
      r->reject();
    });
    a.toolbar(17);
    QVERIFY(modal_seen);
    QVERIFY2(modal_on_screen, "report window opened from the toolbar");
    QVERIFY(modal_toolbar);
    QVERIFY(urgent_in_sight);
  }

  // The heart rate and the marker intervals shown after a command are the patient's (the
  // simulated heart beats at 70 a minute, 857 ms, with an AV delay of 150 ms): the stream pairs
  // a command's exchange took from the port are not counted as if no time had passed, and a
  // marker stream switched on again does not measure from where it stopped.
  void rateAndIntervalsAfterCommandsAreThePatients() {
    AppOnSim a(28, 4660);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, 4660));

    QStringList rates, atrial, ventricular, av;
    int beats = 0;
    bool heart = false;
    const auto note = [](QStringList& seen, const QString& v) {
      if (v != QLatin1String("0") && !v.isEmpty() && (seen.isEmpty() || seen.last() != v))
        seen << v;
    };
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      note(rates, a.app().strip().heart_rate_text());
      note(atrial, a.st().atrial_interval_text);
      note(ventricular, a.st().ventricular_interval_text);
      note(av, a.st().av_interval_text);
      const bool h = a.app().strip().heart_visible();
      if (h && !heart) ++beats;
      heart = h;
    });
    watch.start();
    const auto some_beats = [&] {
      const int from = beats;
      return QTest::qWaitFor([&] { return beats >= from + 3; }, kLoadedWaitMs);
    };

    QVERIFY(some_beats());
    QVERIFY(a.marker(true));
    QVERIFY(some_beats());
    for (int i = 0; i < 3; ++i) {
      // The interrogation pauses the marker stream and switches it on again.
      QVERIFY(a.interrogate(28, 4660));
      QTRY_VERIFY_WITH_TIMEOUT(a.st().marker_on, kLoadedWaitMs);
      QVERIFY(some_beats());
    }
    QVERIFY(a.marker(false));
    QVERIFY(a.marker(true));
    QVERIFY(some_beats());
    watch.stop();

    const auto within = [](const QStringList& seen, int lo, int hi) {
      for (const QString& v : seen)
        if (v.toInt() < lo || v.toInt() > hi) return false;
      return !seen.isEmpty();
    };
    QVERIFY2(within(rates, 66, 74), qPrintable(rates.join(' ')));
    QVERIFY2(within(atrial, 845, 870), qPrintable(atrial.join(' ')));
    QVERIFY2(within(ventricular, 845, 870), qPrintable(ventricular.join(' ')));
    QVERIFY2(within(av, 140, 160), qPrintable(av.join(' ')));
  }

  // One click on the gain slider's groove is one gain step, also when the button comes up while
  // the step's exchange waits for its reply: the slider must not go on stepping by itself.
  void oneClickOnTheGainSliderIsOneStep() {
    AppOnSim a(25, 1234);
    QVERIFY(a.started());
    auto* gain = a.w().findChild<QSlider*>(QStringLiteral("ecgGain"));
    QVERIFY(gain);
    QCOMPARE(gain->value(), 0);
    int beats = 0;
    bool heart = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const bool h = a.app().strip().heart_visible();
      if (h && !heart) ++beats;
      heart = h;
    });
    watch.start();

    const struct {
      int x_from_right;  // where on the groove the click lands
      const char* request;
      int gain;
    } clicks[] = {{5, "gain up", 1}, {5, "gain up", 2}, {-5, "gain down", 1}};
    for (const auto& c : clicks) {
      const QByteArray trace = QByteArray(c.request) + " to " + QByteArray::number(c.gain);
      const int before = count_of(a.sim().log_text(), c.request);
      const QRect groove = slider_part(gain, QStyle::SC_SliderGroove);
      const QPoint at(c.x_from_right > 0 ? groove.right() - c.x_from_right
                                         : groove.left() - c.x_from_right,
                      groove.center().y());
      // The button comes up while the step waits for the interface's reply.
      bool released = false;
      QTimer release;
      release.setInterval(1);
      QObject::connect(&release, &QTimer::timeout, [&] {
        if (released || !exchange_waiting(a.st())) return;
        released = true;
        QTest::mouseRelease(gain, Qt::LeftButton, {}, at);
      });
      release.start();
      QTest::mousePress(gain, Qt::LeftButton, {}, at);
      QTRY_VERIFY2_WITH_TIMEOUT(released, trace, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
      release.stop();
      // Time for a slider that went on by itself to step again: three beats of the stream.
      const int from = beats;
      QVERIFY(QTest::qWaitFor([&] { return beats >= from + 3; }, kLoadedWaitMs));
      QVERIFY2(count_of(a.sim().log_text(), c.request) == before + 1, trace);
      QVERIFY2(a.st().gain_slider_pos == c.gain, trace);
      QVERIFY2(gain->value() == c.gain, trace);
    }
  }
  // A click anywhere on the gain slider's track beside the handle is one step towards the click,
  // through the gain request of its direction, also just beside the handle where the click lies
  // nearer the handle's own position than the next one. Oracle: the request frames the
  // simulator received (gain up 14 02 2C F1, gain down 15 02 2C F2) and the gain it reports.
  void aClickOnTheGainSliderTrackStepsTowardsIt() {
    AppOnSim a(25, 1234);
    QVERIFY(a.started());
    auto* gain = a.w().findChild<QSlider*>(QStringLiteral("ecgGain"));
    QVERIFY(gain);
    auto* shown = a.w().findChild<QLabel*>(QStringLiteral("Lgnval"));
    QVERIFY(shown);
    QCOMPARE(gain->value(), 0);
    enum Spot { beside_right, beside_left, far_right, far_left, below_right };
    const struct {
      Spot spot;
      const char* request;  // the frame's first bytes, or nullptr: none goes out
      int gain;
    } clicks[] = {{beside_right, "14 02 2C F1", 1}, {beside_right, "14 02 2C F1", 2}, {beside_right, nullptr, 2},
                  {beside_left, "15 02 2C F2", 1},  {far_left, "15 02 2C F2", 0},    {far_left, nullptr, 0},
                  {far_right, "14 02 2C F1", 1},    {below_right, "14 02 2C F1", 2}};
    for (const auto& c : clicks) {
      const QByteArray trace = QByteArray::number(int(c.spot)) + " to " + QByteArray::number(c.gain);
      const QRect groove = slider_part(gain, QStyle::SC_SliderGroove);
      const QRect handle = slider_part(gain, QStyle::SC_SliderHandle);
      QPoint at(0, groove.center().y());
      switch (c.spot) {
        case beside_right: at.setX(handle.right() + 3); break;
        case beside_left: at.setX(handle.left() - 3); break;
        case far_right: at.setX(groove.right() - 1); break;
        case far_left: at.setX(groove.left() + 1); break;
        case below_right:  // on the tick marks under the track
          at = QPoint(handle.right() + 3, gain->height() - 2);
          break;
      }
      const std::size_t mark = a.sim().log_text().size();
      QTest::mouseClick(gain, Qt::LeftButton, {}, at);
      QVERIFY2(a.settled(), trace);
      QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
      QVERIFY2(received_since(a.sim(), mark, "14 02 2C F1") + received_since(a.sim(), mark, "15 02 2C F2") ==
                   (c.request ? 1 : 0),
               trace);
      if (c.request) QVERIFY2(received_since(a.sim(), mark, c.request) == 1, trace);
      QVERIFY2(gain->value() == c.gain, trace);
      QVERIFY2(a.st().gain_slider_pos == c.gain, trace);
      QVERIFY2(shown->text() == QString::number(c.gain), trace);
    }
  }

  // Implant A's threshold test, then implant B: interrogated, or its log opened from the Log
  // Browser. The information panel sums up B's own log, as it did while B was first in hand, and
  // the threshold texts the report prints hold nothing of A.
  void theInformationPanelIsTheImplantInHands() {
    AppOnSim a(2, 2222);  // single chamber; its log will hold no threshold entry
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(2));
    const QString b_log = a.st().listed_log_path;
    QVERIFY(b_log.endsWith(QStringLiteral("2222.iex")));
    const QString b_panel = a.panel()[Ctl::implant_info_label].caption;
    QVERIFY(b_panel.startsWith(QStringLiteral("* Life (Approx) ")));

    // Implant A: a dual chamber implant whose ventricular pacing threshold is tested.
    QVERIFY(put_implant(a.sim(), 12, 4321));
    QVERIFY(a.interrogate(12, 4321));
    a.w().action(CommandStates::toolbar(9))->trigger();
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::start_button)->click();
    t->push(ThrCtl::end_button)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().threshold_window() && !a.st().command_running, kLoadedWaitMs);
    const QString a_panel = a.panel()[Ctl::implant_info_label].caption;
    QVERIFY2(a_panel.contains(QStringLiteral("* Pacing Threshold  V- ")), qPrintable(a_panel));
    QVERIFY(!a.st().thr_amp_v_text.isEmpty());

    // B's log viewed: the view shows B's summary, nothing of A's test; A stays in hand with its
    // own.
    a.open_command_log(b_log);
    QTRY_VERIFY_WITH_TIMEOUT(a.app().log_view().open, kLoadedWaitMs);
    QCOMPARE(a.app().log_view().serial, 2222);
    QCOMPARE(a.panel()[Ctl::implant_info_label].caption, b_panel);
    QCOMPARE(a.st().serial_no, 4321);
    QVERIFY(!a.st().thr_amp_v_text.isEmpty());

    // Back to A, then B interrogated: again nothing of A's test.
    QVERIFY(a.interrogate(12, 4321));
    QVERIFY(!a.st().thr_amp_v_text.isEmpty());
    QVERIFY(put_implant(a.sim(), 2, 2222));
    QVERIFY(a.interrogate(2, 2222));
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
    QVERIFY2(!a.panel()[Ctl::implant_info_label].caption.contains(QStringLiteral(" V- ")),
             qPrintable(a.panel()[Ctl::implant_info_label].caption));
    QVERIFY2(a.st().thr_amp_v_text.isEmpty(), qPrintable(a.st().thr_amp_v_text));
  }
  // A lead impedance measured on implant A and A's threshold result are A's: the report opened
  // for implant B (interrogated, or a family picked from the Models menu) holds neither.
  void theReportsLeadBoxesHoldNothingOfTheImplantBefore() {
    AppOnSim a(12, 4321);
    a.box.answer("save parameters", {2});
    a.box.answer("mpedance", {2});  // the measurement's Retry/Cancel box: Cancel
    QVERIFY(a.started_and_interrogated(12));
    QVERIFY(control(a.sim(), "impedance 100 150 76"));
    a.toolbar(7);  // Impedance
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("mpedance") == 1 && !a.st().command_running, kLoadedWaitMs);
    a.toolbar(9);  // Threshold
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::start_button)->click();
    t->push(ThrCtl::end_button)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().threshold_window() && !a.st().command_running, kLoadedWaitMs);

    // What A's report shows in its lead boxes: the measurement and the test.
    a.app().open_report();
    ReportWindow* report = a.app().report_window();
    QVERIFY(report);
    QVERIFY2(!report->text_of(QStringLiteral("ventricular_impedance")).trimmed().isEmpty(), "A's impedance");
    QVERIFY2(!report->text_of(QStringLiteral("rv_stimulation_threshold")).trimmed().isEmpty(), "A's threshold");
    report->close();
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().report_window() || !a.app().report_window()->isVisible(),
                             kLoadedWaitMs);

    const auto nothing_of_a = [&](const char* path) {
      a.app().open_report();
      ReportWindow* r = a.app().report_window();
      QVERIFY(r);
      for (const char* box : {"atrial_impedance", "ventricular_impedance", "ra_stimulation_threshold", "ra_sensing_threshold", "rv_stimulation_threshold", "rv_sensing_threshold"})
        QVERIFY2(r->text_of(QString::fromLatin1(box)).isEmpty(),
                 qPrintable(QStringLiteral("%1: %2 holds %3")
                                .arg(QLatin1String(path), QLatin1String(box),
                                     r->text_of(QString::fromLatin1(box)))));
      r->close();
      QTRY_VERIFY_WITH_TIMEOUT(!a.app().report_window() || !a.app().report_window()->isVisible(),
                               kLoadedWaitMs);
    };
    // Implant B interrogated.
    QVERIFY(put_implant(a.sim(), 24, 2424));
    QVERIFY(a.interrogate(24, 2424));
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
    nothing_of_a("implant B interrogated");

    // Back to A, then a family from the Models menu: no implant is in hand.
    QVERIFY(put_implant(a.sim(), 12, 4321));
    QVERIFY(a.interrogate(12, 4321));
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
    QVERIFY(!a.st().thr_amp_v_text.isEmpty());
    a.models_menu(13);  // family 27
    QTRY_VERIFY_WITH_TIMEOUT(a.st().serial_no == 65535 && !a.st().command_running, kLoadedWaitMs);
    nothing_of_a("Models menu");
  }
};

QTEST_MAIN(WalkthroughSim)
#include "qtest_walkthrough_sim.moc"
