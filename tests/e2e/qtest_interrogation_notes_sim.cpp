// An implant that reports the magnet switch and noise: the interrogation's entry keeps every note
// whole beside its date and time, for every combination of the status bits on one family of
// every group. The real application against the simulated interface; the log read by this
// test's own reader, then opened again through the log browser, each row compared whole.

#include <QAbstractItemModel>
#include <QRegularExpression>
#include <QTableView>
#include <map>

#include "app_on_sim.h"
#include "command_log_file.h"

using namespace e2e;

namespace {

// A status bit of the image and the note the family's screen writes for it.
struct Status {
  int element, bit;
};

}  // namespace

class InterrogationNotesSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // The three status bits (magnet first, then the screen's two noise bits; a group with one
  // noise bit has two) and the message meant for each combination, in the order of the bit
  // mask: 1 the magnet, 2 the first noise bit, 4 the second.
  void everyNoteIsStoredWhole_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<QList<int>>("bits");  // element, bit: magnet, noise, noise
    QTest::addColumn<QStringList>("meant");
    const QString h = QStringLiteral("Interrogation OK");
    const auto single = [&](const QString& m, const QString& n, const QString& mn) {
      return QStringList{h, h + m, h + n, h + mn};
    };
    QTest::newRow("single chamber 2") << 2 << false << QList<int>{26, 128, 26, 64}
        << single("(Magnet Switch On)", "(Noise)", "(Noise)(Magnet On)");
    QTest::newRow("single chamber 9") << 9 << false << QList<int>{31, 128, 31, 64}
        << single("(Magnet Switch On)", "(Noise)", "(Noise)(Magnet On)");
    QTest::newRow("single chamber 11") << 11 << false << QList<int>{29, 128, 29, 64}
        << single("(Magnet Switch On)", "(Noise)", "(Noise)(Magnet On)");
    QTest::newRow("single rate responsive 25") << 25 << false << QList<int>{31, 8, 31, 1}
        << single("(Magnet Switch On)", "(Noise)", "(Magnet On)(Noise)");
    QTest::newRow("dual chamber 5") << 5 << false << QList<int>{30, 16, 30, 1, 30, 2}
        << QStringList{h, h + "(Magnet Switch On)", h + "(A Noise)", h + "(Magnet On)(A Noise)",
                       h + "(V Noise)", h + "(Magnet On)(V Noise)", h + "(A Noise)(V Noise)",
                       h + "(Magnet On)(A+V Noise)"};
    const QStringList v_then_a = {h, h + "(Magnet Switch On)", h + "(V Noise)",
                                  h + "(Magnet On)(V Noise)", h + "(A Noise)",
                                  h + "(Magnet On)(A Noise)", h + "(V Noise)(A Noise)",
                                  h + "(Magnet On)(V+A Noise)"};
    QTest::newRow("dual chamber 7") << 7 << false << QList<int>{27, 64, 30, 128, 30, 64} << v_then_a;
    QTest::newRow("dual rate responsive 12") << 12 << false << QList<int>{21, 128, 19, 1, 19, 2}
                                             << v_then_a;
    QTest::newRow("plus dual 28") << 28 << true << QList<int>{22, 128, 19, 1, 19, 2} << v_then_a;
    QTest::newRow("plus single 16") << 16 << true << QList<int>{22, 128, 19, 1, 19, 2}
        << QStringList{h, h + "(Magnet Switch On)", h + "( Noise)", h + "(Magnet On)( Noise)",
                       h + "( Noise)", h + "(Magnet On)( Noise)", h + "( Noise)( Noise)",
                       h + "(Magnet On)(Noise)(Noise)"};
  }
  void everyNoteIsStoredWhole() {
    QFETCH(int, family);
    QFETCH(bool, plus);
    QFETCH(QList<int>, bits);
    QFETCH(QStringList, meant);
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    const int serial = sim_serial(a.sim());
    std::vector<Status> status;
    for (int i = 0; i + 1 < bits.size(); i += 2) status.push_back({bits[i], bits[i + 1]});
    QStringList stored_meant;
    for (int mask = 0; mask < int(meant.size()); ++mask) {
      // Every status bit off, then the ones of this combination on (one change per element).
      std::map<int, Bits> by_element;
      for (std::size_t s = 0; s < status.size(); ++s) {
        Bits& b = by_element.try_emplace(status[s].element, Bits{status[s].element, 255, 0}).first->second;
        b.keep &= ~status[s].bit;
        if ((mask >> s) & 1) b.set |= status[s].bit;
      }
      std::vector<Bits> put;
      for (const auto& [e, b] : by_element) put.push_back(b);
      QVERIFY(put_implant(a.sim(), family, serial, put));
      const auto log_path = [&] { return a.st().log_base_path + QStringLiteral(".iex"); };
      const std::size_t before = mask == 0 ? 0 : read_stored_log(log_path()).entries.size();
      QVERIFY(a.interrogate(family, serial));
      // The entry of this interrogation, not the one before it.
      QTRY_VERIFY_WITH_TIMEOUT(
          read_stored_log(log_path()).entries.size() > before && !a.st().command_running, kLoadedWaitMs);
      const StoredLog stored = read_stored_log(log_path());
      QCOMPARE(stored.entries.size(), before + 1);
      const StoredEntry& e = stored.entries.back();
      QCOMPARE(e.kind, 1);
      const QString& m = meant[mask];
      QVERIFY2(e.text.startsWith(m + QStringLiteral(":\r")), qPrintable(QString::number(mask) + ": " + e.text));
      QVERIFY2(whole_stamp(e.text.mid(m.size()), plus), qPrintable(e.text));
      stored_meant << e.text;
    }

    // Opened again: every row is the entry as stored, whole, and nothing is called damaged.
    const QString log = a.st().log_base_path + QStringLiteral(".iex");
    a.box.asked.clear();
    a.open_command_log(log);
    QTRY_VERIFY_WITH_TIMEOUT(a.app().logs().list.rows() == int(read_stored_log(log).entries.size()),
                             kLoadedWaitMs);
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QCOMPARE(a.asked("damaged"), 0);
    const StoredLog stored = read_stored_log(log);
    QAbstractItemModel* grid = a.w().log_grid()->model();
    QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), int(stored.entries.size()), kLoadedWaitMs);
    QStringList interrogations;
    for (int r = 0; r < grid->rowCount(); ++r) {
      const QString shown = grid->data(grid->index(r, 0)).toString();
      QCOMPARE(shown, QString(stored.entries[std::size_t(r)].text).replace(QLatin1Char('\r'), QLatin1Char('\n'))
                          .leftJustified(60, QLatin1Char(' ')));
      if (stored.entries[std::size_t(r)].kind == 1) interrogations << stored.entries[std::size_t(r)].text;
    }
    QCOMPARE(interrogations, stored_meant);
  }
};

QTEST_MAIN(InterrogationNotesSim)
#include "qtest_interrogation_notes_sim.moc"
