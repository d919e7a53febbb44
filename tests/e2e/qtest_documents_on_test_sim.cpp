// A document says only what is true of its implant now, through the real program against the
// simulated interface: with a threshold test's End owed (its window open after two steps; an End
// refused and the implant read again; the program closed and started again, and the implant
// read), the report (its window, which its JPEG and print picture, and its PDF) and the follow-up
// sheet (its window and PDF) print a value the implant holds on test as the test's, named beside
// the value before the test, never as programmed; where the interface runs the test (no value of
// the implant is on test) they say only what holds. On family 5 the steps program the implant:
// its ventricular pulse width is decoded from the simulator's image by the test's own table (the
// low nibble of element 22, 15 minus the index of 0.122 ms steps). The PDFs are read with
// pdftotext; the report's picture through the cells it is made of.

#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "../reports/pdf_layout.h"
#include "app_on_sim.h"
#include "document_bench.h"
#include "logs/implant_file.h"
#include "reports/patient_record.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_services.h"
#include "reports/ui/report_window.h"
#include "threshold/ui/threshold_window.h"

using namespace e2e;

namespace {

enum class Owed { window_open, after_a_read, after_a_restart };

const char* name_of(Owed o) {
  switch (o) {
    case Owed::window_open: return "test window open";
    case Owed::after_a_read: return "End refused, read again";
    case Owed::after_a_restart: return "closed, started again, read";
  }
  return "";
}

constexpr int kSerial = 4660;

// The ventricular pulse width of 5 as the panel captions it, by its field in element 22.
QString pw_caption(const std::vector<int>& image) {
  const int field = element(image, 22) & 0x0F;
  return QString::number((16 - field) * 0.122, 'f', 3) + QStringLiteral(" ms");
}

bool idle(AppOnSim& a) {
  return QTest::qWaitFor([&] { return !a.st().command_running && !a.st().urgent_waits; }, kLoadedWaitMs);
}

// Prints a picture of the report into a PDF file, as the print dialog's file would.
class FilePrinter : public ReportPrinter {
 public:
  QString file;
  bool print_page(QWidget* parent, const QImage& picture, bool landscape, QString* error) override {
    QtReportPrinter p;
    p.output_file = file;
    return p.print_page(parent, picture, landscape, error);
  }
};

}  // namespace

Q_DECLARE_METATYPE(Owed)

class DocumentsOnTest : public QObject {
  Q_OBJECT
  DocumentBench bench_;

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { fresh_log_tree(); }

