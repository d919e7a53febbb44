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
#include "common/ui/blocking_windows.h"
#include "logs/implant_file.h"
#include "record_readers.h"
#include "report_on_sim.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_window.h"

namespace {

const QString kTyped = QStringLiteral("Ada Lovelace");
constexpr const char* kUnsaved = "not been saved";

enum class Path { other_implant, models_menu, log_opened, program_exit };

using e2e::record_of;
using e2e::report_command;
using e2e::report_open;

// The report of the implant in hand opened from the Patient Info menu, a name typed in it.
ReportWindow* report_with_name(e2e::AppOnSim& s) {
  if (!s.menu(QStringLiteral("pinfo"))) s.app().open_report();
  ReportWindow* r = s.app().report_window();
  if (r) r->findChild<QLineEdit*>("patient_name_line")->setText(kTyped);
  return r;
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
  // Escape there keeps the program and the report as they were; elsewhere Escape keeps the name
  // for the report of the implant it was typed for.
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
        QTRY_VERIFY_WITH_TIMEOUT(s.app().log_view().open, kLoadedWaitMs);
        break;
      case Path::program_exit:
        s.w().close();
        break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(s.asked(kUnsaved) == 1, kLoadedWaitMs);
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
    QTRY_VERIFY_WITH_TIMEOUT(!report_open(s), kLoadedWaitMs);
    if (path == Path::program_exit) {
      QVERIFY(!s.w().isVisible());
      return;
    }
    // A viewed log leaves the implant in hand as it was: the report was its own, its record holds
    // what YES saved.
    if (path == Path::log_opened) {
      QCOMPARE(record_of(s.st(), ".imd"), record);
      QVERIFY(s.app().log_view().open);
      if (answer == 0) {
        // The view closed, the implant the name was typed for is in hand again.
        QTest::mouseClick(s.w().command_button(Ctl::cancel_button), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!s.app().log_view().open && !s.st().command_running, kLoadedWaitMs);
        typed_back(s, record);
      }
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
    if (answer == 0) {
      // The implant the name was typed for, read again.
      QVERIFY(e2e::put_implant(s.sim(), 28, 4660));
      QVERIFY(s.interrogate(28, 4660));
      typed_back(s, record);
    }
  }

  // Escape to the question of a report the program closed: what was typed is neither filed nor
  // lost, as Escape to the report's own closing question keeps it. The report of the implant it
  // was typed for shows it again, still not saved: its close asks again.
  static void typed_back(e2e::AppOnSim& s, const QString& record) {
    s.app().open_report();
    QVERIFY(report_open(s));
    ReportWindow* r = s.app().report_window();
    QCOMPARE(r->text_of("patient_name_line"), kTyped);
    QCOMPARE(e2e::stored_patient_name(record), QStringLiteral("<no record>"));
    s.box.answer(kUnsaved, {2});
    const int asked = s.asked(kUnsaved);
    r->close();
    QCOMPARE(s.asked(kUnsaved), asked + 1);
    QTRY_VERIFY_WITH_TIMEOUT(!report_open(s), kLoadedWaitMs);
    // Answered NO: nothing is kept for a later report.
    s.app().open_report();
    QVERIFY(report_open(s));
    QCOMPARE(s.app().report_window()->text_of("patient_name_line"), QString());
    s.app().report_window()->close();
  }

  // What the clinician asked for while the report is open: Patient Info again, YES to the exit's
  // save question (which opens Patient Info) or the toolbar's Patient Info. The same window comes
  // to the front with what was typed; nothing is asked about it or filed.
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
    // With typed data open the exit asks about that data instead (everyCloseAsksOnce...): the
    // save question comes with nothing typed.
    const QString name = way == 1 ? QString() : kTyped;
    if (way == 1) open->findChild<QLineEdit*>("patient_name_line")->clear();
    if (way == 0) QVERIFY(s.menu(QStringLiteral("pinfo")));
    if (way == 1) {
      s.w().close();
      QCOMPARE(s.asked("save parameters"), 1);
      QVERIFY(s.w().isVisible());
    }
    if (way == 2) QVERIFY(s.toolbar(17));
    QVERIFY(s.frames_taken());  // a window closed is deleted once the loop runs
    QVERIFY(open);
    QCOMPARE(s.app().report_window(), open.data());
    QVERIFY(open->isVisible());
    QCOMPARE(open->text_of("patient_name_line"), name);
    QCOMPARE(s.asked(kUnsaved), 0);
    QCOMPARE(e2e::stored_patient_name(record), QStringLiteral("<no record>"));
    open->close();
  }

