// The ECG settings and interval frames against the simulated interface: the gain slider's
// requests and the labels the stream fills, and what they show once the stream has ended.

#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTest>

#include "../sim/sim_fixture.h"
#include "app/wiring/programmer_app.h"
#include "app_on_sim.h"
#include "common/message_box.h"
#include "link/ui/message_box_window.h"

namespace {

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const char* const kConnectionLost = "Interface connection lost, please check connection";

// The link-lost box is the window's own, answered by mouse or keyboard; every other box is
// answered from the script.
struct RealLinkLostBox : e2e::AnsweringBox {
  int ask(const MessageRequest& r) override {
    if (real && r.text.find(kConnectionLost) != std::string::npos) {
      asked.push_back(r);
      return real->ask(r);
    }
    return AnsweringBox::ask(r);
  }
  MessageBoxService* real = nullptr;
};

QToolButton* toolbar_button(MainWindow& w, int index) {
  auto* bar = w.findChild<QToolBar*>();
  return bar ? qobject_cast<QToolButton*>(bar->widgetForAction(w.action(CommandStates::toolbar(index))))
             : nullptr;
}

// What the clinician reads beside the strip.
struct Readings {
  QString rate, a, v, av;
  bool heart = false;
  static Readings of(const EcgFrames& f) {
    return {f.heart_rate->text(), f.a_interval->text(), f.v_interval->text(), f.av_interval->text(),
            f.heart->isVisible()};
  }
  bool cleared() const { return rate.isEmpty() && !heart && a == "0" && v == "0" && av == "0"; }
  QString text() const {
    return QStringLiteral("rate \"%1\" heart %2 intervals %3/%4/%5").arg(rate).arg(heart).arg(a, v, av);
  }
};

}  // namespace

