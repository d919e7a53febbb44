// What the implant holds and what the clinician measured reaches the information panel, the
// report window, the report PDF and the follow-up sheet, as measured: the real application
// against the simulated interface, one family of every group. Interrogation, an impedance
// measurement, a threshold test and a statistics read; the patient boxes filled to their limits
// with the widest letters; then the panel, the windows and the PDFs (as pdftotext -bbox reads
// them) compared with each other and with the Life Calculation window.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <deque>

#include "../reports/pdf_layout.h"
#include "app_on_sim.h"
#include "scripted_save_dialog.h"
#include "common/ui/text_limit.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_services.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
#include "ecg/record_file.h"
#include "ecg/ecg_records.h"
#include "ecg/ui/ecg_viewer.h"
#include "pickers/ui/picker_windows.h"
#include "threshold/ui/threshold_window.h"
#include "tools/ui/longevity_window.h"

using namespace e2e;

namespace {

// The text after `head` on the panel, up to the end of its line.
QString after(const QString& text, const QString& head) {
  const qsizetype at = text.indexOf(head);
  if (at < 0) return {};
  const qsizetype from = at + head.size();
  const qsizetype end = text.indexOf(QLatin1Char('\r'), from);
  return text.mid(from, end < 0 ? -1 : end - from);
}

// The patient boxes and what each takes: as many of the widest letter as it holds.
struct Filled {
  const char* box;
  int chars;
};
constexpr Filled kPatientBoxes[] = {
    {"patient_name_line", 20},       {"age_box", 5},          {"address_box", 75},     {"diagnosis_box", 75},
    {"doctor_name_line", 20},      {"hospital_box", 75},    {"unit_box", 75},        {"city_box", 25},
    {"technician_box", 20},  {"sponsor_box", 50},     {"ra_placement_box", 20}, {"rv_placement_box", 20},
    {"ra_lead_serial", 20},         {"rv_lead_serial", 20},        {"p_wave_box", 20},       {"r_wave_box", 20}};

// A threshold test from the toolbar: Start, `more_steps` steps after it, then End. True once the
// window has closed and no command runs.
bool run_threshold_test(AppOnSim& a, int more_steps) {
  a.toolbar(9);
  ThresholdWindow* t = a.app().threshold_window();
  if (!t) return false;
  const auto idle = [&] { return QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs); };
  t->push(ThrCtl::start_button)->click();
  if (!idle()) return false;
  for (int step = 0; step < more_steps && a.app().threshold_window(); ++step) {
    if (!QTest::qWaitFor([&] { return t->push(ThrCtl::start_button)->isEnabled(); }, kLoadedWaitMs))
      return false;
    t->push(ThrCtl::start_button)->click();
    if (!idle()) return false;
  }
  if (a.app().threshold_window()) t->push(ThrCtl::end_button)->click();
  return QTest::qWaitFor(
      [&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs);
}

}  // namespace

