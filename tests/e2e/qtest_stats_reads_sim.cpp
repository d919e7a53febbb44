// The statistics windows through the real program against the simulated interface, as a clinic
// uses them: a plus read of several tabs beside the marker channel, the older window's rows
// walked with the keys and printed, and a reset whose answer is lost while other windows are open.
// Oracles: the simulator's image of the implant, the command log read back by a reader of its own
// here, the marker labels on screen, the printed page as pdftotext reads it.

#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>

#include "stats_on_sim.h"
#include "link/implant_requests.h"
#include "mainwin/ecg_frames.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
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
      [&] { return f.v_interval->text() != "0" && f.av_interval->text() != "0"; }, 8000);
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

QString print_page(FstatWindow* w, const QString& path) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  if (!w->print_to(printer)) return {};
  return pdf_text(path);
}

// Waits until the clock has passed the second of `t`, so two reads carry two dates.
bool next_second(const QTime& t) {
  return QTest::qWaitFor([&] { return QTime::currentTime().second() != t.second(); }, 2500);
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
      QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, 10000));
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
    QVERIFY(QTest::qWaitFor([&] { return !a.app().stats_window_open(); }, 5000));
    const QStringList rows = a.app().logs().list.all_rows();
    int row = -1;
    for (int r = 0; r < int(rows.size()); ++r)
      if (rows[r].startsWith("Statistics Read OK")) row = r;
    QVERIFY(row >= 0);
    QTableView* grid = a.w().log_grid();
    QVERIFY(QTest::qWaitFor([&] { return grid->model()->rowCount() > row; }, 3000));
    grid->setCurrentIndex(grid->model()->index(row, 0));
    emit grid->doubleClicked(grid->model()->index(row, 0));
    QVERIFY(QTest::qWaitFor([&] { return a.app().stats_window_open(); }, 5000));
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
      QVERIFY(QTest::qWaitFor([&] { return a.app().temp_pacing_window() != nullptr; }, 3000));
      start = a.app().temp_pacing_window()->start_pacing_button;
    } else {
      QVERIFY(a.toolbar(9));
      QVERIFY(QTest::qWaitFor([&] { return a.app().threshold_window() != nullptr; }, 3000));
      start = a.app().threshold_window()->push(ThrCtl::start_button);
    }
    QVERIFY(start && start->isEnabled());

    a.box.answers = {2, 2};  // Cancel to the failure
    QVERIFY(e2e::control(a.sim(), "drop-reply"));
    if (auto* older = qobject_cast<FstatWindow*>(stats))
      older->reset();
    else
      qobject_cast<FstatNWindow*>(stats)->reset();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, 10000));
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
                            10000));
    QVERIFY(QTest::qWaitFor([&] { return buttons.at(0)->isEnabled(); }, 3000));
    for (FlatButton* b : buttons) QVERIFY(b->isEnabled());
    QVERIFY(!stats->windowTitle().contains("not confirmed"));
    QVERIFY(clock->read_clock_button->isEnabled() && clock->set_clock_button->isEnabled());
    QVERIFY(record->read_button->isEnabled() && record->write_button->isEnabled());
    // A test window the interrogation left open offers its start again.
    const bool still_open = test_window == "temporary pacing" ? a.app().temp_pacing_window() != nullptr
                                                              : a.app().threshold_window() != nullptr;
    if (still_open) QVERIFY(start && start->isEnabled());
  }
};

QTEST_MAIN(StatsReads)
#include "qtest_stats_reads_sim.moc"
