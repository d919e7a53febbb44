// The patient report and the follow-up sheet built through the real windows after an
// interrogation and a statistics read against the simulated interface, for one family of every
// group; the written PDFs checked as their readers' tools see them.

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <deque>

#include "../wait_bound.h"
#include "../reports/pdf_layout.h"
#include "../sim/sim_fixture.h"
#include "app/wiring/programmer_app.h"
#include "common/families.h"
#include "common/message_box.h"
#include "logs/log_paths.h"
#include "mainwin/flat_button.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_services.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
#include "scripted_save_dialog.h"

namespace {

// The words of the pacemaker table's row whose label is label, in the value column's halves
// (two chambers) or whole (one chamber).
struct Columns {
  QString ra, rv, whole;
};

Columns row_values(const PdfLayout& l, const QString& label) {
  const double W = 595.28, x = W / 15, c = W / 4.8, half = W / 9.6;
  for (const PdfWord& w : l.words) {
    if (w.page != 0 || !label.startsWith(w.text) || w.x0 < x || w.x1 > x + c) continue;
    const double y0 = w.y0 - 3, y1 = w.y1 + 3;
    return Columns{l.at(0, x + c, x + c + half, y0, y1), l.at(0, x + c + half, x + 2 * c, y0, y1),
                   l.at(0, x + c, x + 2 * c, y0, y1)};
  }
  return {};
}

}  // namespace

