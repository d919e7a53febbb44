// The value pickers as a clinician uses them on the real main window against the simulated
// interface: what the hysteresis buttons tell on hover, the pulse-width picker's energy marks
// when it comes back after the amplitude changed, and the amplitude mark of family 11.

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

#include "app_on_sim.h"
#include "picker_steps.h"

using namespace e2e;
using pickers::PickerKind;
using pickers::PickerWindow;

namespace {

// The number a caption begins with, in hundredths ("7.5 V" 750, "0.07" 7).
int hundredths(const QString& caption) {
  static const QRegularExpression number(QStringLiteral("^\\s*([0-9]*\\.?[0-9]+)"));
  const QRegularExpressionMatch m = number.match(caption);
  return m.hasMatch() ? qRound(m.captured(1).toDouble() * 100) : 0;
}

// The visible value button of a picker whose caption reads `value` (blanks and unit aside).
int button_reading(PickerWindow* p, double value) {
  for (int i = 0; i < p->button_count(); ++i) {
    FlatButton* b = p->button(i);
    if (b && b->isVisible() && hundredths(b->caption()) == qRound(value * 100)) return i;
  }
  return -1;
}

// Opens the picker of `button` and chooses the value `value` in it.
bool choose(AppOnSim& a, Ctl button, PickerKind kind, double value) {
  return choose_where(a, button, kind,
                      [&](const QString& c) { return hundredths(c) == qRound(value * 100); });
}

}  // namespace