class EcgFrameSim : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir data_;

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
  }

  void gainSliderStepsTheInterfaceAndTheLabelsFollowTheStream() {
    RunningSim sim(options_for(25, 1234), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(sim.device()));
    ScriptedMessageBox box;
    {
      ProgrammerApp app([] { return std::vector<PortEntry>{}; });
      set_message_box(&box);
      app.start();
      MainWindow& w = app.window();
      const EcgFrames& f = w.ecg_frames();
      QTRY_VERIFY_WITH_TIMEOUT(app.state().link_seen, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(w.command_button(Ctl::interrogate_button)->isEnabled(), kLoadedWaitMs);
      // The splash, when it goes, leaves the implant commands off: it must be gone before an
      // interrogation turns them on.
      QTRY_VERIFY_WITH_TIMEOUT(!app.splash()->isVisible(), kLoadedWaitMs);
      // The search stepped the gain down twice.
      QVERIFY(sim.log_has("gain down, gain 0"));
      QCOMPARE(f.gain_value->text(), QStringLiteral("0"));
      QCOMPARE(app.state().ecg_scale, 20);

      // Two positions up: two gain-up requests, the figure shows the interface's answer.
      f.gain->setValue(2);
      // The steps run once the slider's own event is over.
      QTRY_VERIFY_WITH_TIMEOUT(app.state().gain_slider_pos == 2 && !app.state().command_running,
                               kLoadedWaitMs);
      QVERIFY(sim.log_has("gain up, gain 2"));
      QCOMPARE(count_of(sim.log_text(), "gain up, gain"), 2);
      QCOMPARE(f.gain_value->text(), QStringLiteral("2"));
      QCOMPARE(app.state().ecg_scale, 80);

      // The level slider moves the detection level by the gain's step (6 at gain 2).
      f.level->setValue(3);
      QCOMPARE(app.state().ecg_scale, 80 - 6 * 3);

      // One position down: one request; the level goes back to the gain's base, its slider to 0.
      f.gain->setValue(1);
      QTRY_VERIFY_WITH_TIMEOUT(app.state().gain_slider_pos == 1 && !app.state().command_running,
                               kLoadedWaitMs);
      QVERIFY(sim.log_has("gain down, gain 1"));
      QCOMPARE(count_of(sim.log_text(), "gain down, gain"), 3);
      QCOMPARE(f.gain_value->text(), QStringLiteral("1"));
      QCOMPARE(f.level->value(), 0);
      QCOMPARE(app.state().ecg_scale, 50);
      QVERIFY(box.asked.empty());

      // With the marker channel on over an interrogated implant, the interval labels show what
      // the decoder made of the stream.
      sim.command("key interrogate");
      QTRY_COMPARE_WITH_TIMEOUT(app.state().serial_no, 1234, kLoadedWaitMs);
      // The interrogation enables the marker button when it is done, some time after it has
      // read the serial number: a trigger before then would be ignored.
      QAction* marker = w.action(CommandStates::toolbar(5));
      QTRY_VERIFY_WITH_TIMEOUT(marker->isEnabled(), kLoadedWaitMs);
      marker->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(app.state().marker_on, kLoadedWaitMs);
      QTRY_VERIFY2_WITH_TIMEOUT(f.v_interval->text() != QStringLiteral("0"),
                                qPrintable(QStringLiteral("ventricular_interval_text ") + app.state().ventricular_interval_text), kLoadedWaitMs);
      QCOMPARE(f.a_interval->text(), app.state().atrial_interval_text);
      QCOMPARE(f.v_interval->text(), app.state().ventricular_interval_text);
      QCOMPARE(f.av_interval->text(), app.state().av_interval_text);
      bool whole = false;
      const int ms = f.v_interval->text().toInt(&whole);
      QVERIFY2(whole && ms > 17, qPrintable(f.v_interval->text()));
      // The heart rate follows the beats found in the stream.
      QTRY_VERIFY2_WITH_TIMEOUT(
          !f.heart_rate->text().isEmpty(),
          qPrintable(QStringLiteral("ecg_scale %1").arg(app.state().ecg_scale)), kLoadedWaitMs);
      const int rate = f.heart_rate->text().toInt(&whole);
      QVERIFY2(whole && rate > 0 && rate < 200, qPrintable(f.heart_rate->text()));

      // Switching the marker channel off clears the intervals on screen too.
      QTRY_VERIFY_WITH_TIMEOUT(marker->isEnabled(), kLoadedWaitMs);
      marker->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(!app.state().marker_on, kLoadedWaitMs);
      for (const QLabel* l : {f.a_interval, f.v_interval, f.av_interval})
        QTRY_COMPARE_WITH_TIMEOUT(l->text(), QStringLiteral("0"), kLoadedWaitMs);

      box.answers = {2};
      w.close();
    }
    set_message_box(nullptr);
    qunsetenv("PROGRAMMER_PORT");
  }

  // The stream ends while the marker channel or an ECG recording shows live readings (heart
  // rate, intervals): the link-lost box already stands over cleared readings, and they stay
  // cleared after it, whether Cancel is clicked or the box is closed with Escape. After Retry
  // (Enter) finds the interface again, the readings come back only from the new stream.
  void theReadingsClearWhenTheStreamEnds_data() {
    QTest::addColumn<QString>("lasting");  // what shows the readings, and how it was started
    QTest::addColumn<QString>("ending");   // the simulator's control line
    QTest::addColumn<QString>("answer");   // to the link-lost box
    QTest::newRow("marker by mouse, stream stops, Cancel clicked")
        << "marker mouse" << "stream stop" << "cancel click";
    QTest::newRow("marker by keyboard, interface unplugged, Escape")
        << "marker keyboard" << "vanish" << "escape";
    QTest::newRow("recording by mouse, stream stops, Retry by Enter")
        << "recording mouse" << "stream stop" << "retry enter";
    QTest::newRow("recording by keyboard, interface unplugged, Cancel by keyboard")
        << "recording keyboard" << "vanish" << "cancel keyboard";
  }
  void theReadingsClearWhenTheStreamEnds() {
    QFETCH(QString, lasting);
    QFETCH(QString, ending);
    QFETCH(QString, answer);
    e2e::AppOnSim a(12, 4660);
    QVERIFY(a.started_and_interrogated(12));
    RunningSim& sim = a.sim();
    const EcgFrames& f = a.w().ecg_frames();

    const int button = lasting.startsWith(QLatin1String("marker")) ? 5 : 15;
    if (button == 15) e2e::accept_next_input_box();
    QToolButton* b = toolbar_button(a.w(), button);
    QVERIFY(b);
    QTRY_VERIFY_WITH_TIMEOUT(b->isEnabled(), kLoadedWaitMs);
    if (lasting.endsWith(QLatin1String("mouse")))
      QTest::mouseClick(b, Qt::LeftButton);
    else
      QTest::keyClick(b, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(button == 5 ? a.st().marker_on : a.st().ecg_rec_on, kLoadedWaitMs);
    // The heart rate from the trace; the intervals from the marker channel's events (a
    // recording alone has none).
    QTRY_VERIFY_WITH_TIMEOUT(!f.heart_rate->text().isEmpty() && (button == 15 || f.v_interval->text() != "0"),
                             kLoadedWaitMs);
    const Readings live = Readings::of(f);

    RealLinkLostBox box;
    box.real = &a.app().message_box_window();
    box.answer("Interface not Found", {2});
    set_message_box(&box);
    Readings in_box;
    bool seen = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      MessageBoxDialog* d = a.app().message_box_window().current();
      if (seen || !d || !d->isVisible()) return;
      seen = true;
      in_box = Readings::of(f);
      if (answer == QLatin1String("cancel click"))
        QTest::mouseClick(d->second_button(), Qt::LeftButton);
      else if (answer == QLatin1String("cancel keyboard"))
        QTest::keyClick(d->second_button(), Qt::Key_Space);
      else if (answer == QLatin1String("escape"))
        QTest::keyClick(d, Qt::Key_Escape);
      else {
        e2e::control(sim, "stream start");
        QTest::keyClick(d, Qt::Key_Return);
      }
    });
    watch.start();
    QVERIFY(e2e::control(sim, ending.toStdString()));
    const bool asked = QTest::qWaitFor([&] { return seen && !a.app().message_box_window().visible(); }, kLoadedWaitMs);
    watch.stop();
    QVERIFY(asked);
    QVERIFY2(in_box.cleared(), qPrintable("with the box open, live " + live.text() + ", then " + in_box.text()));
    QCOMPARE(QString::fromStdString(box.asked.front().text), QString(kConnectionLost));

    if (answer != QLatin1String("retry enter")) {
      // Nothing comes in any more: whatever was left for the event loop has run.
      QVERIFY(e2e::loop_turns());
      QVERIFY2(Readings::of(f).cleared(), qPrintable(Readings::of(f).text()));
      set_message_box(&a.box);
      return;
    }
    // Found again: the marker channel is off, so the intervals stay cleared; the heart rate
    // comes back from the new stream; Interrogate and the marker channel bring the intervals.
    QTRY_VERIFY_WITH_TIMEOUT(a.st().link_seen && a.w().command_button(Ctl::interrogate_button)->isEnabled(), kLoadedWaitMs);
    QVERIFY(!a.st().marker_on && !a.st().ecg_rec_on);
    QTRY_VERIFY_WITH_TIMEOUT(!f.heart_rate->text().isEmpty(), kLoadedWaitMs);
    QCOMPARE(f.v_interval->text(), QStringLiteral("0"));
    QVERIFY(a.interrogate(12, e2e::sim_serial(sim)));
    QVERIFY(a.marker(true));
    QTRY_VERIFY_WITH_TIMEOUT(f.v_interval->text() != "0", kLoadedWaitMs);
    set_message_box(&a.box);
  }
};

QTEST_MAIN(EcgFrameSim)
#include "qtest_ecg_frame_sim.moc"