class ReportSim : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir data_;

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
  }

  // Each row in a log tree of its own: families of one folder share default serial numbers.
  void init() {
    QDir(log_root()).removeRecursively();
    create_family_folders();
  }

  void reportAndFollowupOfEveryGroup_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("two");
    QTest::newRow("single chamber 9") << 9 << false;
    QTest::newRow("dual chamber 5") << 5 << true;
    QTest::newRow("dual chamber 12") << 12 << true;
    QTest::newRow("single rate responsive 25") << 25 << false;
    QTest::newRow("plus single 16") << 16 << false;
    QTest::newRow("plus dual 28") << 28 << true;
  }

  void reportAndFollowupOfEveryGroup() {
    QFETCH(int, family);
    QFETCH(bool, two);
    RunningSim sim(options_for(family, 4660), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(sim.device()));
    ScriptedMessageBox box;
    e2e::ScriptedSaveDialog dialog;
    set_report_save_dialog(&dialog);
    const QString out = data_.path() + QStringLiteral("/out%1").arg(family);
    QVERIFY(QDir().mkpath(out));
    {
      ProgrammerApp app([] { return std::vector<PortEntry>{}; });
      set_message_box(&box);
      app.start();
      MainWindow& w = app.window();
      QTRY_VERIFY_WITH_TIMEOUT(app.state().link_seen, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(w.command_button(Ctl::interrogate_button)->isEnabled(), kLoadedWaitMs);
      // The splash, when it goes, leaves the implant commands off: it must be gone before an
      // interrogation turns them on.
      QTRY_VERIFY_WITH_TIMEOUT(!app.splash()->isVisible(), kLoadedWaitMs);
      QTest::mouseClick(w.command_button(Ctl::interrogate_button), Qt::LeftButton);
      QTRY_COMPARE_WITH_TIMEOUT(app.state().model_code, family, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(w.command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
      // The interrogation's own notices are the decoder's (family 9's stored image holds a
      // value outside its list); from here on, the statistics, the report and the sheet raise
      // none.
      box.asked.clear();

      // The statistics read, through the statistics window.
      w.action(CommandStates::toolbar(6))->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(app.stats_window_open(), kLoadedWaitMs);
      if (auto* plus = w.findChild<FstatNWindow*>()) {
        for (int tab : {0, 2, 4, 6, 7, 8}) {
          if (!plus->tabs()->isTabVisible(tab)) continue;
          // The impedance trend is read only with lead monitoring on (the window says so).
          if (tab == 4 && app.state().par.ldmon_only_on != 1) continue;
          plus->tabs()->setCurrentIndex(tab);
          plus->read();
          QTRY_VERIFY_WITH_TIMEOUT(!plus->busy(), kLoadedWaitMs);
        }
        plus->close();
      } else {
        auto* older = w.findChild<FstatWindow*>();
        QVERIFY(older);
        if (older->busy()) QTRY_VERIFY_WITH_TIMEOUT(!older->busy(), kLoadedWaitMs);
        older->read();
        QTRY_VERIFY_WITH_TIMEOUT(!older->busy(), kLoadedWaitMs);
        older->close();
      }
      QVERIFY2(box.asked.empty(), box.asked.empty() ? "" : box.asked[0].text.c_str());

      // What the main window shows: the oracle of every programmed value.
      const PanelModel& pm = w.view().panel;
      const auto cap = [&](Ctl c) { return pm[c].caption.trimmed(); };

      // The report, through its window.
      app.open_report();
      ReportWindow* report = app.report_window();
      QVERIFY(report && report->isVisible());
      report->findChild<QLineEdit*>("patient_name_line")->setText("Ada Lovelace");
      const QString pdf = out + "/report.pdf";
      dialog.answers = {pdf};
      QVERIFY(report->on_save_pdf_clicked());
      QVERIFY2(box.asked.empty(), box.asked.empty() ? "" : box.asked[0].text.c_str());

      int rc = -1;
      const QByteArray check = pdf_tool("qpdf", {"--check", pdf}, &rc);
      QVERIFY2(rc == 0, check.constData());
      const QString fonts = QString::fromUtf8(pdf_tool("pdffonts", {pdf}, &rc));
      QCOMPARE(rc, 0);
      QVERIFY(fonts.contains("Helvetica"));
      const PdfLayout l = pdf_layout(pdf);
      QCOMPARE(l.outside(), QStringList());
      const bool plus = is_plus_family(family);
      const QString page1 = l.page_text(0);
      QVERIFY(page1.contains(cap(Ctl::rate_bpm_button)));
      QVERIFY(page1.contains(cap(Ctl::mode_button)));
      QVERIFY(l.text().contains("STATISTICS COUNTS"));
      struct Row { const char* label; const char* cell; Ctl a, v; };
      const Row rows[] = {
          {"Amplitude:", "caption_cell(3)", Ctl::amplitude_button, Ctl::ventricular_amplitude_button},
          {"Pulse Width:", "caption_cell(4)", Ctl::pulse_width_button, Ctl::ventricular_pulse_width_button},
          {"Sensitivity:", "caption_cell(5)", Ctl::sensitivity_button, Ctl::ventricular_sensitivity_button},
          {"Refractory:", "caption_cell(6)", Ctl::refractory_button, Ctl::ventricular_refractory_button}};
      if (plus) {
        // Page 1 copies the report window: its own captions, each value beside its caption in
        // its chamber's column, no two texts over each other, and no logo.
        QCOMPARE(l.overlapping(), QStringList());
        QVERIFY(l.images.empty());
        for (const char* caption : {"LEADS DATA", "PACEMAKER DATA", "Ada Lovelace"})
          QVERIFY2(page1.contains(caption), caption);
        for (const Row& r : rows) {
          const QStringList after = l.beside(0, report->text_of(r.cell));
          QVERIFY2(!after.isEmpty(), r.cell);
          if (two) {
            QCOMPARE(after.value(0), cap(r.a));
            QCOMPARE(after.value(1), cap(r.v));
          } else {
            const bool v_buttons = !cap(Ctl::mode_button).startsWith('A');
            QCOMPARE(after.value(0), cap(v_buttons ? r.v : r.a));
          }
        }
        if (two) {
          QVERIFY(page1.contains(cap(Ctl::upper_rate_button)));
          QVERIFY(page1.contains(cap(Ctl::paced_av_delay_button)));
        } else {
          // One column, headed in the window and on the page by the chamber the mode paces.
          const QString mode = cap(Ctl::mode_button);
          const QString heading = mode.startsWith('A') || mode == "OAO"
                                      ? QStringLiteral("Right Atrium (RA)")
                                      : QStringLiteral("Right Ventricle (RV)");
          QCOMPARE(report->text_of("lblRA"), heading);
          QVERIFY(report->findChild<QLabel*>("lblRA")->isVisible());
          QVERIFY(!report->findChild<QLabel*>("lblRV")->isVisible());
          // The leads grid heads both chambers; the parameter grid only the paced one.
          QCOMPARE(page1.count(heading), 2);
          QCOMPARE(page1.count("Right"), 3);
        }
      } else {
        QVERIFY(l.images.size() >= 1);  // the logo
        QVERIFY(QString::fromUtf8(pdf_tool("pdfimages", {"-list", pdf})).contains("jpeg"));
        for (const char* caption : {"Patient Name:", "Doctor Name:", "Address:", "LEADS DATA",
                                    "Impedance:", "Serial Number:", "PACEMAKER DATA", "Battery:",
                                    "Rate:", "Mode:", "Amplitude:", "Sensitivity:", "Refractory:",
                                    "Ada Lovelace"})
          QVERIFY2(page1.contains(caption), caption);
        for (const Row& r : rows) {
          const Columns c = row_values(l, QString::fromLatin1(r.label));
          if (two) {
            QCOMPARE(c.ra, cap(r.a));
            QCOMPARE(c.rv, cap(r.v));
          } else {
            // One chamber: the older families keep the values on the first buttons whatever
            // the chamber.
            QCOMPARE(c.whole, cap(r.a));
          }
        }
        if (two) {
          QVERIFY(page1.contains(cap(Ctl::upper_rate_button)));   // upper rate
          QVERIFY(page1.contains(cap(Ctl::paced_av_delay_button)));   // paced AV delay
        }
        if (!two) {
          // The chamber heading names the paced chamber.
          const QString mode = cap(Ctl::mode_button);
          QVERIFY(page1.contains(mode.startsWith('A') ? " RA " : " RV "));
        }
      }
      if (family == 28) {
        // The implant's ventricular sensitivity in the ventricle's column.
        QCOMPARE(l.beside(0, report->text_of("caption_cell(5)")).value(1), QString("1.5 mV"));
      }

      // The follow-up sheet of this visit, through its window.
      FollowupWindow f(report->implant(), report->implant_file(), *report, report->context().main,
                       report->context().files);
      if (two) {
        QCOMPARE(f.text_of("ra_amplitude_value"), cap(Ctl::amplitude_button));
        QCOMPARE(f.text_of("rv_amplitude_value"), cap(Ctl::ventricular_amplitude_button));
        QCOMPARE(f.text_of("ra_sensitivity_value"), cap(Ctl::sensitivity_button));
        QCOMPARE(f.text_of("rv_sensitivity_value"), cap(Ctl::ventricular_sensitivity_button));
      }
      const QString sheet = out + "/followup.pdf";
      dialog.answers = {sheet};
      QVERIFY(f.save_followup_pdf());
      QVERIFY2(box.asked.empty(), box.asked.empty() ? "" : box.asked[0].text.c_str());
      pdf_tool("qpdf", {"--check", sheet}, &rc);
      QCOMPARE(rc, 0);
      const PdfLayout fl = pdf_layout(sheet);
      QCOMPARE(fl.outside(), QStringList());
      QCOMPARE(fl.images.size(), std::size_t(1));
      for (const char* caption : {"PACEMAKER INTERROGATION", "Voltage:", "Adjustments:"})
        QVERIFY2(fl.text().contains(caption), caption);
      // The programmed amplitude as the panel shows it, followed by the cell's stop.
      const QString amplitude =
          cap(family == 16 ? Ctl::ventricular_amplitude_button : Ctl::amplitude_button);
      QVERIFY2(fl.text().contains(amplitude + "."), qPrintable(amplitude));
      QVERIFY(app.state().is_report_saved);
      QVERIFY(box.asked.empty());

      if (qEnvironmentVariableIsSet("PM_REPORT_OUT")) {
        const QString keep = qEnvironmentVariable("PM_REPORT_OUT");
        QDir().mkpath(keep);
        QFile::copy(pdf, keep + QStringLiteral("/report_%1.pdf").arg(family));
        QFile::copy(sheet, keep + QStringLiteral("/followup_%1.pdf").arg(family));
      }
      report->close();
      box.answers = {2, 2, 2};
      w.close();
    }
    set_message_box(nullptr);
    set_report_save_dialog(nullptr);
    qunsetenv("PROGRAMMER_PORT");
  }
};

QTEST_MAIN(ReportSim)
#include "qtest_report_sim.moc"
