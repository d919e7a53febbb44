// The follow-up sheet open over the report while the wand's program key sends an edit made
// before: the sheet, like the report under it, shows and prints what the implant holds after it,
// never the values or the notice of before. The panel's captions of the edit and of the value it
// replaced are the oracle; the sheet's PDF is read with pdftotext.

#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include "../reports/pdf_layout.h"
#include "app_on_sim.h"
#include "logs/implant_file.h"
#include "reports/patient_record.h"
#include "reports/report_window_logic.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_services.h"
#include "reports/ui/report_window.h"
#include "document_bench.h"

namespace {

// What the sheet showed and printed, read while it was open.
struct SheetSeen {
  bool opened = false;
  QString amplitude_before, notice_before;
  bool command_ended = false;
  QString amplitude_after, notice_after, life_after, report_life_after;
  QString pdf_text;
};

}  // namespace

class FollowupSheetFollows : public QObject {
  Q_OBJECT
  e2e::DocumentBench bench_;

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }

  // An edit of the ventricular amplitude waits; the clinician opens the report and its sheet,
  // then presses the wand's program key. The implant takes the edit, or the programming gets no
  // answer (the implant away, Cancel to Retry).
  void sheetShowsWhatTheImplantHoldsAfterTheWandsProgramKey_data() {
    QTest::addColumn<bool>("answered");
    QTest::newRow("programmed") << true;
    QTest::newRow("programming unanswered") << false;
  }
  void sheetShowsWhatTheImplantHoldsAfterTheWandsProgramKey() {
    QFETCH(bool, answered);
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started_and_interrogated(28));
    const QString held = s.caption(Ctl::ventricular_amplitude_button).trimmed();
    s.st().par.amp_v_idx -= 3;
    s.w().update_screen();
    const QString edited = s.caption(Ctl::ventricular_amplitude_button).trimmed();
    QVERIFY(edited != held);

    // The implant's patient data, saved at an earlier visit: the sheet is made from it.
    {
      ProgramState names = s.st();
      ImplantFile files;
      PatientRecord rec;
      rec[PatientRecord::PatientName] = QStringLiteral("Anna Berg");
      QVERIFY(save_patient_record(names, files, rec, false));
    }
    s.app().open_report();
    ReportWindow* r = s.app().report_window();
    QVERIFY(r && r->isVisible());
    SheetSeen seen;
    const QString pdf = bench_.out.path() + QStringLiteral("/sheet%1.pdf").arg(answered);
    QTimer::singleShot(0, r, [&] {
      auto* sheet = r->findChild<FollowupWindow*>();
      if (!sheet) return;
      seen.opened = true;
      seen.amplitude_before = sheet->text_of("rv_amplitude_value").trimmed();
      seen.notice_before = sheet->text_of("implant_values_notice");
      if (!answered) {
        e2e::control(s.sim(), "implant off");
        s.box.answer("may hold", {2});
      }
      e2e::control(s.sim(), "key program");
      seen.command_ended = QTest::qWaitFor(
          [&] {
            return !s.st().command_running &&
                   (answered ? !s.st().params_changed : s.asked("may hold") > 0);
          },
          kLoadedWaitMs);
      if (!answered) e2e::control(s.sim(), "implant on");
      seen.amplitude_after = sheet->text_of("rv_amplitude_value").trimmed();
      seen.notice_after = sheet->text_of("implant_values_notice");
      seen.life_after = sheet->text_of("battery_life_value");
      seen.report_life_after = r->text_of("life_value_label");
      bench_.dialog.answers = {pdf};
      if (sheet->save_followup_pdf()) seen.pdf_text = pdf_layout(pdf).text().simplified();
      sheet->close();
    });
    r->follow_up();

    QVERIFY(seen.opened);
    // Before the key: the implant's amplitude, and why the edit is not there.
    QCOMPARE(seen.amplitude_before, held);
    QCOMPARE(seen.notice_before, implant_values_notice(false, true));
    QVERIFY(seen.command_ended);
    QCOMPARE(s.st().implant_unconfirmed, !answered);
    // After it: what the implant holds now, said as the report says it.
    QCOMPARE(seen.amplitude_after, answered ? edited : held);
    QCOMPARE(seen.notice_after, implant_values_notice(!answered, false));
    QCOMPARE(seen.life_after, seen.report_life_after);
    QVERIFY(!seen.pdf_text.isEmpty());
    QVERIFY2(seen.pdf_text.contains(answered ? edited : held), qPrintable(seen.pdf_text));
    QCOMPARE(seen.pdf_text.contains(implant_values_notice(false, true).simplified()), false);
    QCOMPARE(seen.pdf_text.contains(implant_values_notice(true, false).simplified()), !answered);
    r->close();
  }
};

QTEST_MAIN(FollowupSheetFollows)
#include "qtest_followup_sheet_follows_sim.moc"
