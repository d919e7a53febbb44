// A threshold test paces only with values the implant held or the test window named: a rate
// picked in the main window and not programmed is carried by no step, the row shows what the
// implant holds, the end gives the implant back what it held, and the edit is still pending
// afterwards. Through the real program against the simulated interface.

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "app_on_sim.h"
#include "document_bench.h"
#include "picker_steps.h"
#include "reports/ui/report_window.h"
#include "threshold/threshold_run.h"
#include "threshold/ui/threshold_window.h"

namespace {

const std::string kError = "Threshold Error";

// The row as the window shows it: each row button's whole caption and colour.
QStringList row_shown(ThresholdWindow* t) {
  QStringList out;
  for (ThrCtl c : {ThrCtl::rate_row, ThrCtl::mode_row, ThrCtl::pulse_width_row, ThrCtl::amplitude_row,
                   ThrCtl::sensitivity_row})
    if (FlatButton* b = t->flat(c); b && b->isVisible())
      out << QStringLiteral("%1 colour %2").arg(b->caption()).arg(int(b->foreColour()));
  for (ThrCtl c : {ThrCtl::paced_av_delay_row, ThrCtl::sensed_av_delay_row, ThrCtl::upper_rate_row})
    if (QPushButton* b = t->push(c); b && b->isVisible()) out << b->text();
  return out;
}

// What the implant was given by a step: the bytes the interface's test started with, or, on
// the families whose steps program the implant, its image.
std::string step_carried(e2e::AppOnSim& a, bool programs) {
  if (!programs) return e2e::sim_says(a.sim(), "threshold-params");
  std::string s;
  for (int b : e2e::sim_image(a.sim())) s += std::to_string(b) + ' ';
  return s;
}

struct Seen {
  QStringList row;         // the row before Start
  std::string first, next;  // what the first step and the Next carried
};

}  // namespace

class ThresholdHeldValues : public QObject {
  Q_OBJECT
  e2e::DocumentBench bench_;

  // A family whose test the interface steps, and one whose steps are programmed.
  static void both_ways_of_stepping() {
    QTest::addColumn<int>("family");
    QTest::newRow("interface steps the test") << 25;
    QTest::newRow("steps programmed") << 5;
  }

 private slots:
  void init() { e2e::fresh_log_tree(); }

  // A CRT implant with biventricular pacing: the left ventricle's amplitude test, Start, Next,
  // End; the threshold the panel names is in the report window's LV cell and in the PDF, and
  // not in the RV cell.
  void theLeftVentricleThresholdIsInItsOwnCell() {
    e2e::AppOnSim a(21, 512);
    QVERIFY(a.started());
    // Element 38 bit 7: biventricular pacing.
    QVERIFY(e2e::put_implant(a.sim(), 21, 512, {{38, 0x7F, 0x80}}));
    QVERIFY(a.interrogate(21, 512));
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    QCOMPARE(t->chamber()->count(), 3);
    QCOMPARE(t->chamber()->itemText(2), QStringLiteral("Left Ventricle"));
    // Chosen by keyboard, as the list is: End moves to its last entry.
    t->chamber()->setFocus();
    QTest::keyClick(t->chamber(), Qt::Key_End);
    QCOMPARE(t->model().chamber, 2);
    t->option(ThrOption::Amplitude)->click();
    t->push(ThrCtl::start_button)->click();
    t->push(ThrCtl::start_button)->click();
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    const QString panel = a.panel()[Ctl::implant_info_label].caption;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("LV Pace\\(Amplitude\\) Threshold +Value is +([0-9.]+)v")).match(panel);
    QVERIFY2(m.hasMatch(), qPrintable(panel));
    const QString value = m.captured(1);

