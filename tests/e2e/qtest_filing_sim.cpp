// Where entries and recordings are filed, through the real main window on the simulated
// interface: under the implant the exchange's own reply identified, or under none. Whatever the
// window shows (nothing read since start-up, an implant read, another implant's log viewed, an
// Unknown Model, an implant no family takes), what happened to implant B under the wand is in
// B's files and nowhere else, and an entry no reply confirms blames no implant. The oracles are
// the simulator's image of B, each log as the test's own reader decodes it, and every file of the
// log tree byte for byte.

#include <QDirIterator>
#include <QInputDialog>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "app_on_sim.h"
#include "log_tree.h"
#include "command_log_entries.h"
#include "command_log_file.h"
#include "logs/log_paths.h"
#include "tools/ui/clock_window.h"
#include "tools/ui/longevity_window.h"

using namespace e2e;

namespace {

// Implant A (family 28), another implant C in hand while A's log is viewed (family 25), implant
// B under the wand (family 21, a plus family with 189-byte entries), the Unknown Model U
// (identification byte 14, serial above 50000) and N, which no family takes (byte 99).
constexpr int kA = 4660, kB = 4661, kC = 4662, kU = 60001, kN = 4663;
const QString kALog = QStringLiteral("/Marvik/K4660");
const QString kBLog = QStringLiteral("/BiVent/W4661");
const QString kCLog = QStringLiteral("/QorvaneR/4662AM");
const QString kULog = QStringLiteral("/Qorvane/60001");
const QString kNLog = QStringLiteral("/4663");

const QString kRecordingNothingRead = QStringLiteral(
    "ECG Recording is not possible: no pacemaker under the wand has been read, so nothing tells "
    "whose files would take it. Interrogate it first. Nothing is recorded.");
const QString kRecordingNoFamily = QStringLiteral(
    "ECG Recording is not possible: no family of this program takes the pacemaker in hand, so its "
    "serial number cannot be checked. Nothing is recorded.");

// The entries a command log gained over `before`, stamps aside.
QStringList gained(const QString& path, const QByteArray& before) {
  const StoredLog log = read_stored_log(path);
  if (!log.exists) return {};
  const QStringList all = read_command_log(path, log.entry_len).texts;
  const qsizetype had = before.size() < log.entry_len ? 0 : before.size() / log.entry_len - 1;
  return all.mid(had);
}

}  // namespace

class FilingSim : public QObject {
  Q_OBJECT

