// Typed data in the report and the follow-up sheet is never lost without the clinician being
// asked, and never filed under another implant: every way the program closes or replaces an
// open report (another implant read, another family from the Models menu, a log opened, the
// program's exit, Patient Info and the toolbar while it is open) crossed with the answer to the
// question about it (YES, NO, Escape). The records on disk are read by the test's own reader.

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QTest>

#include "app_on_sim.h"
#include "logs/implant_file.h"
#include "record_readers.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_window.h"

namespace {

const QString kTyped = QStringLiteral("Ada Lovelace");
constexpr const char* kUnsaved = "not been saved";

enum class Path { other_implant, models_menu, log_opened, program_exit };

QString record_of(ProgramState st, const char* ext) {
  ImplantFile names;
  return names.name_file(st, ext, st.is_log_chosen);
}

bool report_open(e2e::AppOnSim& s) {
  return s.app().report_window() && s.app().report_window()->isVisible();
}

// The report of the implant in hand opened from the Patient Info menu, a name typed in it.
ReportWindow* report_with_name(e2e::AppOnSim& s) {
  if (!s.menu(QStringLiteral("pinfo"))) s.app().open_report();
  ReportWindow* r = s.app().report_window();
  if (r) r->findChild<QLineEdit*>("patient_name_line")->setText(kTyped);
  return r;
}

QAction* report_command(ReportWindow* r, const QString& text) {
  for (QAction* a : r->findChild<QToolBar*>("print_toolbar")->actions())
    if (a->text() == text) return a;
  return nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(Path)

class ReportClosing : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }
  void init() {
    QDir(log_root()).removeRecursively();
    create_family_folders();
  }

