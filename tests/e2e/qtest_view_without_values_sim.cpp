// Command logs opened in the Log Browser that hold no values of their implant, through the real
// main window against the simulated interface (family 12 in hand): a log whose oldest entry is no
// parameter snapshot (it shows its family's nominal set) and a log whose header names no family.
// Oracles: the window's own label texts and title; the logs are written here byte by byte.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app_on_sim.h"
#include "document_bench.h"

using namespace e2e;

namespace {

constexpr int kFamily = 12, kSerial = 4321;

bool plus_header(int id) { return id == 16 || id == 19 || id == 21 || id == 28; }

// One record: the text XOR 0xAD padded with blanks to 60 bytes, the data bytes, the kind last.
QByteArray record(int id, const QByteArray& text, int kind) {
  QByteArray t = text;
  for (char& c : t) c = char(std::uint8_t(c) ^ 0xAD);
  const int len = plus_header(id) ? 189 : 149;
  QByteArray r = t.leftJustified(60, ' ');
  r += QByteArray(len - 61, '\0');
  return r + char(kind);
}

// A log: its header padded to a record, then the entries.
QByteArray log_of(int id, int serial, const std::vector<std::pair<QByteArray, int>>& entries) {
  QByteArray b;
  b += char(id);
  b += char(serial / 256);
  b += char(serial % 256);
  b = b.leftJustified(plus_header(id) ? 189 : 149, '\0');
  for (const auto& [text, kind] : entries) b += record(id, text, kind);
  return b;
}

QString label_text(AppOnSim& a, Ctl c) {
  auto* l = qobject_cast<QLabel*>(a.w().panel()->widget(c));
  return l ? l->text() : QStringLiteral("(no label)");
}

bool write_log(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const QByteArray kMarker = "Marker On OK:\r15/12/26-1:0:0";
const QByteArray kInterrogation = "Interrogation OK:\r15/12/26-1:0:5";

}  // namespace

class ViewWithoutValuesSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }
  void init() { fresh_log_tree(); }

  // The view shows no battery and no life figure it has no reading of, and no model name of
  // another implant; the serial is the log's, or "......" when no family reads the header.
  void viewShowsNothingTheLogDoesNotHold_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("serial");
    QTest::addColumn<bool>("marker_first");
    QTest::addColumn<QString>("serial_shown");
    QTest::addColumn<QString>("battery");
    QTest::addColumn<bool>("model_blank");
    QTest::newRow("28/77, a marker entry first") << 28 << 77 << true << "K 77"
                                                 << "---" << false;
    QTest::newRow("12/101, a marker entry first") << 12 << 101 << true << "101"
                                                  << "---" << false;
    QTest::newRow("21/700, a marker entry first") << 21 << 700 << true << "W 700"
                                                  << "---" << false;
    QTest::newRow("14/8000, no family, snapshot first") << 14 << 8000 << false << "......"
                                                        << "......" << true;
    QTest::newRow("14/8000, no family, marker first") << 14 << 8000 << true << "......"
                                                      << "......" << true;
    QTest::newRow("14/9999, no family, snapshot first") << 14 << 9999 << false << "......"
                                                        << "......" << true;
  }
  void viewShowsNothingTheLogDoesNotHold() {
    QFETCH(int, id);
    QFETCH(int, serial);
    QFETCH(bool, marker_first);
    QFETCH(QString, serial_shown);
    QFETCH(QString, battery);
    QFETCH(bool, model_blank);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picked.iex"));
    std::vector<std::pair<QByteArray, int>> entries;
    if (marker_first) entries.push_back({kMarker, 5});
    entries.push_back({kInterrogation, 1});
    QVERIFY(write_log(path, log_of(id, serial, entries)));

    AppOnSim a(kFamily, kSerial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(kFamily, kSerial));
    const QString model_in_hand = label_text(a, Ctl::model_label);
    QVERIFY(!model_in_hand.trimmed().isEmpty());

    a.open_command_log(path);
    QTRY_VERIFY_WITH_TIMEOUT(a.app().log_view().open, kLoadedWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(label_text(a, Ctl::serial_label).trimmed(), serial_shown, kLoadedWaitMs);
    QCOMPARE(label_text(a, Ctl::battery_label).trimmed(), battery);
    // The information panel's text as the window sets it.
    const QString info = a.panel()[Ctl::implant_info_label].caption;
    QVERIFY2(!info.contains(QStringLiteral("Yrs")) && !info.contains(QStringLiteral("Mon")),
             qPrintable(info));
    QVERIFY2(info.startsWith(QStringLiteral("* Life (Approx) --")), qPrintable(info));
    const QString model = label_text(a, Ctl::model_label);
    if (model_blank)
      QCOMPARE(model.trimmed(), QStringLiteral("......"));
    else
      QVERIFY2(id == kFamily || model != model_in_hand, qPrintable(model));
  }

  // Cancel after a view gives the implant's own list back with its newest entry current, bold
  // and in view, its log longer than the list shows at once.
  void cancelledViewGivesTheNewestRowBack_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x1024") << QSize(1280, 1024);
    QTest::newRow("1024x768") << QSize(1024, 768);
  }
  void cancelledViewGivesTheNewestRowBack() {
    QFETCH(QSize, window);
    // Entries of one, two and three lines.
    std::vector<std::pair<QByteArray, int>> own;
    for (int i = 0; i < 30; ++i) {
      const QByteArray stamp = "14/12/26-9:0:" + QByteArray::number(i);
      if (i % 3 == 0) own.push_back({"Marker On OK:\r" + stamp, 5});
      if (i % 3 == 1) own.push_back({"AImpedance 253ohms\rVImpedance 335ohms:\r" + stamp, 7});
      if (i % 3 == 2) own.push_back({"Marker Off OK", 5});
    }
    QVERIFY(QDir().mkpath(log_root() + QStringLiteral("/Marvik")));
    QVERIFY(write_log(log_root() + QStringLiteral("/Marvik/4321.iex"), log_of(kFamily, kSerial, own)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picked.iex"));
    QVERIFY(write_log(path, log_of(28, 77, {{kMarker, 5}, {kInterrogation, 1}})));

    AppOnSim a(kFamily, kSerial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(kFamily, kSerial));
    a.w().showNormal();
    a.w().resize(window);
    a.open_command_log(path);
    QTRY_VERIFY_WITH_TIMEOUT(a.app().log_view().open, kLoadedWaitMs);

    QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
    QVERIFY(!a.app().log_view().open);
    QTableView* grid = a.w().log_grid();
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 31, kLoadedWaitMs);
    const int last = grid->model()->rowCount() - 1;
    QVERIFY(grid->model()->index(last, 0).data().toString().startsWith(QStringLiteral("Interrogation OK")));
    QTRY_COMPARE_WITH_TIMEOUT(grid->currentIndex().row(), last, kLoadedWaitMs);
    QVERIFY(grid->model()->index(last, 0).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->model()->index(last, 0))));

    // Every row is as high as its text needs at the grid's width, lines wrapped and all.
    for (int r = 0; r <= last; ++r) {
      const QModelIndex i = grid->model()->index(r, 0);
      const QFontMetrics fm(i.data(Qt::FontRole).value<QFont>());
      const QString text = i.data().toString();
      const int needed =
          fm.boundingRect(QRect(0, 0, grid->columnWidth(0) - 8, 10000), Qt::TextWordWrap, text).height();
      QVERIFY2(grid->rowHeight(r) >= needed + fm.height() / 2,
               qPrintable(QStringLiteral("row %1 '%2': %3 px for %4").arg(r).arg(text).arg(grid->rowHeight(r)).arg(needed)));
    }
  }
};

QTEST_MAIN(ViewWithoutValuesSim)
#include "qtest_view_without_values_sim.moc"
