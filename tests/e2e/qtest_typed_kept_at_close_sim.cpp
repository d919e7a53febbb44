// What was typed or saved for an implant stays bound to it until the program closes, through the
// real program against the simulated interface:
// - data typed in the report (a name) and its follow-up sheet (contacts), kept after Escape to the
//   question another implant's read asked: the program's close asks about it with its implant
//   named; YES files it in that implant's records (no visit counted), NO files nothing, Escape
//   keeps the program open and the close asks again;
// - a report saved before an urgent set replaced the same implant's values documents values it no
//   longer holds: the close asks whether to save the parameters;
// - while another implant named under the wand could not be read, the title names no patient.
// The records on disk are read by the test's own reader; the boxes' texts whole.

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app_on_sim.h"
#include "common/ui/blocking_windows.h"
#include "document_bench.h"
#include "logs/implant_file.h"
#include "record_readers.h"
#include "report_on_sim.h"
#include "reports/patient_record.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_window.h"
#include "urgent_checks.h"

namespace {

const QString kTyped = QStringLiteral("Ada Lovelace");
const QString kSaveAsked = QStringLiteral("Do you want to save parameters ?");
constexpr const char* kUnsaved = "not been saved";

enum class Typed { name, contacts, both };
enum class Urgent { toolbar, tools_menu, interface_key };

using e2e::record_of;
using e2e::report_command;
using e2e::report_open;

}  // namespace

Q_DECLARE_METATYPE(Typed)
Q_DECLARE_METATYPE(Urgent)

class TypedKeptAtClose : public QObject {
  Q_OBJECT
  e2e::DocumentBench bench_;

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { e2e::fresh_log_tree(); }

  void keptTypedDataIsAskedAboutAtTheClose_data() {
    QTest::addColumn<Typed>("typed");
    QTest::addColumn<int>("answer");  // to the close's question: 1 YES, 2 NO, 0 Escape
    const std::pair<Typed, const char*> typed[] = {
        {Typed::name, "a name"}, {Typed::contacts, "contacts"}, {Typed::both, "a name and contacts"}};
    for (const auto& [t, tn] : typed)
      for (const auto& [answer, said] : {std::pair{1, "YES"}, {2, "NO"}, {0, "Escape"}})
        QTest::addRow("%s, %s", tn, said) << t << answer;
  }

  void keptTypedDataIsAskedAboutAtTheClose() {
    QFETCH(Typed, typed);
    QFETCH(int, answer);
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started_and_interrogated(28));
    // As the main window names the implant the data is typed for.
    const QString implant =
        s.panel()[Ctl::model_label].caption.trimmed() + " #" + s.panel()[Ctl::serial_label].caption.trimmed();
    const QString record = record_of(s.st(), ".imd");
    const QString contacts = record_of(s.st(), ".flp");
    const bool name = typed != Typed::contacts, sheet = typed != Typed::name;
    // Escape to the question the other implant's read asks; then the close's answer.
    s.box.answer(kUnsaved, {0, answer});
    s.box.answer("save parameters", {2});

    s.app().open_report();
    QPointer<ReportWindow> r = s.app().report_window();
    QVERIFY(r);
    if (name) r->findChild<QLineEdit*>("patient_name_line")->setText(kTyped);
    bool read = false;
    const auto read_other = [&] {
      QVERIFY(e2e::put_implant(s.sim(), 16, 4660));
      QVERIFY(e2e::control(s.sim(), "key interrogate"));
      QTRY_VERIFY_WITH_TIMEOUT(s.st().model_code == 16 && !s.st().command_running, kLoadedWaitMs);
      read = true;
    };
    if (sheet) {
      QTimer::singleShot(0, r, [&] {
        QPointer<FollowupWindow> f = qobject_cast<FollowupWindow*>(blocking::top());
        QVERIFY(f);
        f->findChild<QLineEdit*>("patient_id_box")->setText(e2e::kTypedPatientId);
        f->findChild<QLineEdit*>("cell_phone_box")->setText(e2e::kTypedCellPhone);
        read_other();
        QTRY_VERIFY_WITH_TIMEOUT(!f || !f->isVisible(), kLoadedWaitMs);
      });
      report_command(r, QStringLiteral("Follow-Up"))->trigger();
    } else {
      read_other();
    }
    QVERIFY(read);
    QTRY_VERIFY_WITH_TIMEOUT(!report_open(s), kLoadedWaitMs);
    QCOMPARE(s.asked(kUnsaved), 1);

