// One implant in hand, through the real main window on the simulated interface. Implant A is read
// and worked on as a clinic does: its lead impedances measured, its statistics window open with
// counts read, its report with the patient's name saved and its follow-up sheet's contact data
// saved. Then another implant is read by one of the ways a read starts (the Interrogate button,
// the wand's key, the statistics window's Read answered "Interrogate?" Yes, Program refused then
// Interrogate, Urgent, the interface's urgent result): nothing of A stays with it, whatever it is
// (same family, another family, an Unknown Model). The same implant read again keeps all of it,
// and so does a log viewed, A's own or another's. Oracles: the windows open, the records and logs
// read by the test's own readers, the report's PDF through pdftotext.

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>

#include "app_on_sim.h"
#include "common/ui/blocking_windows.h"
#include "command_log_file.h"
#include "document_bench.h"
#include "logs/implant_file.h"
#include "record_readers.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_services.h"
#include "reports/ui/report_window.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
#include "threshold/ui/threshold_window.h"
#include "tools/ui/clock_window.h"

using namespace e2e;

namespace {

const QString kName = QStringLiteral("Anna Berg");
const QString kContactId = QStringLiteral("ID-512");
const QString kNewContactId = QStringLiteral("ID-NEXT");
constexpr int kUnknownSerial = 60001;  // with identification byte 14: the Unknown Model

enum class Path {
  button,
  wand_key,
  stats_read,
  program_refused,
  urgent,
  urgent_result,
  stats_reset,
  threshold_interrogate
};
enum class Next { same_family, other_family, unknown_model, no_family, same_implant };

QString record_of(ProgramState st, const char* ext) {
  ImplantFile names;
  return names.name_file(st, ext, st.is_log_chosen);
}

QAction* report_command(ReportWindow* r, const QString& text) {
  for (QAction* a : r->findChild<QToolBar*>("print_toolbar")->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// The follow-up sheet of the report, the patient ID typed and its contact data saved, closed.
bool save_sheet_contacts(ReportWindow* r, const QString& id) {
  bool saved = false;
  QTimer::singleShot(0, r, [&] {
    auto* sheet = qobject_cast<FollowupWindow*>(blocking::top());
    if (!sheet) return;
    sheet->findChild<QLineEdit*>("patient_id_box")->setText(id);
    saved = sheet->save_contacts_only();
    sheet->close();
  });
  report_command(r, QStringLiteral("Follow-Up"))->trigger();
  return saved;
}

// The nine statistics counters of an older family's entry, as stored: 8 bytes each after the
// text and the 16 data bytes, scrambled as the text is.
QStringList stored_counters(const QString& log_path, int entry) {
  const QByteArray b = file_bytes(log_path);
  const qint64 at = 149 + qint64(entry) * 149 + 60 + 16;
  QStringList out;
  for (int i = 0; i < 9; ++i) {
    QByteArray f = b.mid(at + 8 * i, 8);
    while (!f.isEmpty() && f.endsWith(' ')) f.chop(1);
    while (!f.isEmpty() && f.startsWith(' ')) f.remove(0, 1);
    for (char& c : f) c = char(std::uint8_t(c) ^ 0xAD);
    out << QString::fromLatin1(f).trimmed();
  }
  return out;
}

// The statistics window open, a Read through it; false when it did not read.
bool read_statistics_window(AppOnSim& a) {
  if (!a.toolbar(6) || !QTest::qWaitFor([&] { return a.app().stats_window_open(); }, kLoadedWaitMs))
    return false;
  if (auto* plus = qobject_cast<FstatNWindow*>(a.app().stats_window())) {
    plus->read();
    return QTest::qWaitFor([&] { return !plus->busy() && !a.st().command_running; }, kLoadedWaitMs);
  }
  if (auto* older = qobject_cast<FstatWindow*>(a.app().stats_window())) {
    if (!QTest::qWaitFor([&] { return !older->busy(); }, kLoadedWaitMs)) return false;
    older->read();
    return QTest::qWaitFor([&] { return !older->busy() && !a.st().command_running; }, kLoadedWaitMs);
  }
  return false;
}

// What implant A left on the screen and on disk.
struct ImplantA {
  QString record, contacts, log;
  QByteArray contacts_bytes;
  QString v_impedance;  // as its report shows it
  QPointer<QDialog> stats;
  QPointer<ReportWindow> report;
  QPointer<ClockWindow> clock;
};

// A read, worked on: impedances measured, statistics read (a counter at 777), a report with the
// patient's name saved and left open, the sheet's contact data saved, the clock window open on
// a family that keeps a clock.
bool work_on_a(AppOnSim& a, ImplantA& out, const char* counter) {
  if (!control(a.sim(), std::string("stat-counter ") + counter + " 777")) return false;
  if (!control(a.sim(), "impedance 100 150 76")) return false;
  if (!a.toolbar(7) || !QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs))
    return false;
  if (!read_statistics_window(a)) return false;
  out.stats = a.app().stats_window();
  a.app().open_report();
  out.report = a.app().report_window();
  if (!out.report) return false;
  out.report->findChild<QLineEdit*>("patient_name_line")->setText(kName);
  if (!out.report->on_save_record_clicked()) return false;
  out.v_impedance = out.report->text_of("ventricular_impedance").trimmed();
  if (!save_sheet_contacts(out.report, kContactId)) return false;
  out.record = record_of(a.st(), ".imd");
  out.contacts = record_of(a.st(), ".flp");
  out.log = a.st().listed_log_path;
  out.contacts_bytes = file_bytes(out.contacts);
  if (a.st().model_code == 28 || a.st().model_code == 16) {
    if (!a.menu(QStringLiteral("stDTTM"))) return false;
    out.clock = a.w().findChild<ClockWindow*>();
    if (!out.clock || !out.clock->isVisible()) return false;
  }
  return stored_patient_name(out.record) == kName && stored_contacts(out.contacts) &&
         stored_contacts(out.contacts)->patient_id == kContactId && !out.v_impedance.isEmpty();
}

// The report of the implant in hand, as the clinician opens it now: its name and impedance
// boxes, and its PDF as pdftotext reads it.
struct ReportNow {
  QString name, v_impedance, pdf;
};
ReportNow report_now(AppOnSim& a, ScriptedSaveDialog& dialog, const QString& pdf_path) {
  a.app().open_report();
  ReportWindow* r = a.app().report_window();
  if (!r) return {};
  dialog.answers.push_back(pdf_path);
  r->on_save_pdf_clicked();
  return {r->text_of("patient_name_line"), r->text_of("ventricular_impedance").trimmed(),
          pdf_text(pdf_path)};
}

bool window_open(QWidget* w) { return w && w->isVisible(); }

}  // namespace

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(Next)

class ImplantSessionSim : public QObject {
  Q_OBJECT
  DocumentBench bench_;

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { fresh_log_tree(); }

