// A statistics entry of a command log, double-clicked in the main window's log list, through the
// real program against the simulated interface. A viewed log (another patient's, or one viewed
// with no implant in hand) shows its own statistics in a window of their own: its counts and its
// serial number, Read and Reset off (the simulator's log shows no request), the printout naming
// the log's implant (pdftotext), and its closing changes nothing of the implant in hand. The
// implant in hand's own log opens the implant's own window, Read on.

#include <QPrinter>
#include <QTableWidget>

#include "app_on_sim.h"
#include "document_bench.h"
#include "mainwin/flat_button.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"

namespace {

// Implant A, whose log is viewed, and implant B, in hand while it is.
constexpr int kA = 4660, kB = 4661;
// Counts no other read holds: the ventricular paced count (older families) and the ventricular
// paced count of rate bin 0 (plus families).
const QString kCountOfA = QStringLiteral("777"), kCountOfB = QStringLiteral("555");

enum class Log { another_patient, none_in_hand, implant_in_hand };

std::string counter_line(int family, const QString& count) {
  const bool plus = family == 28;
  return (plus ? "stat-counter vp-0 " : "stat-counter v-paced ") + count.toStdString();
}

// Every cell of every grid of a statistics window.
QStringList cells(QDialog* w) {
  QStringList out;
  for (QTableWidget* t : w->findChildren<QTableWidget*>())
    for (int r = 0; r < t->rowCount(); ++r)
      for (int c = 0; c < t->columnCount(); ++c)
        if (const QTableWidgetItem* i = t->item(r, c)) out << i->text().trimmed();
  return out;
}

// The window's buttons by caption.
FlatButton* button(QDialog* w, const QString& caption) {
  for (FlatButton* b : w->findChildren<FlatButton*>())
    if (b->caption() == caption) return b;
  return nullptr;
}

int requests(e2e::AppOnSim& a) { return e2e::count_of(a.sim().log_text(), "rx "); }

}  // namespace

Q_DECLARE_METATYPE(Log)

class ViewedLogStatistics : public QObject {
  Q_OBJECT
  e2e::DocumentBench bench_;

  // Implant (family, serial) read, its statistics counted (`count`) and read once through its
  // window; the base path of its command log.
  static QString read_with_statistics(e2e::AppOnSim& a, int family, int serial, const QString& count) {
    if (!e2e::put_implant(a.sim(), family, serial) || !e2e::control(a.sim(), counter_line(family, count)))
      return {};
    if (!a.interrogate(family, serial)) return {};
    if (!a.toolbar(6) || !QTest::qWaitFor([&] { return a.app().stats_window_open(); }, kLoadedWaitMs))
      return {};
    QDialog* w = a.app().stats_window();
    if (auto* older = qobject_cast<FstatWindow*>(w)) {
      older->read();
      if (!QTest::qWaitFor([&] { return !older->busy(); }, kLoadedWaitMs)) return {};
    } else if (auto* plus = qobject_cast<FstatNWindow*>(w)) {
      plus->read();
      if (!QTest::qWaitFor([&] { return !plus->busy(); }, kLoadedWaitMs)) return {};
    }
    if (!cells(w).contains(count)) return {};
    w->close();
    if (!QTest::qWaitFor([&] { return !a.app().stats_window_open(); }, kLoadedWaitMs)) return {};
    return a.st().log_base_path;
  }

  // A double-click on the newest statistics row of the log list.
  static bool open_statistics_row(e2e::AppOnSim& a) {
    const QStringList rows = a.app().logs().list.all_rows();
    int row = -1;
    for (int r = int(rows.size()) - 1; r >= 0 && row < 0; --r)
      if (rows[r].startsWith(QStringLiteral("Statistics Read OK"))) row = r;
    QTableView* grid = a.w().log_grid();
    if (row < 0 || !grid) return false;
    if (!QTest::qWaitFor([&] { return grid->model()->rowCount() > row; }, kLoadedWaitMs)) return false;
    emit grid->doubleClicked(grid->model()->index(row, 0));
    return true;
  }

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { e2e::fresh_log_tree(); }

