// Threshold tests as a clinic runs them, through the real program against the simulated
// interface. The oracles are written here, apart from the program: a reader of the threshold
// recordings (".thx", 51-byte records) and of the command log (".iex"), the simulator's own
// account of the test, and the texts of the real windows and of the report PDF.

#include <QDirIterator>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <map>
#include <set>

#include "../reports/pdf_layout.h"
#include "app_on_sim.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_services.h"
#include "scripted_save_dialog.h"
#include "threshold/ui/threshold_window.h"

using namespace e2e;

namespace {

// ---------------------------------------------------------------- readers of the files

// Every file of this suffix below the data folder, with its bytes.
std::map<QString, QByteArray> files_with(const char* suffix) {
  std::map<QString, QByteArray> out;
  QDirIterator it(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")), {QStringLiteral("*") + suffix},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    out[path] = file_bytes(path);
  }
  return out;
}

// One record of a threshold recording: 33 samples, the atrial and the ventricular event (code,
// column), the interval texts of both and the text of the step in force.
struct ThxRecord {
  int a_code = 0, v_code = 0;
  QString a_text, v_text, step;
  bool blank = true;  // all zero: a gap between recordings
  bool event() const { return a_code > 0 || v_code > 0; }
};
constexpr int kThxLen = 51;

std::vector<ThxRecord> thx_records(const QByteArray& b, qsizetype from = 0) {
  std::vector<ThxRecord> out;
  const auto text = [&](qsizetype at, int n) { return QString::fromLatin1(b.mid(at, n)).trimmed(); };
  for (qsizetype at = from; at + kThxLen <= b.size(); at += kThxLen) {
    ThxRecord r;
    r.blank = b.mid(at, kThxLen).count('\0') == kThxLen;
    r.a_code = quint8(b[at + 33]);
    r.v_code = quint8(b[at + 35]);
    r.a_text = text(at + 37, 4);
    r.v_text = text(at + 41, 4);
    r.step = text(at + 45, 6);
    out.push_back(r);
  }
  return out;
}

// The records a test added to the recordings: the file that grew, from its earlier end.
std::vector<ThxRecord> records_added(const std::map<QString, QByteArray>& before) {
  std::vector<ThxRecord> out;
  for (const auto& [path, bytes] : files_with(".thx")) {
    const auto it = before.find(path);
    const qsizetype from = it == before.end() ? 0 : it->second.size() / kThxLen * kThxLen;
    if (bytes.size() <= from) continue;
    for (const ThxRecord& r : thx_records(bytes, from))
      if (!r.blank) out.push_back(r);
  }
  return out;
}

int events_in(const std::vector<ThxRecord>& records) {
  int n = 0;
  for (const ThxRecord& r : records) n += r.event();
  return n;
}

// An entry of a command log: its text (before the stamp), kind and data bytes.
struct IexEntry {
  QString text;
  QString stamp;  // the date and time after ":" CR, with the field's padding blanks
  int kind = 0;
  QByteArray data;
};

// The entries of the command log of the implant under the wand: records of 189 bytes (plus
// families) or 149, the first one the header (identification byte, serial high and low), then
// one entry each; texts are 60 bytes, each character but the padding blanks XORed with 0xAD.
std::vector<IexEntry> log_entries(RunningSim& sim, bool plus) {
  const int id = sim_number(sim, "image", " model_id ");
  const int serial = sim_serial(sim);
  const int len = plus ? 189 : 149;
  std::vector<IexEntry> out;
  for (const auto& [path, b] : files_with(".iex")) {
    if (b.size() < 3 || quint8(b[0]) != id || quint8(b[1]) != serial / 256 ||
        quint8(b[2]) != serial % 256)
      continue;
    if (b.size() % len != 0) continue;
    for (qsizetype at = len; at + len <= b.size(); at += len) {
      QByteArray t = b.mid(at, 60);
      while (t.endsWith(' ')) t.chop(1);
      for (char& c : t) c = char(quint8(c) ^ 0xAD);
      IexEntry e;
      e.text = QString::fromLatin1(t).leftJustified(60, QLatin1Char(' '));
      const qsizetype colon = e.text.indexOf(QStringLiteral(":\r"));
      if (colon >= 0) e.stamp = e.text.mid(colon + 2);
      e.text = e.text.left(e.text.indexOf(QLatin1Char(':')));
      e.kind = quint8(b[at + len - 1]);
      e.data = b.mid(at + 60, plus ? 128 : 16);
      out.push_back(e);
    }
  }
  return out;
}

// ---------------------------------------------------------------- driving the window

struct Bench {
  AppOnSim& a;

