// The two statistics windows offscreen: layout by family, replay at load, Read into the grids,
// tab rules, closing, and printing to PDF.
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>

#include "../link/fake_link_port.h"
#include "../reports/pdf_layout.h"
#include "common/message_box.h"
#include "common/text_scramble.h"
#include "common/win1252.h"
#include "mainwin/flat_button.h"
#include "stats/stats_log_file.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
#include "stats/ui/stat_views.h"
#include "stats/ui/stats_window_opener.h"
#include "stats_fakes.h"

namespace {

// A port whose waits run a hook first, as the event loop would run a click meanwhile.
class HookedPort : public fake::FakeLinkPort {
 public:
  std::function<void()> during_wait;
  bool wait_until(const std::function<bool()>& done, int timeout_ms) override {
    if (during_wait) {
      auto hook = std::move(during_wait);
      during_wait = nullptr;
      hook();
    }
    return fake::FakeLinkPort::wait_until(done, timeout_ms);
  }
};

class FakeHost : public StatsHost {
 public:
  PortIo& port() override { return port_; }
  CommandLog& command_log() override { return log; }
  CommandEffects& effects() override { return fx; }
  void release_stat_button() override { ++releases; }
  std::optional<QByteArray> read_command_log(int, QString& error) override {
    if (!log_file) error = "File not found  53";
    return log_file;
  }
  QString serial_label() const override { return serial_text; }
  QString main_caption() const override { return "Model 24 DDD"; }
  QSize main_window_size() const override { return {1024, 768}; }

  HookedPort port_;
  RecordingStatLog log;
  RecordingEffects fx;
  int releases = 0;
  std::optional<QByteArray> log_file = QByteArray(189, '\0');
  QString serial_text = "4660";
};

QByteArray older_record(const QString& text, const std::array<QString, 9>& counts) {
  QByteArray r = win1252::encode(scramble_text(text)).leftJustified(60, ' ');
  r += QByteArray(16, '\0');
  for (const QString& c : counts) r += win1252::encode(scramble_text(c)).leftJustified(8, ' ');
  r += char(9);
  return r;
}

fake::Bytes reply7(fake::Bytes data) {
  data.insert(data.begin(), 7);
  return fake::wire(4, data);
}

// Points the printer at a PDF file.
void to_pdf(QPrinter& printer, const QString& path) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
}