  // The program closes the open report with a name typed and not saved: the clinician is asked
  // once, saying why; YES files the name in the record of the implant it was typed for, NO and
  // Escape file nothing; the implant taken next never gets it. Only the exit can be held back:
  // Escape there keeps the program and the report as they were.
  void programClosesTheReport_data() {
    QTest::addColumn<Path>("path");
    QTest::addColumn<int>("answer");  // 1 YES, 2 NO, 0 Escape
    QTest::addColumn<QString>("why");
    const struct {
      Path path;
      const char* name;
      const char* why;
    } paths[] = {
        {Path::other_implant, "another implant", "Another pacemaker has been read."},
        {Path::models_menu, "Models menu", "Another pacemaker model has been chosen."},
        {Path::log_opened, "log opened", "A pacemaker log is being opened."},
        {Path::program_exit, "exit", "The program is closing."},
    };
    for (const auto& p : paths)
      for (const auto& [answer, said] : {std::pair{1, "YES"}, {2, "NO"}, {0, "Escape"}})
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(p.name, said)))
            << p.path << answer << QString::fromLatin1(p.why);
  }
  void programClosesTheReport() {
    QFETCH(Path, path);
    QFETCH(int, answer);
    QFETCH(QString, why);
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started_and_interrogated(28));
    s.box.answer("save parameters", {2});
    s.box.answer(kUnsaved, {answer});
    QString other_log;
    if (path == Path::log_opened) {
      // The log of this implant is opened while another one is in hand.
      other_log = s.st().listed_log_path;
      QVERIFY(e2e::put_implant(s.sim(), 2, 2222));
      QVERIFY(s.interrogate(2, 2222));
    }
    const ProgramState typed_for = s.st();
    const QString record = record_of(typed_for, ".imd");
    QVERIFY(report_with_name(s));

    switch (path) {
      case Path::other_implant:
        QVERIFY(e2e::put_implant(s.sim(), 16, 4660));
        QVERIFY(s.interrogate(16, 4660));
        break;
      case Path::models_menu:
        QVERIFY(s.models_menu(13));  // family 27, no implant
        QCOMPARE(s.st().model_code, 27);
        break;
      case Path::log_opened:
        s.open_command_log(other_log);
        QTRY_VERIFY_WITH_TIMEOUT(s.app().log_view().open, 10000);
        break;
      case Path::program_exit:
        s.w().close();
        break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(s.asked(kUnsaved) == 1, 5000);
    QVERIFY2(s.box.asked.back().text.find(why.toStdString()) == 0, s.box.asked.back().text.c_str());
    QCOMPARE(e2e::stored_patient_name(record),
             answer == 1 ? kTyped : QStringLiteral("<no record>"));

    const bool kept = path == Path::program_exit && answer == 0;
    if (kept) {
      QVERIFY(s.w().isVisible());
      QVERIFY(report_open(s));
      QCOMPARE(s.app().report_window()->text_of("patient_name_line"), kTyped);
      QVERIFY(!s.st().is_closing);
      s.app().report_window()->close();
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!report_open(s), 3000);
    if (path == Path::program_exit) {
      QVERIFY(!s.w().isVisible());
      return;
    }
    // A viewed log leaves the implant in hand as it was: the report was its own, its record holds
    // what YES saved.
    if (path == Path::log_opened) {
      QCOMPARE(record_of(s.st(), ".imd"), record);
      QVERIFY(s.app().log_view().open);
      return;
    }
    // The implant in hand now: its record holds nothing typed for the one before, and its
    // report opens empty.
    const QString now = record_of(s.st(), ".imd");
    QVERIFY(now != record);
    QVERIFY(e2e::stored_patient_name(now) != kTyped);
    s.app().open_report();
    QVERIFY(report_open(s));
    QCOMPARE(s.app().report_window()->text_of("patient_name_line"), QString());
    s.app().report_window()->close();
  }

  // What the clinician asked for while the report is open with typed data: Patient Info again,
  // YES to the exit's save question (which opens Patient Info) or the toolbar's Patient Info.
  // The same window comes to the front with what was typed; nothing is asked or filed.
  void reopeningKeepsTheOpenReport_data() {
    QTest::addColumn<int>("way");  // 0 Patient Info menu, 1 exit question YES, 2 toolbar
    QTest::newRow("Patient Info menu") << 0;
    QTest::newRow("exit, YES to save parameters") << 1;
    QTest::newRow("toolbar Patient Info") << 2;
  }
  void reopeningKeepsTheOpenReport() {
    QFETCH(int, way);
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started_and_interrogated(28));
    s.box.answer("save parameters", {1});
    s.box.answer(kUnsaved, {2});
    const QString record = record_of(s.st(), ".imd");
    QPointer<ReportWindow> open = report_with_name(s);
    QVERIFY(open);
    if (way == 0) QVERIFY(s.menu(QStringLiteral("pinfo")));
    if (way == 1) {
      s.w().close();
      QCOMPARE(s.asked("save parameters"), 1);
      QVERIFY(s.w().isVisible());
    }
    if (way == 2) QVERIFY(s.toolbar(17));
    QTest::qWait(50);  // a window closed is deleted once the loop runs
    QVERIFY(open);
    QCOMPARE(s.app().report_window(), open.data());
    QVERIFY(open->isVisible());
    QCOMPARE(open->text_of("patient_name_line"), kTyped);
    QCOMPARE(s.asked(kUnsaved), 0);
    QCOMPARE(e2e::stored_patient_name(record), QStringLiteral("<no record>"));
    open->close();
  }

  // The follow-up sheet open over the report, contact data typed in it (and a name in the
  // report), when the wand's key reads another implant: one question names what was typed; YES
  // files it with the implant it was typed for and counts no visit (no sheet was made); NO and
  // Escape file nothing. Both windows close.
  void anotherImplantClosesTheFollowUpSheet_data() {
    QTest::addColumn<bool>("name_too");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("said");
    const QString contacts = QStringLiteral("The contact data typed in the follow-up sheet");
    const QString both = QStringLiteral("and the contact data of its follow-up sheet");
    QTest::newRow("contacts, YES") << false << 1 << contacts;
    QTest::newRow("contacts, NO") << false << 2 << contacts;
    QTest::newRow("contacts, Escape") << false << 0 << contacts;
    QTest::newRow("name and contacts, YES") << true << 1 << both;
    QTest::newRow("name and contacts, Escape") << true << 0 << both;
  }
  void anotherImplantClosesTheFollowUpSheet() {
    QFETCH(bool, name_too);
    QFETCH(int, answer);
    QFETCH(QString, said);
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started_and_interrogated(28));
    s.box.answer(kUnsaved, {answer});
    const QString record = record_of(s.st(), ".imd");
    const QString contacts = record_of(s.st(), ".flp");
    ReportWindow* r = report_with_name(s);
    QVERIFY(r);
    if (!name_too) r->findChild<QLineEdit*>("patient_name_line")->clear();
    bool read = false;
    QTimer::singleShot(0, r, [&] {
      // The sheet is deleted with the report when another implant is read.
      QPointer<FollowupWindow> sheet = qobject_cast<FollowupWindow*>(QApplication::activeModalWidget());
      QVERIFY(sheet);
      sheet->findChild<QLineEdit*>("patient_id_box")->setText(QStringLiteral("ID-77"));
      sheet->findChild<QLineEdit*>("cell_phone_box")->setText(QStringLiteral("0170 555"));
      QVERIFY(e2e::put_implant(s.sim(), 16, 4660));
      QVERIFY(e2e::control(s.sim(), "key interrogate"));
      QTRY_VERIFY_WITH_TIMEOUT(s.st().model_code == 16 && !s.st().command_running, 10000);
      QTRY_VERIFY_WITH_TIMEOUT(!sheet || !sheet->isVisible(), 3000);
      read = true;
    });
    report_command(r, QStringLiteral("Follow-Up"))->trigger();
    QVERIFY(read);
    QTRY_VERIFY_WITH_TIMEOUT(!report_open(s), 3000);
    QCOMPARE(s.asked(kUnsaved), 1);
    QVERIFY2(QString::fromStdString(s.box.asked.back().text).contains(said),
             s.box.asked.back().text.c_str());
    const auto stored = e2e::stored_contacts(contacts);
    if (answer == 1) {
      QVERIFY(stored);
      QCOMPARE(stored->patient_id, QStringLiteral("ID-77"));
      QCOMPARE(stored->cell_phone, QStringLiteral("0170 555"));
      QCOMPARE(stored->saves, 0);
    } else {
      QVERIFY(!stored || stored->patient_id.isEmpty());
    }
    QCOMPARE(e2e::stored_patient_name(record),
             name_too && answer == 1 ? kTyped : QStringLiteral("<no record>"));
    // Nothing of it reaches the implant now in hand.
    const auto now = e2e::stored_contacts(record_of(s.st(), ".flp"));
    QVERIFY(!now || now->patient_id.isEmpty());
  }
};

QTEST_MAIN(ReportClosing)
#include "qtest_report_closing_sim.moc"