class MeasuredValuesSim : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir data_;

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
  }

  void everyValueAsMeasured_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("single chamber 9") << 9;
    QTest::newRow("single chamber 11") << 11;
    QTest::newRow("dual chamber 5") << 5;
    QTest::newRow("dual rate responsive 12") << 12;
    QTest::newRow("single rate responsive 25") << 25;
    QTest::newRow("plus single 16") << 16;
    QTest::newRow("plus dual 28") << 28;
  }

  void everyValueAsMeasured() {
    QFETCH(int, family);
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    a.box.answer("mpedance", {2});
    ScriptedSaveDialog dialog;
    set_report_save_dialog(&dialog);
    QVERIFY(a.started_and_interrogated(family));
    const QString out = data_.path() + QStringLiteral("/values%1").arg(family);
    QVERIFY(QDir().mkpath(out));

    // Impedance measured, then a threshold test: one step accepted and ended.
    QVERIFY(control(a.sim(), "impedance 100 150 76"));
    a.toolbar(7);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
    QVERIFY(run_threshold_test(a, 0));

    // The statistics read, of counts as long as the implant holds.
    const bool plus = family == 16 || family == 28;
    const bool dual = family == 5 || family == 12;
    const std::string big = plus ? "4000000001" : dual ? "4294967295" : "21474836475";
    QVERIFY(control(a.sim(), std::string("stat-counter ") +
                                 (plus ? "vp-0 " : dual ? "v-paced " : "paced ") + big));
    a.toolbar(6);
    QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open(), kLoadedWaitMs);
    if (auto* plus = a.w().findChild<FstatNWindow*>()) {
      plus->read();
      QTRY_VERIFY_WITH_TIMEOUT(!plus->busy(), kLoadedWaitMs);
      plus->close();
    } else if (auto* older = a.w().findChild<FstatWindow*>()) {
      QTRY_VERIFY_WITH_TIMEOUT(!older->busy(), kLoadedWaitMs);
      older->read();
      QTRY_VERIFY_WITH_TIMEOUT(!older->busy(), kLoadedWaitMs);
      older->close();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);

    // The panel's life line is what the Life Calculation window computes for this implant.
    const QString panel = a.panel()[Ctl::implant_info_label].caption;
    a.toolbar(14);
    auto* life_window = a.w().findChild<LongevityWindow*>();
    QVERIFY(life_window);
    const QString life = life_window->remaining->text();
    life_window->close();
    QVERIFY2(panel.startsWith("* Life (Approx) " + life + "\r"), qPrintable(panel));
    QVERIFY2(!life.isEmpty(), qPrintable(panel));

    // The threshold value the panel shows, with its unit, and the chamber it belongs to.
    QString value;
    bool atrial = false;
    if (panel.contains(" Value is  ")) {
      value = after(panel, " Value is  ").trimmed();
      atrial = panel.contains("* A ");
    } else {
      const QString line = after(panel, "* Pacing Threshold ").trimmed();
      atrial = line.startsWith("A- ");
      value = line.startsWith("A- ") || line.startsWith("V- ") ? line.mid(3).trimmed() : line;
    }
    // Families 5 to 8 and 10 test by programming; their log names no result the panel reads,
    // so it shows none, and neither do the documents.
    const bool shows_result = family != 5;
    if (shows_result) {
      QVERIFY2(!value.isEmpty() && value != "--" && value.at(0) != 'v', qPrintable(panel));
      QVERIFY2(value.endsWith('v'), qPrintable(panel));
    } else {
      QVERIFY2(value.isEmpty(), qPrintable(panel));
    }
    const QString number = value.isEmpty() ? QString() : value.chopped(1).trimmed();
    const QString thr_text = shows_result ? number + " v" : QString();

    // The report window: the same life, the same threshold in its chamber's cell, the measured
    // impedance as the panel names it.
    a.app().open_report();
    ReportWindow* report = a.app().report_window();
    QVERIFY(report);
    // A life the panel does not know (no remaining life on 5..8, 10) reads "----" there.
    const QString report_life = life.trimmed() == QLatin1String("--") ? QStringLiteral("----") : life.trimmed();
    QCOMPARE(report->text_of("life_value_label").trimmed(), report_life);
    const QString thr_box = atrial ? "ra_stimulation_threshold" : "rv_stimulation_threshold";
    QCOMPARE(report->text_of(thr_box).trimmed(), thr_text);
    const QString imp = after(panel, "* Impedance(Ohms) ");
    QVERIFY2(!imp.isEmpty(), qPrintable(panel));
    const QString v_imp = report->text_of("ventricular_impedance").trimmed();
    // The same reading, however the panel spaces it and marks a bound (">1500" on the panel,
    // ">>1500" in the lead box).
    const auto bare = [](QString s) {
      return s.remove(QLatin1Char(' ')).remove(QLatin1Char('>')).remove(QLatin1Char('<'));
    };
    QVERIFY2(!v_imp.isEmpty() && bare(imp).contains(bare(v_imp)), qPrintable(imp + " / " + v_imp));

    // Every box filled to its limit with the widest letter; a letter more is refused.
    for (const Filled& f : kPatientBoxes) {
      QWidget* box = report->findChild<QWidget*>(f.box);
      QVERIFY2(box, f.box);
      const QString text(f.chars + 1, QLatin1Char('W'));
      if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->clear();
        line->setFocus();
      } else if (auto* block = qobject_cast<QPlainTextEdit*>(box)) {
        block->clear();
        block->setFocus();
      }
      for (QChar ch : text) QTest::keyClick(box, ch.toLatin1());
      QCOMPARE(report->text_of(f.box).size(), qsizetype(f.chars));
      QVERIFY2(!TextLimiter::of(box)->last_refusal().isEmpty(), f.box);
    }

    const QString pdf = out + "/report.pdf";
    dialog.answers = {pdf};
    QVERIFY(report->on_save_pdf_clicked());
    const PdfLayout l = pdf_layout(pdf);
    QCOMPARE(l.outside(), QStringList());
    QCOMPARE(l.overlapping(0.5), QStringList());
    const QString text = l.text();
    QVERIFY2(text.contains(report_life), qPrintable(life));
    QVERIFY2(text.contains(shows_result ? thr_text : QStringLiteral("--")), qPrintable(number));
    QVERIFY2(text.contains(v_imp), qPrintable(v_imp));
    QVERIFY(!text.contains("DD-MM-YY"));
    QVERIFY2(text.contains(QString::fromStdString(big)), big.c_str());
    // The report window and the PDF show the same values: every value the window's preview
    // shows is printed.
    const ReportPreview& pv = report->preview();
    for (const auto& [cap, cell] : pv.pairs()) {
      if (!pv.shown(cap) || !pv.shown(cell)) continue;
      const QString shown_value = pv.text(cell).simplified();
      if (shown_value.isEmpty()) continue;
      QVERIFY2(text.contains(shown_value), qPrintable(cap + " " + shown_value));
    }
    QVERIFY(QFileInfo(pdf).permissions().testFlag(QFileDevice::ReadOwner));
    QVERIFY(!QFileInfo(pdf).permissions().testFlag(QFileDevice::ReadOther));

    // The follow-up sheet: the patient data the report saved, the same measured values.
    {
      FollowupWindow f(report->implant(), report->implant_file(), *report,
                       report->context().main, report->context().files);
      QCOMPARE(f.text_of("patient_name_value"), QString(20, 'W') + ".");
      QCOMPARE(f.text_of(atrial ? "ra_stimulation_threshold_value" : "rv_stimulation_threshold_value").trimmed(),
               shows_result ? thr_text : QString());  // the report's box as it stands
      QCOMPARE(f.text_of("battery_life_value").trimmed(), report_life);
      QVERIFY(!f.text_of("pacer_model_value").contains("---"));
      const QString sheet = out + "/followup.pdf";
      dialog.answers = {sheet};
      QVERIFY(f.save_followup_pdf());
      const PdfLayout s = pdf_layout(sheet);
      QCOMPARE(s.outside(), QStringList());
      QCOMPARE(s.overlapping(0.5), QStringList());
      // The measured threshold as the sheet shows it, followed by the cell's stop.
      if (shows_result) QVERIFY2(s.text().contains(thr_text + "."), qPrintable(thr_text));
      // The saved texts as the sheet writes them, each with its stop; no implant date was
      // picked, so its line is the stop alone.
      QCOMPARE(f.text_of("doctor_name_value"), QString(20, 'W') + ".");
      QCOMPARE(f.text_of("implant_date_value"), QStringLiteral("."));
    }
    report->close();
    set_report_save_dialog(nullptr);
  }

  // An implant read with ARC on in a mode without rate response: the screen clears ARC, so
  // Program would clear it in the implant. Where the mark shows (the title and Program) the
  // change is named, also when the ARC box itself is out of sight; once programmed, nothing is.
  void aChangeTheScreenMakesIsNamedWhereTheMarkShows_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("dual rate responsive 12") << 12;
    QTest::newRow("single rate responsive 13") << 13;
  }
  void aChangeTheScreenMakesIsNamedWhereTheMarkShows() {
    QFETCH(int, family);
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    const QString mode = a.panel()[Ctl::mode_button].caption.trimmed();
    QVERIFY(!mode.endsWith('R'));
    const QString named = "ARC off: not available in " + mode;
    QCOMPARE(a.st().params_changed, 1);
    QVERIFY2(a.w().windowTitle().contains("  * (" + named + ")"), qPrintable(a.w().windowTitle()));
    QCOMPARE(a.w().command_button(Ctl::program_button)->toolTip(), named);
    // A printed statistics page is no pending edit: its title carries neither mark nor notice.
    a.toolbar(6);
    QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open(), kLoadedWaitMs);
    QTemporaryDir pages;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pages.filePath("stats.pdf"));
    if (auto* older = a.w().findChild<FstatWindow*>()) {
      QTRY_VERIFY_WITH_TIMEOUT(!older->busy(), kLoadedWaitMs);
      older->read();  // the window prints a read, never an empty row
      QTRY_VERIFY_WITH_TIMEOUT(!older->busy(), kLoadedWaitMs);
      QVERIFY(older->print_to(printer));
      older->close();
    }
    const QString printed = pdf_layout(pages.filePath("stats.pdf")).text();
    QVERIFY2(printed.contains("Pacemaker Statistics"), qPrintable(printed));
    QVERIFY2(!printed.contains("*") && !printed.contains("ARC off"), qPrintable(printed));
    a.program();
    QTRY_VERIFY_WITH_TIMEOUT(a.st().params_changed == 0 && !a.st().command_running, kLoadedWaitMs);
    QVERIFY2(!a.w().windowTitle().contains("ARC off"), qPrintable(a.w().windowTitle()));
    QVERIFY(a.w().command_button(Ctl::program_button)->toolTip().isEmpty());
  }

  // A rate changed on the main screen and not programmed: the threshold window's row shows the
  // implant's rate, the test's first step carries what it carries with nothing pending (the
  // values as the row shows them), and once the test has ended the edit is still pending.
  void theThresholdTestRunsWithTheRateTheRowShows_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("single chamber 2") << 2;
    QTest::newRow("dual rate responsive 12") << 12;
    QTest::newRow("plus dual 28") << 28;
  }
  void theThresholdTestRunsWithTheRateTheRowShows() {
    QFETCH(int, family);
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    if (a.st().params_changed) {  // a display rule's own change (ARC): programmed first
      a.program();
      QTRY_VERIFY_WITH_TIMEOUT(a.st().params_changed == 0 && !a.st().command_running, kLoadedWaitMs);
    }
    const QString programmed_rate = a.panel()[Ctl::rate_bpm_button].caption;
    const auto first_step = [&](QString* row_rate) {
      a.toolbar(9);
      ThresholdWindow* t = a.app().threshold_window();
      if (!t) return std::string("no window");
      *row_rate = t->model()[ThrCtl::rate_row].caption;
      t->push(ThrCtl::start_button)->click();
      if (!QTest::qWaitFor([&] { return in_threshold_test(a.sim()) && !a.st().command_running; },
                           kLoadedWaitMs))
        return std::string("no test running");
      const std::string params = sim_says(a.sim(), "threshold-params");
      if (a.app().threshold_window()) t->push(ThrCtl::end_button)->click();
      if (!QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; },
                           kLoadedWaitMs))
        return std::string("test not ended");
      return params;
    };
    QString row_rate;
    const std::string unedited = first_step(&row_rate);
    QCOMPARE(row_rate, programmed_rate);

    a.st().par.rate_idx = a.st().par.rate_idx > 3 ? a.st().par.rate_idx - 3 : a.st().par.rate_idx + 3;
    a.w().update_screen();
    QCOMPARE(a.st().params_changed, 1);
    QVERIFY(a.panel()[Ctl::rate_bpm_button].caption != programmed_rate);
    const QString edited_rate = a.panel()[Ctl::rate_bpm_button].caption;
    const std::string edited = first_step(&row_rate);
    QCOMPARE(row_rate, programmed_rate);
    QCOMPARE(edited, unedited);
    QCOMPARE(a.panel()[Ctl::rate_bpm_button].caption, edited_rate);
    QCOMPARE(a.st().params_changed, 1);
  }

  // A threshold test's steps lower the amplitude on the screens the estimate reads, while the
  // implant keeps its programmed set: after the test ends with nothing else done, the panel's
  // life line is still the programmed set's, as the Life Calculation window computes it.
  void theLifeLineIsTheProgrammedSetsAfterAThresholdTest_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("single chamber 2") << 2;
    QTest::newRow("plus dual 28") << 28;
  }
  void theLifeLineIsTheProgrammedSetsAfterAThresholdTest() {
    QFETCH(int, family);
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    const QString before = after(a.panel()[Ctl::implant_info_label].caption, "* Life (Approx) ");
    QVERIFY(!before.isEmpty());
    QVERIFY(run_threshold_test(a, 3));

    const QString panel = a.panel()[Ctl::implant_info_label].caption;
    QVERIFY2(panel.contains(QStringLiteral("Threshold")), qPrintable(panel));
    a.toolbar(14);
    auto* life_window = a.w().findChild<LongevityWindow*>();
    QVERIFY(life_window);
    const QString life = life_window->remaining->text();
    life_window->close();
    QCOMPARE(after(panel, "* Life (Approx) "), life);
    QCOMPARE(life, before);
  }

  // An amplitude picked from the open Life Calculation window: the window's estimate follows at
  // once, equal to what a window opened afresh computes; the next log entry's panel line too.
  void aPickFromTheLifeWindowRecalculatesIt() {
    AppOnSim a(2, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(2));
    a.toolbar(14);
    auto* life = a.w().findChild<LongevityWindow*>();
    QVERIFY(life);
    const QString before = life->remaining->text();
    life->Flongamp->click();
    pickers::PickerModel& amp = a.app().pickers().model(pickers::PickerKind::Fam);
    QVERIFY(amp.is_open());
    // The highest amplitude offered: another band, another estimate.
    const auto& offers = amp.view().offers.offers;
    QVERIFY(!offers.empty());
    const pickers::Offer* highest = nullptr;
    for (const pickers::Offer& o : offers)
      if (o.enabled && (!highest || o.stored > highest->stored)) highest = &o;
    QVERIFY(highest && highest->stored != a.st().par.amp_a_idx);
    QVERIFY(amp.choose(highest->button));
    const QString after = life->remaining->text();
    QVERIFY2(after != before, qPrintable(before + " / " + after));
    a.toolbar(14);
    QTRY_VERIFY_WITH_TIMEOUT(a.w().findChildren<LongevityWindow*>().size() == 1, kLoadedWaitMs);
    auto* fresh = a.w().findChild<LongevityWindow*>();
    QVERIFY(fresh && fresh != life);
    QCOMPARE(fresh->remaining->text(), after);
    fresh->close();
  }

  // An open Life Calculation window closes whenever a command writes the log (Program clicked
  // with the mouse, the wand's interrogate key): it never goes on showing the values of before.
  // Opened again, it shows the estimate the panel's life line shows.
  void anOpenLifeWindowClosesWhenTheLogIsWritten_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("Program, mouse") << "program";
    QTest::newRow("interrogate, wand key") << "key interrogate";
  }
  void anOpenLifeWindowClosesWhenTheLogIsWritten() {
    QFETCH(QString, command);
    AppOnSim a(2, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(2));
    QVERIFY(a.toolbar(14));
    QPointer<LongevityWindow> life = a.w().findChild<LongevityWindow*>();
    QVERIFY(life && life->isVisible());
    // The highest amplitude, picked from the window: a value the implant does not hold yet.
    life->Flongamp->click();
    pickers::PickerModel& amp = a.app().pickers().model(pickers::PickerKind::Fam);
    QVERIFY(amp.is_open());
    const pickers::Offer* highest = nullptr;
    for (const pickers::Offer& o : amp.view().offers.offers)
      if (o.enabled && (!highest || o.stored > highest->stored)) highest = &o;
    QVERIFY(highest && highest->stored != a.st().par.amp_a_idx);
    QVERIFY(amp.choose(highest->button));
    const int entries = a.app().logs().list.rows();
    if (command == "program") {
      QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
      a.program();
    } else {
      a.sim().command(command.toStdString());
    }
    QTRY_VERIFY_WITH_TIMEOUT(a.app().logs().list.rows() > entries && !a.st().command_running, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!life || !life->isVisible(), kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(a.w().findChildren<LongevityWindow*>().isEmpty(), kLoadedWaitMs);
    QVERIFY(a.toolbar(14));
    auto* fresh = a.w().findChild<LongevityWindow*>();
    QVERIFY(fresh);
    QCOMPARE(after(a.panel()[Ctl::implant_info_label].caption, "* Life (Approx) "),
             fresh->remaining->text());
    fresh->close();
  }

  // A recording viewer open beside the log list: a double-click on a log row, which brings back
  // that entry's parameters, closes the viewer first.
  void aLogRowDoubleClickClosesTheRecordingViewer() {
    AppOnSim a(2, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(2));
    const QString mex = a.st().listed_log_path.chopped(4) + ".mex";
    for (int r = 1; r <= 60; ++r) {
      MarkerLogRecord rec;
      for (int i = 0; i < 33; ++i) rec.samples[std::size_t(i)] = std::uint8_t(128 + (i * 5 + r) % 60);
      QVERIFY(record_file::write_record(mex, r, kMarkerRecordLen, rec.bytes()));
    }
    // The open dialog answered as a person would, by a timer of this test's own.
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, [&] {
      auto* d = qobject_cast<QFileDialog*>(blocking::top());
      if (!d || !d->isVisible()) return;
      answer.stop();
      d->selectFile(mex);
      if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(mex);
      static_cast<QDialog*>(d)->accept();
    });
    answer.start();
    a.menu(QStringLiteral("eclog"));
    QTRY_VERIFY_WITH_TIMEOUT(!a.w().findChildren<EcgViewer*>().isEmpty() &&
                                 a.w().findChild<EcgViewer*>()->isVisible(),
                             kLoadedWaitMs);
    QPointer<EcgViewer> viewer = a.w().findChild<EcgViewer*>();
    QTableView* grid = a.w().log_grid();
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() > 0, kLoadedWaitMs);
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_VERIFY_WITH_TIMEOUT(!viewer || !viewer->isVisible(), kLoadedWaitMs);
  }
};

QTEST_MAIN(MeasuredValuesSim)
#include "qtest_measured_values_sim.moc"
