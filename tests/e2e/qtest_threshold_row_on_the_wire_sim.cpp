// What the threshold window's row shows is what its steps program, on the families whose steps are
// programmings (5, 6, 7, 8, 10): every amplitude the row's picker offers for each chamber (the
// 3.5 V output of 7 and 8 among them), then a pulse-width or a sensitivity test stepped from
// Start to the bottom of its list. After every step the simulator's image, read by the layouts
// here, holds the amplitude the row shows and the tested value the row shows; the rest is what
// the implant held. After the end the image is the one from before the test. A box a step raises
// opens over the row (and the main window) of what the implant in hand holds as the box tells it.
//
// Layouts: element 28 bit 7 / bit 6 the atrial / ventricular amplitude index (1 is 2.5 V, 0 is
// 5.0 V), element 29 bit 6 / bit 7 the atrial / ventricular 3.5 V output (7 and 8); element 22
// the atrial (high) and ventricular (low) pulse-width nibble, the index on 6, 7, 8 ((i + 1) / 10
// ms), 15 - the index on 5 and 10 (0.122 x (i + 1) ms); element 23 bits 0..2 / 3..5 7 - the
// atrial / ventricular sensitivity index (0.5 x (i + 1) mV / 1.0 + 0.8 x i mV).

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app_on_sim.h"
#include "panel_shown.h"
#include "mainwin/flat_button.h"
#include "picker_steps.h"
#include "threshold/ui/threshold_window.h"

using namespace e2e;

namespace {

bool has_35v(int family) { return family == 7 || family == 8; }

// The amplitude in volts the image holds for the chamber (0 atrium, 1 ventricle).
double amplitude_volts(const std::vector<int>& img, int family, int chamber) {
  const bool out35 = has_35v(family) && (element(img, 29) & (chamber == 0 ? 0x40 : 0x80));
  if (out35) return 3.5;
  return (element(img, 28) & (chamber == 0 ? 0x80 : 0x40)) ? 2.5 : 5.0;
}

double pulse_width_ms(const std::vector<int>& img, int family, int chamber) {
  const int e22 = element(img, 22);
  const int nibble = chamber == 0 ? e22 >> 4 : e22 & 15;
  if (family == 5 || family == 10) return 0.122 * (15 - nibble + 1);
  return 0.1 * (nibble + 1);
}

double sensitivity_mv(const std::vector<int>& img, int chamber) {
  const int e23 = element(img, 23);
  const int idx = 7 - (chamber == 0 ? e23 & 7 : (e23 >> 3) & 7);
  return chamber == 0 ? 0.5 * (idx + 1) : 1.0 + 0.8 * idx;
}

double number_of(const QString& caption) { return leading_number(caption.trimmed()).toDouble(); }

bool near(double a, double b) { return std::abs(a - b) < 0.0005; }

// The bits of the image outside the amplitude, pulse-width and sensitivity fields of `chamber`.
std::vector<int> other_bits(std::vector<int> img, int chamber) {
  set_element(img, 28, element(img, 28) & (chamber == 0 ? 0x7F : 0xBF));
  set_element(img, 29, element(img, 29) & (chamber == 0 ? 0xBF : 0x7F));
  set_element(img, 22, element(img, 22) & (chamber == 0 ? 0x0F : 0xF0));
  set_element(img, 23, element(img, 23) & (chamber == 0 ? 0xF8 : 0xC7));
  return img;
}

// Start or Next; true once the step has ended: the window ready for the next one, or gone (the
// list's end ends the test).
bool step(AppOnSim& a, QPointer<ThresholdWindow> t) {
  const auto settled = [&] {
    return !a.st().command_running && (!t || t->push(ThrCtl::start_button)->isEnabled());
  };
  if (!QTest::qWaitFor(settled, kLoadedWaitMs) || !t) return false;
  t->push(ThrCtl::start_button)->click();
  return QTest::qWaitFor(settled, kLoadedWaitMs);
}

// Clicks the amplitude in the picker the row's amplitude button opens.
bool pick_amplitude(AppOnSim& a, ThresholdWindow* t, const QString& volts) {
  QTest::mouseClick(t->flat(ThrCtl::amplitude_row), Qt::LeftButton, {}, QPoint(5, 5));
  pickers::PickerWindow* p = a.app().pickers().window(pickers::PickerKind::Fam);
  if (!p || !QTest::qWaitFor([p] { return p->isVisible(); }, kLoadedWaitMs)) return false;
  for (int i = 0; i < p->button_count(); ++i) {
    FlatButton* b = p->button(i);
    if (b && b->isVisible() && leading_number(b->caption()) == volts) {
      QTest::mouseClick(b, Qt::LeftButton);
      return QTest::qWaitFor([&] { return !p->isVisible(); }, kLoadedWaitMs);
    }
  }
  return false;
}

// The boxes a Next can raise once its step is on the wire, each with the fault that brings it on
// and whether the implant in hand took (or may have taken) the step; the box comes where the
// steps program the implant (5..8, 10) and where the interface steps its own test (12, 28).
struct StepBox {
  const char* name;
  // The simulator's control line: %1 the family, %2 the other implant's serial, %3 the step's code.
  const char* fault;
  const char* text;  // a piece of the box's text
  int answer;
  bool taken;
  bool programmed, interface_test;
};
constexpr StepBox kStepBoxes[] = {
    // The programmed step is addressed: another implant under the wand refuses it.
    {"refused by another", "swap-kept %1 %2", "refused by another pacemaker", 1, false, true, false},
    // Refused as not identified with the implant in hand under the wand: No to the read.
    {"not interrogated", "refuse-next %3 79", "Pacemaker is not Interrogated", 2, false, true, true},
    // The interface's next step names no implant: the wand moved after the question before it.
    {"taken by another", "when 2 swap-kept %1 %2", "taken by another pacemaker", 1, false, false, true},
    // The question after the step got no whole answer: taken, by whichever implant was there.
    {"taker unknown", "when 27 drop-reply-to 2", "did not say which pacemaker was under the wand after it", 1,
     true, false, true},
};

}  // namespace

class ThresholdRowOnTheWireSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void everyRowValueIsTheStepsValue_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("chamber");
    QTest::addColumn<QString>("amplitude");
    QTest::addColumn<int>("option");
    for (int family : {5, 6, 7, 8, 10})
      for (int chamber : {0, 1}) {
        QStringList volts = {QStringLiteral("5.0"), QStringLiteral("2.5")};
        if (has_35v(family)) volts << QStringLiteral("3.5");
        for (const QString& v : volts)
          for (ThrOption o : {ThrOption::PulseWidth, ThrOption::Sensitivity})
            QTest::addRow("%d %s %s V %s", family, chamber == 0 ? "atrium" : "ventricle", qPrintable(v),
                          o == ThrOption::PulseWidth ? "pulse width" : "sensitivity")
                << family << chamber << v << int(o);
      }
  }
  void everyRowValueIsTheStepsValue() {
    QFETCH(int, family);
    QFETCH(int, chamber);
    QFETCH(QString, amplitude);
    QFETCH(int, option);
    const ThrOption o = ThrOption(option);
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    const int serial = sim_serial(a.sim());
    // DDD (mode code 48): both chambers are offered. The implant at the amplitude the row will
    // not show (3.5 V where the row shows another, 5.0 V where it shows 3.5 V).
    std::vector<Bits> bits = {{24, 0xC0, 48}};
    if (has_35v(family) && amplitude != QStringLiteral("3.5")) bits.push_back({29, 0x3F, 0xC0});
    QVERIFY(put_implant(a.sim(), family, serial, bits));
    QVERIFY(a.interrogate(family, serial));
    const std::vector<int> before = sim_image(a.sim());

    QVERIFY(a.toolbar(9));
    QPointer<ThresholdWindow> t = a.app().threshold_window();
    QVERIFY(t);
    t->chamber()->setFocus();
    QTest::keyClick(t->chamber(), chamber == 0 ? Qt::Key_Home : Qt::Key_End);
    QCOMPARE(t->model().chamber, chamber);
    QVERIFY(pick_amplitude(a, t, amplitude));
    QCOMPARE(number_of(t->flat(ThrCtl::amplitude_row)->caption()), amplitude.toDouble());
    t->option(o)->click();
    QVERIFY(QTest::qWaitFor([&] { return t->model().selected_option() == o; }, kLoadedWaitMs));
    const ThrCtl tested = o == ThrOption::PulseWidth ? ThrCtl::pulse_width_row : ThrCtl::sensitivity_row;
    const QString row_amplitude = t->flat(ThrCtl::amplitude_row)->caption();
    const Ctl tested_button = o == ThrOption::PulseWidth
                                  ? (chamber == 0 ? Ctl::pulse_width_button : Ctl::ventricular_pulse_width_button)
                                  : (chamber == 0 ? Ctl::sensitivity_button : Ctl::ventricular_sensitivity_button);
    const auto tested_value = [&](const std::vector<int>& img) {
      return o == ThrOption::PulseWidth ? pulse_width_ms(img, family, chamber) : sensitivity_mv(img, chamber);
    };

    // Start, then Next until the list ends (the end comes by itself there).
    QString first_tested = t->flat(tested)->caption();
    int steps = 0;
    for (; steps < 20 && t; ++steps) {
      // The value the step carries: the row's, then one lower each time, as the main window
      // shows it once sent.
      QVERIFY2(step(a, t), "a step did not end");
      if (!t) break;
      const std::vector<int> img = sim_image(a.sim());
      const QString shown = steps == 0 ? first_tested : a.caption(tested_button);
      const QString where = QStringLiteral("step %1").arg(steps + 1);
      QVERIFY2(near(amplitude_volts(img, family, chamber), number_of(row_amplitude)),
               qPrintable(where + QStringLiteral(": the row shows %1, the implant paces at %2 V")
                                      .arg(row_amplitude)
                                      .arg(amplitude_volts(img, family, chamber))));
      QVERIFY2(near(tested_value(img), number_of(shown)),
               qPrintable(where + QStringLiteral(": the window shows %1, the implant holds %2")
                                      .arg(shown)
                                      .arg(tested_value(img))));
      QCOMPARE(other_bits(img, chamber), other_bits(before, chamber));
    }
    QVERIFY2(steps >= 2, "the test was not stepped");
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    QCOMPARE(sim_image(a.sim()), before);
  }

  // A step whose reply is lost or damaged, or gone with the interface, may have been taken: while
  // its box asks (the first, before the link-lost one), the row shows the value the step sent,
  // the one the implant holds once it took it.
  void aRowShowsTheValueOfAStepWithNoWholeReply_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("box");  // the box that asks over the window
    // The interface gone with the step's reply: the step may be taken, and the End cannot go.
    const std::pair<const char*, const char*> faults[] = {
        {"drop-reply", "Threshold Error"}, {"bad-crc", "Threshold Error"}, {"vanish-after 4", "could not be ended"}};
    for (int family : {5, 6, 7, 8, 10})
      for (ThrOption o : {ThrOption::PulseWidth, ThrOption::Sensitivity})
        for (const auto& [fault, box] : faults)
          QTest::addRow("%d %s %s", family, o == ThrOption::PulseWidth ? "pulse width" : "sensitivity", fault)
              << family << int(o) << QString::fromLatin1(fault) << QString::fromLatin1(box);
  }
  void aRowShowsTheValueOfAStepWithNoWholeReply() {
    QFETCH(int, family);
    QFETCH(int, option);
    QFETCH(QString, fault);
    QFETCH(QString, box);
    const ThrOption o = ThrOption(option);
    const int chamber = 1;
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    const int serial = sim_serial(a.sim());
    QVERIFY(put_implant(a.sim(), family, serial, {{24, 0xC0, 48}}));
    QVERIFY(a.interrogate(family, serial));

    QVERIFY(a.toolbar(9));
    QPointer<ThresholdWindow> t = a.app().threshold_window();
    QVERIFY(t);
    t->chamber()->setFocus();
    QTest::keyClick(t->chamber(), Qt::Key_End);
    QCOMPARE(t->model().chamber, chamber);
    t->option(o)->click();
    QVERIFY(QTest::qWaitFor([&] { return t->model().selected_option() == o; }, kLoadedWaitMs));
    const ThrCtl tested = o == ThrOption::PulseWidth ? ThrCtl::pulse_width_row : ThrCtl::sensitivity_row;
    QVERIFY2(step(a, t), "Start did not end");
    const QString taken = t->flat(tested)->caption();

    // The row as drawn while the box asks; Cancel leaves the implant as the step left it.
    QString shown;
    int asked = 0;
    a.box.on_ask = [&](const MessageRequest& r) {
      if (r.text.find(box.toStdString()) == std::string::npos || !t) return;
      ++asked;
      shown = t->flat(tested)->caption();
    };
    a.box.answer("Threshold Error", {2});
    a.box.answer("could not be ended", {1});
    a.box.answer("connection lost", {2});
    QVERIFY(e2e::control(a.sim(), fault.toStdString()));
    t->push(ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return asked > 0 && !a.st().command_running; }, kLoadedWaitMs));
    const std::vector<int> img = sim_image(a.sim());
    const double held = o == ThrOption::PulseWidth ? pulse_width_ms(img, family, chamber) : sensitivity_mv(img, chamber);
    QVERIFY2(!near(held, number_of(taken)), "the step sent the value Start took");
    QVERIFY2(near(held, number_of(shown)),
             qPrintable(QStringLiteral("the row shows %1 over the box, the implant holds %2 (Start took %3)")
                            .arg(shown)
                            .arg(held)
                            .arg(taken)));
  }

  // Every box a Next raises once its step is on the wire opens over the window drawn as the implant
  // in hand holds it: the step's values where it took (or may have taken) them, else the values of
  // the step before, on the row and on the main window alike. 5..8 and 10 step by programming
  // (pulse width, the implant's image the oracle); 12 and 28 by the interface's own test (its step
  // count the oracle).
  void aBoxOverAStepShowsWhatTheImplantInHandHolds_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("box");
    for (int k = 0; k < int(std::size(kStepBoxes)); ++k) {
      const StepBox& b = kStepBoxes[k];
      if (b.programmed)
        for (int family : {5, 6, 7, 8, 10}) QTest::addRow("%d %s", family, b.name) << family << k;
      if (b.interface_test)
        for (int family : {12, 28}) QTest::addRow("%d %s", family, b.name) << family << k;
    }
  }
  void aBoxOverAStepShowsWhatTheImplantInHandHolds() {
    QFETCH(int, family);
    QFETCH(int, box);
    const StepBox& b = kStepBoxes[box];
    const bool dual = family <= 10;
    // 10 takes serial numbers of its own range.
    const int kA = family == 10 ? 41234 : 4660, kB = kA + 1;
    AppOnSim a(family, kA);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    if (dual) QVERIFY(put_implant(a.sim(), family, kA, {{24, 0xC0, 48}}));
    QVERIFY(a.interrogate(family, kA));
    QVERIFY(a.toolbar(9));
    QPointer<ThresholdWindow> t = a.app().threshold_window();
    QVERIFY(t);
    if (dual) {
      t->option(ThrOption::PulseWidth)->click();
      QVERIFY(QTest::qWaitFor([&] { return t->model().selected_option() == ThrOption::PulseWidth; }, kLoadedWaitMs));
    }
    QVERIFY2(step(a, t), "Start did not end");
    const QStringList row_started = row_shown(t), panel_started = panel_shown(a);
    const std::vector<int> img_started = sim_image(a.sim());
    const int steps_started = dual ? 0 : threshold_steps(a.sim());

    QStringList row_over, panel_over;
    QString pulse_width_over;
    int asked = 0;
    a.box.on_ask = [&](const MessageRequest& r) {
      if (r.text.find(b.text) == std::string::npos || !t) return;
      ++asked;
      row_over = row_shown(t);
      panel_over = panel_shown(a);
      pulse_width_over = t->flat(ThrCtl::pulse_width_row)->caption();
    };
    a.box.answer(b.text, {b.answer});
    QString fault = QString::fromLatin1(b.fault);
    fault.replace(QStringLiteral("%1"), QString::number(family))
        .replace(QStringLiteral("%2"), QString::number(kB))
        .replace(QStringLiteral("%3"), QString::number(dual ? 4 : 27));
    QVERIFY(e2e::control(a.sim(), fault.toStdString()));
    t->push(ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QCOMPARE(asked, 1);

    if (b.taken) {
      // The interface took the step: the window over the box is the one the step leaves.
      QCOMPARE(threshold_steps(a.sim()), steps_started + 1);
      QVERIFY(t);
      QVERIFY2(row_over != row_started, qPrintable(row_over.join(' ')));
      QCOMPARE(row_over, row_shown(t));
      QCOMPARE(panel_over, panel_shown(a));
      return;
    }
    // Nothing of the step is in the implant in hand: the window over the box is the one Start left.
    if (dual) {
      // The implant in hand, back under the wand where another one came.
      if (fault.startsWith(QStringLiteral("swap-kept")))
        QVERIFY(e2e::control(a.sim(), "swap-kept " + std::to_string(family) + " " + std::to_string(kA)));
      const std::vector<int> img = sim_image(a.sim());
      QCOMPARE(img, img_started);
      QVERIFY2(near(pulse_width_ms(img, family, 1), number_of(pulse_width_over)),
               qPrintable(QStringLiteral("the row shows %1 over the box, the implant holds %2")
                              .arg(pulse_width_over)
                              .arg(pulse_width_ms(img, family, 1))));
    }
    QCOMPARE(row_over, row_started);
    QCOMPARE(panel_over, panel_started);
  }
};

QTEST_MAIN(ThresholdRowOnTheWireSim)
#include "qtest_threshold_row_on_the_wire_sim.moc"
