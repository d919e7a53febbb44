// The statistics windows through the real program against the simulated interface, as a clinic
// uses them: a plus read of several tabs beside the marker channel, the older window's rows
// walked with the keys and printed, and a reset whose answer is lost while other windows are open.
// Oracles: the simulator's image of the implant, the command log read back by a reader of its own
// here, the marker labels on screen, the printed page as pdftotext reads it.

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "../wait_bound.h"
#include "stats_on_sim.h"
#include "link/implant_requests.h"
#include "mainwin/ecg_frames.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
#include "stats/ui/stat_views.h"
#include "threshold/ui/threshold_window.h"
#include "tools/ui/clock_window.h"
#include "tools/ui/implant_data_window.h"
#include "tools/ui/temp_pacing_window.h"

namespace {

using e2e::AppOnSim;
using e2e::interrogated;
using e2e::open_statistics;

// One entry of a plus family's command log: 60 text bytes, 128 data bytes, the kind byte.
struct PlusEntry {
  int kind = 0;
  std::vector<int> data;
};

// The plus command log as it lies on disk: 189-byte records, the first one the header.
std::vector<PlusEntry> plus_entries(const QString& path) {
  const QByteArray file = e2e::file_bytes(path);
  std::vector<PlusEntry> out;
  for (qsizetype at = 189; at + 189 <= file.size(); at += 189) {
    PlusEntry e;
    e.kind = std::uint8_t(file[at + 188]);
    for (int k = 0; k < 128; ++k) e.data.push_back(std::uint8_t(file[at + 60 + k]));
    out.push_back(e);
  }
  return out;
}

// Big-endian 32 bits at data offset `at`.
long long be32(const std::vector<int>& d, std::size_t at) {
  return (static_cast<long long>(d[at]) << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3];
}

// The image bytes an interrogation reads, as the program holds them and as the implant does.
bool image_is_implants(AppOnSim& a, QString& why) {
  const std::vector<int> image = e2e::sim_image(a.sim());
  const int count = interrogation_op(a.st().model_id, 0).count;
  if (count <= 0 || int(image.size()) < count) {
    why = "no image";
    return false;
  }
  for (int k = 0; k < count; ++k)
    if (a.st().param_buf[std::size_t(19 + k)] != image[std::size_t(k)]) {
      why = QStringLiteral("element %1 holds %2, the implant %3")
                .arg(19 + k)
                .arg(a.st().param_buf[std::size_t(19 + k)])
                .arg(image[std::size_t(k)]);
      return false;
    }
  return true;
}

bool data_is_image(const std::vector<int>& data, const std::vector<int>& image, int count) {
  for (int k = 0; k < count; ++k)
    if (data[std::size_t(k)] != image[std::size_t(k)]) return false;
  return true;
}

// The marker channel's V and AV labels show intervals (not the cleared "0").
bool intervals_shown(AppOnSim& a) {
  const EcgFrames& f = a.w().ecg_frames();
  return QTest::qWaitFor(
      [&] { return f.v_interval->text() != "0" && f.av_interval->text() != "0"; }, kLoadedWaitMs);
}

QString pdf_text(const QString& path) {
  QProcess p;
  p.start("pdftotext", {"-layout", path, "-"});
  p.waitForFinished(10000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The printed value after `caption` on its line ("" when the line is missing).
QString printed_value(const QString& page, const QString& caption) {
  for (const QString& line : page.split('\n'))
    if (line.trimmed().startsWith(caption)) return line.trimmed().mid(caption.size()).trimmed();
  return QStringLiteral("<no line ") + caption + ">";
}

// Whether the printed page shows the count n as a number of its own, its dates and times left
// out: a page printed, or a read taken, at 11 o'clock holds " 11" in its stamp.
bool shows_count(const QString& page, int n) {
  static const QRegularExpression stamp(R"(\d+/\d+/\d+\s+\d+:\d+(:\d+)?)");
  const QRegularExpression number(QStringLiteral(R"((^|\s)%1(\s|$))").arg(n));
  return QString(page).remove(stamp).contains(number);
}

QString print_page(FstatWindow* w, const QString& path) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  if (!w->print_to(printer)) return {};
  return pdf_text(path);
}

QString print_page(FstatNWindow* w, const QString& path) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  if (!w->print_to(printer)) return {};
  return pdf_text(path);
}

// Waits until the clock has passed the second of `t`, so two reads carry two dates.
bool next_second(const QTime& t) {
  return QTest::qWaitFor([&] { return QTime::currentTime().second() != t.second(); }, kLoadedWaitMs);
}

}  // namespace

