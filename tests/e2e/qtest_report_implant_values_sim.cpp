// The report window, its PDF, JPEG and print and the follow-up sheet show what the implant holds,
// in the sequences a clinic runs: an edit not yet programmed, a programming whose answer never
// came, another implant read while the report is open. The simulator's image of the implant,
// decoded here by the test's own table, is the oracle; the documents are read with their users'
// tools (pdftotext, djpeg, pdfimages).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "../reports/pdf_layout.h"
#include "app_on_sim.h"
#include "record_readers.h"
#include "common/families.h"
#include "logs/implant_file.h"
#include "reports/report_window_logic.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_services.h"
#include "reports/ui/report_window.h"
#include "tools/ui/longevity_window.h"
#include "document_bench.h"

namespace {

// Where a family keeps its basic rate and how the index counts (bpm = base + 2 x index).
struct RateField {
  int element, mask, base;
};
RateField rate_field(int family) {
  if (family == 25) return {25, 0xFF, 32};  // single-chamber rate responsive: whole byte
  return {28, 0x7F, 30};                     // plus families: element 28 bits 6..0
}
int implant_rate(RunningSim& sim, int family) {
  const RateField f = rate_field(family);
  return f.base + 2 * (e2e::element(e2e::sim_image(sim), f.element) & f.mask);
}

// The first whole number in a text; -1 when there is none.
int number_in(const QString& text) {
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\d+")).match(text);
  return m.hasMatch() ? m.captured(0).toInt() : -1;
}

QByteArray run(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  p.waitForFinished(30000);
  return p.readAllStandardOutput();
}

// A JPEG as djpeg decodes it (binary PPM), independent of Qt's reader.
QImage djpeg(const QString& path) {
  const QByteArray ppm = run(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), path});
  QImage img;
  img.loadFromData(ppm, "PPM");
  return img;
}

// The picture the print put on its page, as pdfimages takes it out.
QImage printed_picture(const QString& pdf, const QString& dir) {
  run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, dir + QStringLiteral("/img")});
  QImage best;
  for (const QFileInfo& f : QDir(dir).entryInfoList({QStringLiteral("img*.png")})) {
    QImage i(f.filePath());
    if (i.width() * i.height() > best.width() * best.height()) best = i;
  }
  return best;
}

// The share of a widget's area in a picture of the window (scaled to the picture) whose pixels
// match `want`. The picture is the whole client area: the page lies at its bottom, below the
// band where the toolbar stands.
double share(const QImage& picture, const QWidget* page, const QWidget* w,
             const std::function<bool(QColor)>& want) {
  if (picture.isNull() || !page || !w) return 0;
  const double sx = double(picture.width()) / page->width();
  const double band = picture.height() - page->height() * sx;
  const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
  int all = 0, hit = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const int px = int(x * sx), py = int(band + y * sx);
      if (px >= picture.width() || py >= picture.height()) continue;
      ++all;
      hit += want(picture.pixelColor(px, py));
    }
  return all ? double(hit) / all : 0;
}
bool cell_colour(QColor c) {  // the grid's caption cells, rgb(192,192,255)
  return std::abs(c.red() - 192) < 24 && std::abs(c.green() - 192) < 24 && c.blue() > 225;
}
bool notice_red(QColor c) { return c.red() > 140 && c.green() < 110 && c.blue() < 110; }

// What the implant holds of the settings the older two-chamber screens switch by mode, read from
// the simulator's image by this test's own table (elements by number, as the image lays them).
enum class Held {
  atrial_polarity,     // families 5..10: element 24 bit 7, set for unipolar
  sensed_of_paced,     // families 5..10: the sensing delay of the paced index, hi(19) - 1
  dynamic_av,          // families 5, 7, 8, 10: on when a step differs from the paced index
  first_dynamic_step,  // ... its first step, lo(19)
  hysteresis,          // 12, 24, 28: rate 4 x (23 & 15) bpm, else AV 10 x (29 >> 5) ms, else OFF
};
// The AV delay list's sensing delays (the paced delay less 9 or 10 ms), index 0..14.
constexpr int kSensingDelay[15] = {53, 69, 84, 100, 115, 131, 147, 162, 178, 194, 209, 225, 240, 256, 272};

QString held_text(Held h, const std::vector<int>& image) {
  const auto e = [&](int n) { return e2e::element(image, n); };
  const int paced = (e(19) >> 4) - 1;
  switch (h) {
    case Held::atrial_polarity:
      return (e(24) & 0x80) ? QStringLiteral("A Uni") : QStringLiteral("A Bi");
    case Held::sensed_of_paced:
      return QStringLiteral("%1 ms").arg(kSensingDelay[paced]);
    case Held::dynamic_av:
      return (e(19) & 15) != paced || (e(20) & 15) != paced || (e(20) >> 4) != paced
                 ? QStringLiteral("ON")
                 : QStringLiteral("OFF");
    case Held::first_dynamic_step:
      return QStringLiteral("%1 ms").arg(kSensingDelay[e(19) & 15]);
    case Held::hysteresis:
      if (e(23) & 15) return QStringLiteral("%1 bpm").arg(4 * (e(23) & 15));
      if (e(29) >> 5) return QStringLiteral("%1 ms").arg(10 * (e(29) >> 5));
      return QStringLiteral("OFF");
  }
  return {};
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<e2e::Bits>)
Q_DECLARE_METATYPE(Held)

class ReportImplantValues : public QObject {
  Q_OBJECT
  e2e::DocumentBench bench_;

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { e2e::fresh_log_tree(); }