  // Every way the clinician or the program closes the report or its follow-up sheet, crossed
  // with what was typed: not saved, saved, nothing. Typed data not saved is asked about once,
  // in the words the program uses when it closes the report itself, and the answer is kept
  // (NO closes and files nothing); saved or untyped data asks nothing about typed data. The
  // boxes are compared whole, in order.
  void everyCloseAsksOnceAboutTypedData_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");  // "unsaved", "saved", "none"
    QTest::addColumn<int>("answer");     // to the typed-data question: 1 YES, 2 NO, 0 no answer
    for (const char* way : {"report Escape", "report Close", "report close box", "sheet Escape",
                            "sheet Close", "program exit"})
      for (const char* typed : {"unsaved", "saved", "none"})
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(way, typed)))
            << QString::fromLatin1(way) << QString::fromLatin1(typed) << 2;
    QTest::newRow("report Escape, unsaved, YES") << "report Escape" << "unsaved" << 1;
    QTest::newRow("report Close, unsaved, no answer") << "report Close" << "unsaved" << 0;
    QTest::newRow("sheet Close, unsaved, YES") << "sheet Close" << "unsaved" << 1;
    QTest::newRow("sheet Escape, unsaved, no answer") << "sheet Escape" << "unsaved" << 0;
  }
  void everyCloseAsksOnceAboutTypedData() {
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    const QString implant = QStringLiteral("Marvik-DR+ #K 4660");  // as the main window names it
    const QString report_q = QStringLiteral("The report is closing. The patient data typed in the "
                                            "report of %1 has not been saved.\r\nSave it to the "
                                            "record of %1?").arg(implant);
    const QString sheet_q = QStringLiteral("The follow-up sheet is closing. The contact data typed "
                                           "in the follow-up sheet of %1 has not been saved.\r\n"
                                           "Save it to the follow-up record of %1? No visit is "
                                           "counted.").arg(implant);
    const QString exit_q = QStringLiteral("The program is closing. The patient data typed in the "
                                          "report of %1 has not been saved.\r\nSave it to the "
                                          "record of %1?").arg(implant);
    const QString save_q = QStringLiteral("Do you want to save parameters ?");
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started_and_interrogated(28));
    s.box.answer("save parameters", {2});
    s.box.answer(kUnsaved, {answer});
    const QString record = record_of(s.st(), ".imd");
    const QString contacts = record_of(s.st(), ".flp");
    s.app().open_report();
    QPointer<ReportWindow> r = s.app().report_window();
    QVERIFY(r && r->isVisible());
    const bool sheet = way.startsWith(u"sheet");
    const bool unsaved = typed == u"unsaved";
    if (!sheet && typed != u"none") {
      r->findChild<QLineEdit*>("patient_name_line")->setText(kTyped);
      if (typed == u"saved") QVERIFY(r->on_save_record_clicked());
    }
    s.box.asked.clear();

    QStringList expected;
    bool stays = false;
    if (sheet) {
      bool ran = false;
      QTimer::singleShot(0, r, [&] {
        QPointer<FollowupWindow> f = qobject_cast<FollowupWindow*>(blocking::top());
        QVERIFY(f);
        if (typed != u"none") {
          f->findChild<QLineEdit*>("patient_id_box")->setText(e2e::kTypedPatientId);
          if (typed == u"saved") QVERIFY(f->save_contacts_only());
        }
        s.box.asked.clear();
        if (way == u"sheet Escape")
          QTest::keyClick(f, Qt::Key_Escape);
        else
          for (QAction* a : f->findChild<QToolBar*>("followup_tool_bar")->actions())
            if (a->text() == u"Close") a->trigger();
        if (unsaved) expected << sheet_q;
        stays = unsaved && answer == 0;
        QCOMPARE(f && f->isVisible(), stays);
        if (f && f->isVisible()) f->close_without_asking();
        ran = true;
      });
      report_command(r, QStringLiteral("Follow-Up"))->trigger();
      QVERIFY(ran);
      QVERIFY(r && r->isVisible());  // the sheet closes alone
      const auto stored = e2e::stored_contacts(contacts);
      QCOMPARE(stored && stored->patient_id == e2e::kTypedPatientId, typed == u"saved" || (unsaved && answer == 1));
      if (stored) QCOMPARE(stored->saves, 0);
      r->close_by_program(ReportCloseCause::other_implant);
    } else if (way == u"program exit") {
      s.w().close();
      // The typed data is asked about once; the save question is asked only without it.
      expected << (unsaved ? exit_q : save_q);
      if (typed == u"saved") expected.clear();
      QTRY_VERIFY_WITH_TIMEOUT(!s.w().isVisible(), kLoadedWaitMs);
    } else {
      if (way == u"report Escape")
        QTest::keyClick(r, Qt::Key_Escape);
      else if (way == u"report Close")
        report_command(r, QStringLiteral("Close"))->trigger();
      else
        r->close();  // the close box
      if (unsaved) expected << report_q;
      stays = unsaved && answer == 0;
      QCOMPARE(r && r->isVisible(), stays);
      if (!sheet)
        QCOMPARE(e2e::stored_patient_name(record),
                 typed == u"saved" || (unsaved && answer == 1) ? kTyped : QStringLiteral("<no record>"));
      if (stays) {
        QCOMPARE(r->text_of("patient_name_line"), kTyped);
        r->close_by_program(ReportCloseCause::other_implant, false);
        expected << QString(report_q).replace(QStringLiteral("The report is closing."),
                                              QStringLiteral("Another pacemaker has been read."));
      }
    }
    QStringList asked;
    for (const MessageRequest& q : s.box.asked) asked << QString::fromStdString(q.text);
    QCOMPARE(asked, expected);
  }

  // A report saved is the report of the implant it was saved for: after another implant is read
  // (by the button or the wand's key) the close asks about the new one's parameters, the whole
  // question; the same implant read again is still the one whose report was saved.
  void aSavedReportIsThatImplantsOwn_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::addColumn<bool>("by_key");
    QTest::addColumn<bool>("asked");
    QTest::newRow("another implant, Interrogate") << 16 << 4660 << false << true;
    QTest::newRow("another implant, the wand's key") << 16 << 4660 << true << true;
    QTest::newRow("another serial number, Interrogate") << 28 << 4661 << false << true;
    QTest::newRow("the same implant again") << 28 << 4660 << false << false;
  }
  void aSavedReportIsThatImplantsOwn() {
    QFETCH(int, family);
    QFETCH(int, serial);
    QFETCH(bool, by_key);
    QFETCH(bool, asked);
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started_and_interrogated(28));
    s.box.answer("save parameters", {2});
    QPointer<ReportWindow> r = report_with_name(s);
    QVERIFY(r);
    QVERIFY(r->on_save_record_clicked());
    r->close();
    QTRY_VERIFY_WITH_TIMEOUT(!report_open(s), kLoadedWaitMs);
    if (family != 28 || serial != 4660) QVERIFY(e2e::put_implant(s.sim(), family, serial));
    QVERIFY(e2e::read_by(s, family, serial, by_key));
    s.box.asked.clear();
    s.w().close();
    QTRY_VERIFY_WITH_TIMEOUT(!s.w().isVisible(), kLoadedWaitMs);
    QStringList questions;
    for (const MessageRequest& q : s.box.asked) questions << QString::fromStdString(q.text);
    QCOMPARE(questions, asked ? QStringList{QStringLiteral("Do you want to save parameters ?")} : QStringList{});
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
      QPointer<FollowupWindow> sheet = qobject_cast<FollowupWindow*>(blocking::top());
      QVERIFY(sheet);
      sheet->findChild<QLineEdit*>("patient_id_box")->setText(e2e::kTypedPatientId);
      sheet->findChild<QLineEdit*>("cell_phone_box")->setText(e2e::kTypedCellPhone);
      QVERIFY(e2e::put_implant(s.sim(), 16, 4660));
      QVERIFY(e2e::control(s.sim(), "key interrogate"));
      QTRY_VERIFY_WITH_TIMEOUT(s.st().model_code == 16 && !s.st().command_running, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(!sheet || !sheet->isVisible(), kLoadedWaitMs);
      read = true;
    });
    report_command(r, QStringLiteral("Follow-Up"))->trigger();
    QVERIFY(read);
    QTRY_VERIFY_WITH_TIMEOUT(!report_open(s), kLoadedWaitMs);
    QCOMPARE(s.asked(kUnsaved), 1);
    QVERIFY2(QString::fromStdString(s.box.asked.back().text).contains(said),
             s.box.asked.back().text.c_str());
    const QString filed = e2e::typed_contacts_filed(contacts, answer == 1);
    QVERIFY2(filed.isEmpty(), qPrintable(filed));
    QCOMPARE(e2e::stored_patient_name(record),
             name_too && answer == 1 ? kTyped : QStringLiteral("<no record>"));
    // Nothing of it reaches the implant now in hand.
    const auto now = e2e::stored_contacts(record_of(s.st(), ".flp"));
    QVERIFY(!now || now->patient_id.isEmpty());
  }
};

QTEST_MAIN(ReportClosing)
#include "qtest_report_closing_sim.moc"