  void aDocumentPrintsAValueOnTestAsTheTests_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<Owed>("owed");
    for (int family : {5, 12, 28})
      for (Owed o : {Owed::window_open, Owed::after_a_read, Owed::after_a_restart})
        QTest::addRow("%d, %s", family, name_of(o)) << family << o;
  }

  void aDocumentPrintsAValueOnTestAsTheTests() {
    QFETCH(int, family);
    QFETCH(Owed, owed);
    const bool programs = family == 5;  // its steps program the implant
    RunningSim sim(options_for(family, kSerial), false);
    QVERIFY(sim.opened());
    const std::string end_refused = programs ? "refuse-next 4" : "refuse-next 6";

    auto app = std::make_unique<AppOnSim>(sim);
    app->box.answer("save parameters", {2});
    app->box.answer("Threshold Error", {2});
    QVERIFY(app->started());
    QVERIFY(app->interrogate(family, kSerial));
    const QString before = app->caption(Ctl::ventricular_pulse_width_button).trimmed();
    if (programs) QCOMPARE(before, pw_caption(sim_image(sim)));
    // The implant's patient data, saved at an earlier visit: the follow-up sheet is made from it.
    {
      ProgramState names = app->st();
      ImplantFile files;
      PatientRecord rec;
      rec[PatientRecord::PatientName] = QStringLiteral("Anna Berg");
      QVERIFY(save_patient_record(names, files, rec, false));
    }

    // Two steps of the test (on 5 its pulse width, the one it offers first).
    QVERIFY(app->toolbar(9));
    ThresholdWindow* t = app->app().threshold_window();
    QVERIFY(t);
    for (int k = 0; k < 2; ++k) {
      t->push(ThrCtl::start_button)->click();
      QVERIFY(idle(*app));
    }
    const std::vector<int> on_test = sim_image(sim);
    if (owed != Owed::window_open) {
      QVERIFY(control(sim, end_refused));
      t->push(ThrCtl::end_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !app->app().threshold_window() && idle(*app); }, kLoadedWaitMs));
    }
    if (owed == Owed::after_a_restart) {
      // The close tries the End once more, refused: it stays open; the second close goes.
      QVERIFY(control(sim, end_refused));
      app->box.when_empty = 2;
      app->w().close();
      QVERIFY(idle(*app));
      if (app->w().isVisible()) {
        QVERIFY(control(sim, end_refused));
        app->w().close();
      }
      QTRY_VERIFY_WITH_TIMEOUT(!app->w().isVisible(), kLoadedWaitMs);
      app.reset();
      QVERIFY(QTest::qWaitFor([&] { return count_of(sim.log_text(), "the client closed the device") >= 1; },
                              kLoadedWaitMs));
      app = std::make_unique<AppOnSim>(sim);
      app->box.answer("save parameters", {2});
      QVERIFY(app->started());
    }
    if (owed != Owed::window_open) QVERIFY(app->interrogate(family, kSerial));
    AppOnSim& a = *app;
    QVERIFY(a.st().thr_end_outstanding);
    // The implant holds the test's value (5), or its programmed values while the interface runs
    // the test.
    QCOMPARE(sim_image(sim), on_test);
    const QString now = pw_caption(on_test);
    if (programs) QVERIFY(now != before);

    const QString notice =
        programs ? QStringLiteral("THRESHOLD TEST NOT ENDED: the pacemaker holds test values until the "
                                  "test's End: V Pulse Width %1 test (before the test: %2)")
                       .arg(now, before)
                 : QStringLiteral("THRESHOLD TEST NOT ENDED: the pacemaker may run at the test's values "
                                  "until the test's End; shown are the values last read or programmed");

    // The report: its window's cells (what its JPEG and its print picture).
    a.app().open_report();
    QPointer<ReportWindow> r = a.app().report_window();
    QVERIFY(r && r->isVisible());
    QCOMPARE(r->text_of(QStringLiteral("implant_values_notice")), notice);
    QStringList marked;
    const ReportWindowData shown = r->window_data();
    for (const QString& cell : shown.preview.order())
      if (shown.preview.shown(cell) && shown.preview.text(cell).endsWith(QStringLiteral(" test")))
        marked << cell + " " + shown.preview.text(cell);
    QCOMPARE(marked, programs ? QStringList{QStringLiteral("value_cell(12) ") + now + " test"} : QStringList{});

    // Its PDF, JPEG and print.
    const QString stem = bench_.out.path() + QStringLiteral("/%1-%2").arg(family).arg(int(owed));
    bench_.dialog.answers = {stem + ".pdf", stem + ".jpg"};
    QVERIFY(r->on_save_pdf_clicked());
    const QString report_text = pdf_layout(stem + ".pdf").text().simplified();
    QVERIFY2(report_text.contains(notice.simplified()), qPrintable(report_text));
    QCOMPARE(report_text.contains(now + " test"), programs);
    QVERIFY(r->on_save_jpeg_clicked());
    QVERIFY(QFileInfo(stem + ".jpg").size() > 0);
    FilePrinter printer;
    printer.file = stem + "-printed.pdf";
    set_report_printer(&printer);
    const auto restore = qScopeGuard([] { set_report_printer(nullptr); });
    QVERIFY(r->on_print_clicked());
    QVERIFY(QFileInfo(printer.file).size() > 0);

    // The follow-up sheet: its notice, its cells, its PDF.
    QString sheet_notice, sheet_text;
    QStringList sheet_marked;
    bool opened = false;
    QTimer::singleShot(0, r, [&] {
      auto* sheet = r->findChild<FollowupWindow*>();
      if (!sheet) return;
      opened = true;
      sheet_notice = sheet->text_of(QStringLiteral("implant_values_notice"));
      const FollowupSheet s = sheet->sheet();
      for (const QString* v : {&s.a_amp, &s.v_amp, &s.a_sens, &s.v_sens, &s.av_delay, &s.pv_delay})
        if (v->endsWith(QStringLiteral(" test"))) sheet_marked << *v;
      bench_.dialog.answers = {stem + "-sheet.pdf"};
      if (sheet->save_followup_pdf()) sheet_text = pdf_layout(stem + "-sheet.pdf").text().simplified();
      sheet->close();
    });
    r->follow_up();
    QVERIFY(opened);
    QCOMPARE(sheet_notice, notice);
    QCOMPARE(sheet_marked, QStringList{});  // the sheet prints no pulse width
    QVERIFY2(sheet_text.contains(notice.simplified()), qPrintable(sheet_text));
    r->close();
    QTRY_VERIFY_WITH_TIMEOUT(!r, kLoadedWaitMs);
    if (ThresholdWindow* open = a.app().threshold_window()) {
      open->push(ThrCtl::end_button)->click();
      QVERIFY(idle(a));
    }
  }
};

QTEST_MAIN(DocumentsOnTest)
#include "qtest_documents_on_test_sim.moc"