  // An edit of the basic rate that is still pending, or was sent without an answer while the
  // implant was away (it never took it): the report and every document show the implant's rate
  // and its life, and say on the page why edits are not there.
  void documentsShowWhatTheImplantHolds_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("sent");
    QTest::newRow("plus dual 28, edit pending") << 28 << false;
    QTest::newRow("plus dual 28, programming unanswered") << 28 << true;
    QTest::newRow("single rate responsive 25, edit pending") << 25 << false;
    QTest::newRow("single rate responsive 25, programming unanswered") << 25 << true;
  }
  void documentsShowWhatTheImplantHolds() {
    QFETCH(int, family);
    QFETCH(bool, sent);
    e2e::AppOnSim s(family, 4660);
    QVERIFY(s.started_and_interrogated(family));
    const int held = implant_rate(s.sim(), family);
    QCOMPARE(number_in(s.caption(Ctl::rate_bpm_button)), held);
    const QString life_read = life_from_pacer_info(s.panel()[Ctl::implant_info_label].caption);
    QVERIFY(life_read.contains(QStringLiteral("Yrs")));

    // The clinician raises the rate by 10 bpm.
    s.st().par.rate_idx += 5;
    s.w().update_screen();
    QCOMPARE(number_in(s.caption(Ctl::rate_bpm_button)), held + 10);
    if (sent) {
      // The implant is away: the programming gets no answer, and Cancel to its Retry.
      QVERIFY(e2e::control(s.sim(), "implant off"));
      s.box.answer("may hold", {2});
      s.program();
      QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));
      QVERIFY(e2e::control(s.sim(), "implant on"));
      QVERIFY(s.st().implant_unconfirmed);
      QCOMPARE(implant_rate(s.sim(), family), held);
    }

    s.app().open_report();
    ReportWindow* r = s.app().report_window();
    QVERIFY(r && r->isVisible());
    QCOMPARE(number_in(r->text_of("value_cell(4)")), held);
    QCOMPARE(r->text_of("life_value_label").trimmed(), life_read.trimmed());
    // The main window's life line too: the programming's error entry rebuilt it, for what the
    // implant is known to hold.
    if (sent)
      QCOMPARE(life_from_pacer_info(s.panel()[Ctl::implant_info_label].caption).trimmed(),
               life_read.trimmed());
    const auto* notice = r->findChild<QLabel*>("implant_values_notice");
    QVERIFY(notice && notice->isVisible());
    const QString said = implant_values_notice(sent, !sent);
    QCOMPARE(notice->text(), said);

    // The PDF.
    const QString pdf = bench_.out.path() + QStringLiteral("/r%1%2.pdf").arg(family).arg(sent);
    bench_.dialog.answers = {pdf};
    QVERIFY(r->on_save_pdf_clicked());
    const PdfLayout l = pdf_layout(pdf);
    const QString page1 = l.page_text(0);
    // The older families' table captions its cells with a colon; the plus families' window copy
    // as the window does.
    QCOMPARE(number_in(l.beside(0, is_plus_family(family) ? "Rate" : "Rate:").value(0)), held);
    QVERIFY2(page1.simplified().contains(said.simplified()), qPrintable(page1));
    QVERIFY(page1.contains(life_read.trimmed()));

    // The JPEG and the print show the notice in its red.
    const QString jpg = bench_.out.path() + QStringLiteral("/r%1%2.jpg").arg(family).arg(sent);
    bench_.dialog.answers = {jpg};
    QVERIFY(r->on_save_jpeg_clicked());
    const QWidget* page = notice->parentWidget();
    QVERIFY(share(djpeg(jpg), page, notice, notice_red) > 0.03);
    QtReportPrinter printer;
    printer.output_file = bench_.out.path() + QStringLiteral("/p%1%2.pdf").arg(family).arg(sent);
    set_report_printer(&printer);
    QVERIFY(r->on_print_clicked());
    set_report_printer(nullptr);
    QTemporaryDir images;
    QVERIFY(share(printed_picture(printer.output_file, images.path()), page, notice, notice_red) >
            0.03);

    // The follow-up sheet of the visit.
    FollowupWindow f(r->implant(), r->implant_file(), *r, r->context().main, r->context().files);
    QCOMPARE(f.text_of("implant_values_notice"), said);
    QCOMPARE(f.text_of("battery_life_value").trimmed(), life_read.trimmed());
    const QString fpdf = bench_.out.path() + QStringLiteral("/f%1%2.pdf").arg(family).arg(sent);
    bench_.dialog.answers = {fpdf};
    QVERIFY(f.save_followup_pdf());
    const QString sheet = pdf_layout(fpdf).text().simplified();
    QVERIFY2(sheet.contains(said.simplified()), qPrintable(sheet));
    QVERIFY(sheet.contains(life_read.trimmed()));
    r->close();
  }

  // Once the implant holds what was sent, the report says nothing about the values.
  void confirmedValuesNeedNoNotice() {
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started_and_interrogated(28));
    s.st().par.rate_idx += 5;
    s.w().update_screen();
    s.program();
    QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));
    QVERIFY(!s.st().implant_unconfirmed);
    const int held = implant_rate(s.sim(), 28);
    s.app().open_report();
    ReportWindow* r = s.app().report_window();
    QVERIFY(r);
    QCOMPARE(number_in(r->text_of("value_cell(4)")), held);
    QVERIFY(!r->findChild<QLabel*>("implant_values_notice")->isVisible());
    QCOMPARE(r->window_data().notice, QString());
    r->close();
  }

  // The report left open while the clinician goes on: after each command it shows what the
  // implant holds, says when that is not confirmed, and keeps what was typed in it.
  void openReportFollowsTheImplant() {
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started_and_interrogated(28));
    s.app().open_report();
    ReportWindow* r = s.app().report_window();
    QVERIFY(r);
    r->findChild<QLineEdit*>("patient_name_line")->setText("Ada Lovelace");
    const auto* notice = r->findChild<QLabel*>("implant_values_notice");
    const auto edit_and_program = [&] {
      s.st().par.rate_idx += 5;
      s.w().update_screen();
      s.program();
      return QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs);
    };
    QVERIFY(edit_and_program());
    const int programmed = implant_rate(s.sim(), 28);
    QCOMPARE(number_in(r->text_of("value_cell(4)")), programmed);
    QVERIFY(!notice->isVisible());

    QVERIFY(e2e::control(s.sim(), "implant off"));
    s.box.answer("may hold", {2});
    QVERIFY(edit_and_program());
    QVERIFY(e2e::control(s.sim(), "implant on"));
    QCOMPARE(implant_rate(s.sim(), 28), programmed);
    QCOMPARE(number_in(r->text_of("value_cell(4)")), programmed);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), implant_values_notice(true, false));

    QVERIFY(s.interrogate(28, 4660));
    QCOMPARE(number_in(r->text_of("value_cell(4)")), programmed);
    QVERIFY(!notice->isVisible());
    QCOMPARE(r->text_of("patient_name_line"), QStringLiteral("Ada Lovelace"));
    r->close();
  }

  // Implants with the feature rows on: each row the window shows is in the JPEG and the print,
  // nothing lies under the remark box, and the rate drop's detection counts have cells of their
  // own, as the implant holds them. The screens keep biventricular pacing, night rate and rate
  // drop apart, so two implants cover the rows.
  void everyFeatureRowIsInThePictures_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("rate_drop");
    QTest::addColumn<QStringList>("rows");
    // Element 34 bit 7 night rate; 36: lead monitor 0x40, NCAP 0x08, AF 0x02, rate drop 0x01;
    // 38 bit 7 biventricular; 40 the detection counts (indexes 4 and 2: 5 and 3 beats).
    QTest::newRow("CRT 21, biventricular and night rate")
        << 21 << false
        << QStringList{"lblNITRT", "lblNitTM", "lblDTM", "lblLVAM", "lblLVPW", "lblLVVVD",
                       "lblldmon", "lblncap", "lblAF"};
    QTest::newRow("dual 28, rate drop")
        << 28 << true << QStringList{"lblldmon", "lblncap", "lblAF", "lblRD1st", "lblRD2nd"};
  }
  void everyFeatureRowIsInThePictures() {
    QFETCH(int, family);
    QFETCH(bool, rate_drop);
    QFETCH(QStringList, rows);
    e2e::AppOnSim s(family, 4660);
    QVERIFY(s.started());
    std::vector<e2e::Bits> bits;
    if (rate_drop)
      bits = {{34, 0x7F, 0}, {36, 0xB4, 0x4B}, {38, 0x7F, 0}, {40, 0, 0x44}};
    else
      bits = {{34, 0x7F, 0x80}, {36, 0xB4, 0x4A}, {38, 0x7F, 0x80}};
    QVERIFY(e2e::put_implant(s.sim(), family, 4660, bits));
    QVERIFY(s.interrogate(family, 4660));
    const std::vector<int> image = e2e::sim_image(s.sim());

    s.app().open_report();
    ReportWindow* r = s.app().report_window();
    QVERIFY(r);
    const auto* remark = r->findChild<QWidget*>("remark_box");
    QVERIFY(remark);
    const QWidget* page = remark->parentWidget();
    for (const QString& name : rows) {
      const auto* cell = r->findChild<QLabel*>(name);
      QVERIFY2(cell && cell->isVisible(), qPrintable(name));
    }
    // No shown cell of the grid lies under the remark box.
    const QRect remark_rect(remark->mapTo(page, QPoint(0, 0)), remark->size());
    for (QLabel* cell : page->findChildren<QLabel*>()) {
      if (!cell->isVisible() || !cell->objectName().startsWith("lbl")) continue;
      const QRect rect(cell->mapTo(page, QPoint(0, 0)), cell->size());
      QVERIFY2(!rect.intersects(remark_rect), qPrintable(cell->objectName()));
    }

    const QString tag = QString::number(family);
    const QString jpg = bench_.out.path() + "/features" + tag + ".jpg";
    bench_.dialog.answers = {jpg};
    QVERIFY(r->on_save_jpeg_clicked());
    QtReportPrinter printer;
    printer.output_file = bench_.out.path() + "/features-print" + tag + ".pdf";
    set_report_printer(&printer);
    QVERIFY(r->on_print_clicked());
    set_report_printer(nullptr);
    QTemporaryDir images;
    const QImage pictures[] = {djpeg(jpg), printed_picture(printer.output_file, images.path())};
    for (const QImage& picture : pictures) {
      QVERIFY(!picture.isNull());
      for (const QString& name : rows)
        QVERIFY2(share(picture, page, r->findChild<QLabel*>(name), cell_colour) > 0.3,
                 qPrintable(name));
    }

    const QString pdf = bench_.out.path() + "/features" + tag + ".pdf";
    bench_.dialog.answers = {pdf};
    QVERIFY(r->on_save_pdf_clicked());
    const PdfLayout l = pdf_layout(pdf);
    const QString text = l.page_text(0);
    if (rate_drop) {
      // The detection counts as the implant holds them, in the window and on the page.
      const int first = (e2e::element(image, 40) & 31) + 1;
      const int second = (e2e::element(image, 40) >> 5) + 1;
      QCOMPARE(r->text_of("lblRD1st"), QStringLiteral("RD 1st"));
      QCOMPARE(r->text_of("lblRD2nd"), QStringLiteral("RD 2nd"));
      QCOMPARE(number_in(r->text_of("lblRD1stVal")), first);
      QCOMPARE(number_in(r->text_of("lblRD2ndVal")), second);
      QCOMPARE(l.beside(0, "RD 1st").value(0), QStringLiteral("%1 Beats").arg(first));
      QCOMPARE(l.beside(0, "RD 2nd").value(0), QStringLiteral("%1 Beats").arg(second));
    }
    for (const char* want : {"AF", "NCAP", "Leadmon"})
      QVERIFY2(l.caption_end(0, want), want);
    r->close();
  }

  // No value cell of the report, its PDF or the follow-up sheet prints a unit after a value
  // that is not there ("--bpm"): family 12 with its anti-tachycardia off.
  void noUnitAfterAPlaceholder() {
    e2e::AppOnSim s(12, 4660);
    QVERIFY(s.started_and_interrogated(12));
    QCOMPARE(s.st().par.at_on, 0);
    s.app().open_report();
    ReportWindow* r = s.app().report_window();
    QVERIFY(r);
    const QRegularExpression unit_after_dashes(QStringLiteral("^[-.]+\\s*(bpm|BPM|S|min|ms|V|mV)$"));
    QVERIFY(r->findChild<QLabel*>("value_cell(40)")->isVisible());
    QCOMPARE(r->text_of("value_cell(40)"), QStringLiteral("--"));
    for (QLabel* cell : r->findChildren<QLabel*>())
      QVERIFY2(!unit_after_dashes.match(cell->text().trimmed()).hasMatch(),
               qPrintable(cell->objectName() + ": " + cell->text()));
    const QString pdf = bench_.out.path() + QStringLiteral("/at12.pdf");
    bench_.dialog.answers = {pdf};
    QVERIFY(r->on_save_pdf_clicked());
    const QString text = pdf_layout(pdf).page_text(0);
    QVERIFY2(text.contains(QStringLiteral("AT RT: --")), qPrintable(text));
    QVERIFY2(!QRegularExpression(QStringLiteral("--+(bpm|BPM|S\\b|min)")).match(text).hasMatch(),
             qPrintable(text));
    // Saved without a patient name: the main window's title ends in no " - ".
    s.w().update_screen();
    QVERIFY2(!s.w().windowTitle().endsWith(QStringLiteral(" - ")), qPrintable(s.w().windowTitle()));
    QVERIFY2(!s.w().windowTitle().endsWith(QStringLiteral(" -")), qPrintable(s.w().windowTitle()));
    r->close();
  }

  // Another implant (another family, the same serial number) read while the report of the one
  // before is open with patient data typed and not saved: the clinician is asked, the data goes
  // to the record of the implant it was typed for or nowhere, never to the new implant's, and the
  // window of the implant before closes. Modeless (Patient Info) and modal (toolbar) alike; the
  // wand's key reads the new implant while the modal window is open.
  void anotherImplantClosesTheReport_data() {
    QTest::addColumn<bool>("modal");
    QTest::addColumn<int>("answer");  // 1 YES, save to the implant before; 2 NO
    QTest::newRow("modeless, saved") << false << 1;
    QTest::newRow("modeless, not saved") << false << 2;
    QTest::newRow("modal, saved") << true << 1;
    QTest::newRow("modal, not saved") << true << 2;
  }
  void anotherImplantClosesTheReport() {
    QFETCH(bool, modal);
    QFETCH(int, answer);
    e2e::AppOnSim s(28, 4660);
    QVERIFY(s.started_and_interrogated(28));
    ImplantFile names;
    ProgramState before = s.st();
    const QString old_record = names.name_file(before, ".imd", false);
    s.box.answer("has not been saved", {answer});
    bool closed = false;
    const auto read_other = [&] {
      ReportWindow* r = s.app().report_window();
      QVERIFY(r && r->isVisible());
      r->findChild<QLineEdit*>("patient_name_line")->setText("Ada Lovelace");
      QVERIFY(e2e::put_implant(s.sim(), 16, 4660));
      if (modal)
        QVERIFY(e2e::control(s.sim(), "key interrogate"));
      else
        QTest::mouseClick(s.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
      QVERIFY(QTest::qWaitFor([&] { return s.st().model_code == 16 && !s.st().command_running; },
                              kLoadedWaitMs));
      QVERIFY(QTest::qWaitFor([&] { return !s.app().report_window() || !s.app().report_window()->isVisible(); },
                              kLoadedWaitMs));
      closed = true;
    };
    if (modal) {
      QTimer::singleShot(0, &s.w(), read_other);
      QVERIFY(s.toolbar(17));
    } else {
      s.app().open_report();
      read_other();
    }
    QVERIFY(closed);
    QCOMPARE(s.asked("has not been saved"), 1);
    QCOMPARE(e2e::stored_patient_name(old_record),
             answer == 1 ? QStringLiteral("Ada Lovelace") : QStringLiteral("<no record>"));
    ProgramState now = s.st();
    QVERIFY(names.name_file(now, ".imd", false) != old_record);
    QVERIFY(e2e::stored_patient_name(names.name_file(now, ".imd", false)) != QStringLiteral("Ada Lovelace"));
    // The report opened now is the new implant's, with its own values.
    s.app().open_report();
    ReportWindow* fresh = s.app().report_window();
    QVERIFY(fresh);
    QCOMPARE(fresh->implant().model_code, 16);
    QCOMPARE(fresh->text_of("patient_name_line"), QString());
    QCOMPARE(number_in(fresh->text_of("value_cell(4)")), implant_rate(s.sim(), 16));
    fresh->close();
  }

  // Implants holding two features the screens keep apart (rate drop beside night rate or beside
  // biventricular pacing), and a nominal family 12 whose screen switches its ARC off in DDD: the
  // report and its PDF print what the implant holds, and the page names the screen's own change
  // as such, not as the clinician's edits. Programmed then by the wand's key, the implant takes
  // the screen's change, and the documents follow the implant.
  void documentsPrintFeaturesAsHeld_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<std::vector<e2e::Bits>>("bits");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("change");
    // Element 34 bit 7 night rate; 36 bit 0 rate drop; 38 bit 7 biventricular.
    QTest::newRow("dual 28, rate drop with night rate")
        << 28 << std::vector<e2e::Bits>{{34, 0x7F, 0x80}, {36, 0xFE, 0x01}, {38, 0x7F, 0}}
        << QStringList{"lblNITRT", "lblNitTM", "lblDTM", "lblRD1st", "lblRD2nd"}
        << QStringLiteral("Rate Drop off: not available with Night Rate");
    QTest::newRow("CRT 21, rate drop with biventricular pacing")
        << 21 << std::vector<e2e::Bits>{{34, 0x7F, 0}, {36, 0xFE, 0x01}, {38, 0x7F, 0x80}}
        << QStringList{"lblLVAM", "lblLVPW", "lblLVVVD", "lblRD1st", "lblRD2nd"}
        << QStringLiteral("Rate Drop off: not available with Bivent");
    QTest::newRow("dual rate responsive 12, nominal")
        << 12 << std::vector<e2e::Bits>{} << QStringList{}
        << QStringLiteral("ARC off: not available in DDD");
  }
  void documentsPrintFeaturesAsHeld() {
    QFETCH(int, family);
    QFETCH(std::vector<e2e::Bits>, bits);
    QFETCH(QStringList, rows);
    QFETCH(QString, change);
    e2e::AppOnSim s(family, 4660);
    QVERIFY(s.started());
    if (!bits.empty()) QVERIFY(e2e::put_implant(s.sim(), family, 4660, bits));
    QVERIFY(s.interrogate(family, 4660));
    const std::vector<int> image = e2e::sim_image(s.sim());
    const bool plus = family != 12;
    if (plus) QVERIFY(e2e::element(image, 36) & 0x01);

    s.app().open_report();
    ReportWindow* r = s.app().report_window();
    QVERIFY(r && r->isVisible());
    for (const QString& name : rows) {
      const auto* cell = r->findChild<QLabel*>(name);
      QVERIFY2(cell && cell->isVisible(), qPrintable(name));
    }
    const auto* notice = r->findChild<QLabel*>("implant_values_notice");
    QVERIFY(notice && notice->isVisible());
    QVERIFY2(notice->text().contains(change), qPrintable(notice->text()));
    QVERIFY(notice->text() != implant_values_notice(false, true));
    QVERIFY(!notice->text().contains(QStringLiteral("Edits")));
    // The whole text in view, not cut at the label's edge.
    const QRect room = notice->contentsRect();
    const QRect need = notice->fontMetrics().boundingRect(
        room, notice->wordWrap() ? int(Qt::TextWordWrap) : 0, notice->text());
    QVERIFY(need.width() <= room.width() && need.height() <= room.height());

    const QString pdf = bench_.out.path() + QStringLiteral("/held%1.pdf").arg(family);
    bench_.dialog.answers = {pdf};
    QVERIFY(r->on_save_pdf_clicked());
    const PdfLayout l = pdf_layout(pdf);
    const QString text = l.page_text(0);
    QVERIFY2(text.simplified().contains(change), qPrintable(text));
    QCOMPARE(l.outside(), QStringList());
    if (plus) {
      // Page 1 as the window shows the implant: the summary across the page's head, then the
      // window's own texts, none over another, each value beside its caption as the implant
      // holds it; the counts below say they were never read.
      QVERIFY(text.startsWith(QStringLiteral("Patient Information Summary ")));
      QCOMPARE(l.overlapping(), QStringList());
      QCOMPARE(number_in(l.beside(0, "Rate").value(0)), implant_rate(s.sim(), family));
      QVERIFY(l.caption_end(0, "PACEMAKER DATA"));
      QVERIFY(l.caption_end(0, "LEADS DATA"));
      QCOMPARE(l.caption_end(0, "LV") != nullptr, family == 21);
      QVERIFY(l.caption_end(0, "RD Rate"));
      const int first = (e2e::element(image, 40) & 31) + 1;
      const int second = (e2e::element(image, 40) >> 5) + 1;
      QCOMPARE(l.beside(0, "RD 1st").value(0), QStringLiteral("%1 Beats").arg(first));
      QCOMPARE(l.beside(0, "RD 2nd").value(0), QStringLiteral("%1 Beats").arg(second));
      for (const QString& name : rows) {
        const QString caption = r->text_of(name);
        QVERIFY2(l.caption_end(0, caption), qPrintable(name + " " + caption));
        const QString value = r->text_of(name + "Val").trimmed();
        if (!value.isEmpty())
          QCOMPARE(l.beside(0, caption).value(0), value.simplified());
      }
      const PdfWord* counts = l.find(QStringLiteral("STATISTICS"));
      QVERIFY(counts && counts->page == 0);
      QVERIFY(l.page_text(0).contains(QStringLiteral("Statistics not read")));
      if (qEnvironmentVariableIsSet("PM_REPORT_OUT"))
        QFile::copy(pdf, qEnvironmentVariable("PM_REPORT_OUT") + QStringLiteral("/held%1.pdf").arg(family));
    }
    r->close();

    // The wand's Program key sends the screen's change; the documents follow the implant.
    QVERIFY(e2e::control(s.sim(), "key program"));
    QVERIFY(QTest::qWaitFor([&] { return s.st().params_changed == 0 && !s.st().command_running; },
                            kLoadedWaitMs));
    const std::vector<int> after = e2e::sim_image(s.sim());
    s.app().open_report();
    r = s.app().report_window();
    QVERIFY(r);
    QVERIFY(!r->findChild<QLabel*>("implant_values_notice")->isVisible());
    if (plus) {
      const bool rate_drop = e2e::element(after, 36) & 0x01;
      QCOMPARE(r->findChild<QLabel*>("lblRD1st")->isVisible(), rate_drop);
    }
    r->close();
  }

  // Switches the family screen turns off itself because of another value the implant holds
  // (Auto Measure above 4.5 V on family 9; rate hysteresis in VOO on family 25): the report
  // window and its PDF print what the implant holds, read from the simulator's image, and the
  // page names the screen's own change as not shown.
  void switchesPrintAsHeld_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<std::vector<e2e::Bits>>("bits");
    QTest::addColumn<QString>("cell");     // the report window's value cell
    QTest::addColumn<QString>("caption");  // its caption on the page
    QTest::addColumn<QString>("change");
    // Family 9: element 19 bit 7 Auto Measure, element 21 bits 5..0 the amplitude code (30:
    // index 29, above 4.5 V).
    QTest::newRow("single AM 9, Auto Measure above 4.5 V")
        << 9 << std::vector<e2e::Bits>{{19, 0x7F, 0x80}, {21, 0xC0, 30}}
        << QStringLiteral("value_cell(11)") << QStringLiteral("AM")
        << QStringLiteral("AM off: not available above 4.5 V");
    // Family 25: element 19 bits 7..3 the mode (80 VOO), element 21 bit 7 rate hysteresis,
    // element 22 bits 4..0 its index (2 bpm a step).
    QTest::newRow("single rate responsive 25, hysteresis in VOO")
        << 25 << std::vector<e2e::Bits>{{19, 0x07, 80}, {21, 0x7F, 0x80}, {22, 0xE0, 5}}
        << QStringLiteral("value_cell(9)") << QStringLiteral("Hysteresis")
        << QStringLiteral("Hysteresis off: not available in VOO");
  }
  void switchesPrintAsHeld() {
    QFETCH(int, family);
    QFETCH(std::vector<e2e::Bits>, bits);
    QFETCH(QString, cell);
    QFETCH(QString, caption);
    QFETCH(QString, change);
    e2e::AppOnSim s(family, 4660);
    QVERIFY(s.started());
    QVERIFY(e2e::put_implant(s.sim(), family, 4660, bits));
    QVERIFY(s.interrogate(family, 4660));
    const std::vector<int> image = e2e::sim_image(s.sim());
    // What the implant holds, by the test's own reading of the image.
    QString held;
    if (family == 9) {
      QVERIFY((e2e::element(image, 21) & 63) - 1 > 28);
      held = (e2e::element(image, 19) & 0x80) ? QStringLiteral("ON") : QStringLiteral("OFF");
    } else {
      QCOMPARE(e2e::element(image, 19) & 248, 80);
      held = (e2e::element(image, 21) & 0x80)
                 ? QStringLiteral("%1 bpm").arg(2 * (e2e::element(image, 22) & 31))
                 : QStringLiteral("OFF");
    }
    QVERIFY(held != QStringLiteral("OFF"));

    s.app().open_report();
    ReportWindow* r = s.app().report_window();
    QVERIFY(r && r->isVisible());
    QCOMPARE(r->text_of(cell).trimmed(), held);
    const auto* notice = r->findChild<QLabel*>("implant_values_notice");
    QVERIFY(notice && notice->isVisible());
    QVERIFY2(notice->text().contains(change), qPrintable(notice->text()));

    const QString pdf = bench_.out.path() + QStringLiteral("/switch%1.pdf").arg(family);
    bench_.dialog.answers = {pdf};
    QVERIFY(r->on_save_pdf_clicked());
    const PdfLayout l = pdf_layout(pdf);
    QVERIFY2(l.caption_end(0, caption + ":"), qPrintable(l.page_text(0)));
    QCOMPARE(l.beside(0, caption + ":").value(0), held);
    QVERIFY2(l.page_text(0).simplified().contains(change), qPrintable(l.page_text(0)));
    r->close();
  }

  // Settings the older two-chamber screens switch by mode, held otherwise by the implant: family
  // 8's atrial polarity (it sends the ventricular one in both bits), VDD's paced delay (taken
  // from the first sensing one), the dynamic AV delay in a mode without it, and on 12, 24 and 28
  // the hysteresis in a mode that gives it no meaning. The report window and its PDF print what the
  // implant holds, read from the simulator's image.
  void modeSwitchedSettingsPrintAsHeld_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<std::vector<e2e::Bits>>("bits");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("caption");  // its caption on the page, whole
    QTest::addColumn<Held>("held");
    // Element 24: bit 7 A polarity, bit 6 V polarity, bits 5..0 the mode (0 AAI, 48 DDD, 33
    // VDD, 34 DDI). Elements 19 and 20: paced index + 1 and first step, second and third step.
    QTest::newRow("8 AAI, A unipolar, V bipolar")
        << 8 << std::vector<e2e::Bits>{{24, 0, 0x80 | 0}} << "value_cell(19)" << "Pace Polarity:"
        << Held::atrial_polarity;
    QTest::newRow("8 DDD, A unipolar, V bipolar")
        << 8 << std::vector<e2e::Bits>{{24, 0, 0x80 | 48}} << "value_cell(19)" << "Pace Polarity:"
        << Held::atrial_polarity;
    // VDD takes the paced delay from the first sensing one; with every step there, the dynamic
    // AV delay goes off with it.
    QTest::newRow("10 VDD, every step at the first sensing delay")
        << 10 << std::vector<e2e::Bits>{{19, 0, 16 * 7 + 5}, {20, 0, 5 + 16 * 5}, {24, 0xC0, 33}}
        << "value_cell(33)" << "Dynamic AVD:" << Held::dynamic_av;
    QTest::newRow("8 VDD, every step at the first sensing delay")
        << 8 << std::vector<e2e::Bits>{{19, 0, 16 * 10 + 4}, {20, 0, 4 + 16 * 4}, {24, 0, 33}}
        << "value_cell(33)" << "Dynamic AVD:" << Held::dynamic_av;
    QTest::newRow("7 DDD, paced delay's sensing delay")
        << 7 << std::vector<e2e::Bits>{{19, 0, 16 * 7 + 6}, {20, 0, 6 + 16 * 6}, {24, 0xC0, 48}}
        << "value_cell(33)" << "Sense AVI:" << Held::sensed_of_paced;
    QTest::newRow("7 DDI, dynamic AV delay")
        << 7 << std::vector<e2e::Bits>{{19, 0, 16 * 7 + 5}, {20, 0, 4 + 16 * 3}, {24, 0xC0, 34}}
        << "value_cell(33)" << "Dynamic AVD:" << Held::dynamic_av;
    QTest::newRow("5 DDI, dynamic AV delay's first step")
        << 5 << std::vector<e2e::Bits>{{19, 0, 16 * 7 + 5}, {20, 0, 4 + 16 * 3}, {24, 0xC0, 34}}
        << "value_cell(36)" << "AV1:" << Held::first_dynamic_step;
    // 12 and 24: element 19 bits 7..2 the mode (212 VVIR, 100 DOO, 156 AATR), element 23 bits
    // 3..0 the rate hysteresis index, element 29 bits 7..5 the AV hysteresis index.
    QTest::newRow("12 VVIR, rate hysteresis")
        << 12 << std::vector<e2e::Bits>{{19, 0x03, 212}, {23, 0xF0, 3}} << "value_cell(9)"
        << "Hysteresis:" << Held::hysteresis;
    QTest::newRow("24 DOO, AV hysteresis only")
        << 24 << std::vector<e2e::Bits>{{19, 0x03, 100}, {23, 0xF0, 0}, {29, 0x1F, 3 << 5}}
        << "value_cell(9)" << "AV Hysteresis:" << Held::hysteresis;
    QTest::newRow("24 AATR, no hysteresis")
        << 24 << std::vector<e2e::Bits>{{19, 0x03, 156}, {23, 0xF0, 0}, {29, 0x1F, 0}}
        << "value_cell(9)" << "Hysteresis:" << Held::hysteresis;
    // The dual-chamber plus family keeps the same elements; its page captions the row with the
    // frame's first seven letters.
    QTest::newRow("28 DOO, rate hysteresis")
        << 28 << std::vector<e2e::Bits>{{19, 0x03, 100}, {23, 0xF0, 3}} << "value_cell(9)"
        << "Hystere" << Held::hysteresis;
  }
  void modeSwitchedSettingsPrintAsHeld() {
    QFETCH(int, family);
    QFETCH(std::vector<e2e::Bits>, bits);
    QFETCH(QString, cell);
    QFETCH(QString, caption);
    QFETCH(Held, held);
    // Family 10's serial numbers lie above 41000 (below, the identification byte names 5).
    const int serial = family == 10 ? 41999 : 4660;
    e2e::AppOnSim s(family, serial);
    QVERIFY(s.started());
    QVERIFY(e2e::put_implant(s.sim(), family, serial, bits));
    QVERIFY(s.interrogate(family, serial));
    const QString want = held_text(held, e2e::sim_image(s.sim()));

    s.app().open_report();
    ReportWindow* r = s.app().report_window();
    QVERIFY(r && r->isVisible());
    const auto* value = r->findChild<QLabel*>(cell);
    QVERIFY(value && value->isVisible());
    QCOMPARE(r->text_of(cell).trimmed(), want);

    const QString pdf = bench_.out.path() + QStringLiteral("/mode%1.pdf").arg(family);
    bench_.dialog.answers = {pdf};
    QVERIFY(r->on_save_pdf_clicked());
    const PdfLayout l = pdf_layout(pdf);
    QVERIFY2(l.caption_end(0, caption), qPrintable(l.page_text(0)));
    QCOMPARE(l.beside(0, caption).value(0), want);
    r->close();
  }

  // Two implants of families that share a log folder and a model label, with one serial number,
  // read in turn: each report is headed by its own model name and the serial, in the window and
  // on the page, as their files lie apart.
  void reportsOfOneSerialInTwoFamiliesAreHeadedApart_data() {
    QTest::addColumn<int>("serial");
    QTest::addColumn<QList<int>>("families");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("12 then 24") << 70 << QList<int>{12, 24}
                                << QStringList{"Marvik DR # 70 Pacemaker", "Marvik DR AM/AF # 70 Pacemaker"};
    QTest::newRow("7 then 5") << 42000 << QList<int>{7, 5}
                              << QStringList{"Marvik N561+(with 3.5V) # 42000 Pacemaker",
                                             "Marvik N561+ # 42000 Pacemaker"};
  }
  void reportsOfOneSerialInTwoFamiliesAreHeadedApart() {
    QFETCH(int, serial);
    QFETCH(QList<int>, families);
    QFETCH(QStringList, headings);
    e2e::AppOnSim s(families[0], serial);
    QVERIFY(s.started());
    for (int k = 0; k < families.size(); ++k) {
      if (k > 0) QVERIFY(e2e::put_implant(s.sim(), families[k], serial));
      QVERIFY(s.interrogate(families[k], serial));
      s.app().open_report();
      ReportWindow* r = s.app().report_window();
      QVERIFY(r && r->isVisible());
      QCOMPARE(r->findChild<QLabel*>("model_heading(28)")->text(), headings[k]);
      const QString pdf = bench_.out.path() + QStringLiteral("/heading%1.pdf").arg(families[k]);
      bench_.dialog.answers = {pdf};
      QVERIFY(r->on_save_pdf_clicked());
      QStringList lines;
      for (const QString& l : e2e::pdf_text(pdf).split(u'\n')) lines << l.simplified();
      QVERIFY2(lines.contains(headings[k]), qPrintable(lines.join(u'|')));
      r->close();
    }
  }

  // The CRT family's V-V delay row after an implant of the family with an A-LV delay was read:
  // the implant's own delay, in the window and on the page, whether read by the button or the
  // wand's key.
  void crtDelayRowIsTheImplantsOwn_data() {
    QTest::addColumn<bool>("wand");
    QTest::newRow("Interrogate button") << false;
    QTest::newRow("wand key") << true;
  }
  void crtDelayRowIsTheImplantsOwn() {
    QFETCH(bool, wand);
    e2e::AppOnSim s(6, 4660);
    QVERIFY(s.started_and_interrogated(6));
    const int before = number_in(s.caption(Ctl::a_lv_delay_button));
    // Element 38 bit 7 biventricular; 39 bits 7..5 the V-V delay index (10 ms steps).
    QVERIFY(e2e::put_implant(s.sim(), 21, 4661,
                             {{34, 0x7F, 0}, {36, 0xFE, 0}, {38, 0x7F, 0x80}, {39, 0x1F, 3 << 5}}));
    if (wand) {
      QVERIFY(e2e::control(s.sim(), "key interrogate"));
      QVERIFY(QTest::qWaitFor(
          [&] { return s.st().model_code == 21 && s.st().serial_no == 4661 && !s.st().command_running; },
          kLoadedWaitMs));
    } else {
      QVERIFY(s.interrogate(21, 4661));
    }
    const int vv = 10 * (e2e::element(e2e::sim_image(s.sim()), 39) >> 5);
    QCOMPARE(vv, 30);
    QVERIFY(vv != before);
    s.app().open_report();
    ReportWindow* r = s.app().report_window();
    QVERIFY(r);
    QVERIFY(r->findChild<QLabel*>("lblLVVVDVal")->isVisible());
    QCOMPARE(number_in(r->text_of("lblLVVVDVal")), vv);
    const QString pdf = bench_.out.path() + QStringLiteral("/vv%1.pdf").arg(wand);
    bench_.dialog.answers = {pdf};
    QVERIFY(r->on_save_pdf_clicked());
    QCOMPARE(number_in(pdf_layout(pdf).beside(0, "VVD").value(0)), vv);
    r->close();
  }

  // A battery byte no cell gives (above what it can hold, or a single-chamber count of 3.29 V or
  // 312 V): the label says "---" and every life figure says the life is unknown: the
  // information panel, the Life Calculation window (no voltage beside it), the report and its
  // PDF. Programmed by the button, it stays unknown.
  void noBatteryReadingLeavesTheLifeUnknown_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<std::vector<e2e::Bits>>("bits");
    QTest::newRow("12, byte 200") << 12 << std::vector<e2e::Bits>{{34, 0, 200}};
    QTest::newRow("24, byte 158") << 24 << std::vector<e2e::Bits>{{34, 0, 158}};
    QTest::newRow("16, byte 230") << 16 << std::vector<e2e::Bits>{{43, 0, 230}};
    QTest::newRow("19, byte 200") << 19 << std::vector<e2e::Bits>{{43, 0, 200}};
    QTest::newRow("21, byte 158") << 21 << std::vector<e2e::Bits>{{43, 0, 158}};
    QTest::newRow("28, byte 254") << 28 << std::vector<e2e::Bits>{{43, 0, 254}};
    // Element 31 bits 1 and 2: the implant's own EOL and ERI flags, clear.
    QTest::newRow("25, 3.29 V") << 25 << std::vector<e2e::Bits>{{30, 0, 160}, {31, 0xF9, 0}};
    QTest::newRow("13, 312 V") << 13 << std::vector<e2e::Bits>{{30, 0, 254}, {31, 0xF9, 0}};
  }
  void noBatteryReadingLeavesTheLifeUnknown() {
    QFETCH(int, family);
    QFETCH(std::vector<e2e::Bits>, bits);
    e2e::AppOnSim s(family, 4660);
    QVERIFY(s.started());
    QVERIFY(e2e::put_implant(s.sim(), family, 4660, bits));
    QVERIFY(s.interrogate(family, 4660));
    QCOMPARE(s.panel()[Ctl::battery_label].caption.trimmed(), QStringLiteral("---"));
    const auto life_line = [&] {
      const QString info = s.panel()[Ctl::implant_info_label].caption;
      return info.left(info.indexOf(QLatin1Char('\r')));
    };
    QCOMPARE(life_line(), QStringLiteral("* Life (Approx) --"));

    QVERIFY(s.toolbar(14));
    auto* life = s.w().findChild<LongevityWindow*>();
    QVERIFY(life);
    QCOMPARE(life->remaining->text(), QStringLiteral("--"));
    QCOMPARE(life->battery_caption_label->text(), QStringLiteral("---"));
    // A full battery's life at the nominal voltage is still a figure of its own.
    QVERIFY(life->estimated->text().contains(QStringLiteral("Yrs")));
    life->close();

    s.app().open_report();
    ReportWindow* r = s.app().report_window();
    QVERIFY(r);
    // The report's own sign of an unknown life, on the window and on the page.
    QCOMPARE(r->text_of("life_value_label"), QStringLiteral("----"));
    const QString pdf = bench_.out.path() + QStringLiteral("/battery%1.pdf").arg(family);
    bench_.dialog.answers = {pdf};
    QVERIFY(r->on_save_pdf_clicked());
    const QString text = pdf_layout(pdf).page_text(0);
    QVERIFY2(!text.contains(QStringLiteral("Yrs")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("2.80")), qPrintable(text));
    // The word printed right of "Estimated Life:" on its line (the plus families' first page
    // copies the window's caption, "Estimated Life").
    const PdfLayout page = pdf_layout(pdf);
    const PdfWord* life_title = nullptr;
    for (const PdfWord& w : page.words)
      if (w.page == 0 && (w.text == QLatin1String("Life:") || w.text == QLatin1String("Life")))
        life_title = &w;
    QVERIFY(life_title);
    const PdfWord* life_value = nullptr;
    for (const PdfWord& w : page.words)
      if (w.page == 0 && std::abs(w.y0 - life_title->y0) < 4 && w.x0 > life_title->x1 &&
          (!life_value || w.x0 < life_value->x0))
        life_value = &w;
    QVERIFY(life_value);
    QCOMPARE(life_value->text, QStringLiteral("----"));
    r->close();

    s.program();
    QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));
    QCOMPARE(s.panel()[Ctl::battery_label].caption.trimmed(), QStringLiteral("---"));
    QCOMPARE(life_line(), QStringLiteral("* Life (Approx) --"));
  }
};

QTEST_MAIN(ReportImplantValues)
#include "qtest_report_implant_values_sim.moc"