class StatsReads : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;
  QTemporaryDir out_;

 private slots:
  void initTestCase() {
    QVERIFY(data_.valid());
    QVERIFY(out_.isValid());
  }

  // A dual-chamber plus implant with the marker channel on: reading the counts and the AT
  // episodes keeps the implant's image as the implant's. The marker channel still decodes the
  // pacing mode from it, every later entry stores it, the statistics entries hold their pages,
  // and replaying a statistics entry from the log list leaves the image alone.
  void plusReadsKeepTheImplantsImage() {
    AppOnSim a(28, 4660);
    QVERIFY(interrogated(a, 28));
    QVERIFY(e2e::control(a.sim(), "stat-counter ap-0 1000"));
    QVERIFY(e2e::control(a.sim(), "stat-counter vs-4 70000"));
    QVERIFY(a.marker(true));
    QVERIFY2(intervals_shown(a), "a dual-chamber implant shows V and AV intervals");

    FstatNWindow* w = open_statistics<FstatNWindow>(a);
    QVERIFY(w);
    for (int tab : {0, 6}) {  // Pace/Sens Counts, AT Duration
      w->tabs()->setCurrentIndex(tab);
      w->read();
      QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
      QString why;
      QVERIFY2(image_is_implants(a, why), qPrintable(QStringLiteral("tab %1: ").arg(tab) + why));
    }
    QCOMPARE(a.asked("Error"), 0);
    // The reads switched the marker channel off; on again, it decodes the implant's mode.
    QVERIFY(a.marker(true));
    QVERIFY2(intervals_shown(a), qPrintable("V " + a.w().ecg_frames().v_interval->text() +
                                            ", AV " + a.w().ecg_frames().av_interval->text()));

    const std::vector<int> image = e2e::sim_image(a.sim());
    const int count = interrogation_op(a.st().model_id, 0).count;
    const std::vector<PlusEntry> log = plus_entries(a.st().log_base_path + ".iex");
    int counts_at = -1, episodes_at = -1;
    for (int i = 0; i < int(log.size()); ++i) {
      if (log[std::size_t(i)].kind == 61) counts_at = i;
      if (log[std::size_t(i)].kind == 64) episodes_at = i;
    }
    QVERIFY2(counts_at >= 0 && episodes_at > counts_at,
             qPrintable(a.st().log_base_path + QStringLiteral(": %1 entries").arg(log.size())));
    // The counts entry: page 0 at 0 (atrial paced bin 0), page 1 at 40 (ventricular sensed bin 4
    // at 60 + 16).
    QCOMPARE(be32(log[std::size_t(counts_at)].data, 0), 1000LL);
    QCOMPARE(be32(log[std::size_t(counts_at)].data, 76), 70000LL);
    // Where no page lies, the entry holds nothing of the image.
    for (std::size_t k = 80; k < 128; ++k) QCOMPARE(log[std::size_t(counts_at)].data[k], 0);
    for (std::size_t k = 120; k < 128; ++k) QCOMPARE(log[std::size_t(episodes_at)].data[k], 0);
    // Every later entry (the marker switched on) stores the implant's image.
    QVERIFY(int(log.size()) > episodes_at + 1);
    for (std::size_t i = std::size_t(episodes_at) + 1; i < log.size(); ++i)
      QVERIFY2(data_is_image(log[i].data, image, count), qPrintable(QString::number(log[i].kind)));

    // The statistics entry opened from the log list: its window replays it, the image stays.
    w->close();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().stats_window_open(); }, kLoadedWaitMs));
    const QStringList rows = a.app().logs().list.all_rows();
    int row = -1;
    for (int r = 0; r < int(rows.size()); ++r)
      if (rows[r].startsWith("Statistics Read OK")) row = r;
    QVERIFY(row >= 0);
    QTableView* grid = a.w().log_grid();
    QVERIFY(QTest::qWaitFor([&] { return grid->model()->rowCount() > row; }, kLoadedWaitMs));
    grid->setCurrentIndex(grid->model()->index(row, 0));
    emit grid->doubleClicked(grid->model()->index(row, 0));
    QVERIFY(QTest::qWaitFor([&] { return a.app().stats_window_open(); }, kLoadedWaitMs));
    w = qobject_cast<FstatNWindow*>(a.app().stats_window());
    QVERIFY(w);
    bool found = false;
    for (int r = 0; r < w->grid(0)->rowCount(); ++r)
      for (int c = 0; c < w->grid(0)->columnCount(); ++c)
        if (auto* item = w->grid(0)->item(r, c)) found = found || item->text().trimmed() == "1000";
    QVERIFY(found);
    QString why;
    QVERIFY2(image_is_implants(a, why), qPrintable(why));
  }

  // The older window shows one read throughout: the arrow keys move the row, the bars follow it,
  // and the printed page carries that row's date with its own shares and counts.
  void olderWindowPrintsTheRowItShows_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QStringList>("first");   // counters of read 1 (simulator names and values)
    QTest::addColumn<QStringList>("second");  // counters of read 2
    // Printed caption, then read 1's value, then read 2's.
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("single-chamber, rate responsive")
        << 13
        << QStringList{"paced 100",   "sensed-lt80 300", "sensed-80 0", "sensed-100 0",
                       "sensed-120 0", "sensed-gt140 0",  "extra-systoles 7"}
        << QStringList{"paced 300",   "sensed-lt80 100", "sensed-80 0", "sensed-100 0",
                       "sensed-120 0", "sensed-gt140 0",  "extra-systoles 9"}
        << QStringList{"Pacing Counts", "25 %", "75%", "Sensing Counts", "75 %", "25%",
                       "Exe Systoles",  "7",    "9"};
    QTest::newRow("dual-chamber with AT and AF counts")
        << 24 << QStringList{"a-paced 10", "a-sensed 30", "v-paced 50", "v-sensed 50", "at 3", "af 4"}
        << QStringList{"a-paced 30", "a-sensed 10", "v-paced 20", "v-sensed 80", "at 5", "af 6"}
        << QStringList{"A Pace Count", "25 %", "75%", "V Pace Count", "50 %", "20%",
                       "AT Count",     "3",    "5",   "AF Count",     "4",    "6"};
  }
  void olderWindowPrintsTheRowItShows() {
    QFETCH(int, family);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QStringList, lines);
    AppOnSim a(family, -1);
    QVERIFY(interrogated(a, family));
    FstatWindow* w = open_statistics<FstatWindow>(a);
    QVERIFY(w);
    // Nothing read yet: the empty first row is no read, by key or by mouse, and prints no page.
    w->grid()->setFocus();
    QTest::keyClick(w->grid(), Qt::Key_Down);
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {},
                      w->grid()->visualItemRect(w->grid()->item(4, 1)).center());
    QVERIFY(print_page(w, out_.filePath(QStringLiteral("none-%1.pdf").arg(family))).isEmpty());
    auto read = [&](const QStringList& counters) {
      for (const QString& c : counters)
        if (!e2e::control(a.sim(), "stat-counter " + c.toStdString())) return -1;
      const int row = w->grid()->rowCount() - 2;
      w->read();
      return w->grid()->item(row, 1) ? row : -1;
    };
    const int row1 = read(first);
    QVERIFY(row1 >= 0);
    QVERIFY(next_second(QTime::currentTime()));
    const int row2 = read(second);
    QCOMPARE(row2, row1 + 1);
    const QString date1 = w->grid()->item(row1, 1)->text().trimmed();
    const QString date2 = w->grid()->item(row2, 1)->text().trimmed();
    QVERIFY(date1 != date2);

    // Read 2 is shown and printed.
    QCOMPARE(w->grid()->currentRow(), row2);
    QString page = print_page(w, out_.filePath(QStringLiteral("read2-%1.pdf").arg(family)));
    QCOMPARE(printed_value(page, "Date"), date2);
    for (int i = 0; i < lines.size(); i += 3)
      QVERIFY2(printed_value(page, lines[i]) == lines[i + 2],
               qPrintable(lines[i] + ": " + printed_value(page, lines[i])));

    // The arrow key goes back to read 1: the bars and the page are read 1's.
    w->grid()->setFocus();
    QTest::keyClick(w->grid(), Qt::Key_Up);
    QCOMPARE(w->grid()->currentRow(), row1);
    page = print_page(w, out_.filePath(QStringLiteral("read1-%1.pdf").arg(family)));
    QCOMPARE(printed_value(page, "Date"), date1);
    for (int i = 0; i < lines.size(); i += 3)
      QVERIFY2(printed_value(page, lines[i]) == lines[i + 1],
               qPrintable(lines[i] + ": " + printed_value(page, lines[i])));
    const QString shown = family == 24 ? "S80" : "Pace";
    QCOMPARE(w->bar_label(shown)->text().trimmed(), lines[1]);

    // And down again to read 2.
    QTest::keyClick(w->grid(), Qt::Key_Down);
    QCOMPARE(w->grid()->currentRow(), row2);
    page = print_page(w, out_.filePath(QStringLiteral("again-%1.pdf").arg(family)));
    QCOMPARE(printed_value(page, "Date"), date2);
    QCOMPARE(printed_value(page, lines[0]).remove(' '), QString(lines[2]).remove(' '));
    const QString read2_bar = w->bar_label(shown)->text();

    // The empty rows under the newest read are no read: the Down key and a click there leave
    // read 2 current, shown and printed (its date, its shares, its counts).
    const int empty_row = row2 + 1;
    QVERIFY(w->grid()->item(empty_row, 1) && w->grid()->item(empty_row, 1)->text().isEmpty());
    QTest::keyClick(w->grid(), Qt::Key_Down);
    QCOMPARE(w->grid()->currentRow(), row2);
    QCOMPARE(w->bar_label(shown)->text(), read2_bar);
    QTest::keyClick(w->grid(), Qt::Key_PageDown);
    QCOMPARE(w->grid()->currentRow(), row2);
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {},
                      w->grid()->visualItemRect(w->grid()->item(empty_row, 1)).center());
    QCOMPARE(w->grid()->currentRow(), row2);
    QCOMPARE(w->bar_label(shown)->text(), read2_bar);
    page = print_page(w, out_.filePath(QStringLiteral("below-%1.pdf").arg(family)));
    QCOMPARE(printed_value(page, "Date"), date2);
    for (int i = 0; i < lines.size(); i += 3)
      QVERIFY2(printed_value(page, lines[i]).remove(' ') == QString(lines[i + 2]).remove(' '),
               qPrintable(lines[i] + ": " + printed_value(page, lines[i])));
    QCOMPARE(printed_value(page, "Serial No."), a.w().view().panel[Ctl::serial_label].caption.trimmed());
  }

  // A plus read cut part-way (a page's answer lost) and cancelled shows nothing as read: the
  // episode tab chosen again, by mouse or by key, adds no row; its printout and the command log
  // hold none of the pages read before the loss. A whole read afterwards shows every episode once.
  void aPlusReadCutPartWayShowsNothing_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("pages_before");  // pages answered before the lost one
    QTest::addColumn<QStringList>("episodes");  // what the simulator's episodes show when whole
    const QStringList at = {"5/3/24-9:7", "5/3/24-11:30", "31/12/24-23:50", "1/1/25-0:10"};
    const QStringList af = {"28/2/24-23:0", "1/3/24-1:0"};
    QTest::newRow("AT, first page lost") << 28 << 6 << 0 << at;
    QTest::newRow("AT, third page lost") << 28 << 6 << 2 << at;
    QTest::newRow("AT, last page lost") << 21 << 6 << 3 << at;
    QTest::newRow("AF, second page lost") << 21 << 7 << 1 << af;
  }
  void aPlusReadCutPartWayShowsNothing() {
    QFETCH(int, family);
    QFETCH(int, tab);
    QFETCH(int, pages_before);
    QFETCH(QStringList, episodes);
    // A log tree of its own: no read of an earlier row is replayed.
    QDir(log_root()).removeRecursively();
    create_family_folders();
    AppOnSim a(family, -1);
    QVERIFY(interrogated(a, family));
    FstatNWindow* w = open_statistics<FstatNWindow>(a);
    QVERIFY(w);
    QTabBar* bar = w->tabs()->tabBar();
    auto click_tab = [&](int t) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
      return w->tabs()->currentIndex() == t;
    };
    auto grid_text = [&] {
      QStringList cells;
      QTableWidget* g = w->grid(tab);
      for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
          if (g->item(r, c)) cells << g->item(r, c)->text();
      return cells;
    };
    auto entries_of_kind = [&] {
      int n = 0;
      for (const PlusEntry& e : plus_entries(a.st().log_base_path + ".iex")) n += e.kind == 58 + tab;
      return n;
    };
    QVERIFY(click_tab(tab));
    const QStringList before = grid_text();
    const int rows = w->grid(tab)->rowCount();
    for (const QString& e : episodes) QVERIFY2(!before.join('|').contains(e), qPrintable(e));

    a.box.answer("Reading Statistics Error", {2});  // Cancel
    QVERIFY(e2e::control(a.sim(), "drop-reply-after " + std::to_string(pages_before)));
    QTest::mouseClick(w->read_button(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && !w->busy(); }, kLoadedWaitMs));
    QCOMPARE(a.asked("Reading Statistics Error"), 1);
    QCOMPARE(grid_text(), before);

    // The tab again: by mouse, then by the keyboard from the tab beside it.
    QVERIFY(click_tab(8));
    QVERIFY(click_tab(tab));
    QCOMPARE(grid_text(), before);
    QVERIFY(click_tab(tab + 1));
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(w->tabs()->currentIndex(), tab);
    QCOMPARE(grid_text(), before);
    QCOMPARE(w->grid(tab)->rowCount(), rows);
    for (const QString& e : episodes)
      QVERIFY2(!grid_text().join('|').contains(e), qPrintable(e));
    // Nothing read: nothing to print (no undated page of headings), as the older window.
    const QString cut = out_.filePath(QStringLiteral("cut-%1-%2.pdf").arg(tab).arg(pages_before));
    const QString page = print_page(w, cut);
    QVERIFY2(page.isEmpty(), qPrintable(page));
    QVERIFY(!QFileInfo::exists(cut) || QFileInfo(cut).size() == 0);
    QCOMPARE(entries_of_kind(), 0);

    // A whole read shows each episode once, and is logged.
    QTest::mouseClick(w->read_button(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && !w->busy(); }, kLoadedWaitMs));
    QCOMPARE(a.asked("Reading Statistics Error"), 1);
    const QString shown = grid_text().join('|');
    for (const QString& e : episodes)
      QVERIFY2(e2e::count_of(shown.toStdString(), e.toStdString() + "|") == 1, qPrintable(shown));
    QCOMPARE(entries_of_kind(), 1);
    QVERIFY(click_tab(8));
    QVERIFY(click_tab(tab));
    QCOMPARE(grid_text().join('|'), shown);
  }

  // The plus window follows the row made current by the arrow keys as it follows a click: the
  // AV histogram and the printouts of the counts and AV tabs are that read's.
  void plusWindowFollowsTheRowTheKeysMakeCurrent_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("plus 28") << 28;
    QTest::newRow("plus 21") << 21;
  }
  void plusWindowFollowsTheRowTheKeysMakeCurrent() {
    QFETCH(int, family);
    AppOnSim a(family, -1);
    QVERIFY(interrogated(a, family));
    FstatNWindow* w = open_statistics<FstatNWindow>(a);
    QVERIFY(w);
    QTabBar* bar = w->tabs()->tabBar();
    auto click_tab = [&](int t) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
      return w->tabs()->currentIndex() == t;
    };
    auto read = [&](int t, const QStringList& counters) {
      for (const QString& c : counters)
        if (!e2e::control(a.sim(), "stat-counter " + c.toStdString())) return false;
      if (!click_tab(t)) return false;
      QTest::mouseClick(w->read_button(), Qt::LeftButton);
      return QTest::qWaitFor([&] { return !a.st().command_running && !w->busy(); }, kLoadedWaitMs);
    };
    auto chart_texts = [&](int t) {
      QStringList texts;
      for (const ChartOp& op : w->chart(t)->drawing())
        if (op.kind == ChartOp::Text) texts << op.text.trimmed();
      return texts;
    };
    auto date_of = [&](int t, int row) { return w->grid(t)->item(row, 0)->text().trimmed(); };

    // Two reads of each tab, a second apart.
    QVERIFY(read(2, {"av-0 1", "av-1 4", "av-2 0", "av-3 0"}));
    QVERIFY(read(0, {"ap-0 11", "vp-0 13"}));
    QVERIFY(next_second(QTime::currentTime()));
    QVERIFY(read(2, {"av-0 3", "av-1 7"}));
    QVERIFY(read(0, {"ap-0 21", "vp-0 23"}));
    QCOMPARE(a.asked("Error"), 0);
    QCOMPARE(w->grid(2)->rowCount(), 3);
    QCOMPARE(w->grid(0)->rowCount(), 9);
    QVERIFY(date_of(2, 1) != date_of(2, 2));

    // AV: read 2 is current; the Up key makes read 1 current.
    QVERIFY(click_tab(2));
    QCOMPARE(w->grid(2)->currentRow(), 2);
    w->grid(2)->setFocus();
    QTest::keyClick(w->grid(2), Qt::Key_Up);
    QCOMPARE(w->grid(2)->currentRow(), 1);
    QString page = print_page(w, out_.filePath(QStringLiteral("av1-%1.pdf").arg(family)));
    QVERIFY2(printed_value(page, "Date").contains(date_of(2, 1)), qPrintable(page));
    QVERIFY(click_tab(3));
    QStringList texts = chart_texts(3);
    QVERIFY2(texts.contains("20.0") && texts.contains("80.0") && !texts.contains("30.0"),
             qPrintable(texts.join(' ')));
    // Down again: read 2's chart.
    QVERIFY(click_tab(2));
    w->grid(2)->setFocus();
    QTest::keyClick(w->grid(2), Qt::Key_Down);
    QVERIFY(click_tab(3));
    texts = chart_texts(3);
    QVERIFY2(texts.contains("30.0") && texts.contains("70.0") && !texts.contains("20.0"),
             qPrintable(texts.join(' ')));

    // Counts: read 2's rows 5 to 8 are current; Up goes into read 1, whose page is printed.
    QVERIFY(click_tab(0));
    QCOMPARE(w->grid(0)->currentRow(), 5);
    w->grid(0)->setFocus();
    QTest::keyClick(w->grid(0), Qt::Key_Up);
    page = print_page(w, out_.filePath(QStringLiteral("counts1-%1.pdf").arg(family)));
    QVERIFY2(printed_value(page, "Date").contains(date_of(0, 1)), qPrintable(page));
    QVERIFY2(shows_count(page, 11) && !shows_count(page, 21), qPrintable(page));
    // A click on read 2's last row makes its first row current, and its page is printed.
    QTest::mouseClick(w->grid(0)->viewport(), Qt::LeftButton, {},
                      w->grid(0)->visualItemRect(w->grid(0)->item(8, 2)).center());
    QCOMPARE(w->grid(0)->currentRow(), 5);
    page = print_page(w, out_.filePath(QStringLiteral("counts2-%1.pdf").arg(family)));
    QVERIFY2(printed_value(page, "Date").contains(date_of(0, 5)), qPrintable(page));
    QVERIFY2(shows_count(page, 21) && !shows_count(page, 11), qPrintable(page));
  }

  // A statistics reset whose first answer is lost, then Retried and confirmed by the implant
  // ("Statistics Reset OK"): the doubt is gone without another interrogation; every window
  // offers its commands again.
  void aConfirmedRetryOfALostResetClearsTheDoubt_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("plus family") << 28;
    QTest::newRow("older family") << 25;
    QTest::newRow("older dual family") << 24;
  }
  void aConfirmedRetryOfALostResetClearsTheDoubt() {
    QFETCH(int, family);
    AppOnSim a(family, -1);
    a.box.answer("confirm to reset internal counters", {1});
    a.box.answer("Statistics Reset Error", {1});  // Retry
    QVERIFY(interrogated(a, family));
    QDialog* stats = open_statistics<QDialog>(a);
    QVERIFY(stats);
    const QList<FlatButton*> buttons = stats->findChildren<FlatButton*>();
    FlatButton* reset = nullptr;
    for (FlatButton* b : buttons)
      if (b->caption() == "Reset") reset = b;
    QVERIFY(reset);
    QVERIFY(e2e::control(a.sim(), "drop-reply"));
    QTest::mouseClick(reset, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QCOMPARE(a.asked("No whole answer came back"), 1);

    QVERIFY(!a.st().implant_unconfirmed);
    QVERIFY(a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(a.w().command_button(Ctl::cancel_button)->isEnabled());
    QVERIFY(a.w().action(CommandStates::toolbar(5))->isEnabled());
    QVERIFY(!a.w().windowTitle().contains("not confirmed"));
    QVERIFY(QTest::qWaitFor([&] { return buttons.at(0)->isEnabled(); }, kLoadedWaitMs));
    for (FlatButton* b : buttons) QVERIFY2(b->isEnabled(), qPrintable(b->caption()));
    QVERIFY(!stats->windowTitle().contains("not confirmed"));
  }

  // A statistics reset whose answer is lost: the box says the counters may have been reset, and
  // every open window that talks to the implant offers what the main window offers (only
  // Interrogate and Urgent) until an interrogation has read the implant again.
  void aLostResetAnswerLeavesEveryWindowAtInterrogate_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("test_window");  // the test window open beside the others
    QTest::newRow("plus family, temporary pacing open") << 28 << "temporary pacing";
    QTest::newRow("older family, threshold test open") << 25 << "threshold test";
  }
  void aLostResetAnswerLeavesEveryWindowAtInterrogate() {
    QFETCH(int, family);
    QFETCH(QString, test_window);
    AppOnSim a(family, -1);
    a.box.answer("confirm to reset internal counters", {1});
    QVERIFY(interrogated(a, family));
    QDialog* stats = open_statistics<QDialog>(a);
    QVERIFY(stats);
    const QList<FlatButton*> buttons = stats->findChildren<FlatButton*>();
    QCOMPARE(buttons.size(), 4);  // Read, Reset, Exit, Print
    a.w().handlers().set_date_time();
    a.w().handlers().implant_data();
    auto* clock = a.w().findChild<ClockWindow*>();
    auto* record = a.w().findChild<ImplantDataWindow*>();
    QVERIFY(clock && record);
    QVERIFY(clock->set_clock_button->isEnabled() && record->write_button->isEnabled());
    for (FlatButton* b : buttons) QVERIFY(b->isEnabled());
    // The button that starts the test window's exchange with the implant.
    QPointer<QAbstractButton> start;
    if (test_window == "temporary pacing") {
      QVERIFY(a.toolbar(8));
      QVERIFY(QTest::qWaitFor([&] { return a.app().temp_pacing_window() != nullptr; }, kLoadedWaitMs));
      start = a.app().temp_pacing_window()->start_pacing_button;
    } else {
      QVERIFY(a.toolbar(9));
      QVERIFY(QTest::qWaitFor([&] { return a.app().threshold_window() != nullptr; }, kLoadedWaitMs));
      start = a.app().threshold_window()->push(ThrCtl::start_button);
    }
    QVERIFY(start && start->isEnabled());

    a.box.answers = {2, 2};  // Cancel to the failure
    QVERIFY(e2e::control(a.sim(), "drop-reply"));
    if (auto* older = qobject_cast<FstatWindow*>(stats))
      older->reset();
    else
      qobject_cast<FstatNWindow*>(stats)->reset();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QStringList said;
    for (const MessageRequest& r : a.box.asked) said << QString::fromStdString(r.text);
    QVERIFY2(said.filter("Statistics Reset Error\nNo whole answer came back: the pacemaker's "
                         "statistics counters may have been reset.\nInterrogate to read what it "
                         "holds.")
                     .size() == 1,
             qPrintable(said.join(" | ")));
    QVERIFY2(!said.join("|").contains("new values"), qPrintable(said.join(" | ")));

    // The main window offers Interrogate and Urgent; so does every other open window.
    QVERIFY(a.st().implant_unconfirmed);
    QVERIFY(a.w().command_button(Ctl::interrogate_button)->isEnabled());
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(!a.w().action(CommandStates::toolbar(6))->isEnabled());
    QVERIFY(!a.w().action(CommandStates::toolbar(8))->isEnabled());  // temporary pacing
    QVERIFY(!start->isEnabled());
    QVERIFY(!clock->read_clock_button->isEnabled() && !clock->set_clock_button->isEnabled());
    QVERIFY(!record->read_button->isEnabled() && !record->write_button->isEnabled());
    const QString exit_text = QStringLiteral("Exit");
    for (FlatButton* b : buttons)
      QVERIFY2(b->isEnabled() == (b->caption() == exit_text), qPrintable(b->caption()));
    QVERIFY(stats->windowTitle().contains("not confirmed"));

    // An interrogation confirms the implant again: every window offers its commands again.
    a.w().handlers().interrogate();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && !a.st().implant_unconfirmed; },
                            kLoadedWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return buttons.at(0)->isEnabled(); }, kLoadedWaitMs));
    for (FlatButton* b : buttons) QVERIFY(b->isEnabled());
    QVERIFY(!stats->windowTitle().contains("not confirmed"));
    QVERIFY(clock->read_clock_button->isEnabled() && clock->set_clock_button->isEnabled());
    QVERIFY(record->read_button->isEnabled() && record->write_button->isEnabled());
    // A test window the interrogation left open offers its start again.
    const bool still_open = test_window == "temporary pacing" ? a.app().temp_pacing_window() != nullptr
                                                              : a.app().threshold_window() != nullptr;
    if (still_open) QVERIFY(start && start->isEnabled());
  }

  // The statistics window opened from a statistics row of the log list while temporary pacing
  // runs: the pacing holds the implant, so Read and Reset are not offered and the title says why;
  // a click sends nothing and asks nothing. Once pacing has ended, the window offers them again.
  void aWindowOpenedFromALogRowDuringPacingOffersNoImplantCommand_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("plus family") << 28;
    QTest::newRow("older family") << 25;
  }
  void aWindowOpenedFromALogRowDuringPacingOffersNoImplantCommand() {
    QFETCH(int, family);
    AppOnSim a(family, -1);
    QVERIFY(interrogated(a, family));
    QPointer<QDialog> stats = open_statistics<QDialog>(a);
    QVERIFY(stats);
    QList<FlatButton*> buttons = stats->findChildren<FlatButton*>();
    QCOMPARE(buttons.size(), 4);  // Read, Reset, Exit, Print
    QCOMPARE(buttons.at(0)->caption(), QStringLiteral("Read"));
    QTest::mouseClick(buttons.at(0), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && a.app().logs().list.all_rows().join('|').contains(
                                                            QStringLiteral("Statistics Read OK")),
                             kLoadedWaitMs);
    QTest::mouseClick(buttons.at(2), Qt::LeftButton);  // Exit
    QTRY_VERIFY_WITH_TIMEOUT(!stats, kLoadedWaitMs);
    const QStringList rows = a.app().logs().list.all_rows();
    const int row = int(rows.indexOf(QRegularExpression(QStringLiteral(".*Statistics Read OK.*"))));
    QVERIFY2(row >= 0, qPrintable(rows.join(" | ")));

    QVERIFY(a.toolbar(8));
    QPointer<TempPacingWindow> t = a.app().temp_pacing_window();
    QVERIFY(t);
    const std::size_t asked = a.box.asked.size();
    std::size_t from = 0;
    QString title_while_pacing;
    bool offered_while_pacing = true, checked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (checked || !t || t->end_pacing_button->text() != "Cancel" || !t->end_pacing_button->isEnabled() ||
          !e2e::temp_pacing(a.sim()))
        return;
      checked = true;
      e2e::double_click_row(a, row);
      QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open(), kLoadedWaitMs);
      stats = a.app().stats_window();
      buttons = stats->findChildren<FlatButton*>();
      title_while_pacing = stats->windowTitle();
      offered_while_pacing = buttons.at(0)->isEnabled() || buttons.at(1)->isEnabled();
      from = a.sim().log_text().size();
      QTest::mouseClick(buttons.at(0), Qt::LeftButton);
      QTest::mouseClick(buttons.at(1), Qt::LeftButton);
      QVERIFY(e2e::sim_caught_up(a.sim()));
      t->end_pacing_button->click();
    });
    poll.start();
    t->start_pacing_button->click();
    poll.stop();
    QVERIFY(checked);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !e2e::temp_pacing(a.sim()), kLoadedWaitMs);
    QCOMPARE(title_while_pacing, QStringLiteral("Statistics - Read and Reset wait: temporary pacing runs"));
    QVERIFY(!offered_while_pacing);
    const std::string sent = a.sim().log_text().substr(from);
    QCOMPARE(e2e::count_of(sent, "rx 07 ") + e2e::count_of(sent, "rx 08 "), 0);
    QStringList boxes;
    for (std::size_t i = asked; i < a.box.asked.size(); ++i) boxes << QString::fromStdString(a.box.asked[i].text);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(" | ")));

    // Pacing over: the window offers the implant commands again, and its title says nothing more.
    QVERIFY(stats);
    QTRY_VERIFY_WITH_TIMEOUT(buttons.at(0)->isEnabled() && buttons.at(1)->isEnabled(), kLoadedWaitMs);
    QCOMPARE(stats->windowTitle(), QStringLiteral("Statistics"));
  }
};

QTEST_MAIN(StatsReads)
#include "qtest_stats_reads_sim.moc"