  // Rows chosen where a seam lies: each way a read starts at least once, after an implant with
  // each state; another family (the statistics layouts and windows differ), the same family
  // (the files and the folder are shared), the Unknown Model (its read writes no entry, so no
  // writer names its files), the same implant (nothing ends).
  void anotherImplantReadEndsAllOfTheOneBefore_data() {
    QTest::addColumn<Path>("path");
    QTest::addColumn<int>("a_family");
    QTest::addColumn<int>("a_serial");
    QTest::addColumn<Next>("next");
    QTest::addColumn<int>("b_family");
    QTest::addColumn<int>("b_serial");
    QTest::addColumn<bool>("stats_closed_first");  // A's statistics window closed before
    QTest::newRow("button, other family")
        << Path::button << 28 << 4660 << Next::other_family << 16 << 4661 << false;
    QTest::newRow("wand key, same family")
        << Path::wand_key << 13 << 1234 << Next::same_family << 13 << 1235 << false;
    QTest::newRow("wand key, Unknown Model")
        << Path::wand_key << 28 << 512 << Next::unknown_model << 1 << kUnknownSerial << false;
    QTest::newRow("statistics Read, other family")
        << Path::stats_read << 13 << 1234 << Next::other_family << 24 << 2400 << false;
    QTest::newRow("statistics Read, Unknown Model")
        << Path::stats_read << 28 << 512 << Next::unknown_model << 1 << kUnknownSerial << false;
    QTest::newRow("Program refused, Unknown Model")
        << Path::program_refused << 28 << 512 << Next::unknown_model << 1 << kUnknownSerial << false;
    QTest::newRow("Program refused, same family")
        << Path::program_refused << 13 << 1234 << Next::same_family << 13 << 1235 << false;
    // The counts A's read left in memory, its window closed before: B's layout leaves A's 777
    // where it sends nothing.
    QTest::newRow("Program refused, other family, statistics window closed first")
        << Path::program_refused << 13 << 1234 << Next::other_family << 24 << 2400 << true;
    QTest::newRow("Urgent, other family")
        << Path::urgent << 28 << 4660 << Next::other_family << 13 << 1235 << false;
    QTest::newRow("interface's urgent result, same family")
        << Path::urgent_result << 28 << 4660 << Next::same_family << 28 << 4661 << false;
    // Identification byte 99 under the same serial: no family takes it.
    QTest::newRow("interface's urgent result, no family")
        << Path::urgent_result << 28 << 4660 << Next::no_family << 0 << 4660 << false;
    QTest::newRow("button, same implant")
        << Path::button << 28 << 4660 << Next::same_implant << 28 << 4660 << false;
    QTest::newRow("wand key, same implant")
        << Path::wand_key << 13 << 1234 << Next::same_implant << 13 << 1234 << false;

    // The statistics window's Reset refused by the other implant, and the threshold window's
    // first step refused with the interface's naming of the implant under the wand lost: each
    // answered "Interrogate?" Yes.
    QTest::newRow("statistics Reset, other family")
        << Path::stats_reset << 13 << 1234 << Next::other_family << 24 << 2400 << false;
    QTest::newRow("statistics Reset, same family")
        << Path::stats_reset << 28 << 4660 << Next::same_family << 28 << 4661 << false;
    QTest::newRow("threshold window's Interrogate, same family")
        << Path::threshold_interrogate << 13 << 1234 << Next::same_family << 13 << 1235 << false;
  }
  void anotherImplantReadEndsAllOfTheOneBefore() {
    QFETCH(Path, path);
    QFETCH(int, a_family);
    QFETCH(int, a_serial);
    QFETCH(Next, next);
    QFETCH(int, b_family);
    QFETCH(int, b_serial);
    QFETCH(bool, stats_closed_first);
    AppOnSim a(a_family, a_serial);
    a.box.answer("save parameters", {2});
    a.box.answer("mpedance", {2});
    a.box.answer("not been saved", {2});
    ScriptedSaveDialog& dialog = bench_.dialog;
    QVERIFY(a.started_and_interrogated(a_family));
    QCOMPARE(a.st().serial_no, a_serial);
    const bool a_plus = a_family == 28;
    ImplantA before;
    QVERIFY(work_on_a(a, before, a_plus ? "pvc" : "sensed-120"));
    if (stats_closed_first) {
      before.stats->close();
      QTRY_VERIFY_WITH_TIMEOUT(!a.app().stats_window_open(), kLoadedWaitMs);
    }
    a.box.asked.clear();

    if (next == Next::no_family)
      QVERIFY(control(a.sim(), "id-byte 99"));
    else if (next != Next::same_implant)
      QVERIFY(put_implant(a.sim(), b_family, b_serial));
    switch (path) {
      case Path::button:
        QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
        break;
      case Path::wand_key:
        QVERIFY(control(a.sim(), "key interrogate"));
        break;
      case Path::stats_read:
        if (auto* plus = qobject_cast<FstatNWindow*>(before.stats.data())) plus->read();
        if (auto* older = qobject_cast<FstatWindow*>(before.stats.data())) older->read();
        QCOMPARE(a.asked("Interrogate?"), 1);
        break;
      case Path::program_refused:
        QVERIFY(a.w().command_button(Ctl::program_button)->isEnabled());
        a.program();
        QTRY_VERIFY_WITH_TIMEOUT(a.asked("Interrogate?") == 1, kLoadedWaitMs);
        break;
      case Path::urgent: {
        auto* bar = a.w().findChild<QToolBar*>();
        QVERIFY(bar);
        QWidget* urgent = bar->widgetForAction(a.w().action(CommandStates::toolbar(12)));
        QVERIFY(urgent && urgent->isEnabled());
        QTest::mouseClick(urgent, Qt::LeftButton);
        break;
      }
      case Path::urgent_result:
        a.sim().command("urgent-result 16");
        break;
      case Path::stats_reset:
        if (auto* plus = qobject_cast<FstatNWindow*>(before.stats.data())) plus->reset();
        if (auto* older = qobject_cast<FstatWindow*>(before.stats.data())) older->reset();
        QTRY_VERIFY_WITH_TIMEOUT(a.asked("Interrogate?") == 1, kLoadedWaitMs);
        break;
      case Path::threshold_interrogate: {
        QVERIFY(a.toolbar(9));
        ThresholdWindow* t = a.app().threshold_window();
        QVERIFY(t);
        // The step's refusal goes out; the answer naming the implant under the wand is lost.
        QVERIFY(control(a.sim(), "drop-reply-after 1"));
        t->push(ThrCtl::start_button)->click();
        QTRY_VERIFY2_WITH_TIMEOUT(a.asked("Interrogate?") == 1,
                                  qPrintable(box_texts(a).join(QStringLiteral(" | "))), kLoadedWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!a.app().threshold_window(), kLoadedWaitMs);
        break;
      }
    }
    const int read_family = next == Next::unknown_model ? 1 : b_family;
    QTRY_VERIFY_WITH_TIMEOUT(a.st().serial_no == b_serial && a.st().model_code == read_family &&
                                 !a.st().command_running,
                             kLoadedWaitMs);
    if (next == Next::unknown_model) QCOMPARE(a.asked("Unknown Model"), 1);
    QCOMPARE(a.asked("not been saved"), 0);  // the name was saved

    if (next == Next::same_implant) {
      // Nothing of A ends: its windows stay open, what it measured and read stays with it.
      QVERIFY(a.frames_taken());
      QVERIFY(window_open(before.stats));
      QVERIFY(window_open(before.report));
      if (before.clock) QVERIFY(window_open(before.clock));
      QCOMPARE(before.report->text_of("patient_name_line"), kName);
      QCOMPARE(before.report->text_of("ventricular_impedance").trimmed(), before.v_impedance);
      QCOMPARE(stored_patient_name(before.record), kName);
      before.report->close();
      const ReportNow r = report_now(a, dialog, bench_.out.filePath(QStringLiteral("same-%1.pdf").arg(a_family)));
      QCOMPARE(r.name, kName);
      QCOMPARE(r.v_impedance, before.v_impedance);
      QVERIFY2(r.pdf.contains(kName), qPrintable(r.pdf.left(400)));
      return;
    }

    // Every window of A has closed, once the exchange that read B has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().stats_window_open(), kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!window_open(before.report), kLoadedWaitMs);
    QVERIFY(!window_open(before.clock));
    // The Unknown Model and an implant no family takes have no statistics: the button is off.
    if (next == Next::unknown_model || next == Next::no_family) {
      QVERIFY(a.frames_taken());
      QVERIFY(!a.w().action(CommandStates::toolbar(6))->isEnabled());
      QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    }

    // B's report shows and prints nothing of A's patient or leads; its sheet writes its own record.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z]"), "_");
    const ReportNow r = report_now(a, dialog, bench_.out.filePath(tag + QStringLiteral(".pdf")));
    QCOMPARE(r.name, QString());
    QCOMPARE(r.v_impedance, QString());
    QVERIFY2(!r.pdf.isEmpty(), "no report PDF");
    QVERIFY2(!r.pdf.contains(QStringLiteral("Berg")), qPrintable(r.pdf.left(600)));
    ReportWindow* b_report = a.app().report_window();
    QVERIFY(b_report);
    save_sheet_contacts(b_report, kNewContactId);
    b_report->close();
    QCOMPARE(file_bytes(before.contacts), before.contacts_bytes);
    QCOMPARE(stored_patient_name(before.record), kName);
    const QString b_contacts = record_of(a.st(), ".flp");
    QVERIFY2(b_contacts != before.contacts, qPrintable(b_contacts));
    if (const auto stored = stored_contacts(b_contacts)) QVERIFY(stored->patient_id != kContactId);

    // B's statistics read owes nothing to A's counts: on the older families, its entry's
    // counters are B's alone (A's 777 is a counter B's layout does not send).
    if ((next == Next::same_family || next == Next::other_family) && !a_plus && b_family != 28) {
      QVERIFY(read_statistics_window(a));
      const QString b_log = a.st().listed_log_path;
      QVERIFY(b_log != before.log);
      const StoredLog log = read_stored_log(b_log);
      QVERIFY(log.exists);
      QCOMPARE(log.serial, b_serial);
      int stats_entry = -1;
      for (int i = 0; i < int(log.entries.size()); ++i)
        if (log.entries[std::size_t(i)].kind == 9) stats_entry = i;
      QVERIFY(stats_entry >= 0);
      const QStringList counters = stored_counters(b_log, stats_entry);
      QVERIFY2(!counters.contains(QStringLiteral("777")), qPrintable(counters.join(u',')));
      // A's log holds A's read, with the 777.
      const StoredLog a_log = read_stored_log(before.log);
      int a_entry = -1;
      for (int i = 0; i < int(a_log.entries.size()); ++i)
        if (a_log.entries[std::size_t(i)].kind == 9) a_entry = i;
      QVERIFY(a_entry >= 0);
      QVERIFY(stored_counters(before.log, a_entry).contains(QStringLiteral("777")));
      if (QDialog* s = a.app().stats_window()) s->close();
    }
  }

