// Patient data of implants whose family this program does not know ("Unknown Model" in the
// title), through the real program against the simulated interface. Their files lie in the log
// root, named by serial number alone; what a patient's report holds belongs to one implant
// (identification byte and serial number), never to a serial number, nor to "an implant of
// unknown model". A name saved for the first implant, or typed and kept after Escape, shows
// nowhere for the second: not in the main window's title, not in its report (the PDF as pdftotext
// reads it), not in its files (each record beside a command log whose header, read by the test's
// own reader, names its implant).

#include <QDirIterator>
#include <QLineEdit>
#include <QPointer>

#include "app_on_sim.h"
#include "command_log_file.h"
#include "document_bench.h"
#include "record_readers.h"
#include "report_on_sim.h"
#include "reports/ui/report_window.h"

namespace {

const QString kFirstName = QStringLiteral("Ada Lovelace");
constexpr const char* kUnsaved = "not been saved";

constexpr int kSecondSerial = 60000;

enum class Typed { saved, saved_when_asked, kept };

struct Implant {
  int id_byte;  // a byte no family takes
  int serial;
};

// Every patient record of the log tree with the header of the command log beside it (the test's
// own reader): path -> (stored name, header byte, header serial; -1 without a log).
struct Record {
  QString name;
  int byte = -1, serial = -1;
};
std::map<QString, Record> records_on_disk() {
  std::map<QString, Record> out;
  QDirIterator it(log_root(), {QStringLiteral("*.imd")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString imd = it.next();
    Record r;
    r.name = e2e::stored_patient_name(imd);
    const e2e::StoredLog log = e2e::read_stored_log(imd.chopped(4) + QStringLiteral(".iex"));
    r.byte = log.id_byte;
    r.serial = log.serial;
    out[imd] = r;
  }
  return out;
}

QString describe(const std::map<QString, Record>& records) {
  QStringList out;
  for (const auto& [path, r] : records)
    out << QStringLiteral("%1: '%2' log %3/%4").arg(path, r.name).arg(r.byte).arg(r.serial);
  return out.join(QStringLiteral("; "));
}

}  // namespace

Q_DECLARE_METATYPE(Implant)
Q_DECLARE_METATYPE(Typed)

class UnknownModelRecords : public QObject {
  Q_OBJECT
  e2e::DocumentBench bench_;