    // The close: the parameters of the implant in hand, then what was kept for the one before.
    s.box.asked.clear();
    s.w().close();
    QVERIFY(e2e::loop_turns());
    const QString what = typed == Typed::both
                             ? QStringLiteral("The patient data typed in the report of %1 and the contact data of its "
                                              "follow-up sheet have not been saved.\r\nSave them to the records of "
                                              "%1? No visit is counted.")
                             : typed == Typed::name
                                   ? QStringLiteral("The patient data typed in the report of %1 has not been saved.\r\n"
                                                    "Save it to the record of %1?")
                                   : QStringLiteral("The contact data typed in the follow-up sheet of %1 has not been "
                                                    "saved.\r\nSave it to the follow-up record of %1? No visit is "
                                                    "counted.");
    const QString close_question = QStringLiteral("The program is closing. ") + what.arg(implant);
    QCOMPARE(e2e::box_texts(s), (QStringList{kSaveAsked, close_question}));
    if (answer == 0) {
      // The program stays with what was kept; the next close asks again.
      QVERIFY(s.w().isVisible());
      s.box.answer(kUnsaved, {2});
      s.box.asked.clear();
      s.w().close();
      QVERIFY(e2e::loop_turns());
      QCOMPARE(e2e::box_texts(s), (QStringList{kSaveAsked, close_question}));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!s.w().isVisible(), kLoadedWaitMs);