  // The clock window's Read and Set, another pacemaker under the wand: each refusal is said the
  // same way; it confirms no pacemaker, so its entry is filed in no log (neither A's nor that of
  // the pacemaker read after it, as the test's own reader finds them); Yes reads the pacemaker
  // under the wand, and A's clock window closes once the clock's exchange has ended.
  void theClockRefusedByAnotherPacemakerSaysSoAndReadsIt_data() {
    QTest::addColumn<bool>("read");
    QTest::newRow("Read") << true;
    QTest::newRow("Set") << false;
  }
  void theClockRefusedByAnotherPacemakerSaysSoAndReadsIt() {
    QFETCH(bool, read);
    AppOnSim a(28, 4660);
    a.box.answer("save parameters", {2});
    a.box.answer("Date & Time Read Error", {2});  // Cancel, never Retry
    QVERIFY(a.started_and_interrogated(28));
    const QString a_log = a.st().listed_log_path;
    QVERIFY(a.menu(QStringLiteral("stDTTM")));
    QPointer<ClockWindow> clock = a.w().findChild<ClockWindow*>();
    QVERIFY(clock);
    QVERIFY(put_implant(a.sim(), 16, 4661));
    a.box.asked.clear();
    if (read)
      clock->on_read_implant_clock_clicked();
    else
      clock->on_set_implant_clock_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(a.st().model_code == 16 && a.st().serial_no == 4661 &&
                                 !a.st().command_running,
                             kLoadedWaitMs);
    QVERIFY(!a.box.asked.empty());
    QCOMPARE(QString::fromStdString(a.box.asked.front().text),
             QStringLiteral("The pacemaker under the wand did not take the request for the one "
                            "shown (serial number K 4660): it may be another pacemaker.\n"
                            "Pacemaker is not Interrogated, Interrogate?"));
    QCOMPARE(a.asked("Date & Time Read Error"), 0);
    const StoredLog log = read_stored_log(a_log);
    QVERIFY(log.exists);
    QCOMPARE(log.serial, 4660);
    QCOMPARE(log.texts().filter(QStringLiteral("Pacemaker is not Interrogated")).size(), 0);
    QCOMPARE(log.texts().filter(QStringLiteral("Date & Time")).size(), 0);
    const StoredLog read_after = read_stored_log(a.st().listed_log_path);
    QVERIFY(read_after.exists);
    QCOMPARE(read_after.serial, 4661);
    QCOMPARE(read_after.texts().filter(QStringLiteral("Pacemaker is not Interrogated")).size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!window_open(clock), kLoadedWaitMs);
  }