  // The implant under the wand, read by Interrogate; boxes about its model answered OK.
  static bool read(e2e::AppOnSim& s, const Implant& i) {
    if (!e2e::put_implant(s.sim(), 28, i.serial)) return false;
    if (!e2e::control(s.sim(), "id-byte " + std::to_string(i.id_byte))) return false;
    QTest::mouseClick(s.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    return QTest::qWaitFor(
        [&] {
          return s.st().model_code == 0 && s.st().model_id == i.id_byte && s.st().serial_no == i.serial &&
                 !s.st().command_running;
        },
        kLoadedWaitMs);
  }

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { e2e::fresh_log_tree(); }

  // The second implant (identification byte 98) after a first (byte 99) of {the same serial
  // number, another serial number} x {the first's name saved with its report, saved by YES to the
  // question the second's read asks, typed and kept after Escape to it}.
  void theSecondImplantShowsNothingOfTheFirst_data() {
    QTest::addColumn<Implant>("first");
    QTest::addColumn<Typed>("typed");
    const std::pair<const char*, Implant> firsts[] = {{"same serial", Implant{99, kSecondSerial}},
                                                      {"another serial", Implant{99, kSecondSerial + 1}}};
    const std::pair<const char*, Typed> ways[] = {{"name saved", Typed::saved},
                                                  {"saved at the question", Typed::saved_when_asked},
                                                  {"kept after Escape", Typed::kept}};
    for (const auto& [name, first] : firsts)
      for (const auto& [how, typed] : ways) QTest::addRow("%s, %s", name, how) << first << typed;
  }

  void theSecondImplantShowsNothingOfTheFirst() {
    QFETCH(Implant, first);
    QFETCH(Typed, typed);
    const bool saved = typed == Typed::saved;
    const Implant second{98, kSecondSerial};
    e2e::AppOnSim s(28, 4660);
    s.box.answer("save parameters", {2});
    s.box.answer("Unknown Pacemaker", {1});
    // When the second's read closes the first's report: YES, or Escape; at the close, YES: the
    // kept name goes into the first's records.
    s.box.answer(kUnsaved, {typed == Typed::kept ? 0 : 1, 1});
    QVERIFY(s.started());
    QVERIFY(read(s, first));

    s.app().open_report();
    QPointer<ReportWindow> r = s.app().report_window();
    QVERIFY(r);
    r->findChild<QLineEdit*>(QStringLiteral("patient_name_line"))->setText(kFirstName);
    if (saved) {
      bench_.dialog.answers = {bench_.out.filePath(QStringLiteral("first.pdf"))};
      QVERIFY(r->on_save_pdf_clicked());
      r->close();
      QTRY_VERIFY_WITH_TIMEOUT(!e2e::report_open(s), kLoadedWaitMs);
      // Read again, the first's title names its patient.
      QVERIFY(read(s, first));
      QVERIFY2(s.w().windowTitle().endsWith(QStringLiteral(" - ") + kFirstName), qPrintable(s.w().windowTitle()));
    }

    QVERIFY(read(s, second));
    QTRY_VERIFY_WITH_TIMEOUT(!e2e::report_open(s), kLoadedWaitMs);
    QCOMPARE(s.asked(kUnsaved), saved ? 0 : 1);
    QVERIFY(e2e::loop_turns());

    // The title names the second's model and no patient of the first.
    const QString title = s.w().windowTitle();
    QVERIFY2(title.startsWith(QStringLiteral("Unknown Model")), qPrintable(title));
    QVERIFY2(!title.contains(kFirstName), qPrintable(title));

    // Its report: an empty name box, and a saved PDF with nothing of the first's patient.
    s.app().open_report();
    r = s.app().report_window();
    QVERIFY(r);
    QCOMPARE(r->findChild<QLineEdit*>(QStringLiteral("patient_name_line"))->text(), QString());
    const QString pdf = bench_.out.filePath(QStringLiteral("second.pdf"));
    bench_.dialog.answers = {pdf};
    QVERIFY(r->on_save_pdf_clicked());
    r->close();
    QTRY_VERIFY_WITH_TIMEOUT(!e2e::report_open(s), kLoadedWaitMs);
    const QString text = e2e::pdf_text(pdf);
    QVERIFY2(text.contains(QStringLiteral("Unknown Model")), qPrintable(text));
    QVERIFY2(!text.contains(kFirstName), qPrintable(text));
    QVERIFY2(!s.w().windowTitle().contains(kFirstName), qPrintable(s.w().windowTitle()));

    // The close files what was kept for the first, in the first's records.
    s.w().close();
    QTRY_VERIFY_WITH_TIMEOUT(!s.w().isVisible(), kLoadedWaitMs);
    QCOMPARE(s.asked(kUnsaved), saved ? 0 : typed == Typed::kept ? 2 : 1);

    // On disk: the first's name only in a record whose log names the first; the second's record
    // beside a log naming the second, holding nothing of the first.
    const auto records = records_on_disk();
    int firsts = 0, seconds = 0;
    for (const auto& [path, rec] : records) {
      if (rec.name == kFirstName) {
        ++firsts;
        QVERIFY2(rec.byte == first.id_byte && rec.serial == first.serial, qPrintable(describe(records)));
      }
      if (rec.byte == second.id_byte && rec.serial == second.serial) {
        ++seconds;
        QVERIFY2(rec.name.isEmpty(), qPrintable(describe(records)));
      }
    }
    QVERIFY2(firsts == 1 && seconds == 1, qPrintable(describe(records)));
  }
};

QTEST_MAIN(UnknownModelRecords)
#include "qtest_unknown_model_records_sim.moc"