    a.app().open_report();
    ReportWindow* report = a.app().report_window();
    QVERIFY(report);
    QCOMPARE(report->text_of("lv_stimulation_threshold").trimmed(), value + " v");
    QVERIFY(!report->text_of("rv_stimulation_threshold").contains(value));
    const QString pdf = bench_.out.path() + "/lv.pdf";
    bench_.dialog.answers = {pdf};
    QVERIFY(report->on_save_pdf_clicked());
    const QString text = e2e::pdf_text(pdf);
    // The LV cell stands on the row of the stimulation thresholds (left of its caption).
    QString row;
    for (const QString& line : text.split(QLatin1Char('\n')))
      if (line.contains(QStringLiteral("Stimulation Threshold"))) row = line;
    QVERIFY2(row.contains(value + " v"), qPrintable(text));
  }

  // A Next the interface refuses: while its box is open the main window and the strip's label
  // show the value the implant holds (that of the step before), not the refused one; after
  // Cancel too.
  void aRefusedStepShowsTheValueTheImplantHolds() {
    e2e::AppOnSim a(25, 3400);
    QVERIFY(a.started_and_interrogated(25));
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->option(ThrOption::PulseWidth)->click();
    t->push(ThrCtl::start_button)->click();
    QVERIFY(e2e::in_threshold_test(a.sim()));
    const QString held = a.caption(Ctl::pulse_width_button);
    const PanelColour held_colour = a.panel()[Ctl::pulse_width_button].colour;
    const QString strip = a.st().thr.step_text;
    QVERIFY(!strip.isEmpty());
    QStringList seen;
    a.box.on_ask = [&](const MessageRequest& r) {
      if (r.text.find(kError) == std::string::npos) return;
      seen << a.caption(Ctl::pulse_width_button) << a.st().thr.step_text
           << QString::number(int(a.panel()[Ctl::pulse_width_button].colour));
    };
    a.box.answer(kError, {2});
    QVERIFY(e2e::control(a.sim(), "refuse-next 27"));
    t->push(ThrCtl::start_button)->click();
    a.box.on_ask = nullptr;
    QCOMPARE(seen, (QStringList{held, strip, QString::number(int(held_colour))}));
    QCOMPARE(a.caption(Ctl::pulse_width_button), held);
    QCOMPARE(a.st().thr.step_text, strip);
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(!e2e::in_threshold_test(a.sim()));
  }

  // The report opened in the middle of a test (after Start and a Next) does not call the values
  // it shows the pacemaker's: the pacemaker runs on the test's step, and the page says so. Once
  // End has given the implant back its values, the page says nothing of a test.
  void theReportOpenedDuringATestSaysThePacemakerHoldsTheTestsValues_data() { both_ways_of_stepping(); }
  void theReportOpenedDuringATestSaysThePacemakerHoldsTheTestsValues() {
    QFETCH(int, family);
    e2e::AppOnSim a(family, 3400);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    const QString pw_before = a.caption(Ctl::ventricular_pulse_width_button).trimmed();
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->option(ThrOption::PulseWidth)->click();
    t->push(ThrCtl::start_button)->click();
    t->push(ThrCtl::start_button)->click();
    const bool programs = family == 5;
    const auto test_runs = [&] {
      return programs ? e2e::sim_says(a.sim(), "programmed-test").rfind("programmed-test running", 0) == 0
                      : e2e::in_threshold_test(a.sim());
    };
    QVERIFY(test_runs());
    QVERIFY(a.menu(QStringLiteral("pinfo")));
    QPointer<ReportWindow> report = a.app().report_window();
    QVERIFY(report);
    // On 5 the step is the implant's ventricular pulse width (the low nibble of element 22, 15
    // minus the index of 0.122 ms steps), printed as the test's beside the value before; where the
    // interface runs the test no value of the implant is on test.
    const QString pw_now =
        QString::number((16 - (e2e::element(e2e::sim_image(a.sim()), 22) & 0x0F)) * 0.122, 'f', 3) + " ms";
    QCOMPARE(report->text_of("implant_values_notice"),
             programs ? QStringLiteral("THRESHOLD TEST NOT ENDED: the pacemaker holds test values until the "
                                       "test's End: V Pulse Width %1 test (before the test: %2)")
                            .arg(pw_now, pw_before)
                      : QStringLiteral("THRESHOLD TEST NOT ENDED: the pacemaker may run at the test's values "
                                       "until the test's End; shown are the values last read or programmed"));
    report->close();
    QTRY_VERIFY_WITH_TIMEOUT(!report, kLoadedWaitMs);
    t = a.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    if (!programs) QVERIFY(!test_runs());
    QVERIFY(!a.st().thr_end_outstanding);
    QVERIFY(a.menu(QStringLiteral("pinfo")));
    report = a.app().report_window();
    QVERIFY(report);
    QVERIFY2(!report->text_of("implant_values_notice").contains(QStringLiteral("THRESHOLD")),
             qPrintable(report->text_of("implant_values_notice")));
    report->close();
  }

  // A picker of the main window left open when the test starts: from the first accepted step the
  // test holds it, so every value button is disabled (drawn so) and a click chooses nothing; once
  // End has given the implant back its values the picker offers them again.
  void aPickerLeftOpenIsHeldByTheTest_data() { both_ways_of_stepping(); }
  void aPickerLeftOpenIsHeldByTheTest() {
    QFETCH(int, family);
    e2e::AppOnSim a(family, 3400);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    pickers::PickerWindow* p = e2e::open_picker(a, Ctl::rate_bpm_button, pickers::PickerKind::Frtms);
    QVERIFY(p);
    const auto shown = [&] {
      QList<FlatButton*> out;
      for (FlatButton* b : p->findChildren<FlatButton*>())
        if (b->isVisible() && !b->caption().trimmed().isEmpty()) out << b;
      return out;
    };
    const auto enabled = [&] {
      int n = 0;
      for (FlatButton* b : shown()) n += b->isEnabled();
      return n;
    };
    QVERIFY(enabled() > 1);
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->option(ThrOption::PulseWidth)->click();
    t->push(ThrCtl::start_button)->click();
    QTRY_VERIFY_WITH_TIMEOUT(a.st().thr.running && !a.st().command_running, kLoadedWaitMs);
    QVERIFY(p->isVisible());
    QCOMPARE(enabled(), 0);
    const QString rate = a.caption(Ctl::rate_bpm_button);
    FlatButton* other = nullptr;
    for (FlatButton* b : shown())
      if (!b->isSelected()) other = b;
    QVERIFY(other);
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate);
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    if (p->isVisible()) QTRY_VERIFY_WITH_TIMEOUT(enabled() > 1, kLoadedWaitMs);
  }

  // Each row: the test run once with nothing pending (the reference), then again with a rate
  // picked in the main window and not programmed, ended by Next then End, or by an End the
  // interface refuses and Cancel (then End from a new window).
  void noStepCarriesAnEditPendingBeforeTheTest_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::addColumn<bool>("end_refused");
    const struct {
      const char* name;
      int family, serial;
    } implants[] = {{"plus 28", 28, 4660}, {"dual rate-responsive 12", 12, 700},
                    {"plus CRT 21", 21, 512}, {"single rate-responsive 25", 25, 3400},
                    {"dual chamber 6", 6, 300}};
    for (const auto& i : implants) {
      QTest::addRow("%s, Next then End", i.name) << i.family << i.serial << false;
      QTest::addRow("%s, End refused then Cancel", i.name) << i.family << i.serial << true;
    }
  }
  void noStepCarriesAnEditPendingBeforeTheTest() {
    QFETCH(int, family);
    QFETCH(int, serial);
    QFETCH(bool, end_refused);
    const bool programs = family == 6;  // its steps and its end program the implant
    e2e::AppOnSim a(family, serial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> programmed = e2e::sim_image(a.sim());
    const QString rate_held = a.caption(Ctl::rate_bpm_button);

    const auto open = [&]() -> ThresholdWindow* {
      if (!a.toolbar(9)) return nullptr;
      ThresholdWindow* t = a.app().threshold_window();
      if (t && programs) t->option(ThrOption::PulseWidth)->click();
      return t;
    };
    const auto ended = [&] {
      return QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs);
    };
    const auto run = [&](bool refuse_end) {
      Seen s;
      ThresholdWindow* t = open();
      if (!t) return s;
      s.row = row_shown(t);
      t->push(ThrCtl::start_button)->click();
      s.first = step_carried(a, programs);
      t->push(ThrCtl::start_button)->click();
      s.next = step_carried(a, programs);
      if (refuse_end) {
        a.box.answer(kError, {2});
        e2e::control(a.sim(), programs ? "refuse-next 4" : "refuse-next 6");
      }
      t->push(ThrCtl::end_button)->click();
      return s;
    };

    // The reference: nothing pending.
    const Seen reference = run(false);
    QVERIFY(ended());
    QCOMPARE(e2e::sim_image(a.sim()), programmed);
    QVERIFY(!reference.first.empty());
    QVERIFY(reference.row.join(' ').contains(e2e::leading_number(rate_held)));

    // A rate picked and not programmed.
    QVERIFY(e2e::pick_rate(a, rate_held, 1));
    const QString rate_edited = a.caption(Ctl::rate_bpm_button);
    QVERIFY(rate_edited != rate_held);
    QCOMPARE(a.st().params_changed, 1);
    const ParamSet edited = a.st().par;

    const Seen with_edit = run(end_refused);
    QVERIFY(ended());
    QCOMPARE(with_edit.row, reference.row);
    QCOMPARE(with_edit.first, reference.first);
    QCOMPARE(with_edit.next, reference.next);
    if (end_refused) {
      const std::string told = programs ? "Initial values Programming Error, Please check parameters"
                                        : "the implant may still hold test values";
      QCOMPARE(a.asked(told), 1);
      QVERIFY(a.st().thr_end_outstanding);
      QVERIFY(a.toolbar(9));
      ThresholdWindow* t = a.app().threshold_window();
      QVERIFY(t);
      t->push(ThrCtl::end_button)->click();
      QVERIFY(ended());
    }
    // The implant holds what it held before the test; the edit is still pending, untouched.
    QCOMPARE(e2e::sim_image(a.sim()), programmed);
    QVERIFY(!e2e::in_threshold_test(a.sim()));
    QVERIFY(!a.st().thr_end_outstanding);
    QVERIFY(a.st().par == edited);
    QCOMPARE(a.st().params_changed, 1);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate_edited);
    QCOMPARE(a.panel()[Ctl::rate_bpm_button].colour, PanelColour::Blue);
  }
};

QTEST_MAIN(ThresholdHeldValues)
#include "qtest_threshold_held_values_sim.moc"