  // The state before the action; false when it could not be reached.
  bool reach(AppOnSim& a, const QString& state) {
    if (!a.started()) return false;
    if (state == u"nothing read") return true;
    if (state == u"Unknown Model") {
      if (!put_implant(a.sim(), 1, kU)) return false;
      QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
      return QTest::qWaitFor([&] { return a.asked("Unknown Model") == 1 && !a.st().command_running; },
                             kLoadedWaitMs);
    }
    if (state == u"no family") {
      if (!put_implant(a.sim(), 28, kN) || !control(a.sim(), "id-byte 99")) return false;
      QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
      return QTest::qWaitFor(
          [&] { return a.st().model_code == 0 && a.st().serial_no == kN && !a.st().command_running; },
          kLoadedWaitMs);
    }
    if (!a.interrogate(28, kA)) return false;
    if (state == u"A read") return true;
    // A's log viewed while C is in hand.
    if (!put_implant(a.sim(), 25, kC) || !a.interrogate(25, kC)) return false;
    a.open_command_log(log_root() + kALog + QStringLiteral(".iex"));
    return QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs);
  }

 private slots:
  // {the state} x {Urgent by its button, the interface's urgent result, Record ECG, Interrogate
  // with B under the wand, a damaged reply to the first read after the wand moved to B}.
  void everyEntryGoesUnderTheImplantThatAnswered_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("action");
    for (const char* state : {"nothing read", "A read", "A's log viewed", "Unknown Model", "no family"})
      for (const char* action : {"urgent button", "urgent event", "record ECG", "interrogate B", "damaged reply"})
        QTest::addRow("%s, %s", state, action) << QString::fromLatin1(state) << QString::fromLatin1(action);
  }
  void everyEntryGoesUnderTheImplantThatAnswered() {
    QFETCH(QString, state);
    QFETCH(QString, action);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, kA);
    a.box.answer("Unknown", {1});
    a.box.answer("Error", {2});  // Telemetry Error: Cancel
    QVERIFY(reach(a, state));
    const std::map<QString, QByteArray> before = e2e::log_tree();
    a.box.asked.clear();

    // The implant the last read identified: a recording is its own.
    const std::map<QString, QString> own_log = {{"A read", kALog}, {"A's log viewed", kCLog},
                                               {"Unknown Model", kULog}};
    const std::map<QString, QString> offered = {
        {"A read", "K 4660"}, {"A's log viewed", " 4662"}, {"Unknown Model", " 60001"}};

    QStringList expect_changed;
    if (action == u"record ECG") {
      // Armed only where the serial box is to come: a timer left armed outlives this row and
      // would answer the next row's box. Its answer is kept apart from this frame for that reason.
      auto asked_with = std::make_shared<QString>();
      if (own_log.count(state))
        answer_next_dialog<QInputDialog>([asked_with](QInputDialog* d) {
          *asked_with = d->textValue();
          d->accept();
        });
      QVERIFY(a.toolbar(15));
      QTRY_VERIFY_WITH_TIMEOUT(a.st().ecg_rec_on || !a.box.asked.empty(), kLoadedWaitMs);
      if (!own_log.count(state)) {
        QCOMPARE(a.box.asked.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(a.box.asked[0].text),
                 state == u"no family" ? kRecordingNoFamily : kRecordingNothingRead);
        QVERIFY(a.frames_taken());  // stream pairs: a recording would write them
        QVERIFY(!a.st().ecg_rec_on);
      } else {
        QCOMPARE(*asked_with, offered.at(state));
        QVERIFY(a.frames_taken());  // stream pairs recorded
        QVERIFY(a.toolbar(15));
        QTRY_VERIFY_WITH_TIMEOUT(!a.st().ecg_rec_on, kLoadedWaitMs);
        const QString base = log_root() + own_log.at(state);
        QCOMPARE(gained(base + ".iex", before.count(own_log.at(state) + ".iex")
                                           ? before.at(own_log.at(state) + ".iex")
                                           : QByteArray()),
                 (QStringList{"ECG Recording ON", "ECG Recording OFF"}));
        QVERIFY(file_bytes(base + ".mex").size() >= 45 * 2);
        expect_changed << own_log.at(state) + ".iex" << own_log.at(state) + ".mex";
      }
    } else {
      QVERIFY(put_implant(a.sim(), 21, kB));
      const auto b_read = [&] {
        return QTest::qWaitFor(
            [&] { return a.st().model_code == 21 && a.st().serial_no == kB && !a.st().command_running; },
            kLoadedWaitMs);
      };
      if (action == u"urgent button") {
        QVERIFY(a.toolbar(12));
        QVERIFY(b_read());
      } else if (action == u"urgent event") {
        a.sim().command("urgent-result 16");
        QVERIFY(b_read());
        QVERIFY(a.settled());  // the entry follows the interrogation's end
      } else if (action == u"interrogate B") {
        QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
        QVERIFY(b_read());
      } else {
        QVERIFY(control(a.sim(), "bad-crc"));
        QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(a.asked("Interrogation Error") == 1 && !a.st().command_running, kLoadedWaitMs);
      }
      if (action != u"damaged reply") {
        // B's own log: its header, the read, and what the urgent set did, each with B's image.
        const QString b = log_root() + kBLog + ".iex";
        const StoredLog log = read_stored_log(b);
        QCOMPARE(log.id_byte, 21);
        QCOMPARE(log.serial, kB);
        QCOMPARE(log.stray, 0);
        // The button's entry goes under B at once (the questions before and after the set named
        // it), before the read; the interface's own result waits for the read, after a note that
        // nothing named B.
        QStringList meant;
        if (action == u"urgent button") meant << "Urgent Programming OK";
        meant << "Interrogation OK";
        if (action == u"urgent event") meant << "Urgent set not identified when sent" << "Urgent Programming OK";
        QCOMPARE(read_command_log(b, 189).texts, meant);
        // Each entry written after the read carries B's image as read; the button's, filed before
        // any read of B, carries none (nothing of the implant in hand goes with it).
        const std::vector<int> image = sim_image(a.sim());
        for (const StoredEntry& e : log.entries) {
          const bool before_read = action == u"urgent button" && e.text.startsWith(QStringLiteral("Urgent"));
          for (std::size_t i = 0; i < image.size(); ++i)
            QVERIFY2(e.data[i] == (before_read ? 0 : image[i]), qPrintable(e.text + " byte " + QString::number(i)));
        }
        if (action == u"urgent event") QCOMPARE(log.entries.back().kind, 3);
        if (action == u"urgent button") QCOMPARE(log.entries.front().kind, 3);
        expect_changed << kBLog + ".iex";
      }
    }
    // Nothing else in the log tree moved: no log of what the window showed, no serial 0, no
    // start-up model's file.
    QCOMPARE(e2e::changed_files(before, e2e::log_tree()), expect_changed);
    QCOMPARE(a.asked("belongs to another pacemaker"), 0);
    qunsetenv("XDG_DATA_HOME");
  }

  // A's ECG recording runs; then another implant B is named under the wand and cannot be read,
  // or B is read, or the program is closed. The recording ends at once (no packet of B's
  // patient goes into A's marker log) and its end is the last entry of A's own log; B's files
  // hold only what B did.
  void aRecordingEndsInItsOwnLog_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("another implant named, not read") << "named";
    QTest::newRow("another implant read") << "read";
    QTest::newRow("the program closed") << "closed";
  }
  void aRecordingEndsInItsOwnLog() {
    QFETCH(QString, ending);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString a_log = log_root() + kALog + ".iex", a_mex = log_root() + kALog + ".mex";
    const QString b_log = log_root() + kBLog + ".iex";
    {
      AppOnSim a(28, kA);
      a.box.answer("Another pacemaker is under the wand", {2});  // Cancel
      a.box.answer("Do you want to save parameters", {2});     // NO
      QVERIFY(a.started());
      QVERIFY(a.interrogate(28, kA));
      accept_next_input_box();
      QVERIFY(a.toolbar(15));
      QTRY_VERIFY_WITH_TIMEOUT(a.st().ecg_rec_on, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(file_bytes(a_mex).size() >= 3 * 45, kLoadedWaitMs);

      if (ending == u"closed") {
        a.w().close();
        QTRY_VERIFY_WITH_TIMEOUT(!a.w().isVisible(), kLoadedWaitMs);
      } else {
        QVERIFY(put_implant(a.sim(), 21, kB));
        if (ending == u"named") QVERIFY(control(a.sim(), "refuse-next 6"));
        QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            !a.st().command_running && (a.asked("Another pacemaker is under the wand") == 1 ||
                                        a.st().serial_no == kB),
            kLoadedWaitMs);
        QCOMPARE(a.asked("Another pacemaker is under the wand"), ending == u"named" ? 1 : 0);
      }
      QVERIFY(!a.st().ecg_rec_on);
      const QByteArray mex = file_bytes(a_mex);
      // Stream pairs of B's patient, or, the program closed, whatever it had left to do.
      QVERIFY(ending == u"closed" ? loop_turns() : a.frames_taken());
      QCOMPARE(file_bytes(a_mex), mex);
      QVERIFY(!QFileInfo::exists(log_root() + kBLog + ".mex"));
      QCOMPARE(read_command_log(b_log, 189).texts,
               ending == u"read" ? QStringList{"Interrogation OK"} : QStringList{});
      QVERIFY(!QFileInfo::exists(b_log) || ending == u"read");
    }
    QCOMPARE(read_command_log(a_log, 189).texts,
             (QStringList{"Interrogation OK", "ECG Recording ON", "ECG Recording OFF"}));
    qunsetenv("XDG_DATA_HOME");
  }

  // A read, then an Unknown Model U: nothing of A stays on the side panel (A's log rows, A's
  // life estimate); Urgent with U still under the wand is U's, in U's own log under its own
  // identification byte and serial number, and A's files stay as they were.
  void theUnknownModelKeepsToItsOwnLog() {
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, kA);
    a.box.answer("Unknown", {1});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, kA));
    QVERIFY(a.app().logs().list.rows() > 0);
    const QString a_info = a.panel()[Ctl::implant_info_label].caption;
    QVERIFY(put_implant(a.sim(), 1, kU));
    QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("Unknown Model") == 1 && !a.st().command_running, kLoadedWaitMs);
    QCOMPARE(a.app().logs().list.rows(), 0);
    QVERIFY(a.panel()[Ctl::implant_info_label].caption != a_info);
    QVERIFY(!a.panel()[Ctl::implant_info_label].caption.contains(QStringLiteral("Yrs")));
    const std::map<QString, QByteArray> before = e2e::log_tree();

    QVERIFY(a.toolbar(12));
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("Unknown Model") == 2 && !a.st().command_running, kLoadedWaitMs);
    const QString u = log_root() + kULog + ".iex";
    const StoredLog log = read_stored_log(u);
    QCOMPARE(log.id_byte, 14);
    QCOMPARE(log.serial, kU);
    QCOMPARE(read_command_log(u, 149).texts, QStringList{"Urgent Programming OK"});
    QCOMPARE(e2e::changed_files(before, e2e::log_tree()), QStringList{kULog + ".iex"});
    QVERIFY(!QFileInfo::exists(log_root() + "/0.iex") && !QFileInfo::exists(log_root() + "/0.mex"));
    // The list shows U's own log now.
    QCOMPARE(a.app().logs().list.rows(), 1);
    qunsetenv("XDG_DATA_HOME");
  }

  // A read (its battery at 2.80 V), then an Unknown Model or an implant no family takes: neither
  // reported a battery voltage, so the Life Calculation window gives no remaining life and no
  // voltage for it.
  void noLifeFigureWithoutABatteryReading_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("Unknown Model") << "Unknown Model";
    QTest::newRow("no family") << "no family";
  }
  void noLifeFigureWithoutABatteryReading() {
    QFETCH(QString, state);
    AppOnSim a(28, kA);
    a.box.answer("Unknown", {1});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, kA));
    QVERIFY(a.toolbar(14));
    QPointer<LongevityWindow> life = a.w().findChild<LongevityWindow*>();
    QVERIFY(life);
    QVERIFY2(life->battery_caption_label->text().contains(QStringLiteral("2.8")), qPrintable(life->battery_caption_label->text()));
    life->close();
    if (state == u"Unknown Model") {
      QVERIFY(put_implant(a.sim(), 1, kU));
    } else {
      QVERIFY(put_implant(a.sim(), 28, kN));
      QVERIFY(control(a.sim(), "id-byte 99"));
    }
    QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(a.st().serial_no == (state == u"no family" ? kN : kU) &&
                                 !a.st().command_running,
                             kLoadedWaitMs);
    QVERIFY(a.toolbar(14));
    QTRY_VERIFY_WITH_TIMEOUT((life = a.w().findChild<LongevityWindow*>()) && life->isVisible(), kLoadedWaitMs);
    // Nor a life of a full battery: the values are blanks, as the information panel's "---" says,
    // whatever share of paced beats is chosen.
    for (int share : {0, 5}) {
      if (share > 0) {
        life->battery_list->setCurrentIndex(share);
        emit life->battery_list->activated(share);
      }
      QCOMPARE(life->estimated->text(), QStringLiteral("--"));
      QCOMPARE(life->remaining->text(), QStringLiteral("--"));
      QCOMPARE(life->battery_caption_label->text(), QStringLiteral("---"));
    }
    if (state == u"Unknown Model")
      QVERIFY2(a.panel()[Ctl::implant_info_label].caption.contains(QStringLiteral("Life (Approx) --- yrs")),
               qPrintable(a.panel()[Ctl::implant_info_label].caption));
  }

  // The implant clock read or set for A, refused by B under the wand as not the one addressed:
  // the refusal names no implant, so its entry goes into no log (A's log stays byte for byte as
  // it was, B has none), and the box offers to read the one under the wand.
  void aClockRefusedByAnotherImplantGoesIntoNoLog_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("read") << "read";
    QTest::newRow("set") << "set";
  }
  void aClockRefusedByAnotherImplantGoesIntoNoLog() {
    QFETCH(QString, button);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, kA);
    a.box.answer("Interrogate?", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, kA));
    QVERIFY(a.menu(QStringLiteral("stDTTM")));
    QPointer<ClockWindow> clock = a.w().findChild<ClockWindow*>();
    QVERIFY(clock && clock->isVisible());
    QVERIFY(put_implant(a.sim(), 21, kB));
    const std::map<QString, QByteArray> before = e2e::log_tree();
    const std::size_t from = a.sim().log_text().size();
    QPushButton* b = button == u"read" ? clock->read_clock_button : clock->set_clock_button;
    QVERIFY(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("Interrogate?") == 1 && !a.st().command_running, kLoadedWaitMs);
    QCOMPARE(count_of(a.sim().log_text().substr(from), button == u"read" ? "rx 62 " : "rx 61 "), 1);
    QCOMPARE(QString::fromStdString(a.box.asked.back().text),
             QStringLiteral("The pacemaker under the wand did not take the request for the one "
                            "shown (serial number K 4660): it may be another pacemaker.\nPacemaker "
                            "is not Interrogated, Interrogate?"));
    QCOMPARE(e2e::changed_files(before, e2e::log_tree()), QStringList{});
    QVERIFY(!QFileInfo::exists(log_root() + kBLog + ".iex"));
    qunsetenv("XDG_DATA_HOME");
  }

  // A request addressed to the implant in hand, refused by the implant under the wand as not the
  // one it names: Urgent (family 12 addresses its set) with the Unknown Model U under the wand,
  // and an impedance measurement retried from its result box once B is under the wand. The box
  // says that the pacemaker under the wand may be another one before it asks; nothing of it goes
  // into any log.
  void aRefusalByAnotherImplantNamesTheOneShown_data() {
    QTest::addColumn<QString>("request");
    QTest::newRow("urgent, Unknown Model under the wand") << "urgent";
    QTest::newRow("impedance retried, B under the wand") << "impedance";
  }
  void aRefusalByAnotherImplantNamesTheOneShown() {
    QFETCH(QString, request);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    constexpr int kD = 4321;  // family 12
    AppOnSim a(12, kD);
    a.box.answer("did not take the request", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(12, kD));
    std::map<QString, QByteArray> before = e2e::log_tree();
    const QString d_log = QStringLiteral("/Marvik/4321.iex");
    if (request == u"urgent") {
      // Urgent asks which implant is under the wand first: U gets the unaddressed set of its own
      // family, and nothing is refused.
      QVERIFY(put_implant(a.sim(), 1, kU));
      a.box.when_empty = 2;
      const std::size_t from = a.sim().log_text().size();
      QVERIFY(a.toolbar(12));
      QTRY_VERIFY_WITH_TIMEOUT(count_of(a.sim().log_text().substr(from), "rx 0B 1E 10 ") == 1 &&
                                   !a.st().command_running,
                               kLoadedWaitMs);
      QCOMPARE(a.asked("did not take the request"), 0);
      QCOMPARE(count_of(a.sim().log_text().substr(from), "rx 0B "), 1);
      QVERIFY(!QFileInfo::exists(log_root() + kBLog + ".iex"));
      QCOMPARE(file_bytes(log_root() + d_log), before.at(d_log));
      qunsetenv("XDG_DATA_HOME");
      return;
    } else {
      // The measurement's own box is answered Retry, as the wand's key answers it, once B is
      // under the wand; the retry is B's to refuse.
      bool swapped = false;
      a.box.on_ask = [&](const MessageRequest& r) {
        if (swapped || r.text.find("mpedance") == std::string::npos) return;
        swapped = true;
        before = e2e::log_tree();
        QVERIFY(put_implant(a.sim(), 21, kB));
      };
      a.box.answer("mpedance", {1});
      QVERIFY(a.toolbar(7));
    }
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("did not take the request") == 1 && !a.st().command_running, kLoadedWaitMs);
    a.box.on_ask = nullptr;
    QCOMPARE(QString::fromStdString(a.box.asked.back().text),
             QStringLiteral("The pacemaker under the wand did not take the request for the one "
                            "shown (serial number 4321): it may be another pacemaker.\nPacemaker "
                            "is not Interrogated, Interrogate?"));
    QCOMPARE(a.st().serial_no, kD);
    QCOMPARE(e2e::changed_files(before, e2e::log_tree()), QStringList{});
    QVERIFY(!QFileInfo::exists(log_root() + kBLog + ".iex"));
    QVERIFY(!QFileInfo::exists(log_root() + kULog + ".iex"));
    QVERIFY(QFileInfo::exists(log_root() + d_log));
    qunsetenv("XDG_DATA_HOME");
  }

  // An unaddressed urgent set, by the Urgent button or the interface's own urgent key, after
  // implant A was read (family 13 or 19, serial 1234), with A still under the wand or another
  // implant B (family 25, serial 5555) put there unnoticed; the answer lost, or the set refused
  // (the key's result an error). Nothing in the urgent exchange names an implant: a refusal goes
  // under the implant the read after it identifies, and so does the interface's set, which that
  // read follows with nothing between; the button's set whose answer was lost (a box stood
  // between it and the read) goes there on the clinician's Yes to the question that names that
  // implant. With no reply identifying one (the key's read lost) it waits, in no log yet. A's log
  // is unchanged byte for byte when B was there.
  void anUrgentNoReplyConfirmedGoesUnderTheImplantReadAfter_data() {
    QTest::addColumn<int>("family");   // A's
    QTest::addColumn<bool>("swapped");  // B under the wand
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("by_key");
    for (int family : {13, 19})
      for (bool swapped : {false, true})
        for (const char* fault : {"drop-reply", "refused"})
          for (bool by_key : {false, true})
            QTest::addRow("family %d, %s, %s, %s", family, swapped ? "B swapped in" : "A under the wand",
                          fault, by_key ? "interface key" : "button")
                << family << swapped << QString::fromLatin1(fault) << by_key;
  }
  void anUrgentNoReplyConfirmedGoesUnderTheImplantReadAfter() {
    QFETCH(int, family);
    QFETCH(bool, swapped);
    QFETCH(QString, fault);
    QFETCH(bool, by_key);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(family, 1234);
    a.box.answer("Error", {2});  // Urgent Programming Error, Telemetry Error: Cancel
    a.box.answer("No read has confirmed", {1});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, 1234));
    const std::map<QString, QByteArray> before = e2e::log_tree();
    QCOMPARE(int(before.size()), 1);  // A's command log
    const QString a_name = before.begin()->first;
    const int b_id = swapped ? 25 : family, b_serial = swapped ? 5555 : 1234;
    if (swapped) QVERIFY(put_implant(a.sim(), 25, 5555));
    a.box.asked.clear();

    const bool refused = fault == u"refused";
    const int reads = count_of(a.sim().log_text(), "rx 01 ");
    if (by_key) {
      if (!refused) QVERIFY(control(a.sim(), "drop-reply"));  // the read after the result
      a.sim().command(refused ? "urgent-result 0" : "urgent-result 16");
    } else {
      // The question which implant is under the wand is answered too late: nothing names it.
      QVERIFY(control(a.sim(), "delay 2 1500"));
      QVERIFY(control(a.sim(), refused ? "refuse-next 11 1" : "drop-reply-after 1"));
      QVERIFY(a.toolbar(12));
    }
    QTRY_VERIFY_WITH_TIMEOUT(count_of(a.sim().log_text(), "rx 01 ") > reads, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
    QVERIFY(a.settled());  // the key's entry follows the read's end

    // The boxes, whole.
    QStringList asked;
    for (const MessageRequest& r : a.box.asked) asked << QString::fromStdString(r.text);
    const bool read_lost = by_key && !refused;
    QString entry;
    if (by_key) {
      // With the read lost the entry waits for a later read, and the read's box says so.
      QCOMPARE(asked, read_lost ? QStringList{"Telemetry Error\nNo read has confirmed which pacemaker took "
                                              "the set sent under the wand: it is kept as not confirmed, "
                                              "and stored once a read of the pacemaker that took it is "
                                              "confirmed."}
                                : QStringList{});
      entry = refused ? "Urgent Programming Error" : "Urgent Programming OK";
    } else if (refused) {
      QCOMPARE(asked, QStringList{"Urgent Programming Error"});
      entry = "Urgent Programming Error";
    } else {
      QCOMPARE(asked.size(), 2);
      QCOMPARE(asked[0], QStringLiteral("Urgent Programming Error\nNo whole answer came back: the "
                                        "pacemaker may hold the urgent programming values.\n"
                                        "Interrogate to read what it holds."));
      // The question names the set (when it went out, nobody named) and the implant read.
      QVERIFY2(asked[1].startsWith(QStringLiteral("No read has confirmed which pacemaker took what was sent "
                                                  "here:\n- Urgent Programming outcome unknown, ")),
               qPrintable(asked[1]));
      QVERIFY2(asked[1].endsWith(QStringLiteral(", sent with no pacemaker named under the wand\nDid this "
                                                "pacemaker (serial number %1) take it? Yes stores it in this "
                                                "pacemaker's log; No keeps it owed until the pacemaker that "
                                                "took it is read.")
                                     .arg(b_serial)),
               qPrintable(asked[1]));
      entry = "Urgent Programming outcome unknown";
    }
    // How the read came to file it: the read that follows the set, or the clinician's Yes.
    const QString note = !by_key && !refused ? QStringLiteral("Taker confirmed by the clinician")
                                             : QStringLiteral("Urgent set not identified when sent");

    // Each implant's log as the test's own reader finds it.
    const std::map<QString, QByteArray> after = e2e::log_tree();
    if (read_lost) {
      QCOMPARE(e2e::changed_files(before, after), QStringList{});
    } else if (swapped) {
      QCOMPARE(after.at(a_name), before.at(a_name));
      const QStringList moved = e2e::changed_files(before, after);
      QCOMPARE(moved.size(), 1);
      const QString b = log_root() + moved.first();
      const StoredLog log = read_stored_log(b);
      QCOMPARE(log.id_byte, b_id);
      QCOMPARE(log.serial, b_serial);
      QCOMPARE(log.stray, 0);
      QCOMPARE(read_command_log(b, log.entry_len).texts,
               (QStringList{"Interrogation OK", note, entry}));
    } else {
      QCOMPARE(e2e::changed_files(before, after), QStringList{a_name});
      QCOMPARE(gained(log_root() + a_name, before.at(a_name)),
               (QStringList{"Interrogation OK", note, entry}));
    }
    // The implant read last is the one under the wand, with the simulator's image of it.
    if (!read_lost) {
      QCOMPARE(a.st().serial_no, b_serial);
      const StoredLog log = read_stored_log(log_root() + (swapped ? e2e::changed_files(before, after).first() : a_name));
      const std::vector<int> image = sim_image(a.sim());
      QVERIFY(!image.empty());
      const StoredEntry& e = log.entries.back();
      for (std::size_t i = 0; i < image.size() && i < e.data.size(); ++i)
        QVERIFY2(e.data[i] == image[i], qPrintable(e.text + " byte " + QString::number(i)));
    }
    qunsetenv("XDG_DATA_HOME");
  }

  // A read, then B (another family) under the wand, not read: a reset addressed to A is refused
  // by B, and a Retry is refused again. Neither refusal blames A: nothing goes into any log.
  void aResetRefusedByAnotherImplantBlamesNone() {
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, kA);
    a.box.answer("Pacemaker Reset Error", {1, 2});  // Retry, then Cancel
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, kA));
    const std::map<QString, QByteArray> before = e2e::log_tree();
    QVERIFY(put_implant(a.sim(), 21, kB));
    QVERIFY(a.menu(QStringLiteral("rst")));
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("Pacemaker Reset Error") == 2 && !a.st().command_running, kLoadedWaitMs);
    QCOMPARE(count_of(a.sim().log_text(), "rx 0A "), 2);
    QCOMPARE(e2e::changed_files(before, e2e::log_tree()), QStringList{});
    qunsetenv("XDG_DATA_HOME");
  }
};

QTEST_MAIN(FilingSim)
#include "qtest_filing_sim.moc"
