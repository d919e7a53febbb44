// A log and the implant it belongs to, through the real main window and log browser on the
// simulated interface: a log keeps its own implant in its header whatever was interrogated
// before, a browsed log is a view that never becomes the implant in hand (requests made after it
// go to the implant in hand, never to the log's), and a log that cannot be read is told as a
// problem of the file.

#include <QDir>
#include <QFileInfo>

#include "app_on_sim.h"
#include "command_log_file.h"

using namespace e2e;

namespace {

const std::string kHandshake = "rx 06 03 0C 00 00 34 32";

void put_file(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace

class LogIdentitySim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // Implant A (family 28, 4660) logged; implant B (family 9, 8500) interrogated; A's log browsed
  // and A back under the wand: B stays the implant in hand, so the marker request goes to B's
  // address, A refuses it, and the question says the pacemaker under the wand did not take it for
  // the one shown. A's log keeps A in its header and gains nothing. Then a fresh start, where
  // nothing was read: A's log viewed offers no implant command and sends nothing.
  void aBrowsedLogKeepsItsImplantAndAddressesIt() {
    RunningSim sim(options_for(28, 4660), false);
    QVERIFY2(sim.opened(), sim.error().c_str());
    const QString k4660 = log_root() + QStringLiteral("/Marvik/K4660.iex");
    const QByteArray a_header("\x1c\x12\x34", 3);
    {
      AppOnSim a(sim);
      QVERIFY(a.started());
      QVERIFY(a.interrogate(28, 4660));
      QCOMPARE(file_bytes(k4660).left(3), a_header);

      QVERIFY(put_implant(sim, 9, 8500));
      QVERIFY(a.interrogate(9, 8500));
      a.open_command_log(k4660);
      QVERIFY(a.app().log_view().open);
      QCOMPARE(a.st().model_code, 9);
      QCOMPARE(a.st().serial_no, 8500);
      QCOMPARE(a.st().model_id, 46);
      QCOMPARE(a.st().model_id_var, 46);
      // The view names its own implant.
      QCOMPARE(a.panel()[Ctl::serial_label].caption, QStringLiteral("K 4660"));
      QVERIFY(a.w().windowTitle().startsWith(
          QStringLiteral("Viewed command log of K 4660 (not the pacemaker in hand)")));

      QVERIFY(put_implant(sim, 28, 4660));
      a.box.answer("did not take the request", {2});
      QVERIFY(a.toolbar(5));
      QVERIFY(QTest::qWaitFor([&] { return a.asked("did not take the request") == 1 && !a.st().command_running; },
                              kLoadedWaitMs));
      QCOMPARE(a.asked("did not take the request for the one shown (serial number 8500): it may be "
                       "another pacemaker.\nPacemaker is not Interrogated, Interrogate?"),
               1);
      QVERIFY(!a.st().marker_on);
      QVERIFY(!a.app().log_view().open);
      QCOMPARE(a.panel()[Ctl::serial_label].caption, QStringLiteral(" 8500"));
      // The switch-on request carried B's address, never A's.
      QVERIFY(sim.log_has("05 03 2E 21 34"));
      QVERIFY(sim.log_text().find("05 03 1C 12 34") == std::string::npos);
      const QByteArray f = file_bytes(k4660);
      QCOMPARE(f.left(3), a_header);
      QCOMPARE(f.size(), 2 * 189);  // header, interrogation
    }
    {
      AppOnSim a(sim);
      a.box.answer("Pacemaker is not Interrogated", {2});
      QVERIFY(a.started());
      a.open_command_log(k4660);
      QVERIFY(QTest::qWaitFor([&] { return a.app().log_view().open; }, kLoadedWaitMs));
      QCOMPARE(a.app().logs().list.rows(), 1);
      // Nothing read: the marker, Program and the other implant commands are not offered.
      QVERIFY(!a.w().action(CommandStates::toolbar(5))->isEnabled());
      QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
      QVERIFY(!a.st().marker_on);
      QCOMPARE(count_of(sim.log_text(), "05 03 1C 12 34"), 0);
      QCOMPARE(file_bytes(k4660).size(), 2 * 189);
      // Opened again, the log is A's, and says so.
      a.open_command_log(k4660);
      QVERIFY(QTest::qWaitFor([&] { return a.app().log_view().open; }, kLoadedWaitMs));
      QCOMPARE(a.app().log_view().serial, 4660);
      QCOMPARE(a.st().serial_no, 65535);
      QVERIFY2(a.w().windowTitle().startsWith(
                   QStringLiteral("Viewed command log of K 4660 (not the pacemaker in hand) - values "
                                  "of entry 1: Interrogation OK: ")),
               qPrintable(a.w().windowTitle()));
    }
  }

  // An ECG recording of a family-9 implant (identification byte 46), then its log reopened.
  void anEcgRecordingKeepsTheImplantsIdentificationByte() {
    AppOnSim a(9, 8500);
    QVERIFY(a.started());
    RunningSim& sim = a.sim();
    QVERIFY(a.interrogate(9, 8500));
    const QString log = log_root() + QStringLiteral("/Qorvane/8500.iex");
    const QByteArray header("\x2e\x21\x34", 3);
    QCOMPARE(file_bytes(log).left(3), header);

    accept_next_input_box();  // the serial number as the label shows it
    a.toolbar(15);
    QVERIFY(a.st().ecg_rec_on);
    QCOMPARE(file_bytes(log).left(3), header);
    a.toolbar(15);
    QVERIFY(!a.st().ecg_rec_on);
    QCOMPARE(file_bytes(log).left(3), header);

    const int handshakes = count_of(sim.log_text(), kHandshake);
    a.box.asked.clear();
    a.open_command_log(log);
    QCOMPARE(a.st().model_code, 9);
    QCOMPARE(a.st().model_id, 46);
    QCOMPARE(a.st().serial_no, 8500);
    QCOMPARE(a.panel()[Ctl::model_label].caption, QStringLiteral("Qorvane-AM"));
    // The implant in hand is the log's: no handshake, and nothing about an implant under the
    // wand.
    QCOMPARE(count_of(sim.log_text(), kHandshake), handshakes);
    QCOMPARE(a.asked("Urgent"), 0);
    QCOMPARE(a.asked("Magnet"), 0);
  }

  // A good log, then one whose header names no family, then one whose oldest entry holds codes
  // that match nothing.
  void aLogThatCannotBeReadIsAProblemOfTheFile() {
    AppOnSim a(12, 4321);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(12, 4321));
    const QString folder = log_root() + QStringLiteral("/Marvik/");
    const QByteArray good = file_bytes(folder + "4321.iex");
    QCOMPARE(good.size(), 2 * 149);
    QByteArray no_family = good;
    no_family.replace(0, 3, QByteArray("\x63\x00\x05", 3));
    put_file(folder + "5.iex", no_family);
    QByteArray damaged = good;
    damaged.replace(0, 3, QByteArray("\x0c\x00\x06", 3));
    // The oldest entry's amplitude codes (image elements 21 and 22) match no list entry.
    damaged[149 + 60 + 2] = char(0xFF);
    damaged[149 + 60 + 3] = char(0xFF);
    put_file(folder + "6.iex", damaged);

    a.open_command_log(folder + "4321.iex");
    const QString rate = a.caption(Ctl::rate_bpm_button);
    QVERIFY(!rate.isEmpty() && rate != QStringLiteral("......"));
    // A view: Program is not offered while it shows.
    QVERIFY(a.app().log_view().open);
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());

