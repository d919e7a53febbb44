// The value pickers as a clinician uses them on the real main window against the simulated
// interface: what the hysteresis buttons tell on hover, the pulse-width picker's energy marks
// when it comes back after the amplitude changed, and the amplitude mark of family 11.

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include "../reports/pdf_layout.h"
#include "app_on_sim.h"
#include "document_bench.h"
#include "picker_steps.h"
#include "reports/ui/report_window.h"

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

  DocumentBench bench_;

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { fresh_log_tree(); }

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
    QTRY_COMPARE_WITH_TIMEOUT(hundredths(a.caption(Ctl::rate_bpm_button)), 100 * bpm, kLoadedWaitMs);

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
    QTRY_COMPARE_WITH_TIMEOUT(hundredths(a.caption(amp)), qRound(high * 100), kLoadedWaitMs);
    PickerWindow* p = open_picker(a, Ctl(pulse_width), PickerKind::Fp);
    QVERIFY(p);
    QString why;
    QVERIFY2(reds_match(p, &why), qPrintable(why));
    QVERIFY(p->button(button_reading(p, 1.5))->foreColour() == PanelColour::Red);

    // The wand's key: the implant is read again and the panel shows its own amplitude.
    QVERIFY(control(a.sim(), "key interrogate"));
    QTRY_VERIFY_WITH_TIMEOUT(a.caption(amp) == implants && !a.st().command_running, kLoadedWaitMs);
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
    QTRY_COMPARE_WITH_TIMEOUT(hundredths(a.caption(Ctl::amplitude_button)), qRound(volts * 100), kLoadedWaitMs);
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

  // An implant holding an intervention rate of the picker's last row: the panel names it, the
  // picker shows every row with the implant's button marked, a choice from the last row reaches
  // the implant as the layout table codes it and reads back the same after the wand's key.
  // Layout tables: family 9 element 19 bit 0 Rate Drop, element 27 = 2 x (index + 25); plus
  // families element 36 bit 0 Rate Drop, element 37 bits 4..0 the index.
  void rateDropPickerShowsEveryRow_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("held");    // the implant's index
    QTest::addColumn<int>("shown");   // buttons in view
    QTest::addColumn<QString>("held_bpm");
    QTest::addColumn<bool>("by_key");  // Program by the wand's key, else by the button
    QTest::addRow("family 9 at 144") << 9 << 32 << 33 << QStringLiteral("144") << false;
    QTest::addRow("family 9 at 136, wand key") << 9 << 28 << 33 << QStringLiteral("136") << true;
    for (int f : {16, 19, 21, 28})
      QTest::addRow("family %d at 140%s", f, f % 2 ? ", wand key" : "") << f << 30 << 31 << QStringLiteral("140") << (f % 2 == 1);
    QTest::addRow("family 28 at 134, wand key") << 28 << 27 << 31 << QStringLiteral("134") << true;
  }
  void rateDropPickerShowsEveryRow() {
    QFETCH(int, family);
    QFETCH(int, held);
    QFETCH(int, shown);
    QFETCH(QString, held_bpm);
    QFETCH(bool, by_key);
    static const QStringList kRates{"80",  "82",  "84",  "86",  "88",  "90",  "93",  "94",  "96",
                                    "99",  "100", "102", "104", "107", "108", "110", "111", "115",
                                    "116", "118", "120", "122", "124", "126", "128", "130", "132",
                                    "134", "136", "138", "140", "142", "144"};
    const bool plus = family != 9;
    AppOnSim a(family, 4400 + family);
    // Limits that break no rule: above the basic rate, below the intervention rate.
    if (plus) {
      QVERIFY(put(a, 36, 0xFE, 1));
      QVERIFY(put(a, 37, 0xE0, held));
      QVERIFY(put(a, 38, 0xE0, 30 - 10));  // upper limit 90 bpm
      QVERIFY(put(a, 39, 0xE0, 20 - 5));   // lower limit 70 bpm
    } else {
      QVERIFY(put(a, 19, 0xFE, 1));
      QVERIFY(put(a, 27, 0, 2 * (held + 25)));
      QVERIFY(put(a, 28, 0, 150));           // 150 beats (the factory image holds no duration)
      QVERIFY(put(a, 29, 0, 2 * (28 + 1)));  // upper limit 88 bpm
      QVERIFY(put(a, 30, 0, 2 * (22 + 1)));  // lower limit 76 bpm
    }
    QVERIFY(a.started_and_interrogated(family));
    QVERIFY2(a.box.asked.empty(), a.box.asked.empty() ? "" : a.box.asked.front().text.c_str());
    QCOMPARE(a.st().params_changed, 0);
    QCOMPARE(a.caption(Ctl::rate_drop_rate_button), held_bpm + " BPM");

    PickerWindow* p = open_picker(a, Ctl::rate_drop_rate_button, PickerKind::frdrt);
    QVERIFY(p);
    QStringList in_view;
    int marked = -1;
    for (int i = 0; i < p->button_count(); ++i) {
      FlatButton* b = p->button(i);
      if (!b->isVisible()) continue;
      QVERIFY2(p->rect().contains(b->geometry()), qPrintable(b->caption()));
      in_view << b->caption();
      if (b->isImplantMark()) marked = i;
    }
    QCOMPARE(in_view, kRates.mid(0, shown));
    QVERIFY(marked >= 0);
    QCOMPARE(p->button(marked)->caption(), held_bpm);
    QCOMPARE(p->button(marked)->foreColour(), PanelColour::Black);

    // Another rate of the last row, then Program.
    const int pick = held == 27 ? 29 : 27;
    QTest::mouseClick(p->button(pick), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(a.caption(Ctl::rate_drop_rate_button), kRates[pick] + " BPM", kLoadedWaitMs);
    if (by_key) {
      const int before = count_of(a.sim().log_text(), "rx 04");
      QVERIFY(control(a.sim(), "key program"));
      QVERIFY(QTest::qWaitFor(
          [&] { return count_of(a.sim().log_text(), "rx 04") > before && !a.st().command_running; }, kLoadedWaitMs));
    } else {
      QVERIFY(program(a));
    }
    const std::vector<int> image = sim_image(a.sim());
    if (plus)
      QCOMPARE(element(image, 37) & 31, pick);
    else
      QCOMPARE(element(image, 27), 2 * (pick + 25));
    QCOMPARE(a.st().params_changed, 0);

    // The wand's key reads it back unchanged.
    QVERIFY(control(a.sim(), "key interrogate"));
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && a.st().par.rdrop_rate_idx == pick, kLoadedWaitMs);
    QCOMPARE(a.caption(Ctl::rate_drop_rate_button), kRates[pick] + " BPM");
    QCOMPARE(a.st().params_changed, 0);

    // The report names the rate the implant now holds, on the page as pdftotext reads it.
    a.app().open_report();
    ReportWindow* r = a.app().report_window();
    QVERIFY(r && r->isVisible());
    const QString pdf = bench_.out.path() + QStringLiteral("/rate-drop-%1-%2.pdf").arg(family).arg(held);
    bench_.dialog.answers = {pdf};
    QVERIFY(r->on_save_pdf_clicked());
    const QString page = pdf_layout(pdf).page_text(0).simplified();
    QVERIFY2(page.contains(QStringLiteral("RD Rate")), qPrintable(page));
    QVERIFY2(page.contains(kRates[pick] + " BPM"), qPrintable(page));
    QVERIFY2(!page.contains(held_bpm + " BPM"), qPrintable(page));
    r->close();
  }

  // The dynamic AV steps of the older dual-chamber families offer the fifteen delays their
  // four-bit fields hold, each once, and every one offered is taken by Program. Layout table:
  // element 19 high nibble the paced index + 1, low nibble the first step; element 20 the second
  // (low) and third (high) steps. Sensed delays from the AV-delay table.
  void dynamicAvStepsOfferWhatTheImplantHolds_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("step");  // 0, 1, 2
    for (int f : {5, 7, 8, 10})
      for (int k = 0; k < 3; ++k) QTest::addRow("family %d step %d", f, k + 1) << f << k;
  }
  void dynamicAvStepsOfferWhatTheImplantHolds() {
    QFETCH(int, family);
    QFETCH(int, step);
    static const QStringList kSensed{"53",  "69",  "84",  "100", "115", "131", "147", "162",
                                     "178", "194", "209", "225", "240", "256", "272"};
    AppOnSim a(family, family == 10 ? 41500 : 4500 + family);
    // The factory paced index 5 (element 25's rate counts from it), steps 5, 4, 3: dynamic AV
    // delay on.
    QVERIFY(put(a, 19, 0, 16 * 6 + 5));
    QVERIFY(put(a, 20, 0, 4 + 16 * 3));
    const bool read = a.started_and_interrogated(family);
    QVERIFY2(a.box.asked.empty(), a.box.asked.empty() ? "" : a.box.asked.front().text.c_str());
    QVERIFY(read);
    QCOMPARE(a.st().par.dyn_avi_on, -1);
    const Ctl buttons[] = {Ctl::dynamic_av_delay_0, Ctl::dynamic_av_delay_1, Ctl::dynamic_av_delay_2};
    const int held[] = {5, 4, 3};
    PickerWindow* p = open_picker(a, buttons[step], PickerKind::av_delay_picker);
    QVERIFY(p);
    QStringList in_view;
    for (int i = 0; i < p->button_count(); ++i)
      if (p->button(i)->isVisible()) in_view << p->button(i)->caption().trimmed();
    QCOMPARE(in_view, kSensed);
    QVERIFY(p->button(held[step])->isImplantMark());

    // The step set one lower (each step stays within its neighbours), then Program.
    const int pick = held[step] - 1;
    QVERIFY(p->button(pick)->foreColour() != PanelColour::Red);
    QTest::mouseClick(p->button(pick), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!p->isVisible(), kLoadedWaitMs);
    BoxHand hand(a);
    QVERIFY(program(a));
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
    QCOMPARE(hand.texts, QStringList());
    const std::vector<int> image = sim_image(a.sim());
    const int steps[] = {element(image, 19) & 15, element(image, 20) & 15, element(image, 20) >> 4};
    QCOMPARE(steps[step], pick);
    QCOMPARE(a.st().params_changed, 0);
  }

  // ARC on in DDDR at a sensor rate of 120, then an asynchronous rate-responsive mode chosen in
  // the mode picker: families 12 and 24 switch ARC off and name the mode, the plus families keep
  // it. Layout tables: family 12/24 element 19 the mode code (DDDR 252, DOOR 228, VOOR 196, AOOR
  // 132), element 26 bit 7 ARC, bits 5..0 the sensor rate index.
  void arcOffIsNamedByTheMode_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("code");
    QTest::addRow("family 12 DOOR") << 12 << "DOOR" << 228;
    QTest::addRow("family 12 VOOR") << 12 << "VOOR" << 196;
    QTest::addRow("family 24 AOOR") << 24 << "AOOR" << 132;
  }
  void arcOffIsNamedByTheMode() {
    QFETCH(int, family);
    QFETCH(QString, mode);
    QFETCH(int, code);
    AppOnSim a(family, 4700 + family);
    QVERIFY(put(a, 19, 3, 252));
    QVERIFY(put(a, 26, 0x40, 0x80 | 20));
    QVERIFY(a.started_and_interrogated(family));
    QCOMPARE(a.st().par.arc_on, -1);
    QCOMPARE(a.st().params_changed, 0);
    QVERIFY(choose_where(a, Ctl::mode_button, PickerKind::fmd,
                         [&](const QString& c) { return c.trimmed() == mode; }));
    QTRY_COMPARE_WITH_TIMEOUT(a.caption(Ctl::mode_button).trimmed(), mode, kLoadedWaitMs);
    const QString named = "ARC off: not available in " + mode;
    QVERIFY2(a.w().windowTitle().contains(named), qPrintable(a.w().windowTitle()));
    QVERIFY2(!a.w().windowTitle().contains("sensor rate"), qPrintable(a.w().windowTitle()));
    QVERIFY(program(a));
    const std::vector<int> image = sim_image(a.sim());
    QCOMPARE(element(image, 19) & 0xFC, code);
    QCOMPARE(element(image, 26) & 0xBF, 20);
  }
};

QTEST_MAIN(PickerChoicesSim)
#include "qtest_picker_choices_sim.moc"