    // Filed in the records of the implant it was typed for on YES only, and no visit counted.
    QCOMPARE(e2e::stored_patient_name(record), answer == 1 && name ? kTyped : QStringLiteral("<no record>"));
    const QString filed = e2e::typed_contacts_filed(contacts, answer == 1 && sheet);
    QVERIFY2(filed.isEmpty(), qPrintable(filed));
  }

  // Contacts typed in the sheet and kept after Escape come back when the sheet of that implant
  // opens again, still not saved.
  void keptContactsComeBackInTheSheet() {
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started_and_interrogated(28));
    s.box.answer(kUnsaved, {0});
    s.box.answer("save parameters", {2});
    s.app().open_report();
    QPointer<ReportWindow> r = s.app().report_window();
    QVERIFY(r);
    QTimer::singleShot(0, r, [&] {
      QPointer<FollowupWindow> f = qobject_cast<FollowupWindow*>(blocking::top());
      QVERIFY(f);
      f->findChild<QLineEdit*>("cell_phone_box")->setText(e2e::kTypedCellPhone);
      QVERIFY(e2e::put_implant(s.sim(), 16, 4660));
      QVERIFY(e2e::control(s.sim(), "key interrogate"));
      QTRY_VERIFY_WITH_TIMEOUT(s.st().model_code == 16 && !s.st().command_running, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(!f || !f->isVisible(), kLoadedWaitMs);
    });
    report_command(r, QStringLiteral("Follow-Up"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!report_open(s), kLoadedWaitMs);
    // The implant it was typed for, read again: its sheet shows the contacts again.
    QVERIFY(e2e::put_implant(s.sim(), 28, 4660));
    QVERIFY(s.interrogate(28, 4660));
    s.app().open_report();
    r = s.app().report_window();
    QVERIFY(r);
    QString shown;
    bool unsaved = false;
    QTimer::singleShot(0, r, [&] {
      QPointer<FollowupWindow> f = qobject_cast<FollowupWindow*>(blocking::top());
      QVERIFY(f);
      shown = f->text_of(QStringLiteral("cell_phone_box"));
      unsaved = f->contacts_unsaved();
      f->close_without_asking();
    });
    report_command(r, QStringLiteral("Follow-Up"))->trigger();
    QCOMPARE(shown, e2e::kTypedCellPhone);
    QVERIFY(unsaved);
    s.box.answer(kUnsaved, {2});
    r->close();
  }

  // A report saved, then an urgent set the same implant took (by the toolbar's Urgent, the Tools
  // menu's, or the interface's own key): the saved report no longer documents what the implant
  // holds, and the close asks about the parameters.
  void aSavedReportCountsOnlyWhileTheImplantHoldsItsValues_data() {
    QTest::addColumn<Urgent>("urgent");
    QTest::newRow("toolbar Urgent") << Urgent::toolbar;
    QTest::newRow("Tools menu Urgent") << Urgent::tools_menu;
    QTest::newRow("interface urgent key") << Urgent::interface_key;
  }
  void aSavedReportCountsOnlyWhileTheImplantHoldsItsValues() {
    QFETCH(Urgent, urgent);
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started());
    // A rate other than the safe set's (element 28, bits 6..0: 30 + 2 x index bpm).
    QVERIFY(e2e::put_implant(s.sim(), 28, 4660, {{28, 0x80, 20}}));
    QVERIFY(s.interrogate(28, 4660));
    s.box.answer("save parameters", {2});
    s.app().open_report();
    QPointer<ReportWindow> r = s.app().report_window();
    QVERIFY(r);
    bench_.dialog.answers = {bench_.out.path() + QStringLiteral("/saved%1.pdf").arg(int(urgent))};
    QVERIFY(r->on_save_pdf_clicked());
    r->close();
    QTRY_VERIFY_WITH_TIMEOUT(!report_open(s), kLoadedWaitMs);
    const std::vector<int> saved_image = e2e::sim_image(s.sim());

    const int reads = e2e::count_of(s.sim().log_text(), "rx 01 ");
    switch (urgent) {
      case Urgent::toolbar: e2e::click(e2e::toolbar_button(s.w(), 12)); break;
      case Urgent::tools_menu: s.w().action(QStringLiteral("ugp"))->trigger(); break;
      case Urgent::interface_key: QVERIFY(e2e::control(s.sim(), "urgent-key")); break;
    }
    // Its read after the set, ended.
    QTRY_VERIFY_WITH_TIMEOUT(e2e::count_of(s.sim().log_text(), "rx 01 ") > reads && !s.st().command_running &&
                                 !s.st().urgent_waits,
                             kLoadedWaitMs);
    QVERIFY(s.settled());
    QCOMPARE(s.st().serial_no, 4660);
    QVERIFY(e2e::sim_image(s.sim()) != saved_image);

    s.box.asked.clear();
    s.w().close();
    QTRY_VERIFY_WITH_TIMEOUT(!s.w().isVisible(), kLoadedWaitMs);
    QCOMPARE(e2e::box_texts(s), QStringList{kSaveAsked});
  }

  // The patient's name in the title is the implant in hand's: once another implant named under
  // the wand could not be read, no implant is in hand, and the title names no patient.
  void theTitleNamesNoPatientWhileAnotherImplantIsUnread() {
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started());
    QVERIFY(s.interrogate(28, 4660));
    {
      ProgramState names = s.st();
      ImplantFile files;
      PatientRecord rec;
      rec[PatientRecord::PatientName] = kTyped;
      QVERIFY(save_patient_record(names, files, rec, false));
    }
    // Read again: the title names the patient of the record.
    QVERIFY(s.interrogate(28, 4660));
    QVERIFY2(s.w().windowTitle().endsWith(QStringLiteral(" - ") + kTyped), qPrintable(s.w().windowTitle()));
    // Another implant under the wand: the read is refused, the identification names it, the two
    // handshake steps pass, and the reply of its values is lost.
    s.box.answer("could not be read", {2});
    QVERIFY(e2e::put_implant(s.sim(), 21, 100));
    QVERIFY(e2e::control(s.sim(), "drop-reply-after 4"));
    QTest::mouseClick(s.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(s.st().in_hand_ended_by.has_value() && !s.st().command_running, kLoadedWaitMs);
    QVERIFY(s.settled());
    QVERIFY2(!s.w().windowTitle().contains(kTyped), qPrintable(s.w().windowTitle()));
  }
};

QTEST_MAIN(TypedKeptAtClose)
#include "qtest_typed_kept_at_close_sim.moc"
