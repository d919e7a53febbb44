// The follow-up contact record over two visits of one implant, whatever the patient data file:
// none (the report never saved), one, or one saved while a copy of the implant's log, opened
// from outside the log folder, is viewed. The record is compared byte for byte with one made
// here from the stored form (fields scrambled by XOR with 0xAD and filled with blanks, 20 spare
// zero bytes, the count of visits low byte first).

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app_on_sim.h"
#include "document_bench.h"
#include "logs/log_paths.h"
#include "record_readers.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_window.h"

namespace {

QByteArray field(const QString& text, int length) {
  QByteArray f;
  for (const QChar c : text.left(length)) f += char(quint8(c.toLatin1()) ^ 0xAD);
  return f.leftJustified(length, ' ');
}

struct Contacts {
  QString id, birth, cell, home, email;
};

QByteArray contact_record(const Contacts& c, int visits) {
  QByteArray r = field(c.id, 20) + field(c.birth, 20) + field(c.cell, 15) + field(c.home, 15) +
                 field(c.email, 50) + QByteArray(20, '\0');
  r += char(visits & 0xFF);
  r += char((visits >> 8) & 0xFF);
  return r;
}

enum class PatientData { none, saved, saved_while_outside_copy_viewed };

}  // namespace

Q_DECLARE_METATYPE(PatientData)

class FollowupRecords : public QObject {
  Q_OBJECT
  e2e::DocumentBench bench_;

  // The sheet of a visit over the report of the implant in hand: `fill` types into boxes, then Save
  // As PDF.
  static bool visit(e2e::AppOnSim& s, e2e::DocumentBench& bench, const QString& pdf,
                    const std::function<void(FollowupWindow&)>& fill, Contacts* shown) {
    s.app().open_report();
    ReportWindow* r = s.app().report_window();
    if (!r || !r->isVisible()) return false;
    bool saved = false;
    {
      FollowupWindow f(r->implant(), r->implant_file(), *r, r->context().main,
                       r->context().files);
      *shown = {f.text_of("patient_id_box"), f.text_of("birth_date_value"),
                f.text_of("cell_phone_box"), f.text_of("home_phone_box"),
                f.text_of("email_box")};
      fill(f);
      bench.dialog.answers = {pdf};
      saved = f.save_followup_pdf();
    }
    r->close();
    return saved;
  }

  static void put_text(FollowupWindow& f, const char* box, const QString& text) {
    auto* e = f.findChild<QLineEdit*>(QString::fromLatin1(box));
    QVERIFY(e);
    e->setText(text);
  }

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { e2e::fresh_log_tree(); }

  void twoVisitsKeepTheContactsAndCountEachVisit_data() {
    QTest::addColumn<PatientData>("patient_data");
    QTest::newRow("no patient data file") << PatientData::none;
    QTest::newRow("a patient data file") << PatientData::saved;
    QTest::newRow("a log copy opened from outside the folder")
        << PatientData::saved_while_outside_copy_viewed;
  }
  void twoVisitsKeepTheContactsAndCountEachVisit() {
    QFETCH(PatientData, patient_data);
    e2e::AppOnSim s(12, 4660);
    QVERIFY(s.started_and_interrogated(12));
    const QString own = log_root() + QStringLiteral("/Marvik/4660");
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    if (patient_data == PatientData::saved_while_outside_copy_viewed) {
      const QString copy = outside.path() + QStringLiteral("/4660.iex");
      QVERIFY(QFile::copy(own + ".iex", copy));
      s.open_command_log(copy);
      QVERIFY(QTest::qWaitFor([&] { return s.app().log_view().open && !s.st().command_running; },
                              kLoadedWaitMs));
    }
    if (patient_data != PatientData::none) {
      // The report of the implant saved with a patient name: the patient data record.
      s.app().open_report();
      ReportWindow* r = s.app().report_window();
      QVERIFY(r);
      r->findChild<QLineEdit*>("patient_name_line")->setText(QStringLiteral("Anna Berg"));
      bench_.dialog.answers = {bench_.out.path() + QStringLiteral("/report.pdf")};
      QVERIFY(r->on_save_pdf_clicked());
      r->close();
      QCOMPARE(s.asked("could not be saved"), 0);
      QCOMPARE(e2e::stored_patient_name(own + ".imd"), QStringLiteral("Anna Berg"));
      // The report opened again reads it back.
      s.app().open_report();
      QCOMPARE(s.app().report_window()->text_of("patient_name_line"), QStringLiteral("Anna Berg"));
      s.app().report_window()->close();
    } else {
      QVERIFY(!QFileInfo::exists(own + ".imd"));
    }

    // Visit 1: the contacts typed.
    const Contacts typed{QStringLiteral("ID-77"), QString(), QStringLiteral("0171 555"),
                         QStringLiteral("030 1234"), QStringLiteral("anna@example.org")};
    Contacts shown;
    QVERIFY(visit(s, bench_, bench_.out.path() + QStringLiteral("/f1.pdf"),
                  [&](FollowupWindow& f) {
                    put_text(f, "patient_id_box", typed.id);
                    put_text(f, "cell_phone_box", typed.cell);
                    put_text(f, "home_phone_box", typed.home);
                    put_text(f, "email_box", typed.email);
                  },
                  &shown));
    QCOMPARE(e2e::file_bytes(own + ".flp"), contact_record(typed, 1));

    // Visit 2: the sheet shows the stored contacts; nothing typed, or one box changed.
    QVERIFY(visit(s, bench_, bench_.out.path() + QStringLiteral("/f2.pdf"),
                  [](FollowupWindow&) {}, &shown));
    QCOMPARE(shown.id, typed.id);
    QCOMPARE(shown.cell, typed.cell);
    QCOMPARE(shown.home, typed.home);
    QCOMPARE(shown.email, typed.email);
    // A sheet with neither patient nor implant values, nothing typed, is no visit.
    const int visits = patient_data == PatientData::none ? 1 : 2;
    QCOMPARE(e2e::file_bytes(own + ".flp"), contact_record(typed, visits));

    Contacts moved = typed;
    moved.home = QStringLiteral("040 9876");
    QVERIFY(visit(s, bench_, bench_.out.path() + QStringLiteral("/f3.pdf"),
                  [&](FollowupWindow& f) { put_text(f, "home_phone_box", moved.home); }, &shown));
    QCOMPARE(e2e::file_bytes(own + ".flp"), contact_record(moved, visits + 1));

    QCOMPARE(s.asked("could not be saved"), 0);
    QCOMPARE(s.asked("outside the log folder"), 0);
    // Nothing is made beside the copy.
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files),
             patient_data == PatientData::saved_while_outside_copy_viewed
                 ? QStringList{QStringLiteral("4660.iex")}
                 : QStringList{});
  }
};

QTEST_MAIN(FollowupRecords)
#include "qtest_followup_records_sim.moc"
