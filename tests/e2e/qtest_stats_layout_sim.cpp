// The statistics windows as a clinician sees them on the screen the test runs on (1280x1024, or
// the size in PM_TEST_SCREEN, e.g. 1024x768): after reads of every kind against the simulated
// interface, every caption, value and cell text is whole and apart from its neighbours, every
// grid shows all its columns without a sideways scroll bar, and the chart texts stand apart
// inside their boxes. Measured on the real widgets with the fonts they draw with.
// With PM_GRAB_DIR set, each window is also saved as a picture there for a person to look at.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <cstdlib>

#include "../wait_bound.h"
#include "stats_on_sim.h"
#include "mainwin/core/twips.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
#include "stats/ui/stat_views.h"

namespace {

using e2e::AppOnSim;
using e2e::interrogated;
using e2e::open_statistics;

QString screen_size() {
  const QByteArray s = qgetenv("PM_TEST_SCREEN");
  return s.isEmpty() ? QStringLiteral("1280x1024") : QString::fromLatin1(s);
}

QString name_of(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) return "label \"" + l->text() + "\"";
  return QString::fromLatin1(w->metaObject()->className());
}

// The faults found in one window, told in words.
class Faults {
 public:
  void add(const QString& what) {
    if (list_.size() < 12) list_ << what;
  }
  bool none() const { return list_.isEmpty(); }
  QString text() const { return list_.join("\n"); }

 private:
  QStringList list_;
};

// The widest line of a text in a font.
int text_width(const QFontMetrics& fm, const QString& text) {
  int w = 0;
  for (const QString& line : text.split('\n')) w = std::max(w, fm.horizontalAdvance(line));
  return w;
}

bool shown(const QWidget* w, const QWidget* top) { return w->isVisibleTo(top); }

// Labels: whole (their text fits them), inside the widget that holds them, and apart from every
// other label with a text in the same place.
void check_labels(QWidget* top, Faults& f) {
  QList<QLabel*> labels;
  for (QLabel* l : top->findChildren<QLabel*>())
    if (shown(l, top) && !l->text().trimmed().isEmpty() && l->pixmap().isNull()) labels << l;
  for (QLabel* l : labels) {
    const int need = text_width(l->fontMetrics(), l->text());
    if (need > l->contentsRect().width())
      f.add(name_of(l) + QStringLiteral(" is cut: %1 px in %2").arg(need).arg(l->contentsRect().width()));
    const QRect in_parent = l->geometry();
    if (!l->parentWidget()->rect().contains(in_parent))
      f.add(name_of(l) + " reaches out of the area that shows it");
  }
  for (int i = 0; i < labels.size(); ++i)
    for (int j = i + 1; j < labels.size(); ++j) {
      const QRect a(labels[i]->mapTo(top, QPoint()), labels[i]->size());
      const QRect b(labels[j]->mapTo(top, QPoint()), labels[j]->size());
      if (a.intersects(b)) f.add(name_of(labels[i]) + " lies over " + name_of(labels[j]));
    }
}

// Buttons: their captions whole.
void check_buttons(QWidget* top, Faults& f) {
  for (FlatButton* b : top->findChildren<FlatButton*>()) {
    if (!shown(b, top)) continue;
    const int need = b->fontMetrics().horizontalAdvance(b->caption());
    if (need > b->width()) f.add("button \"" + b->caption() + "\" is cut");
  }
}

// A grid: every column in view (no sideways scroll bar) and every cell text whole in its cell or
// merged cell.
void check_grid(QTableWidget* g, const QString& where, Faults& f) {
  if (g->horizontalScrollBar()->maximum() > 0)
    f.add(where + QStringLiteral(": the grid scrolls sideways by %1 px").arg(g->horizontalScrollBar()->maximum()));
  const QFontMetrics fm(g->font());
  for (int r = 0; r < g->rowCount(); ++r)
    for (int c = 0; c < g->columnCount(); ++c) {
      const QTableWidgetItem* item = g->item(r, c);
      if (!item || item->text().trimmed().isEmpty()) continue;
      if (g->rowSpan(r, c) < 1 || g->columnSpan(r, c) < 1) continue;
      // A cell covered by another's span is not drawn.
      bool covered = false;
      for (int rr = 0; rr <= r && !covered; ++rr)
        for (int cc = 0; cc <= c && !covered; ++cc)
          if ((rr != r || cc != c) && rr + g->rowSpan(rr, cc) > r && cc + g->columnSpan(rr, cc) > c &&
              g->rowSpan(rr, cc) * g->columnSpan(rr, cc) > 1)
            covered = true;
      if (covered) continue;
      const QRect cell = g->visualRect(g->model()->index(r, c));
      // As drawn: leading blanks take their room too.
      const int need = text_width(fm, item->text()) + 6;
      if (need > cell.width())
        f.add(where + QStringLiteral(": cell %1,%2 \"%3\" is cut (%4 px in %5)")
                          .arg(r)
                          .arg(c)
                          .arg(item->text().trimmed())
                          .arg(need)
                          .arg(cell.width()));
    }
}

