// The ECG settings and interval frames against the simulated interface: the gain slider's
// requests and the labels the stream fills.

#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "../sim/sim_fixture.h"
#include "app/wiring/programmer_app.h"
#include "common/message_box.h"

namespace {

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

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
      QTRY_VERIFY_WITH_TIMEOUT(app.state().link_seen, 5000);
      QTRY_VERIFY_WITH_TIMEOUT(w.command_button(Ctl::interrogate_button)->isEnabled(), 3000);
      // The splash, when it goes, leaves the implant commands off: it must be gone before an
      // interrogation turns them on.
      QTRY_VERIFY_WITH_TIMEOUT(!app.splash()->isVisible(), 10000);
      // The search stepped the gain down twice.
      QVERIFY(sim.log_has("gain down, gain 0"));
      QCOMPARE(f.gain_value->text(), QStringLiteral("0"));
      QCOMPARE(app.state().ecg_scale, 20);

      // Two positions up: two gain-up requests, the figure shows the interface's answer.
      f.gain->setValue(2);
      // The steps run once the slider's own event is over.
      QTRY_VERIFY_WITH_TIMEOUT(app.state().gain_slider_pos == 2 && !app.state().command_running,
                               5000);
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
                               5000);
      QVERIFY(sim.log_has("gain down, gain 1"));
      QCOMPARE(count_of(sim.log_text(), "gain down, gain"), 3);
      QCOMPARE(f.gain_value->text(), QStringLiteral("1"));
      QCOMPARE(f.level->value(), 0);
      QCOMPARE(app.state().ecg_scale, 50);
      QVERIFY(box.asked.empty());

      // With the marker channel on over an interrogated implant, the interval labels show what
      // the decoder made of the stream.
      sim.command("key interrogate");
      QTRY_COMPARE_WITH_TIMEOUT(app.state().serial_no, 1234, 5000);
      // The interrogation enables the marker button when it is done, some time after it has
      // read the serial number: a trigger before then would be ignored.
      QAction* marker = w.action(CommandStates::toolbar(5));
      QTRY_VERIFY_WITH_TIMEOUT(marker->isEnabled(), 5000);
      marker->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(app.state().marker_on, 3000);
      QTRY_VERIFY2_WITH_TIMEOUT(f.v_interval->text() != QStringLiteral("0"),
                                qPrintable(QStringLiteral("ventricular_interval_text ") + app.state().ventricular_interval_text), 8000);
      QCOMPARE(f.a_interval->text(), app.state().atrial_interval_text);
      QCOMPARE(f.v_interval->text(), app.state().ventricular_interval_text);
      QCOMPARE(f.av_interval->text(), app.state().av_interval_text);
      bool whole = false;
      const int ms = f.v_interval->text().toInt(&whole);
      QVERIFY2(whole && ms > 17, qPrintable(f.v_interval->text()));
      // The heart rate follows the beats found in the stream.
      QTRY_VERIFY2_WITH_TIMEOUT(
          !f.heart_rate->text().isEmpty(),
          qPrintable(QStringLiteral("ecg_scale %1").arg(app.state().ecg_scale)), 8000);
      const int rate = f.heart_rate->text().toInt(&whole);
      QVERIFY2(whole && rate > 0 && rate < 200, qPrintable(f.heart_rate->text()));

      // Switching the marker channel off clears the intervals on screen too.
      QTRY_VERIFY_WITH_TIMEOUT(marker->isEnabled(), 5000);
      marker->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(!app.state().marker_on, 3000);
      for (const QLabel* l : {f.a_interval, f.v_interval, f.av_interval})
        QTRY_COMPARE_WITH_TIMEOUT(l->text(), QStringLiteral("0"), 2000);

      box.answers = {2};
      w.close();
    }
    set_message_box(nullptr);
    qunsetenv("PROGRAMMER_PORT");
  }
};

QTEST_MAIN(EcgFrameSim)
#include "qtest_ecg_frame_sim.moc"