    a.box.asked.clear();
    a.open_command_log(folder + "5.iex");
    QCOMPARE(a.app().log_view().serial, 5);
    QCOMPARE(a.st().serial_no, 4321);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), QStringLiteral("......"));
    QCOMPARE(a.caption(Ctl::amplitude_button), QStringLiteral("......"));
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    QCOMPARE(a.asked("names no pacemaker family"), 1);
    QCOMPARE(a.asked("5.iex"), 1);
    QCOMPARE(a.asked("Unknown Pacemaker"), 0);
    QCOMPARE(a.asked("Urgent"), 0);

    a.box.asked.clear();
    a.open_command_log(folder + "6.iex");
    QCOMPARE(a.app().log_view().values.model_code, 12);
    QCOMPARE(a.app().log_view().serial, 6);
    QCOMPARE(a.st().serial_no, 4321);
    QCOMPARE(a.asked("6.iex"), 1);
    QCOMPARE(a.asked("A Amplitude, V Amplitude (shown as ---)"), 1);
    QCOMPARE(a.asked("Urgent"), 0);
  }

  // The implant's own log opened while it is in hand, as its command log or beside its own ECG
  // recording: a view shows the log's oldest values as they stand, never as the implant's or as
  // its pending edits; nothing is sent, and Interrogate shows the implant's own values again.
  void aViewedLogNeverBecomesTheImplantsValues_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("beside_recording");
    for (const int family : {2, 12, 25, 28}) {
      QTest::addRow("family %d, command log", family) << family << false;
      QTest::addRow("family %d, ECG log", family) << family << true;
    }
  }
  void aViewedLogNeverBecomesTheImplantsValues() {
    QFETCH(int, family);
    QFETCH(bool, beside_recording);
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    const int serial = a.st().serial_no;
    const QString logged_rate = a.caption(Ctl::rate_bpm_button);
    // The clinician programs another rate: the implant holds it from now on.
    a.st().par.rate_idx += a.st().par.rate_idx > 5 ? -1 : 1;
    a.w().update_screen();
    a.program();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    const QString held_rate = a.caption(Ctl::rate_bpm_button);
    QVERIFY(held_rate != logged_rate);
    const std::vector<int> held_image = sim_image(a.sim());
    const QString log = a.st().log_base_path + QStringLiteral(".iex");

    if (beside_recording) {
      const QString mex = a.st().log_base_path + QStringLiteral(".mex");
      accept_next_input_box();  // the serial number as the label shows it
      QVERIFY(a.toolbar(15));
      QVERIFY(a.st().ecg_rec_on);
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(mex).size() > 3 * 45, kLoadedWaitMs);
      QVERIFY(a.toolbar(15));
      QVERIFY(!a.st().ecg_rec_on);
      pick_in_next_file_dialog(mex);
      a.menu(QStringLiteral("eclog"));
    } else {
      a.open_command_log(log);
    }
    QTRY_COMPARE_WITH_TIMEOUT(a.caption(Ctl::rate_bpm_button), logged_rate, kLoadedWaitMs);
    QVERIFY(a.app().log_view().open);
    QVERIFY(a.panel()[Ctl::rate_bpm_button].colour != PanelColour::Blue);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), logged_rate);
    QCOMPARE(a.st().serial_no, serial);
    QCOMPARE(a.st().params_changed, 0);
    QCOMPARE(sim_image(a.sim()), held_image);  // nothing was sent

    QVERIFY(a.interrogate(family, serial));
    QCOMPARE(a.caption(Ctl::rate_bpm_button), held_rate);
    QCOMPARE(a.panel()[Ctl::rate_bpm_button].colour, PanelColour::Black);
    QCOMPARE(sim_image(a.sim()), held_image);
  }

  // A magnet over the implant at its first interrogation is told then, as the implant's state.
  // Magnet gone, the implant's log opened: the oldest entry's status is told as the log's, in the
  // file's message, never as a box of the implant's present state, and the next entry does not
  // carry it.
  void aStoredStatusIsTheLogsNotTheImplants_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("bit");
    QTest::newRow("single chamber 2") << 2 << 26 << 128;
    QTest::newRow("dual chamber 5") << 5 << 30 << 16;
    QTest::newRow("dual chamber 7") << 7 << 27 << 64;
    QTest::newRow("dual rate responsive 12") << 12 << 21 << 128;
    QTest::newRow("single rate responsive 25") << 25 << 31 << 8;
    QTest::newRow("plus dual 28") << 28 << 22 << 128;
  }
  void aStoredStatusIsTheLogsNotTheImplants() {
    QFETCH(int, family);
    QFETCH(int, element);
    QFETCH(int, bit);
    const QString magnet = QStringLiteral("Magnet Switch On");
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    const auto boxes_saying = [&](const QString& text) {
      int n = 0;
      for (const MessageRequest& r : a.box.asked) n += QString::fromStdString(r.text) == text;
      return n;
    };
    QVERIFY(a.started());
    const int serial = sim_serial(a.sim());
    QVERIFY(put_implant(a.sim(), family, serial, {{element, 255 & ~bit, bit}}));
    QVERIFY(a.interrogate(family, serial));
    QCOMPARE(boxes_saying(magnet), 1);
    const QString log = a.st().log_base_path + QStringLiteral(".iex");
    const StoredLog first = read_stored_log(log);
    QVERIFY(!first.entries.empty());
    QCOMPARE(first.entries.front().kind, 1);
    // The oldest entry's image carries the status (some families clear it from the image before
    // the entry is written; a log of theirs that holds it is made so here, by its layout).
    if (!(first.entries.front().data[std::size_t(element - 19)] & bit)) {
      QByteArray bytes = file_bytes(log);
      const qsizetype at = first.entry_len + 60 + (element - 19);
      bytes[at] = char(quint8(bytes[at]) | bit);
      put_file(log, bytes);
      QVERIFY(read_stored_log(log).entries.front().data[std::size_t(element - 19)] & bit);
    }

    QVERIFY(put_implant(a.sim(), family, serial, {{element, 255 & ~bit, 0}}));
    QVERIFY(a.interrogate(family, serial));
    QCOMPARE(boxes_saying(magnet), 1);

    a.box.asked.clear();
    a.open_command_log(log);
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("stored with: Magnet Switch On") == 1, kLoadedWaitMs);
    QCOMPARE(boxes_saying(magnet), 0);
    QCOMPARE(a.asked("not its state now"), 1);
    QVERIFY(a.marker(true));
    const StoredLog after = read_stored_log(log);
    QVERIFY(after.entries.back().text.startsWith(QStringLiteral("Marker On OK:")));
    QVERIFY(a.marker(false));
  }
};

QTEST_MAIN(LogIdentitySim)
#include "qtest_log_identity_sim.moc"