// A chart: its texts inside the box and apart from each other; two texts on one line at least a
// blank apart, or they read as one word ("LOWLOW").
void check_chart(const ChartBox* box, const QString& where, Faults& f) {
  const QFontMetrics fm(box->font());
  const int blank = std::max(1, fm.horizontalAdvance(QLatin1Char(' ')));
  std::vector<std::pair<QRect, QString>> texts;
  for (const ChartOp& op : box->drawing()) {
    if (op.kind != ChartOp::Text || op.text.trimmed().isEmpty()) continue;
    // The text's ink: leading blanks are no ink.
    const QString lead = op.text.left(op.text.size() - op.text.trimmed().size());
    const int x = int(twips_to_px(op.x1)) + fm.horizontalAdvance(lead);
    const QRect r(x, int(twips_to_px(op.y1)), fm.horizontalAdvance(op.text.trimmed()), fm.height());
    if (!box->rect().contains(r)) f.add(where + ": \"" + op.text + "\" reaches out of the chart");
    for (const auto& [other, text] : texts)
      if (r.adjusted(-blank, 0, blank, 0).intersects(other))
        f.add(where + ": \"" + op.text + "\" lies over or runs into \"" + text + "\"");
    texts.emplace_back(r, op.text);
  }
}

void grab(QWidget* w, const QString& name) {
  const QByteArray dir = qgetenv("PM_GRAB_DIR");
  if (dir.isEmpty()) return;
  w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + "-" + screen_size() + ".png"));
}

// The window on the screen: inside it, and every part of it inside the window.
void check_window(QWidget* w, Faults& f) {
  const QRect screen = w->screen()->availableGeometry();
  if (w->width() > screen.width() || w->height() > screen.height())
    f.add(QStringLiteral("the window (%1x%2) is larger than the screen").arg(w->width()).arg(w->height()));
  check_labels(w, f);
  check_buttons(w, f);
}

}  // namespace

class StatsLayout : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;

 private slots:
  void initTestCase() {
    QVERIFY(data_.valid());
    const QSize want = [] {
      const QStringList wh = screen_size().split('x');
      return QSize(wh.value(0).toInt(), wh.value(1).toInt());
    }();
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), want);
  }

  // The older window of each layout, with reads in its grid and the bars of the newest one.
  void olderWindow_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("single-chamber") << 13;
    QTest::newRow("single-chamber short") << 9;
    QTest::newRow("dual-chamber") << 24;
  }
  void olderWindow() {
    QFETCH(int, family);
    AppOnSim a(family, -1);
    QVERIFY(interrogated(a, family));
    FstatWindow* w = open_statistics<FstatWindow>(a);
    QVERIFY(w);
    w->read();
    QVERIFY(e2e::control(a.sim(), "stat-counter noise 999999"));
    QVERIFY(e2e::control(a.sim(), "stat-counter noise-pacing 999999"));
    w->read();
    Faults f;
    for (int t = 0; t < w->tabs()->count(); ++t) {
      w->tabs()->setCurrentIndex(t);
      QCoreApplication::processEvents();
      grab(w, QStringLiteral("fstat-%1-tab%2").arg(family).arg(t));
      check_window(w, f);
    }
    w->tabs()->setCurrentIndex(0);
    check_grid(w->grid(), "Counts", f);
    QVERIFY2(f.none(), qPrintable(f.text()));
  }

  // The plus window of a dual-chamber and a single-chamber family, every tab read and shown.
  void plusWindow_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("dual-chamber") << 28;
    QTest::newRow("single-chamber") << 16;
    QTest::newRow("CRT, biventricular pacing") << 21;
  }
  void plusWindow() {
    QFETCH(int, family);
    AppOnSim a(family, -1);
    a.box.answer("Lead Monitoring is not enabled", {1});
    // The implant monitors its leads, so that the impedance trend is read and graphed; the CRT
    // implant paces both ventricles (element 38, bit 7), so that the graph has its LV bars.
    std::vector<e2e::Bits> bits = {{36, 0xff & ~64, 64}};
    if (family == 21) bits.push_back({38, 0x7f, 128});
    QVERIFY(e2e::put_implant(a.sim(), family, e2e::sim_serial(a.sim()), bits));
    QVERIFY(interrogated(a, family));
    QCOMPARE(a.st().pm.ldmon_only_on, 1);
    if (family == 21) QCOMPARE(a.st().pm.biv_on, -1);
    FstatNWindow* w = open_statistics<FstatNWindow>(a);
    QVERIFY(w);
    for (int t : {0, 2, 4, 6, 7, 8}) {
      if (!w->tabs()->isTabVisible(t)) continue;
      w->tabs()->setCurrentIndex(t);
      w->read();
      QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    }
    Faults f;
    const QTabBar* bar = w->tabs()->tabBar();
    for (int t = 0; t < w->tabs()->count(); ++t) {
      if (!w->tabs()->isTabVisible(t)) continue;
      w->tabs()->setCurrentIndex(t);
      QCoreApplication::processEvents();
      const QString where = w->tabs()->tabText(t);
      grab(w, QStringLiteral("fstatn-%1-tab%2").arg(family).arg(t));
      if (!bar->rect().contains(bar->tabRect(t))) f.add(where + ": the tab is out of view");
      if (QTableWidget* g = w->grid(t)) check_grid(g, where, f);
      if (ChartBox* c = w->chart(t)) check_chart(c, where, f);
      check_window(w, f);
    }
    QVERIFY2(f.none(), qPrintable(f.text()));
  }
};

// The screen is the one named, before the application starts.
int main(int argc, char** argv) {
  const QStringList wh = screen_size().split('x');
  const QString config = QDir::temp().filePath(QStringLiteral("pm-stats-layout-%1-%2.json")
                                                   .arg(screen_size())
                                                   .arg(QCoreApplication::applicationPid()));
  {
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return 2;
    f.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                           "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                .arg(wh.value(0), wh.value(1))
                .toUtf8());
  }
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  int result = 0;
  {
    QApplication app(argc, argv);
    StatsLayout t;
    result = QTest::qExec(&t, argc, argv);
  }
  QFile::remove(config);
  return result;
}

#include "qtest_stats_layout_sim.moc"