class PickerChoicesSim : public QObject {
  Q_OBJECT

  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // The dual-chamber families show each hysteresis twice, in percent and in milliseconds at the
  // basic rate; hovering a percent button tells its milliseconds too.
  void hysteresisPercentButtonsTellTheirMilliseconds_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("bpm");
    QTest::addColumn<QList<int>>("ms");  // 0, 5, 10, 15, 20 % at that rate
    const QList<int> at60{0, 47, 94, 156, 203};
    const QList<int> at101{0, 31, 62, 94, 125};
    for (int f : {5, 6, 7, 8, 10})
      QTest::addRow("family %d at 60 bpm", f) << f << 60 << at60;
    QTest::addRow("family 6 at 101 bpm") << 6 << 101 << at101;
    QTest::addRow("family 10 at 101 bpm") << 10 << 101 << at101;
  }
  void hysteresisPercentButtonsTellTheirMilliseconds() {
    QFETCH(int, family);
    QFETCH(int, bpm);
    QFETCH(QList<int>, ms);
    // Family 10 shares its identification byte with 5 and has its own serial numbers.
    AppOnSim a(family, family == 10 ? 41500 : 4100 + family);
    // VVI (mode code 16 in element 24), where the hysteresis applies.
    QVERIFY(put(a, 24, 0xC0, 16));
    QVERIFY(a.started_and_interrogated(family));
    QVERIFY(choose(a, Ctl::rate_bpm_button, PickerKind::Frtms, bpm));
    QTRY_COMPARE_WITH_TIMEOUT(hundredths(a.caption(Ctl::rate_bpm_button)), 100 * bpm, 3000);

    PickerWindow* p = open_picker(a, Ctl::hysteresis_button, PickerKind::fhy);
    QVERIFY(p);
    for (int k = 0; k < 5; ++k) {
      FlatButton* percent = p->button(k);
      FlatButton* millis = p->button(k + 5);
      QVERIFY(percent->isVisible() && millis->isVisible());
      QCOMPARE(percent->caption(), QStringLiteral("%1 %").arg(5 * k));
      QCOMPARE(millis->caption().trimmed(), QStringLiteral("%1 ms").arg(ms[k]));
      QCOMPARE(percent->toolTip().trimmed(), QString::number(ms[k]));
    }
  }

  // The pulse-width picker sets itself up again each time it becomes the active window: its
  // energy marks then follow the amplitude the panel shows now. Here the pending high amplitude
  // is replaced by the implant's own when the wand's key interrogates the implant again while
  // the picker stays open.
  void pulseWidthPickerRatesAgainstTheAmplitudeShownNow_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("amplitude");  // Ctl
    QTest::addColumn<int>("pulse_width");
    QTest::addColumn<double>("high");    // the amplitude chosen first, volts
    QTest::addRow("family 12 atrium") << 12 << int(Ctl::amplitude_button) << int(Ctl::pulse_width_button) << 7.5;
    QTest::addRow("family 24 ventricle") << 24 << int(Ctl::ventricular_amplitude_button)
                                         << int(Ctl::ventricular_pulse_width_button) << 7.5;
    QTest::addRow("family 21 left ventricle") << 21 << int(Ctl::lv_amplitude_button)
                                              << int(Ctl::lv_pulse_width_button) << 7.3;
    QTest::addRow("family 28 ventricle") << 28 << int(Ctl::ventricular_amplitude_button)
                                         << int(Ctl::ventricular_pulse_width_button) << 7.5;
    QTest::addRow("family 28 atrium") << 28 << int(Ctl::amplitude_button) << int(Ctl::pulse_width_button) << 7.5;
  }
  void pulseWidthPickerRatesAgainstTheAmplitudeShownNow() {
    QFETCH(int, family);
    QFETCH(int, amplitude);
    QFETCH(int, pulse_width);
    QFETCH(double, high);
    const Ctl amp = Ctl(amplitude);
    AppOnSim a(family, 4200 + family);
    // DDD (mode code 124 in element 19), biventricular pacing on (element 38 bit 7) on 21.
    QVERIFY(put(a, 19, 3, 124));
    if (family == 21) QVERIFY(put(a, 38, 0xFF, 0x80));
    QVERIFY(a.started_and_interrogated(family));
    const QString implants = a.caption(amp);
    QVERIFY2(hundredths(implants) * 150 < 76000, qPrintable(implants));  // 1.5 ms stays blue

    // Red exactly where pulse width x amplitude x 10 reaches 76, read from the panel's caption.
    auto reds_match = [&](PickerWindow* p, QString* why) {
      const int volts = hundredths(a.caption(amp));
      for (int i = 0; i < p->button_count(); ++i) {
        FlatButton* b = p->button(i);
        if (!b->isVisible()) continue;
        const bool red = hundredths(b->caption()) * volts >= 76000;
        if ((b->foreColour() == PanelColour::Red) != red) {
          *why = b->caption() + QStringLiteral(" at ") + a.caption(amp);
          return false;
        }
      }
      return true;
    };

    QVERIFY(choose(a, amp, PickerKind::Fam, high));
    QTRY_COMPARE_WITH_TIMEOUT(hundredths(a.caption(amp)), qRound(high * 100), 3000);
    PickerWindow* p = open_picker(a, Ctl(pulse_width), PickerKind::Fp);
    QVERIFY(p);
    QString why;
    QVERIFY2(reds_match(p, &why), qPrintable(why));
    QVERIFY(p->button(button_reading(p, 1.5))->foreColour() == PanelColour::Red);

    // The wand's key: the implant is read again and the panel shows its own amplitude.
    QVERIFY(control(a.sim(), "key interrogate"));
    QTRY_VERIFY_WITH_TIMEOUT(a.caption(amp) == implants && !a.st().command_running, 8000);
    QVERIFY(p->isVisible());
    // The picker becomes the active window again.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(p, &activate);
    QVERIFY2(reds_match(p, &why), qPrintable(why));
    QVERIFY(p->button(button_reading(p, 1.5))->foreColour() != PanelColour::Red);
  }

  // Family 11 shows the first two rows of amplitudes; the button reading the amplitude the
  // panel shows carries the pending mark.
  void family11MarksTheAmplitudeThePanelShows_data() {
    QTest::addColumn<double>("volts");
    QTest::addRow("0.2 V") << 0.2;
    QTest::addRow("1.4 V") << 1.4;
    QTest::addRow("2.5 V") << 2.5;
  }
  void family11MarksTheAmplitudeThePanelShows() {
    QFETCH(double, volts);
    AppOnSim a(11, 4311);
    QVERIFY(a.started_and_interrogated(11));
    QVERIFY(choose(a, Ctl::amplitude_button, PickerKind::Fam, volts));
    QTRY_COMPARE_WITH_TIMEOUT(hundredths(a.caption(Ctl::amplitude_button)), qRound(volts * 100), 3000);
    PickerWindow* p = open_picker(a, Ctl::amplitude_button, PickerKind::Fam);
    QVERIFY(p);
    const QString shown = a.caption(Ctl::amplitude_button).trimmed().left(3);
    int marked = 0;
    for (int i = 0; i < p->button_count(); ++i) {
      FlatButton* b = p->button(i);
      if (!b->isVisible()) continue;
      QCOMPARE(b->isSelected(), b->caption() == shown);
      marked += b->isSelected();
    }
    QCOMPARE(marked, 1);
  }
};

QTEST_MAIN(PickerChoicesSim)
#include "qtest_picker_choices_sim.moc"
