// Damaged command logs through the real main window against the simulated interface: a log of
// three interrogations of the implant under the wand (family 12) with its oldest, a middle or its
// newest entry damaged, a log of 0 bytes and one of its header alone, each opened in the Log
// Browser or listed as the implant's own log, then a row of an interrogation double-clicked.
// Oracles: the window's title, its first status panel and every box, whole, as the clinician
// reads them; the panel's captions against those the implant's own interrogation showed; each
// log as this test's reader reads it, never changed by a view.

#include <QFile>
#include <QLabel>
#include <QTest>

#include "app_on_sim.h"
#include "command_log_file.h"
#include "document_bench.h"

using namespace e2e;

namespace {

constexpr int kFamily = 12, kSerial = 4321;

enum class Damage { oldest, middle, newest, empty_file, header_only };
enum class Opened { log_browser, own_list };

const char* name_of(Damage d) {
  switch (d) {
    case Damage::oldest: return "oldest entry damaged";
    case Damage::middle: return "middle entry damaged";
    case Damage::newest: return "newest entry damaged";
    case Damage::empty_file: return "0-byte log";
    case Damage::header_only: return "header only";
  }
  return "";
}

// The header of a 149-byte log, padded to its record.
QByteArray header(int serial) {
  QByteArray h;
  h += char(kFamily);
  h += char(serial / 256);
  h += char(serial % 256);
  return h.leftJustified(149, '\0');
}

// An interrogation entry as the record layout has it: the text XOR 0xAD padded with blanks, the
// image's elements 19..34, blank counters, kind 1. Stamped 01/02/21-9:0:`second` AM.
QByteArray interrogation(const std::vector<int>& image, int second) {
  QByteArray t = "Interrogation OK:\r01/02/21-9:0:" + QByteArray::number(second) + " AM";
  for (char& c : t) c = char(std::uint8_t(c) ^ 0xAD);
  QByteArray e = t.leftJustified(60, ' ');
  for (int i = 0; i < 16; ++i) e += char(image[std::size_t(i)]);
  return e + QByteArray(72, ' ') + QByteArray(1, '\1');
}

QString stamp_of(int entry) { return QStringLiteral("Interrogation OK: 01/02/21-9:0:%1 AM").arg(entry); }

bool put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What the list says of a log whose entry `n` of `entries` holds zero bytes.
QString damage_text(const QString& path, int n, int sound) {
  return QStringLiteral("The command log %1 is damaged: entry %2 (bytes %3 to %4) it holds only "
                        "zero bytes. The %5 sound entries are listed; the damaged ones are left out.")
      .arg(path)
      .arg(n)
      .arg(149 * n)
      .arg(149 * n + 148)
      .arg(sound);
}

// The serial label as the window draws it.
QString serial_shown(AppOnSim& a) {
  return qobject_cast<QLabel*>(a.w().panel()->widget(Ctl::serial_label))->text().trimmed();
}

const QString kInHand = QStringLiteral("Viewed command log of 4321 (the pacemaker in hand)");
const QString kBack = QStringLiteral("; a command gives the pacemaker in hand back");

}  // namespace

class DamagedLogsSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }
  void init() { fresh_log_tree(); }

  void everySoundEntryShows_data() {
    QTest::addColumn<int>("damage");
    QTest::addColumn<int>("opened");
    for (Damage d : {Damage::oldest, Damage::middle, Damage::newest, Damage::empty_file,
                     Damage::header_only})
      for (Opened o : {Opened::log_browser, Opened::own_list})
        QTest::addRow("%s, %s", name_of(d),
                      o == Opened::log_browser ? "Log Browser" : "the implant's own list")
            << int(d) << int(o);
  }
  void everySoundEntryShows() {
    QFETCH(int, damage);
    QFETCH(int, opened);
    const Damage d = Damage(damage);
    const bool browser = Opened(opened) == Opened::log_browser;
    const bool three = d == Damage::oldest || d == Damage::middle || d == Damage::newest;
    const int damaged = d == Damage::oldest ? 1 : d == Damage::middle ? 2 : 3;

    AppOnSim a(kFamily, kSerial);
    a.box.answer("save parameters", {2});
    const std::vector<int> image = sim_image(a.sim());
    QVERIFY(image.size() >= 16);
    const QString own = log_root() + QStringLiteral("/Marvik/4321.iex");
    // The empty and header-only logs the browser opens are another implant's; the damaged ones
    // are the implant's own, as it comes back to the clinic.
    const QString other = log_root() + QStringLiteral("/Marvik/77.iex");
    const QString path = browser && !three ? other : own;
    QByteArray file;
    if (three) {
      file = header(kSerial);
      for (int e = 1; e <= 3; ++e) file += e == damaged ? QByteArray(149, '\0') : interrogation(image, e);
    } else if (d == Damage::header_only) {
      file = browser ? header(77).left(3) : header(kSerial).left(3);
    }
    QVERIFY(put(path, file));

    QVERIFY(a.started());
    QVERIFY(a.interrogate(kFamily, kSerial));
    const QString rate = a.caption(Ctl::rate_bpm_button), mode = a.caption(Ctl::mode_button);
    QVERIFY(rate != QStringLiteral("......"));
    const QString title_in_hand = a.w().windowTitle();
    // The implant's own log, listed again by its interrogation, told its damage.
    if (three)
      QTRY_COMPARE_WITH_TIMEOUT(a.asked(damage_text(own, damaged, 2).toStdString()), 1, kLoadedWaitMs);
    const StoredLog stored = read_stored_log(own);
    QCOMPARE(stored.id_byte, kFamily);
    QCOMPARE(stored.serial, kSerial);
    QCOMPARE(int(stored.entries.size()), three ? 4 : 1);
    QVERIFY(stored.entries.back().text.startsWith(QStringLiteral("Interrogation OK:\r")));

    if (browser && !three) {
      // The marker stream runs: a log that shows nothing does not end it.
      QVERIFY(a.marker(true));
    }
    const QByteArray before = file_bytes(path);
    a.box.asked.clear();

    // The first row of an interrogation: the oldest sound entry of the file.
    int entry = 1;
    if (browser) {
      a.open_command_log(path);
      if (d == Damage::empty_file) {
        QTRY_COMPARE_WITH_TIMEOUT(int(a.box.asked.size()), 1, kLoadedWaitMs);
        QCOMPARE(QString::fromStdString(a.box.asked[0].text),
                 QStringLiteral("The command log %1 is empty (0 bytes): it names no pacemaker and "
                                "holds no entries. Nothing was opened.")
                     .arg(other));
        QVERIFY(!a.app().log_view().open);
        QVERIFY(a.st().marker_on);
        QCOMPARE(a.w().windowTitle(), title_in_hand);
        QCOMPARE(a.caption(Ctl::rate_bpm_button), rate);
        QCOMPARE(file_bytes(path), before);
        return;
      }
      QTRY_VERIFY_WITH_TIMEOUT(a.app().log_view().open, kLoadedWaitMs);
      if (d == Damage::header_only) {
        const QString title = QStringLiteral("Viewed command log of 77 (not the pacemaker in hand) - "
                                             "no entry shown: the family's nominal values");
        QCOMPARE(a.w().windowTitle(), title);
        QCOMPARE(a.w().status_panel(1)->text(), title + kBack);
        QVERIFY(a.box.asked.empty());
        QCOMPARE(file_bytes(path), before);
        return;
      }
      QTRY_COMPARE_WITH_TIMEOUT(int(a.box.asked.size()), 1, kLoadedWaitMs);
      const QString damage = damage_text(own, damaged, 3);
      if (d == Damage::oldest) {
        QCOMPARE(QString::fromStdString(a.box.asked[0].text),
                 damage + QStringLiteral("\n\nThe oldest entry of the command log %1 is damaged: "
                                         "the values it held cannot be shown. The values of the "
                                         "sound entries show when their rows are double-clicked.")
                              .arg(own));
        const QString title = kInHand + QStringLiteral(" - entry 1 is damaged: no values shown; "
                                                       "double-click an entry to show its values");
        QCOMPARE(a.w().windowTitle(), title);
        QCOMPARE(a.w().status_panel(1)->text(), title + kBack);
        QCOMPARE(a.caption(Ctl::rate_bpm_button), QStringLiteral("......"));
        QCOMPARE(serial_shown(a), QStringLiteral("4321"));
        entry = 2;
      } else {
        QCOMPARE(QString::fromStdString(a.box.asked[0].text), damage);
        QCOMPARE(a.w().windowTitle(), kInHand + QStringLiteral(" - values of entry 1: ") + stamp_of(1));
        QCOMPARE(a.caption(Ctl::rate_bpm_button), rate);
        // The other sound interrogation of the file.
        entry = d == Damage::middle ? 3 : 2;
      }
    } else if (d == Damage::oldest) {
      entry = 2;
    }
    // The row of that entry (the list leaves the damaged entry out).
    const int row = browser && d != Damage::oldest ? 1 : 0;
    a.box.asked.clear();
    double_click_row(a, row);
    const QString title =
        three ? kInHand + QStringLiteral(" - values of entry %1: ").arg(entry) + stamp_of(entry)
              : kInHand + QStringLiteral(" - values of entry 1: Interrogation OK: ");
    QTRY_VERIFY_WITH_TIMEOUT(a.w().windowTitle().startsWith(title), kLoadedWaitMs);
    if (three) QCOMPARE(a.w().windowTitle(), title);
    QCOMPARE(a.w().status_panel(1)->text(), a.w().windowTitle() + kBack);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate);
    QCOMPARE(a.caption(Ctl::mode_button), mode);
    QCOMPARE(serial_shown(a), QStringLiteral("4321"));
    QVERIFY(a.settled());
    for (const MessageRequest& r : a.box.asked) QVERIFY2(false, r.text.c_str());  // no box at all
    QCOMPARE(file_bytes(path), before);
  }
};

QTEST_MAIN(DamagedLogsSim)
#include "qtest_damaged_logs_sim.moc"