  // A log viewed (A's own, or another implant's) is no change of implant: when the view ends,
  // A's impedances, patient record and contact record are A's as they were.
  void aViewEndsNothingOfTheImplantInHand_data() {
    QTest::addColumn<bool>("own_log");
    QTest::newRow("own log") << true;
    QTest::newRow("another implant's log") << false;
  }
  void aViewEndsNothingOfTheImplantInHand() {
    QFETCH(bool, own_log);
    AppOnSim a(28, 4661);
    a.box.answer("save parameters", {2});
    a.box.answer("mpedance", {2});
    a.box.answer("not been saved", {2});
    ScriptedSaveDialog& dialog = bench_.dialog;
    QVERIFY(a.started_and_interrogated(28));
    const QString other_log = a.st().listed_log_path;
    QVERIFY(put_implant(a.sim(), 28, 4660));
    QVERIFY(a.interrogate(28, 4660));
    ImplantA before;
    QVERIFY(work_on_a(a, before, "pvc"));
    const std::vector<int> image = sim_image(a.sim());
    before.report->close();
    if (before.clock) before.clock->close();

    a.open_command_log(own_log ? before.log : other_log);
    QTRY_VERIFY_WITH_TIMEOUT(a.app().log_view().open, kLoadedWaitMs);
    a.app().leave_log_view();
    QVERIFY(!a.app().log_view().open);
    QCOMPARE(a.st().serial_no, 4660);

    const ReportNow r = report_now(a, dialog, bench_.out.filePath(own_log ? "view-own.pdf" : "view-other.pdf"));
    QCOMPARE(r.name, kName);
    QCOMPARE(r.v_impedance, before.v_impedance);
    QVERIFY2(r.pdf.contains(kName), qPrintable(r.pdf.left(600)));
    ReportWindow* report = a.app().report_window();
    QVERIFY(report);
    QVERIFY(save_sheet_contacts(report, kNewContactId));
    report->close();
    // The sheet wrote A's own contact record, and nothing reached the viewed log's implant.
    const auto stored = stored_contacts(before.contacts);
    QVERIFY(stored);
    QCOMPARE(stored->patient_id, kNewContactId);
    QCOMPARE(sim_image(a.sim()), image);
  }
};

QTEST_MAIN(ImplantSessionSim)
#include "qtest_implant_session_sim.moc"
