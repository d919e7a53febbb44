// A document open while the implant changes shows, when it is saved, what the implant holds then:
// the report left open (as the close's "save parameters" Yes leaves it, the program going on)
// while a threshold test steps the implant, ends the test, an urgent set goes out by the toolbar
// or by the interface's own key, or the statistics are reset; the report's PDF and the follow-up
// sheet's PDF (the sheet opened from that report) are saved after. Families 7 and 10 (the test's
// steps program the implant) and 28 (the interface runs the test). Oracles: the simulator's image
// decoded by the test's own table (the ventricular pulse width of 7 and 10, the low nibble of
// element 22: 7 counts 0.1 ms from 0.1, 10 counts 0.122 ms down from 1.464; the basic rate of 28,
// element 28 bits 6..0 in 2 bpm steps from 30; the ventricular amplitude of 7 and 10, element 28
// bit 6: 2.5 V when set), the simulator's statistics counters; the PDFs as pdftotext reads them.

#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "../reports/pdf_layout.h"
#include "app_on_sim.h"
#include "document_bench.h"
#include "logs/implant_file.h"
#include "reports/patient_record.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_window.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
#include "threshold/ui/threshold_window.h"

using namespace e2e;

namespace {

enum class Change { step, end, urgent_toolbar, urgent_key, statistics_reset };
enum class Doc { report, sheet };

const char* name_of(Change c) {
  switch (c) {
    case Change::step: return "a step";
    case Change::end: return "an End";
    case Change::urgent_toolbar: return "Urgent by the toolbar";
    case Change::urgent_key: return "the interface's urgent key";
    case Change::statistics_reset: return "a statistics reset";
  }
  return "";
}

// A serial number the family takes (10's range starts above 41000).
int serial_of(int family) { return family == 10 ? 41500 : 4660; }

bool steps_program(int family) { return family != 28; }

// What the report prints of the value the test's steps lower (7, 10: the ventricular pulse width)
// or, on 28, of its basic rate, decoded from the image.
QString pulse_width(int family, const std::vector<int>& image) {
  const int field = element(image, 22) & 0x0F;
  return family == 7 ? QString::number((field + 1) / 10.0, 'f', 1) + QStringLiteral(" ms")
                     : QString::number((16 - field) * 0.122, 'f', 3) + QStringLiteral(" ms");
}
QString rate(const std::vector<int>& image) { return QString::number(30 + 2 * (element(image, 28) & 0x7F)); }
// What the sheet prints of the ventricular amplitude of 7 and 10.
QString v_amplitude(const std::vector<int>& image) {
  return (element(image, 28) & 0x40) ? QStringLiteral("2.5") : QStringLiteral("5.0");
}

const QString kNoticeHead = QStringLiteral("THRESHOLD TEST NOT ENDED");

bool idle(AppOnSim& a) {
  return QTest::qWaitFor([&] { return !a.st().command_running && !a.st().urgent_waits; }, kLoadedWaitMs);
}

}  // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Doc)

class DocumentsFollow : public QObject {
  Q_OBJECT
  DocumentBench bench_;

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { fresh_log_tree(); }

