// The command log across the turns of a clinic session, through the real application on the
// simulated interface: a row of the log list opens the entry it shows; a log picked from outside
// the log folder is viewed without costing the implant its own files; and an implant under the
// wand that the interface names but that cannot be read leaves the previous patient's log and
// values alone. Checked: what the simulator received, the log files as a reader of this test's
// own reads them, and what the window shows.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "app_on_sim.h"
#include "command_log_file.h"

using namespace e2e;

namespace {

void put_file(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

// An older family's entry laid out by hand: the text XOR 0xAD, padded with blanks; 16 image
// bytes; 72 counter bytes; the kind.
QByteArray entry149(const QByteArray& text, const std::vector<int>& image, int kind) {
  QByteArray t = text.left(60);
  for (char& c : t) c = char(std::uint8_t(c) ^ 0xAD);
  QByteArray e = t.leftJustified(60, ' ');
  for (int i = 0; i < 16; ++i) e.append(char(i < int(image.size()) ? image[std::size_t(i)] : 0));
  return e + QByteArray(72, ' ') + QByteArray(1, char(kind));
}

int frames(RunningSim& sim, const char* head) { return count_of(sim.log_text(), head); }

bool idle(AppOnSim& a) {
  return QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs);
}

QString hex_image(const std::vector<int>& image) {
  QString s;
  for (int b : image) s += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
  return s;
}

}  // namespace