QString pdf_text(const QString& path) {
  QProcess p;
  p.start("pdftotext", {"-layout", path, "-"});
  p.waitForFinished(10000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class StatsWindows : public QObject {
  Q_OBJECT

  std::unique_ptr<FakeHost> host;
  ProgramState st;
  ScriptedMessageBox box;

 private slots:
  void init() {
    set_message_box(&box);
    host = std::make_unique<FakeHost>();
    host->port_.open("sim");
    st = ProgramState{};
    st.model_id_var = 0x30;
    st.sn_hi = 0x12;
    st.sn_lo = 0x34;
    st.serial_no = 0x1234;
    box = ScriptedMessageBox{};
  }
  void cleanup() { set_message_box(nullptr); }

  void olderWindowReplaysReadsAndPrints() {
    st.model_code = 24;
    QByteArray file(149, '\0');
    file += older_record("Statistics Read OK:\r01/02/23-9:5:3 AM",
                         {"100", "1", "2", "3", "50", "20", "80", "0", "4"});
    host->log_file = file;
    FstatWindow w(st, *host);
    QCOMPARE(w.grid()->columnCount(), 10);
    QCOMPARE(w.grid()->rowCount(), 6);
    QCOMPARE(w.grid()->item(3, 1)->text(), QString("01/02/23-9:5:3 AM"));
    QCOMPARE(w.grid()->item(3, 9)->text(), QString("4"));
    QCOMPARE(w.bar_label("S80")->text(), QString("20%"));
    QCOMPARE(w.tabs()->currentIndex(), 0);
    // Four rate bars in the dual layout: no fifth one standing as a line without caption.
    QVERIFY(w.bar_shape("S160")->isHidden());
    QVERIFY(w.bar_label("S160")->isHidden());
    QVERIFY(!w.bar_shape("S140")->isHidden());

    fake::Bytes d(27, 0);
    d[3] = 30;  // V paced
    d[7] = 10;  // V sensed
    d[11] = 1;  // A paced
    d[15] = 3;  // A sensed
    host->port_.answers[7] = {reply7(d)};
    w.read();
    QCOMPARE(w.grid()->rowCount(), 7);
    QCOMPARE(w.grid()->item(4, 4)->text(), QString("30"));
    QCOMPARE(w.bar_label("S120")->text(), QString("75%"));
    QCOMPARE(host->port_.receive_threshold(), 46);
    QVERIFY(host->fx.called("watchdog 10000"));
    QCOMPARE(host->releases, 1);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    to_pdf(printer, dir.filePath("older.pdf"));
    QVERIFY(w.print_to(printer));
    const QString text = pdf_text(dir.filePath("older.pdf"));
    QVERIFY2(text.contains("Korvani Medvolta Ltd, Pacemaker Statistics"), qPrintable(text));
    QVERIFY(text.contains("A Pace Count"));
    QVERIFY(text.contains("AF Count"));
    QVERIFY(text.contains("4660"));

    // The page names the implant the window was opened for, whatever the main window shows by
    // the time Print is pressed.
    host->serial_text = "2400";
    QPrinter later;
    to_pdf(later, dir.filePath("later.pdf"));
    QVERIFY(w.print_to(later));
    const QString later_text = pdf_text(dir.filePath("later.pdf"));
    QVERIFY2(later_text.contains("4660") && !later_text.contains("2400"), qPrintable(later_text));

    // A window opened with no pacemaker identified prints nothing.
    host->serial_text = "......";
    FstatWindow unnamed(st, *host);
    QPrinter none;
    to_pdf(none, dir.filePath("none.pdf"));
    QVERIFY(!unnamed.print_to(none));
    QVERIFY(!QFile::exists(dir.filePath("none.pdf")));
    host->serial_text = "4660";

    st.listed_serial = 1;
    w.close();
    QVERIFY(host->fx.called("but_stat 01"));
  }

  void olderWindowWithoutImplantAndUnreadableLog() {
    st.model_code = 0;
    st.sn_hi = st.sn_lo = 255;
    FstatWindow none(st, *host);
    QCOMPARE(none.grid()->columnCount(), 12);
    QCOMPARE(none.grid()->rowCount(), 5);
    QVERIFY(box.asked.empty());

    st.model_code = 1;
    st.sn_hi = 1;
    host->log_file.reset();
    FstatWindow failed(st, *host);
    QCOMPARE(box.asked.size(), std::size_t(1));
    QCOMPARE(box.asked[0].title, std::string("Statistics Error!!"));
    QCOMPARE(failed.grid()->rowCount(), 5);
  }

  // Print pressed with nothing to print says why and asks for no printer: no read shown (none
  // read, none stored in the log) or no pacemaker identified, on both windows.
  void printOfNothingSaysSo_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("said");
    const QString no_read = QStringLiteral(
        "No statistics have been read or replayed from the log: there is nothing to print. Read "
        "the statistics first.");
    const QString no_implant =
        QStringLiteral("No pacemaker has been identified: there are no statistics to print.");
    for (int family : {1, 24, 16, 28}) {
      QTest::addRow("family %d, nothing read", family) << family << QStringLiteral("4660") << no_read;
      QTest::addRow("family %d, no pacemaker", family) << family << QStringLiteral("......") << no_implant;
      QTest::addRow("family %d, serial 65535", family) << family << QStringLiteral("65535") << no_implant;
      QTest::addRow("family %d, start-up", family) << family << QStringLiteral(" 65535") << no_implant;
      QTest::addRow("family %d, Models menu", family) << family << QStringLiteral("-----") << no_implant;
    }
  }
  void printOfNothingSaysSo() {
    QFETCH(int, family);
    QFETCH(QString, serial);
    QFETCH(QString, said);
    st.model_code = family;
    const bool plus = family == 16 || family == 28;
    host->log_file = QByteArray(plus ? 189 : 149, '\0');  // the header alone
    host->serial_text = serial;
    std::unique_ptr<QWidget> w;
    if (plus)
      w = std::make_unique<FstatNWindow>(st, *host);
    else
      w = std::make_unique<FstatWindow>(st, *host);
    w->show();
    FlatButton* print = nullptr;
    for (FlatButton* b : w->findChildren<FlatButton*>())
      if (b->caption() == QStringLiteral("Print")) print = b;
    QVERIFY(print);
    QVERIFY(print->isEnabled());
    box.asked.clear();
    QTest::mousePress(print, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(print, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(box.asked.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(box.asked[0].text), said);
  }

  // A stored read whose counts are damaged shows as damaged in the window: its cells and the
  // bars of its shares, never a negative or overflowed number.
  void olderWindowShowsDamagedCountsAsDamaged() {
    st.model_code = 1;
    QByteArray file(149, '\0');
    file += older_record("Statistics Read OK:\r01/02/23-9:5:3 AM",
                         {"-5", "1", "2", "3", "9E99", "20", "80", "0", "4"});
    host->log_file = file;
    FstatWindow w(st, *host);
    QCOMPARE(w.grid()->rowCount(), 6);
    QCOMPARE(w.grid()->item(3, 1)->text(), QString("01/02/23-9:5:3 AM"));
    QCOMPARE(w.grid()->item(3, 2)->text(), QString("damaged"));   // paced
    QCOMPARE(w.grid()->item(3, 3)->text(), QString("damaged"));   // the sensed total
    QCOMPARE(w.grid()->item(3, 4)->text(), QString("damaged"));   // sensed below 80
    QCOMPARE(w.grid()->item(3, 5)->text(), QString("20"));
    QCOMPARE(w.grid()->item(3, 9)->text(), QString("1"));         // noise
    for (const char* bar : {"Pace", "Sense", "S80", "S160", "Np"})
      QCOMPARE(w.bar_label(bar)->text(), QString("damaged"));
  }

  // The printed rate bins: every count, of any width from 1 to 10 digits, stands under its own
  // heading on every row of the read, the label and the total too, inside the page.
  void ratePrintoutKeepsEachCountUnderItsHeading_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("widths");  // digits of the 20 counts: A P, A S, V P, V S x 5 bins
    QTest::addColumn<bool>("high_resolution");
    QList<int> ones, cycle, back, tens, nine_first;
    for (int i = 0; i < 20; ++i) {
      ones << 1;
      cycle << i % 10 + 1;
      back << 10 - i % 10;
      tens << 10;
      nine_first << (i == 0 ? 9 : 1);
    }
    // The print dialog's printer works at screen resolution; a high-resolution one lays out alike.
    for (bool high : {false, true}) {
      const char* res = high ? "high resolution" : "screen resolution";
      QTest::addRow("21 dual, one digit, %s", res) << 21 << 8 << ones << high;
      QTest::addRow("21 dual, 1..10 digits, %s", res) << 21 << 8 << cycle << high;
      QTest::addRow("28 dual, 10..1 digits, %s", res) << 28 << 8 << back << high;
      QTest::addRow("21 dual, 10 digits, %s", res) << 21 << 8 << tens << high;
      QTest::addRow("28 dual, a 9-digit first count, %s", res) << 28 << 8 << nine_first << high;
      QTest::addRow("19 single, 1..10 digits, %s", res) << 19 << 0 << cycle << high;
    }
  }
  void ratePrintoutKeepsEachCountUnderItsHeading() {
    QFETCH(int, family);
    QFETCH(int, mode);
    QFETCH(QList<int>, widths);
    QFETCH(bool, high_resolution);
    st.model_code = family;
    st.pm.mode_idx = mode;
    FstatNWindow w(st, *host);
    // Count i of width n: its digits run from (i % 9) + 1 on, so each is a number of its own.
    std::array<std::array<std::uint32_t, 5>, 4> counts{};
    fake::Bytes pages[2] = {fake::Bytes(40, 0), fake::Bytes(40, 0)};
    for (int i = 0; i < 20; ++i) {
      QString digits;
      for (int k = 0; k < widths[i]; ++k) digits += QChar('0' + (i % 9 + 1 + k) % 10);
      const std::uint32_t v = std::min<std::uint64_t>(digits.toULongLong(), 4294967295u);
      counts[std::size_t(i / 5)][std::size_t(i % 5)] = v;
      const std::size_t at = (i / 5 % 2) * 20 + std::size_t(i % 5) * 4;
      fake::Bytes& page = pages[i / 10];
      for (int b = 0; b < 4; ++b) page[at + std::size_t(b)] = std::uint8_t(v >> (24 - 8 * b));
    }
    host->port_.answers[7] = {reply7(pages[0]), reply7(pages[1])};
    w.tabs()->setCurrentIndex(0);
    w.read();
    QTemporaryDir dir;
    QPrinter printer(high_resolution ? QPrinter::HighResolution : QPrinter::ScreenResolution);
    to_pdf(printer, dir.filePath("bins.pdf"));
    QVERIFY(w.print_to(printer));
    const PdfLayout l = pdf_layout(dir.filePath("bins.pdf"));
    QCOMPARE(l.outside(), QStringList());
    // The headings' left edges cut the page into columns.
    const QStringList heads = {"P/S", "Total", "%", "<=80", "80..100", "100..120", "120..140", ">140"};
    std::vector<const PdfWord*> head;
    for (const QString& h : heads) {
      const PdfWord* hw = l.find(h);
      QVERIFY2(hw, qPrintable(h));
      head.push_back(hw);
    }
    for (std::size_t c = 1; c < head.size(); ++c) QVERIFY(head[c]->x0 > head[c - 1]->x1);
    const double page_w = l.pages[0].first;
    const auto column = [&](std::size_t c, const PdfWord& row) {
      const double right = c + 1 < head.size() ? head[c + 1]->x0 - 0.5 : page_w;
      return l.at(0, head[c]->x0 - 0.5, right, row.y0, row.y1);
    };
    const bool single = family == 19;
    const char* labels[4][2] = {{"A", "Pace"}, {"A", "Sens"}, {"V", "Pace"}, {"V", "Sens"}};
    int row_no = 0;
    for (int s = single ? 2 : 0; s < 4; ++s, ++row_no) {
      // The row's label word: the n-th "Pace" or "Sens" from the top.
      std::vector<const PdfWord*> same;
      for (const PdfWord& pw : l.words)
        if (pw.text == labels[s][1]) same.push_back(&pw);
      std::sort(same.begin(), same.end(), [](auto* a, auto* b) { return a->y0 < b->y0; });
      const std::size_t nth = single ? 0 : std::size_t(s / 2);
      QVERIFY2(same.size() > nth, labels[s][1]);
      const PdfWord& row = *same[nth];
      const QString label = single ? QString(labels[s][1]) : QString(labels[s][0]) + " " + labels[s][1];
      QCOMPARE(column(0, row), label);
      std::uint64_t total = 0;
      for (int k = 0; k < 5; ++k) {
        const std::uint32_t v = counts[std::size_t(s)][std::size_t(k)];
        total += v;
        QVERIFY2(column(3 + std::size_t(k), row) == QString::number(v),
                 qPrintable(QStringLiteral("%1 bin %2: '%3', wanted %4")
                                .arg(label).arg(k).arg(column(3 + std::size_t(k), row)).arg(v)));
      }
      QCOMPARE(column(1, row), QString::number(total));
      bool number = false;
      const double pct = column(2, row).toDouble(&number);
      QVERIFY2(number && pct >= 0 && pct <= 100, qPrintable(column(2, row)));
    }
  }

  void plusWindowTabsReadAndCharts() {
    st.model_code = 16;
    st.pm.mode_idx = 0;
    FstatNWindow w(st, *host);
    QVERIFY(!w.tabs()->isTabVisible(2));
    QVERIFY(!w.tabs()->isTabVisible(7));
    QVERIFY(w.tabs()->isTabVisible(8));

    fake::Bytes p0(40, 0), p1(40, 0);
    p1[3] = 60;       // VP bin 0
    p1[20 + 3] = 40;  // VS bin 0
    host->port_.answers[7] = {reply7(p0), reply7(p1)};
    w.read();
    QTableWidget* g = w.grid(0);
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(g->item(3, 1)->text(), QString("Pace"));
    QCOMPARE(g->item(3, 3)->text(), QString("60"));
    QCOMPARE(host->log.entries.back().kind, 61);

    w.tabs()->setCurrentIndex(1);
    QVERIFY(!w.chart(1)->drawing().empty());
    w.tabs()->setCurrentIndex(5);
    QVERIFY(!w.read_button()->isEnabled());
    w.tabs()->setCurrentIndex(4);
    QVERIFY(w.read_button()->isEnabled());

    // Lead monitoring off: text 177 and nothing sent.
    const auto sent = host->port_.written.size();
    st.pm.ldmon_only_on = 0;
    w.read();
    QCOMPARE(box.asked.back().text, std::string("Lead Monitoring is not enabled"));
    QCOMPARE(host->port_.written.size(), sent);

    QTemporaryDir dir;
    w.tabs()->setCurrentIndex(0);
    QPrinter printer(QPrinter::HighResolution);
    to_pdf(printer, dir.filePath("plus.pdf"));
    QVERIFY(w.print_to(printer));
    const QString text = pdf_text(dir.filePath("plus.pdf"));
    QVERIFY2(text.contains("Pace/Sens Counts"), qPrintable(text));
    QVERIFY(text.contains(">140 ppm"));

    w.tabs()->setCurrentIndex(1);
    QPrinter chart(QPrinter::HighResolution);
    to_pdf(chart, dir.filePath("chart.pdf"));
    QVERIFY(w.print_to(chart));
    QVERIFY(QFileInfo(dir.filePath("chart.pdf")).size() > 0);
  }

  // A printed row stays one line inside the margins, however long its numbers and headings:
  // a text wider than its column moves the next one on, and a row wider than the page is set
  // smaller. The lines of a heading of several lines stand at its column.
  void printedRowsStayOnOneLineInsideTheMargins() {
    PrintDoc doc;
    const auto row = [&](std::vector<std::pair<int, QString>> t) {
      doc.lines.push_back({std::move(t), 11, false});
    };
    row({{5, "Noise Count"}, {17, "Noise pacing"}, {29, "PVC Counts"}, {41, "AT Counts"},
         {53, "AF Counts"}});
    row({{5, "9999999999"}, {17, "8888888888"}, {29, "7777777777"}, {41, "6666666666"},
         {53, "5555555555"}});
    row({{5, "Pace"}, {17, "9999999999"}, {29, "100 %"}, {41, "1111111111"}, {53, "2222222222"},
         {65, "3333333333"}, {77, "4444444444"}, {89, "5555555555"}});
    row({{5, "Start"}, {17, "AT\r\nDuration"}, {29, "Max"}});
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    to_pdf(printer, dir.filePath("rows.pdf"));
    QVERIFY(print_page(printer, doc));
    const PdfLayout l = pdf_layout(dir.filePath("rows.pdf"));
    QCOMPARE(l.outside(), QStringList());
    const double margin = printer.pageLayout().paintRect(QPageLayout::Point).left();
    for (const PdfWord& w : l.words)
      QVERIFY2(w.x0 >= margin - 1, qPrintable(w.text));
    // One baseline band per row: the words of a row share their y.
    for (const char* first : {"Noise", "9999999999", "Pace"}) {
      const PdfWord* a = l.find(first);
      QVERIFY2(a, first);
      int same = 0;
      for (const PdfWord& w : l.words) same += std::abs(w.y0 - a->y0) < 1;
      QVERIFY2(same >= 5, first);
    }
    const PdfWord* pace = l.find("Pace");
    for (const char* v : {"100", "5555555555", "4444444444"}) {
      bool on_row = false;
      for (const PdfWord& w : l.words) on_row |= w.text == v && std::abs(w.y0 - pace->y0) < 1;
      QVERIFY2(on_row, v);
    }
    for (std::size_t i = 0; i < l.words.size(); ++i)
      for (std::size_t k = i + 1; k < l.words.size(); ++k) {
        const PdfWord& a = l.words[i];
        const PdfWord& b = l.words[k];
        const bool cross = std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 0.5 &&
                           std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > 0.5;
        QVERIFY2(!cross, qPrintable(a.text + " / " + b.text));
      }
    // The second line of the heading stands under its first, not at the margin.
    const PdfWord* at = nullptr;  // the heading's "AT", on the last row
    for (const PdfWord& w : l.words)
      if (w.text == "AT" && (!at || w.y0 > at->y0)) at = &w;
    const PdfWord* duration = l.find("Duration");
    QVERIFY(at && duration);
    QVERIFY(std::abs(duration->x0 - at->x0) < 1);
    QVERIFY(duration->y0 > at->y0);
  }

  void clicksDuringAReadAreRefused() {
    st.model_code = 28;
    FstatNWindow w(st, *host);
    w.show();
    fake::Bytes p6(15, 0);
    p6[1] = 3;
    host->port_.answers[7] = {reply7(p6), reply7(p6)};
    w.tabs()->setCurrentIndex(8);
    host->port_.during_wait = [&] {
      w.read();   // a second Read
      w.reset();  // Reset
      w.tabs()->setCurrentIndex(6);
      w.close();  // Exit
    };
    w.read();
    QCOMPARE(host->port_.written.size(), std::size_t(1));
    QVERIFY(w.isVisible());
    QCOMPARE(w.tabs()->currentIndex(), 8);
    QCOMPARE(w.model().other.cell(1, 1), QString("3"));
    QVERIFY(box.asked.empty());
    w.close();
    QVERIFY(!w.isVisible());

    st.model_code = 5;
    FstatWindow older(st, *host);
    older.show();
    fake::Bytes d(27, 0);
    d[3] = 1;
    host->port_.answers[7] = {reply7(d), reply7(d)};
    host->port_.during_wait = [&] {
      older.read();
      older.reset();
      older.close();
    };
    older.read();
    QCOMPARE(host->port_.written.size(), std::size_t(2));
    QVERIFY(older.isVisible());
    QCOMPARE(older.grid()->rowCount(), 6);
  }

  void logFileIsReadWholeRecordByRecord() {
    QTemporaryDir dir;
    QFile f(dir.filePath("A4660.iex"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Two records (the first holds the header of implant 4660) and a cut one.
    f.write(QByteArray("\x01\x12\x34", 3) + QByteArray(149 * 2 - 3, 'x') + QByteArray(10, 'y'));
    f.close();
    st.model_code = 1;
    st.serial_no = 4660;
    st.is_log_chosen = true;
    st.log_base_path = dir.filePath("A4660");
    ImplantFile file;
    QString error;
    const auto bytes = read_statistics_log(st, file, 149, error);
    QVERIFY(bytes.has_value());
    QCOMPARE(bytes->size(), 298);
    QVERIFY(!file.is_open());
    st.log_base_path.clear();
    QVERIFY(!read_statistics_log(st, file, 149, error).has_value());
    QVERIFY(!error.isEmpty());
  }

  void openerShowsOneWindowOfTheFamilysKind() {
    StatsWindowOpener opener;
    st.model_code = 21;
    QDialog* first = opener.show(st, *host, nullptr, true, {});
    QVERIFY(qobject_cast<FstatNWindow*>(first));
    QCOMPARE(opener.show(st, *host, nullptr, true, {}), first);
    first->close();
    QTRY_VERIFY(opener.open_window() == nullptr);
    st.model_code = 25;
    QDialog* older = opener.show(st, *host, nullptr, true, {});
    QVERIFY(qobject_cast<FstatWindow*>(older));
    older->close();
  }
};

QTEST_MAIN(StatsWindows)
#include "qtest_stats_windows.moc"
