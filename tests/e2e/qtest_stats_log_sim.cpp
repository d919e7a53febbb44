// Statistics through the real program against the simulated interface: counts of nine digits and
// a read with no ventricular counts each keep their own row, with every digit, through the
// implant's command log and back into the window; a double-click on a statistics entry of the
// main window's log list opens the window.

#include <QLabel>
#include <QTableWidget>

#include "app_on_sim.h"
#include "stats/ui/fstat_window.h"

namespace {

FstatWindow* open_statistics(e2e::AppOnSim& a) {
  if (!a.toolbar(6)) return nullptr;
  if (!QTest::qWaitFor([&] { return a.app().stats_window_open(); }, kLoadedWaitMs)) return nullptr;
  return qobject_cast<FstatWindow*>(a.app().stats_window());
}

QString cell(FstatWindow* w, int row, int col) {
  const QTableWidgetItem* item = w->grid()->item(row, col);
  return item ? item->text().trimmed() : QString();
}

// The main window's log list: the row of the newest entry whose text starts with `text`.
int newest_row(e2e::AppOnSim& a, const QString& text) {
  const QStringList rows = a.app().logs().list.all_rows();
  for (int r = int(rows.size()) - 1; r >= 0; --r)
    if (rows[r].startsWith(text)) return r;
  return -1;
}

}  // namespace

class StatsThroughTheLog : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;  // the log tree: a temporary folder

 private slots:
  void everyReadKeepsItsRowAndEveryDigit() {
    e2e::AppOnSim a(24, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(24));
    // A read of nine-digit counts, then one right after a reset: no ventricular counts.
    for (const char* c : {"stat-counter v-paced 100070234", "stat-counter v-sensed 123456789",
                          "stat-counter a-paced 999999999", "stat-counter a-sensed 5"})
      QVERIFY(e2e::control(a.sim(), c));
    FstatWindow* w = open_statistics(a);
    QVERIFY(w);
    const int first = w->grid()->rowCount() - 2;
    w->read();
    QCOMPARE(cell(w, first, 4), QString("100070234"));
    QCOMPARE(cell(w, first, 5), QString("123456789"));
    QCOMPARE(cell(w, first, 2), QString("999999999"));
    const QString first_date = cell(w, first, 1);
    for (const char* c : {"stat-counter v-paced 0", "stat-counter v-sensed 0",
                          "stat-counter a-paced 0", "stat-counter a-sensed 0"})
      QVERIFY(e2e::control(a.sim(), c));
    w->read();
    QCOMPARE(cell(w, first, 4), QString("100070234"));  // the first read's row is kept
    QCOMPARE(cell(w, first + 1, 4), QString("0"));
    // The bars show the zero read's own shares.
    QCOMPARE(w->bar_label("S120")->text(), QString("0%"));
    QCOMPARE(w->bar_label("S80")->text(), QString("0%"));
    w->close();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().stats_window_open(); }, kLoadedWaitMs));

    // Opened again, the window replays both reads from the command log, every digit kept.
    w = open_statistics(a);
    QVERIFY(w);
    QVERIFY(w->grid()->rowCount() >= first + 4);
    QCOMPARE(cell(w, first, 4), QString("100070234"));
    QCOMPARE(cell(w, first, 5), QString("123456789"));
    QCOMPARE(cell(w, first, 2), QString("999999999"));
    QCOMPARE(cell(w, first, 1).isEmpty(), false);
    QCOMPARE(cell(w, first + 1, 4), QString("0"));
    QCOMPARE(cell(w, first + 1, 2), QString("0"));
    QVERIFY(!first_date.isEmpty());
    w->close();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().stats_window_open(); }, kLoadedWaitMs));

    // A double-click on a statistics entry of the log list opens the window.
    const int row = newest_row(a, QStringLiteral("Statistics Read OK"));
    QVERIFY(row >= 0);
    QTableView* grid = a.w().log_grid();
    QVERIFY(grid);
    QVERIFY(QTest::qWaitFor([&] { return grid->model()->rowCount() > row; }, kLoadedWaitMs));
    emit grid->doubleClicked(grid->model()->index(row, 0));
    QVERIFY(QTest::qWaitFor([&] { return a.app().stats_window_open(); }, kLoadedWaitMs));
    QCOMPARE(a.asked("No data to show"), 0);
  }
};

QTEST_MAIN(StatsThroughTheLog)
#include "qtest_stats_log_sim.moc"