  void aStatisticsRowShowsThatLogsStatistics_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<Log>("log");
    for (const int family : {24, 28})
      for (const auto& [log, name] : {std::pair{Log::another_patient, "another patient's log"},
                                      {Log::none_in_hand, "a log with no implant in hand"},
                                      {Log::implant_in_hand, "the log of the implant in hand"}})
        QTest::addRow("family %d, %s", family, name) << family << log;
  }

  void aStatisticsRowShowsThatLogsStatistics() {
    QFETCH(int, family);
    QFETCH(Log, log);
    QString a_log;
    if (log == Log::none_in_hand) {
      // A's log from an earlier session; the program then starts with nothing read.
      e2e::AppOnSim earlier(family, kA);
      earlier.box.answer("save parameters", {2});
      QVERIFY(earlier.started());
      a_log = read_with_statistics(earlier, family, kA, kCountOfA);
      QVERIFY(!a_log.isEmpty());
    }
    e2e::AppOnSim a(family, kA);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    if (log != Log::none_in_hand) {
      a_log = read_with_statistics(a, family, kA, kCountOfA);
      QVERIFY(!a_log.isEmpty());
    }
    if (log == Log::another_patient) QVERIFY(!read_with_statistics(a, family, kB, kCountOfB).isEmpty());
    if (log != Log::implant_in_hand) {
      a.open_command_log(a_log + QStringLiteral(".iex"));
      QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
    }
    // What the implant in hand holds before the row is opened.
    const int serial_before = a.st().serial_no;
    const std::int64_t pace_before = a.st().cnt_pace;
    const QString title_before = a.w().windowTitle();
    const bool program_before = a.w().command_button(Ctl::program_button)->isEnabled();
    a.box.asked.clear();

    QVERIFY(open_statistics_row(a));
    if (log == Log::implant_in_hand) {
      // The implant's own window, its Read offered as the main window offers its commands.
      QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open(), kLoadedWaitMs);
      QDialog* w = a.app().stats_window();
      QVERIFY(cells(w).contains(kCountOfA));
      QVERIFY(button(w, QStringLiteral("Read"))->isEnabled());
      QVERIFY(a.box.asked.empty());
      w->close();
      return;
    }
    // The window, or a box in its place.
    QTRY_VERIFY_WITH_TIMEOUT((a.app().view_stats_window() && a.app().view_stats_window()->isVisible()) ||
                                 !a.box.asked.empty(),
                             kLoadedWaitMs);
    QVERIFY2(a.box.asked.empty(), a.box.asked.empty() ? "" : a.box.asked[0].text.c_str());
    QDialog* w = a.app().view_stats_window();
    QVERIFY(w);
    QVERIFY(!a.app().stats_window_open());
    // The log's counts and serial number, nothing of B's.
    const QStringList shown = cells(w);
    QVERIFY2(shown.contains(kCountOfA), qPrintable(shown.join(u'|')));
    QVERIFY(!shown.contains(kCountOfB));
    QVERIFY2(w->windowTitle().contains(QString::number(kA)), qPrintable(w->windowTitle()));
    QVERIFY2(w->windowTitle().contains(QStringLiteral("viewed log")), qPrintable(w->windowTitle()));

    // Every command on an implant off: clicked, Read and Reset send nothing.
    FlatButton* read = button(w, QStringLiteral("Read"));
    FlatButton* reset = button(w, QStringLiteral("Reset"));
    QVERIFY(read && reset);
    QVERIFY(!read->isEnabled());
    QVERIFY(!reset->isEnabled());
    const int sent = requests(a);
    QTest::mouseClick(read, Qt::LeftButton);
    QTest::mouseClick(reset, Qt::LeftButton);
    QVERIFY(a.settled());
    QCOMPARE(requests(a), sent);
    QVERIFY(a.box.asked.empty());

    // Its page names the log's implant.
    const QString pdf = bench_.out.filePath(QStringLiteral("viewed.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    auto* older = qobject_cast<FstatWindow*>(w);
    auto* plus = qobject_cast<FstatNWindow*>(w);
    QVERIFY(older ? older->print_to(printer) : plus->print_to(printer));
    const QString text = e2e::pdf_text(pdf);
    QVERIFY2(text.contains(QString::number(kA)), qPrintable(text));
    QVERIFY2(!text.contains(QString::number(kB)), qPrintable(text));

    // Closing it changes nothing of the implant in hand.
    w->close();
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().view_stats_window(), kLoadedWaitMs);
    QCOMPARE(a.st().serial_no, serial_before);
    QCOMPARE(a.st().cnt_pace, pace_before);
    QCOMPARE(a.w().windowTitle(), title_before);
    QCOMPARE(a.w().command_button(Ctl::program_button)->isEnabled(), program_before);
    QCOMPARE(requests(a), sent);
  }
};

QTEST_MAIN(ViewedLogStatistics)
#include "qtest_viewed_log_statistics_sim.moc"