  void aDocumentOpenShowsWhatTheImplantHoldsWhenSaved_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<Change>("change");
    QTest::addColumn<Doc>("doc");
    for (int family : {7, 10, 28})
      for (Change c : {Change::step, Change::end, Change::urgent_toolbar, Change::urgent_key,
                       Change::statistics_reset})
        for (Doc d : {Doc::report, Doc::sheet})
          QTest::addRow("%d, %s, %s", family, name_of(c), d == Doc::report ? "report" : "follow-up sheet")
              << family << c << d;
  }

  void aDocumentOpenShowsWhatTheImplantHoldsWhenSaved() {
    QFETCH(int, family);
    QFETCH(Change, change);
    QFETCH(Doc, doc);
    const int serial = serial_of(family);
    RunningSim sim(options_for(family, serial), false);
    QVERIFY(sim.opened());
    const bool urgent = change == Change::urgent_toolbar || change == Change::urgent_key;
    // Values the urgent set changes: on 7 and 10 the shortest ventricular pulse width and 2.5 V,
    // on 28 a rate of 40 bpm.
    if (urgent) {
      const std::vector<int> image = sim_image(sim);
      if (steps_program(family)) {
        const int shortest = family == 7 ? 0 : 15;
        QVERIFY(control(sim, "element 22 " + std::to_string((element(image, 22) & 0xF0) | shortest)));
        QVERIFY(control(sim, "element 28 " + std::to_string(element(image, 28) | 0x40)));
      } else {
        QVERIFY(control(sim, "element 28 " + std::to_string((element(image, 28) & 0x80) | 5)));
      }
    }
    if (change == Change::statistics_reset) QVERIFY(control(sim, "stat-counter noise 77"));

    AppOnSim a(sim);
    a.box.answer("save parameters", {2});
    a.box.answer("Threshold Error", {2});
    a.box.answer("Please confirm to reset internal counters", {1});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, serial));
    // The implant's patient data, saved at an earlier visit: the follow-up sheet is made from it.
    {
      ProgramState names = a.st();
      ImplantFile files;
      PatientRecord rec;
      rec[PatientRecord::PatientName] = QStringLiteral("Anna Berg");
      QVERIFY(save_patient_record(names, files, rec, false));
    }
    QPointer<QDialog> stats;
    if (change == Change::statistics_reset) {
      // Read, then reset from the statistics window; its read is in the log the report loads.
      QVERIFY(a.toolbar(6));
      QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open() && !a.st().command_running, kLoadedWaitMs);
      stats = a.app().stats_window();
    }

    // The report left open, the program going on: before the change; for the End, while the
    // implant is on the test's values, whose notice it shows then.
    QPointer<ReportWindow> r;
    const auto open_report = [&] {
      a.app().open_report();
      r = a.app().report_window();
      return r && r->isVisible();
    };
    if (change != Change::end) QVERIFY(open_report());

    ThresholdWindow* t = nullptr;
    if (change == Change::step || change == Change::end) {
      QVERIFY(a.toolbar(9));
      t = a.app().threshold_window();
      QVERIFY(t);
      // 7, 10: the pulse width; the second step lowers it.
      if (steps_program(family)) t->option(ThrOption::PulseWidth)->click();
      for (int k = 0; k < 2; ++k) {
        t->push(ThrCtl::start_button)->click();
        QVERIFY(idle(a));
      }
      if (change == Change::end) {
        QVERIFY(open_report());
        QVERIFY(r->text_of(QStringLiteral("implant_values_notice")).startsWith(kNoticeHead));
        t->push(ThrCtl::end_button)->click();
        QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && idle(a); }, kLoadedWaitMs));
      }
    } else if (change == Change::urgent_toolbar) {
      QVERIFY(a.toolbar(12));
      QVERIFY(idle(a));
    } else if (change == Change::urgent_key) {
      const std::size_t from = a.sim().log_text().size();
      QVERIFY(control(sim, "urgent-key"));
      // Its read after the set.
      QVERIFY(QTest::qWaitFor([&] { return a.sim().log_text().find("rx 01 ", from) != std::string::npos; },
                              kLoadedWaitMs));
      QVERIFY(idle(a));
    } else {
      if (auto* older = qobject_cast<FstatWindow*>(stats.data())) {
        older->read();
        QVERIFY(idle(a));
        older->reset();
      } else {
        auto* plus = qobject_cast<FstatNWindow*>(stats.data());
        QVERIFY(plus);
        plus->read();
        QVERIFY(idle(a));
        plus->reset();
      }
      QVERIFY(idle(a));
    }
    QVERIFY(a.settled());
    QVERIFY(r && r->isVisible());

    const std::vector<int> image = sim_image(sim);
    const bool on_test = change == Change::step;
    // The notice of values on test: on 7 and 10 the pulse width the implant holds named as the
    // test's; on 28 the interface may run the test's values.
    const QString stem = bench_.out.path() + QStringLiteral("/%1-%2-%3")
                                                 .arg(family)
                                                 .arg(int(change))
                                                 .arg(doc == Doc::report ? "report" : "sheet");
    QString text;
    if (doc == Doc::report) {
      bench_.dialog.answers = {stem + ".pdf"};
      QVERIFY(r->on_save_pdf_clicked());
      text = pdf_layout(stem + ".pdf").text().simplified();
    } else {
      bool saved = false;
      QTimer::singleShot(0, r, [&] {
        auto* sheet = r->findChild<FollowupWindow*>();
        if (!sheet) return;
        bench_.dialog.answers = {stem + ".pdf"};
        saved = sheet->save_followup_pdf();
        sheet->close();
      });
      r->follow_up();
      QVERIFY(saved);
      text = pdf_layout(stem + ".pdf").text().simplified();
    }
    QCOMPARE(text.contains(kNoticeHead), on_test);
    if (doc == Doc::report) {
      if (steps_program(family)) {
        const QString pw = pulse_width(family, image);
        QVERIFY2(text.contains(on_test ? pw + QStringLiteral(" test") : pw), qPrintable(pw + " | " + text));
        if (!on_test) QVERIFY2(!text.contains(QStringLiteral(" test ")), qPrintable(text));
      } else {
        QVERIFY2(text.contains(rate(image) + QStringLiteral(" BPM")), qPrintable(rate(image) + " | " + text));
      }
    } else if (steps_program(family)) {
      QVERIFY2(text.contains(v_amplitude(image)), qPrintable(v_amplitude(image) + " | " + text));
    }
    if (change == Change::statistics_reset) {
      // The implant's counters are cleared: the report prints none of the read before.
      QCOMPARE(sim_number(sim, "statistics", " counters "), 0);
      if (doc == Doc::report) {
        QVERIFY2(text.contains(QStringLiteral("Counters reset")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("77")), qPrintable(text));
      }
    }
    r->close();
    QTRY_VERIFY_WITH_TIMEOUT(!r, kLoadedWaitMs);
    if (stats) stats->close();
    if (ThresholdWindow* open = a.app().threshold_window()) {
      open->push(ThrCtl::end_button)->click();
      QVERIFY(idle(a));
    }
  }
};

QTEST_MAIN(DocumentsFollow)
#include "qtest_documents_follow_sim.moc"