  ThresholdWindow* open(ThrOption option, int chamber = -1) {
    if (!a.toolbar(9)) return nullptr;
    ThresholdWindow* t = a.app().threshold_window();
    if (!t) return nullptr;
    if (chamber >= 0) {
      // As the user picks it from the list.
      t->chamber()->setCurrentIndex(chamber);
      emit t->chamber()->activated(chamber);
      if (!QTest::qWaitFor([&] { return t->model().chamber == chamber; }, kLoadedWaitMs)) return nullptr;
    }
    if (option != ThrOption::Amplitude) t->option(option)->click();
    return t;
  }
  bool idle() {
    return QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs);
  }
  // Start or Next, to its end.
  bool step(ThresholdWindow* t) {
    if (!QTest::qWaitFor([&] { return t->push(ThrCtl::start_button)->isEnabled(); }, kLoadedWaitMs))
      return false;
    t->push(ThrCtl::start_button)->click();
    return idle();
  }
  bool end(ThresholdWindow* t) {
    if (a.app().threshold_window() == t) t->push(ThrCtl::end_button)->click();
    return closed();
  }
  bool closed() {
    return QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; },
                           kLoadedWaitMs);
  }
  // Waits until the test's recording holds `n` events.
  bool events(const std::map<QString, QByteArray>& before, int n) {
    return QTest::qWaitFor([&] { return events_in(records_added(before)) >= n; }, kLoadedWaitMs);
  }
};

}  // namespace

class ThresholdRecordsSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  // The same heart, a test with ECG recording off and one with it on: each beat is recorded as
  // the same event with the same interval. The heart beats at 90 bpm, faster than the implant's
  // basic rate, so every beat is sensed, 666 or 667 ms apart (the stamps' half milliseconds).
  void recordingOnOrOffRecordsTheSameBeats_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("single chamber 2, by timing") << 2;
    QTest::newRow("dual rate-responsive 12, by timing") << 12;
    QTest::newRow("single rate-responsive 25, by event byte") << 25;
    QTest::newRow("plus 28, by event byte") << 28;
  }
  void recordingOnOrOffRecordsTheSameBeats() {
    QFETCH(int, family);
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    QVERIFY(control(a.sim(), "rate 90"));
    QVERIFY(control(a.sim(), "events sensed"));
    Bench b{a};
    std::map<bool, std::vector<ThxRecord>> tests;
    for (const bool recording : {false, true}) {
      if (recording) {
        accept_next_input_box();
        QVERIFY(a.toolbar(15));
        QVERIFY(QTest::qWaitFor([&] { return a.st().ecg_rec_on; }, kLoadedWaitMs));
      }
      const auto before = files_with(".thx");
      ThresholdWindow* t = b.open(ThrOption::Amplitude);
      QVERIFY(t);
      QVERIFY(b.step(t));
      QVERIFY(b.events(before, 5));
      QVERIFY(b.end(t));
      tests[recording] = records_added(before);
    }
    QVERIFY(a.st().ecg_rec_on);
    for (const auto& [recording, records] : tests) {
      const QString trace = recording ? QStringLiteral("recording on") : QStringLiteral("recording off");
      std::set<QString> intervals;
      int events = 0;
      for (const ThxRecord& r : records) {
        if (!r.event()) continue;
        ++events;
        // Sensed, in the tested chamber, with the heart's interval.
        QVERIFY2(r.a_code == 1 || r.v_code == 2,
                 qPrintable(trace + QStringLiteral(": codes %1 %2").arg(r.a_code).arg(r.v_code)));
        intervals.insert(r.a_code > 0 ? r.a_text : r.v_text);
      }
      QVERIFY2(events >= 4, qPrintable(trace));
      for (const QString& i : intervals)
        QVERIFY2(i == "666" || i == "667", qPrintable(trace + ": interval " + i));
    }
  }

  // A family-28 amplitude test, then a family-5 implant (the same serial number) under the wand
  // and its pulse-width test: every record of the second recording names a step of its own
  // test, none the first test's; the family-5 implant's beats during its test are recorded.
  void eachRecordNamesItsOwnTestsStep() {
    AppOnSim a(28, 1234);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(28));
    Bench b{a};
    auto before = files_with(".thx");
    ThresholdWindow* t = b.open(ThrOption::Amplitude);
    QVERIFY(t);
    QVERIFY(b.step(t));
    QVERIFY(b.step(t));
    QVERIFY(b.events(before, 2));
    QVERIFY(b.end(t));
    std::set<QString> first_steps;
    for (const ThxRecord& r : records_added(before)) first_steps.insert(r.step);
    QVERIFY(!first_steps.empty());
    QVERIFY2(!first_steps.count(QString()), "a record of the first test without its step");

    QVERIFY(put_implant(a.sim(), 5, 1234));
    QVERIFY(a.interrogate(5, 1234));
    before = files_with(".thx");
    t = b.open(ThrOption::PulseWidth);
    QVERIFY(t);
    std::set<QString> shown;  // the pulse widths the window's row named at each step
    for (int k = 0; k < 3; ++k) {
      QVERIFY(b.step(t));
      shown.insert(t->flat(ThrCtl::pulse_width_row)->caption().trimmed().left(6).trimmed());
      QVERIFY(b.events(before, 2 * (k + 1)));
    }
    // Each step programmed the implant: the interface counts them as its test's steps.
    QCOMPARE(sim_says(a.sim(), "programmed-test"), std::string("programmed-test running steps 3"));
    QVERIFY(b.end(t));
    const std::vector<ThxRecord> second = records_added(before);
    QVERIFY(!second.empty());
    QVERIFY(events_in(second) >= 6);
    for (const ThxRecord& r : second) {
      QVERIFY2(shown.count(r.step), qPrintable("a record names " + r.step));
      QVERIFY2(!first_steps.count(r.step), qPrintable("a record names the first test's " + r.step));
    }
  }

  // A test that found no threshold is no result: the panel, the report window, the report PDF
  // and the follow-up sheet say "not found"; a test ended by End, or cut off after its accepted
  // steps, is one. The
  // command log (read here) holds the steps and how the test ended; a plus family's step names
  // its chamber only where its image (the test mode) does not.
  void aTestThatFoundNoneIsNoResult_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("mode_code");  // plus families: image element 19 (0: as the family's)
    QTest::addColumn<int>("option");     // ThrOption
    QTest::addColumn<int>("chamber");    // -1: as the window opens
    QTest::addColumn<QString>("ending"); // "end", "automatic" (runs out), "cut off"
    QTest::addColumn<QString>("step");   // the log's step text
    QTest::addColumn<QString>("ended");  // the log's entry after the steps ("" none)
    QTest::addColumn<QString>("cell");   // the report's cell of the result
    QTest::addColumn<bool>("found");
    const int amp = int(ThrOption::Amplitude), sens = int(ThrOption::Sensitivity);
    QTest::newRow("single rate-responsive 25, automatic, runs out")
        << 25 << 0 << sens << -1 << "automatic" << "Sens Threshold  OK"
        << "End of Limit,NO  Sens Threshold Found" << "rv_sensing_threshold" << false;
    QTest::newRow("single chamber 2, pacing cut off")
        << 2 << 0 << amp << -1 << "cut off" << "Pace(Amplitude) Threshold  OK"
        << "Threshold Test outcome unknown" << "rv_stimulation_threshold" << true;
    QTest::newRow("plus 28 in VVI, pacing, End")
        << 28 << 84 << amp << -1 << "end" << "Pace(Amplitude) Threshold  OK" << ""
        << "rv_stimulation_threshold" << true;
    QTest::newRow("plus 28 in AAI, pacing cut off")
        << 28 << 20 << amp << -1 << "cut off" << "Pace(Amplitude) Threshold  OK"
        << "Threshold Test outcome unknown" << "ra_stimulation_threshold" << true;
    QTest::newRow("plus 28 in DDD, atrial sensing, End")
        << 28 << 0 << sens << 0 << "end" << "A Sens Threshold  OK" << ""
        << "ra_sensing_threshold" << true;
  }
  void aTestThatFoundNoneIsNoResult() {
    QFETCH(int, family);
    QFETCH(int, mode_code);
    QFETCH(int, option);
    QFETCH(int, chamber);
    QFETCH(QString, ending);
    QFETCH(QString, step);
    QFETCH(QString, ended);
    QFETCH(QString, cell);
    QFETCH(bool, found);
    const bool plus = family == 28;
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    a.box.answer("Threshold Error", {2});  // a cut-off step: Cancel
    QVERIFY(a.started());
    if (mode_code > 0) QVERIFY(control(a.sim(), "element 19 " + std::to_string(mode_code)));
    const int serial = sim_serial(a.sim());
    QVERIFY(a.interrogate(family, serial));
    const std::size_t logged = log_entries(a.sim(), plus).size();  // rows before share the log
    Bench b{a};
    ThresholdWindow* t = b.open(ThrOption(option), chamber);
    QVERIFY(t);
    if (ending == "automatic") {
      QVERIFY(control(a.sim(), "rate 240"));
      QVERIFY(control(a.sim(), "events paced"));
      t->automatic()->click();
      QVERIFY(b.step(t));
      QVERIFY(QTest::qWaitFor([&] { return a.asked("End of Limit") > 0; }, kLoadedWaitMs));
      QVERIFY(b.closed());
    } else {
      QVERIFY(b.step(t));
      QVERIFY(b.step(t));
      if (ending == "cut off") {
        QVERIFY(e2e::fault_on_next_step(a.sim(), "drop-reply", true));
        QVERIFY(b.step(t));
        QCOMPARE(a.asked("Threshold Error"), 1);
      }
      QVERIFY(b.end(t));
    }

    // The command log: the steps as the test wrote them, then its ending.
    const std::vector<IexEntry> entries = log_entries(a.sim(), plus);
    int steps = 0;
    QStringList after;
    for (std::size_t i = logged; i < entries.size(); ++i) {
      const IexEntry& e = entries[i];
      if (e.kind == 8) {
        ++steps;
        QCOMPARE(e.text, step);
        if (plus) QCOMPARE(int(quint8(e.data[0])) & 252, mode_code > 0 ? mode_code : 124);
        after.clear();
      } else if (steps > 0) {
        after << e.text;
      }
    }
    QVERIFY(steps >= 2);
    if (ended.isEmpty())
      QVERIFY2(!after.join("|").contains("ound") && !after.join("|").contains("unknown"),
               qPrintable(after.join("|")));
    else
      QVERIFY2(after.contains(ended), qPrintable(after.join("|")));

    // The panel.
    const QString panel = a.panel()[Ctl::implant_info_label].caption;
    QCOMPARE(panel.contains("not found"), !found);

    // The report window, its PDF and the follow-up sheet.
    ScriptedSaveDialog dialog;
    set_report_save_dialog(&dialog);
    a.app().open_report();
    ReportWindow* report = a.app().report_window();
    QVERIFY(report);
    const QString shown = report->text_of(cell).trimmed();
    if (found) {
      QVERIFY2(!shown.isEmpty() && shown != "not found", qPrintable(shown));
      QVERIFY2(panel.contains(shown.section(' ', 0, 0)), qPrintable(panel + " / " + shown));
    } else {
      QCOMPARE(shown, QStringLiteral("not found"));
    }
    const QString pdf = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/report.pdf";
    dialog.answers = {pdf};
    QVERIFY(report->on_save_pdf_clicked());
    // The PDF prints the window's cell (rows before share this implant's log, and so its other
    // cells).
    QVERIFY2(pdf_layout(pdf).text().contains(shown), qPrintable(shown));
    {
      FollowupWindow f(report->implant(), report->implant_file(), *report,
                       report->context().main, report->context().files);
      QCOMPARE(f.text_of(cell + "_value").trimmed(), shown);
    }
    report->close();
    set_report_save_dialog(nullptr);
  }

  // The end of a test lost on its way back: the log says the outcome is unknown, and the panel
  // and the report still show the last step's threshold, with that step's date and time.
  void aLostEndKeepsTheLastMeasuredThreshold() {
    AppOnSim a(25, 2468);
    a.box.answer("save parameters", {2});
    a.box.answer("Threshold Error", {2});
    QVERIFY(a.started_and_interrogated(25));
    const QString before = a.panel()[Ctl::implant_info_label].caption;
    const QString life = before.section(QLatin1Char('\r'), 0, 0);
    QVERIFY2(life.startsWith("* Life (Approx) "), qPrintable(before));
    Bench b{a};
    ThresholdWindow* t = b.open(ThrOption::Amplitude);
    QVERIFY(t);
    QVERIFY(b.step(t));
    QVERIFY(b.step(t));
    // The amplitude of the last step, as the window's row named it ("4.9 V").
    const QString row = t->flat(ThrCtl::amplitude_row)->caption().trimmed();
    const QString value = row.section(QLatin1Char(' '), 0, 0);
    QVERIFY2(!value.isEmpty(), qPrintable(row));
    QVERIFY(e2e::fault_on_next_step(a.sim(), "drop-reply", true));
    QVERIFY(b.end(t));
    QCOMPARE(a.asked("Threshold Error"), 1);

    const std::vector<IexEntry> entries = log_entries(a.sim(), false);
    QVERIFY(entries.size() >= 3);
    QCOMPARE(entries.back().text, QStringLiteral("Threshold Test outcome unknown"));
    const IexEntry& step = entries[entries.size() - 2];
    QCOMPARE(step.text, QStringLiteral("Pace(Amplitude) Threshold  OK"));
    QCOMPARE(step.kind, 8);
    QVERIFY(!step.stamp.trimmed().isEmpty());
    QCOMPARE(a.panel()[Ctl::implant_info_label].caption,
             life + "\r\r* Pacing Threshold " + value + "v\r     " + step.stamp +
                 "\r\r* Sensing Threshold \r     ");

    ScriptedSaveDialog dialog;
    set_report_save_dialog(&dialog);
    a.app().open_report();
    ReportWindow* report = a.app().report_window();
    QVERIFY(report);
    QCOMPARE(report->text_of("rv_stimulation_threshold").trimmed(), value + " v");
    report->close();
    set_report_save_dialog(nullptr);
  }

  // The interface gone while the implant is in its test: besides the boxes, the log's last entry
  // says the end was not sent (the implant is known to keep the test) and the title says the
  // values are not confirmed.
  void theInterfaceGoneDuringATestLeavesTheEndNotSent() {
    AppOnSim a(25, 1234);
    a.box.answer("save parameters", {2});
    // Cancel: no search for an interface that has gone.
    a.box.answer("Interface connection lost", {2});
    QVERIFY(a.started_and_interrogated(25));
    Bench b{a};
    ThresholdWindow* t = b.open(ThrOption::Amplitude);
    QVERIFY(t);
    QVERIFY(b.step(t));
    QVERIFY(b.step(t));
    QVERIFY(in_threshold_test(a.sim()));
    QVERIFY(control(a.sim(), "vanish"));
    QVERIFY(QTest::qWaitFor([&] { return a.asked("Interface connection lost") > 0; }, kLoadedWaitMs));
    QVERIFY(b.closed());
    QCOMPARE(a.asked("The threshold test could not be ended"), 1);
    const std::vector<IexEntry> entries = log_entries(a.sim(), false);
    QVERIFY(!entries.empty());
    QCOMPARE(entries.back().text, QStringLiteral("Threshold End not sent"));
    QCOMPARE(entries.back().kind, 0);
    QVERIFY(a.st().implant_unconfirmed);
    QVERIFY2(a.w().windowTitle().contains("values not confirmed"), qPrintable(a.w().windowTitle()));
    // The implant is still in its test.
    QVERIFY(in_threshold_test(a.sim()));
  }
};

QTEST_MAIN(ThresholdRecordsSim)
#include "qtest_threshold_records_sim.moc"