class LogSessions : public QObject {
  Q_OBJECT

  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // The log of the family in hand before any implant is read, from an earlier session: its
  // oldest entry has a blank text and is left out of the list at start. Each row opens its own
  // entry: the snapshot row is viewed (its values shown, nothing of them pending or taken by the
  // implant in hand), the error row has no data; nothing is sent and the log is not touched.
  void aRowOpensTheEntryItShows() {
    RunningSim sim(options_for(25, 1234), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    std::vector<int> first = sim_image(sim);
    QVERIFY(first.size() >= 16);
    first.resize(16);
    std::vector<int> second = first;
    second[6] ^= 0x01;  // another basic rate (element 25) in the snapshot the list shows
    QVERIFY(QDir().mkpath(log_root() + QStringLiteral("/QorvaneR")));
    const QString path = log_root() + QStringLiteral("/QorvaneR/65535AM.iex");
    const QByteArray log = QByteArray("\x19\xff\xff", 3).leftJustified(149, '\0') +
                           entry149(QByteArray(), first, 1) +
                           entry149("Interrogation OK:\r03/03/21-2:5:9 PM", second, 1) +
                           entry149("Telemetry Error:\r03/03/21-2:6:0 PM", {}, 0);
    put_file(path, log);

    AppOnSim a(sim);
    QVERIFY(a.started());
    QCOMPARE(a.app().logs().list.rows(), 2);
    const int requests = frames(sim, "rx ");
    const std::array<int, 151> param_buf = a.st().param_buf;
    const QString rate_in_hand = a.caption(Ctl::rate_bpm_button);

    double_click_row(a, 0);
    QVERIFY(idle(a));
    QVERIFY(a.app().log_view().open);
    QCOMPARE(a.asked("No data to show"), 0);
    // Entry 2 (record 3), not the blank first one; the list is the one clicked.
    QCOMPARE(a.w().windowTitle(),
             QStringLiteral("Viewed command log of 65535 (not the pacemaker in hand) - values of entry 2: "
                            "Interrogation OK: 03/03/21-2:5:9 PM"));
    QCOMPARE(a.app().logs().list.rows(), 2);
    for (int i = 0; i < 16; ++i)
      QCOMPARE(a.app().log_view().values.param_buf[std::size_t(19 + i)], second[std::size_t(i)]);
    const QString rate = a.caption(Ctl::rate_bpm_button);
    QVERIFY(rate != rate_in_hand);
    QCOMPARE(a.st().param_buf, param_buf);
    QCOMPARE(a.st().params_changed, 0);  // nothing of the entry is pending

    double_click_row(a, 1);
    QVERIFY(idle(a));
    QCOMPARE(a.asked("No data to show"), 1);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate);
    QCOMPARE(frames(sim, "rx "), requests);
    QCOMPARE(file_bytes(path), log);
    QCOMPARE(a.st().param_buf, param_buf);

    // The implant holding that snapshot, read: it shows the rate the row showed.
    QVERIFY(control(sim, "swap 25 1234 " + hex_image(second).toStdString()));
    QVERIFY(a.interrogate(25, 1234));
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate);
  }

  // A family chosen from the Models menu lists that family's own offline log (serial 65535)
  // as it is on disk, blank entries left out; the log is read, not written, and no log is made
  // for a family that has none.
  void theModelsMenuListsTheFamilysOfflineLog() {
    AppOnSim a(25, 1234);
    QVERIFY(a.started());
    const auto offline = implant_log_name(24, 65535);
    QVERIFY(offline);
    const QString path = offline->base_path + kCommandLogExt;
    QVERIFY(path.startsWith(log_root()));
    const QByteArray log = QByteArray("\x18\xff\xff", 3).leftJustified(149, '\0') +
                           entry149(QByteArray(), {}, 0) +
                           entry149("Telemetry Error:\r03/03/21-2:5:9 PM", {}, 0);
    put_file(path, log);
    const auto none = implant_log_name(27, 65535);
    QVERIFY(none);
    QVERIFY(!QFile::exists(none->base_path + kCommandLogExt));

    QVERIFY(a.models_menu(20));  // family 24
    QCOMPARE(a.st().model_code, 24);
    QCOMPARE(a.panel()[Ctl::serial_label].caption, QStringLiteral("-----"));
    QCOMPARE(a.app().logs().list.all_rows(), QStringList{QStringLiteral("Telemetry Error:\r03/03/21-2:5:9 PM")});
    QCOMPARE(file_bytes(path), log);

    QVERIFY(a.models_menu(13));  // family 27: no offline log
    QCOMPARE(a.st().model_code, 27);
    QCOMPARE(a.app().logs().list.rows(), 0);
    QVERIFY(!QFile::exists(none->base_path + kCommandLogExt));
  }

  // A copy of the implant's log kept outside the log folder, opened in the log browser: it is
  // viewed as it is. What the session does then (marker on and off, an ECG recording) goes to
  // the implant's own files in the log folder, the copy stays as it was, and nothing fails.
  void aLogPickedFromOutsideTheFolderIsOnlyViewed() {
    AppOnSim a(28, 4660);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, 4660));
    const QString own = log_root() + QStringLiteral("/Marvik/K4660");
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString copy = outside.path() + QStringLiteral("/K4660.iex");
    QVERIFY(QFile::copy(own + ".iex", copy));
    const QByteArray copied = file_bytes(copy);

    a.box.asked.clear();
    a.open_command_log(copy);
    QVERIFY(idle(a));
    QCOMPARE(a.st().serial_no, 4660);
    QCOMPARE(a.app().logs().list.rows(), 1);

    QVERIFY(a.marker(true));
    QVERIFY(a.sim().log_has("05 03 1C 12 34"));  // the implant in hand is addressed
    QVERIFY(a.marker(false));
    accept_next_input_box();
    QVERIFY(a.toolbar(15));
    QVERIFY(a.st().ecg_rec_on);
    QVERIFY(QTest::qWaitFor([&] { return file_bytes(own + ".mex").size() >= 3 * 45; }, kLoadedWaitMs));
    QVERIFY(a.toolbar(15));
    QVERIFY(!a.st().ecg_rec_on);

    QCOMPARE(a.asked("outside the log folder"), 0);
    QCOMPARE(a.asked("not stored"), 0);
    QCOMPARE(file_bytes(copy), copied);
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{QStringLiteral("K4660.iex")});
    const StoredLog stored = read_stored_log(own + ".iex");
    QCOMPARE(stored.id_byte, 28);
    QCOMPARE(stored.serial, 4660);
    QCOMPARE(stored.texts().size(), 5);
    QVERIFY(stored.entries[0].text.startsWith(QStringLiteral("Interrogation OK")));
    QVERIFY(stored.entries[1].text.startsWith(QStringLiteral("Marker On OK")));
    QVERIFY(stored.entries[2].text.startsWith(QStringLiteral("Marker Off OK")));
    QVERIFY(stored.entries[3].text.startsWith(QStringLiteral("ECG Recording ON")));
    QVERIFY(stored.entries[4].text.startsWith(QStringLiteral("ECG Recording OFF")));
    // The list shows the log the entries went to.
    const QStringList rows = a.app().logs().list.all_rows();
    QCOMPARE(rows.size(), 5);
    QVERIFY(rows.last().startsWith(QStringLiteral("ECG Recording OFF")));
  }

  // Implant A (family 28, serial 4660) read; then another implant under the wand that the
  // interface names but that cannot be read. Its failure is not A's: A's log is not touched and
  // no log is made for an implant nobody read; the window keeps A's values, marked as not the
  // implant under the wand, with Program held back until an interrogation reads what is there.
  void aFailedInterrogationOfAnotherImplantLeavesThePreviousOnesLog_data() {
    QTest::addColumn<QString>("other");   // the implant put under the wand
    QTest::addColumn<QString>("fault");   // then this, before Interrogate
    QTest::addColumn<QString>("error");   // the box begins so
    QTest::newRow("read as another family (wrong operation or read length)")
        << "swap 21 4660" << "id-byte 12" << "Interrogation Error";
    QTest::newRow("handshake refused") << "swap 21 4660" << "refuse-next 6" << "Telemetry Error";
    QTest::newRow("another family and serial, handshake refused")
        << "swap 21 4661" << "refuse-next 6" << "Telemetry Error";
  }

  void aFailedInterrogationOfAnotherImplantLeavesThePreviousOnesLog() {
    QFETCH(QString, other);
    QFETCH(QString, fault);
    QFETCH(QString, error);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, 4660);
    a.box.answer("Error", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, 4660));
    const QString own = log_root() + QStringLiteral("/Marvik/K4660.iex");
    const QByteArray before = file_bytes(own);
    QCOMPARE(before.size(), 2 * 189);
    const QStringList files = QDir(log_root()).entryList(QDir::Files, QDir::Name) +
                              QDir(log_root() + "/Marvik").entryList(QDir::Files, QDir::Name) +
                              QDir(log_root() + "/BiVent").entryList(QDir::Files, QDir::Name);
    const int programmed = frames(a.sim(), "rx 04 ");

    QVERIFY(control(a.sim(), other.toStdString()));
    QVERIFY(control(a.sim(), fault.toStdString()));
    a.box.asked.clear();
    a.w().handlers().interrogate();
    QVERIFY(idle(a));
    QVERIFY(a.sim().log_has("rx 02 "));  // the interface was asked which implant is there

    QCOMPARE(int(a.box.asked.size()), 1);
    const QString said = QString::fromStdString(a.box.asked[0].text);
    QVERIFY2(said.startsWith(error) && said.contains(QStringLiteral("Another pacemaker is under the wand")),
             qPrintable(said));
    QCOMPARE(file_bytes(own), before);
    QCOMPARE(QDir(log_root()).entryList(QDir::Files, QDir::Name) +
                 QDir(log_root() + "/Marvik").entryList(QDir::Files, QDir::Name) +
                 QDir(log_root() + "/BiVent").entryList(QDir::Files, QDir::Name),
             files);
    QCOMPARE(a.st().model_code, 28);
    QCOMPARE(a.st().model_id, 28);
    QCOMPARE(a.st().model_id_var, 28);
    QCOMPARE(a.st().serial_no, 4660);
    QCOMPARE(a.panel()[Ctl::serial_label].caption, QStringLiteral("K 4660"));
    QVERIFY(a.w().windowTitle().contains(QStringLiteral("values not confirmed")));
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    a.program();
    QVERIFY(idle(a));
    QCOMPARE(frames(a.sim(), "rx 04 "), programmed);

    // A back under the wand and read: the mark goes, A's log goes on after its own entry.
    QVERIFY(control(a.sim(), "swap 28 4660"));
    QVERIFY(a.interrogate(28, 4660));
    QVERIFY(idle(a));
    QVERIFY(!a.w().windowTitle().contains(QStringLiteral("values not confirmed")));
    const StoredLog stored = read_stored_log(own);
    QCOMPARE(stored.id_byte, 28);
    QCOMPARE(stored.serial, 4660);
    QCOMPARE(stored.texts().size(), 2);
    QVERIFY(stored.entries[1].text.startsWith(QStringLiteral("Interrogation OK")));
    QCOMPARE(file_bytes(own).left(2 * 189), before);
  }
};

QTEST_MAIN(LogSessions)
#include "qtest_log_sessions_sim.moc"
