// Implant A then implant B, and family A then the Models menu, through the real main window on
// the simulated interface: what B shows, stores and sends owes nothing to A.

#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <algorithm>

#include "app_on_sim.h"
#include "command_log_entries.h"
#include "command_log_file.h"
#include "logs/log_paths.h"
#include "pickers/ui/picker_windows.h"
#include "stats/ui/fstat_n_window.h"
#include "threshold/ui/threshold_window.h"

using namespace e2e;

namespace {

const Bits kBiventOn{38, 0x7F, 0x80};
const Bits kBiventOff{38, 0x7F, 0};
const Bits kRateDropOn{36, 0xFE, 0x01};
// The rate drop's lower limit above the nominal basic rate, so no rule holds Program back.
const Bits kRateDropLowerAboveBasicRate{39, 0xE0, 11};
const std::string kMarkerOff = "rx 18 03 0C 00 00";
const std::string kProgramRequest = "rx 04 ";
const std::string kThresholdStep = "rx 1B ";

// The texts the user is told, whole, as the clinic reads them.
const QString kRecordingNoFamily = QStringLiteral(
    "ECG Recording is not possible: no family of this program takes the pacemaker in hand, so its "
    "serial number cannot be checked. Nothing is recorded.");
const QString kRecordingOtherUnread = QStringLiteral(
    "ECG Recording is not possible: another pacemaker is under the wand and it could not be read, "
    "so the files of the pacemaker shown are not its patient's. Interrogate it first. Nothing is "
    "recorded.");
const QString kKeyDuringTest = QStringLiteral(
    "The threshold test of the pacemaker K 4660 is running: the wand's Interrogate key is not "
    "taken. If the wand is over another pacemaker now, the test was not ended on K 4660: put the "
    "wand back over it and press End, then interrogate the other pacemaker.");
QString step_refused_by(int id_byte, int serial) {
  return QStringLiteral(
             "The step was refused by another pacemaker under the wand (identification byte %1, "
             "serial number %2). The threshold test of the pacemaker in hand (serial number 4660) "
             "was not ended on it, which may still hold test values: put the wand back over it "
             "and press End.")
      .arg(id_byte)
      .arg(serial);
}

// The entry texts of a command log as the test's own reader finds them (without their stamps);
// none when it does not exist.
QStringList log_texts(const QString& path) {
  const StoredLog log = read_stored_log(path);
  return log.exists ? read_command_log(path, log.entry_len).texts : QStringList{};
}

// Every file of the log tree with its size.
QStringList tree_files() {
  QStringList out;
  QDirIterator it(log_root(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    out << f.mid(log_root().size()) + QLatin1Char('=') + QString::number(QFileInfo(f).size());
  }
  out.sort();
  return out;
}

}  // namespace

class ImplantChangeSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // A CRT implant with Bivent on, then an implant with Rate Drop on: the Bivent box A left
  // ticked must not hold B's Rate Drop off, on screen or in what Program sends.
  void theNextImplantsRateDropIsShownAndProgrammedAsRead() {
    AppOnSim a(21, 100);
    QVERIFY(a.started());
    RunningSim& sim = a.sim();
    const struct {
      int family, serial;
    } next[] = {{28, 200}, {19, 300}, {16, 400}, {21, 500}};
    for (const auto& b : next) {
      const bool last = b.family == 21;
      const QByteArray trace = "implant B of family " + QByteArray::number(b.family);
      QVERIFY(put_implant(sim, 21, 100, {kBiventOn}));
      QVERIFY(a.interrogate(21, 100));
      QCOMPARE(a.st().par.biv_on, -1);
      QCOMPARE(a.panel()[Ctl::bivent_box].value, 1);
      if (last) {
        // A's statistics window: it belongs to A.
        a.toolbar(6);
        QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open(), kLoadedWaitMs);
      }

      QVERIFY(put_implant(sim, b.family, b.serial, {kRateDropOn, kRateDropLowerAboveBasicRate, kBiventOff}));
      QVERIFY2(a.interrogate(b.family, b.serial), trace);
      if (last) QVERIFY2(!a.app().stats_window_open(), trace);
      QVERIFY2(a.st().par.rdrop_on == 1, trace);
      auto* rate_drop = qobject_cast<QCheckBox*>(a.w().panel()->widget(Ctl::rate_drop_box));
      QVERIFY(rate_drop);
      QVERIFY2(rate_drop->isChecked(), trace);
      QVERIFY2(rate_drop->isEnabled(), trace);
      QVERIFY2(a.panel()[Ctl::bivent_box].value == 0, trace);
      QVERIFY2(a.st().params_changed == 0, trace);
      QVERIFY2(a.asked("Lower limit of rate drop") == 0, trace);
      QVERIFY2(!a.w().windowTitle().endsWith(QLatin1Char('*')), trace);

      // Program sends back what was read: the implant keeps Rate Drop on.
      QVERIFY2(a.w().command_button(Ctl::program_button)->isEnabled(), trace);
      const int programs = count_of(sim.log_text(), kProgramRequest);
      a.program();
      QTRY_VERIFY_WITH_TIMEOUT(count_of(sim.log_text(), kProgramRequest) > programs, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
      const std::vector<int> image = sim_image(sim);
      QVERIFY2(element(image, 36) & 1, trace);
      QVERIFY2((element(image, 38) & 0x80) == 0, trace);
    }
  }

  // An implant whose own values break a rule: the rule box names it, and Program stays off
  // until the clinician chooses a value that keeps the rule; Interrogate stays on.
  void anImplantBreakingARuleIsNotOfferedForProgramming() {
    AppOnSim a(28, 4660);
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), 28, 4660, {kRateDropOn}));  // basic rate above the lower limit
    QVERIFY(a.interrogate(28, 4660));
    QCOMPARE(a.asked("Basic Rate should be less than Lower limit of rate drop"), 1);
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(a.w().command_button(Ctl::interrogate_button)->isEnabled());
  }

  // After a dual-chamber plus implant, one no family of this program takes (identification
  // byte 14, serial above 50000): the panel keeps nothing of the implant before, and shows the
  // serial number read.
  void anUnknownModelAfterAnImplantShowsNothingOfIt() {
    AppOnSim a(28, 4660);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, 4660));
    QStringList before;
    for (FlatButton* b : a.w().panel()->findChildren<FlatButton*>())
      if (b->isVisibleTo(a.w().panel())) before << b->caption();
    QVERIFY(put_implant(a.sim(), 1, 60001, {}));
    QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("Unknown Model") == 1 && !a.st().command_running, kLoadedWaitMs);
    QStringList left;
    for (FlatButton* b : a.w().panel()->findChildren<FlatButton*>()) {
      if (!b->isVisibleTo(a.w().panel()) || b->caption() == QStringLiteral("......")) continue;
      if (before.contains(b->caption())) left << b->objectName() + QLatin1Char('=') + b->caption();
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    for (Ctl frame : {Ctl::features_frame, Ctl::auto_measure_frame})
      QVERIFY2(!a.w().panel()->widget(frame)->isVisibleTo(a.w().panel()), PanelModel::key(frame).toUtf8());
    QVERIFY(!qobject_cast<QLabel*>(a.w().panel()->widget(Ctl::model_label))->text().contains(QStringLiteral("Marvik")));
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(a.w().isVisible());
    // Its serial number was read: shown at once, and the same after the next redraw.
    const auto* serial = qobject_cast<QLabel*>(a.w().panel()->widget(Ctl::serial_label));
    QCOMPARE(serial->text(), QStringLiteral(" 60001"));
    a.w().update_screen();
    QCOMPARE(serial->text(), QStringLiteral(" 60001"));
  }

  // Implant A (family 28, serial 4660) read; then under the wand an implant no family takes
  // (identification byte 99, read by Interrogate) or another implant the interface names but
  // that cannot be read (its handshake refused); then a command. Nothing of it goes into A's
  // files; the no-family implant's entries go to its own log in the log root, whose header names
  // it, as the test's own reader decodes them; a recording is refused, saying why. Interrogate by
  // the mouse or by the wand's key.
  void anImplantNotReadOrOfNoFamilyKeepsToItsOwnFiles_data() {
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("by_key");
    QTest::addColumn<QStringList>("into_a");         // entries A's log gains
    // The entries of the log of the implant in hand at the end when it is not A: the log root's
    // 4660.iex for the no-family implant.
    QTest::addColumn<QStringList>("into_other");
    QTest::addColumn<QString>("told");  // a box the command shows, whole (none: empty)
    const QString version = QStringLiteral("Interface Model=3\rVersion=12,Serial No.1234");
    // Its entry: every number whole beside the stamp, the serial's label left out.
    const QString version_entry = QStringLiteral("Model=3\rVersion=12,Serial No.1234");
    const QString unknown = QStringLiteral("Unknown Pacemaker");
    for (bool key : {false, true}) {
      const char* how = key ? "wand key" : "mouse";
      QTest::addRow("no family, Record ECG (%s)", how)
          << "no family" << "record" << key << QStringList{} << QStringList{} << kRecordingNoFamily;
      QTest::addRow("no family, Urgent (%s)", how)
          << "no family" << "urgent" << key << QStringList{} << QStringList{"Urgent Programming OK"} << unknown;
      QTest::addRow("no family, Interface Version (%s)", how)
          << "no family" << "version" << key << QStringList{} << QStringList{version_entry} << version;
      QTest::addRow("unreadable other implant, Record ECG (%s)", how)
          << "unreadable" << "record" << key << QStringList{} << QStringList{} << kRecordingOtherUnread;
      // The unaddressed urgent set of family 28 goes to the implant under the wand, named before
      // and after it: the entry is that implant's, filed at once, before the read after it.
      QTest::addRow("unreadable other implant, Urgent (%s)", how)
          << "unreadable" << "urgent" << key << QStringList{}
          << QStringList{"Urgent Programming OK", "Interrogation OK"} << QString();
      // The interface's answer names no implant, and nothing confirms that A is still under the
      // wand: the entry blames none.
      QTest::addRow("unreadable other implant, Interface Version (%s)", how)
          << "unreadable" << "version" << key << QStringList{} << QStringList{} << version;
    }
  }
  void anImplantNotReadOrOfNoFamilyKeepsToItsOwnFiles() {
    QFETCH(QString, other);
    QFETCH(QString, command);
    QFETCH(bool, by_key);
    QFETCH(QStringList, into_a);
    QFETCH(QStringList, into_other);
    QFETCH(QString, told);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, 4660);
    a.box.answer("Unknown Pacemaker", {1});
    a.box.answer("Error", {2});
    a.box.answer("Pacemaker is not Interrogated", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, 4660));
    const QString k4660 = log_root() + QStringLiteral("/Marvik/K4660");
    const QString no_family = log_root() + QStringLiteral("/4660.iex");

    if (other == u"no family") {
      QVERIFY(control(a.sim(), "id-byte 99"));
    } else {
      QVERIFY(control(a.sim(), "swap 21 4661"));
      QVERIFY(control(a.sim(), "refuse-next 6"));
    }
    if (by_key)
      a.sim().command("key interrogate");
    else
      QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!a.box.asked.empty() && !a.st().command_running, kLoadedWaitMs);
    if (other == u"no family") {
      QCOMPARE(a.st().model_code, 0);
      QCOMPARE(a.panel()[Ctl::serial_label].caption.trimmed(), QStringLiteral("-----"));
    } else {
      QVERIFY(a.asked("Another pacemaker is under the wand") == 1);
      QCOMPARE(a.st().serial_no, 4660);
    }
    const QByteArray a_log = file_bytes(k4660 + ".iex");
    const QStringList files = tree_files();
    a.box.asked.clear();

    if (command == u"record") {
      // An input box would be the serial question: answered, it would start a recording.
      accept_next_input_box();
      QVERIFY(a.toolbar(15));
    } else if (command == u"urgent") {
      QVERIFY(a.toolbar(12));
    } else {
      a.w().action(QStringLiteral("iv"))->trigger();
    }
    QTRY_VERIFY_WITH_TIMEOUT((told.isEmpty() || !a.box.asked.empty()) && !a.st().command_running, kLoadedWaitMs);
    QVERIFY(a.frames_taken());  // stream pairs: a recording would write them

    QStringList asked;
    for (const MessageRequest& r : a.box.asked) asked << QString::fromStdString(r.text);
    if (told.isEmpty())
      QVERIFY2(asked.isEmpty(), qPrintable(asked.join(u'|')));
    else
      QVERIFY2(asked.contains(told), qPrintable(asked.join(u'|')));
    for (const QString& t : asked)
      QVERIFY2(!t.contains(QStringLiteral("belongs to another pacemaker")), qPrintable(t));
    QVERIFY(!a.st().ecg_rec_on);
    QVERIFY(!a.w().action(CommandStates::toolbar(15))->isChecked());

    // A's log: what it had, and only what the interface did with A in hand.
    QCOMPARE(file_bytes(k4660 + ".iex").left(a_log.size()), a_log);
    QCOMPARE(log_texts(k4660 + ".iex").mid(read_stored_log(k4660 + ".iex").entries.size() - into_a.size()),
             kept_messages(k4660 + ".iex", read_stored_log(k4660 + ".iex").entry_len, into_a));
    QCOMPARE(int(read_stored_log(k4660 + ".iex").entries.size() * 189 + 189),
             int(a_log.size()) + 189 * int(into_a.size()));
    QVERIFY(!QFileInfo::exists(k4660 + ".mex"));
    // The other implant's own log, which the list shows: its header, its entries.
    const QString other_log = into_other.isEmpty() ? QString() : a.st().listed_log_path;
    if (!into_other.isEmpty()) {
      const StoredLog own = read_stored_log(other_log);
      QCOMPARE(log_texts(other_log), kept_messages(other_log, own.entry_len, into_other));
      QCOMPARE(own.stray, 0);
      if (other == u"no family") {
        QCOMPARE(other_log, no_family);
        QCOMPARE(own.id_byte, 99);
        QCOMPARE(own.serial, 4660);
        QCOMPARE(own.entry_len, 149);
      } else {
        QCOMPARE(own.id_byte, 21);
        QCOMPARE(own.serial, 4661);
      }
    }
    QVERIFY(!QFileInfo::exists(no_family) || other == u"no family");
    // No recording anywhere, no other file.
    auto logs_left_out = [&](QStringList list) {
      list.removeIf([&](const QString& f) {
        return f.startsWith(QStringLiteral("/Marvik/K4660.iex=")) ||
               (!other_log.isEmpty() && f.startsWith(other_log.mid(log_root().size()) + QLatin1Char('=')));
      });
      return list;
    };
    QCOMPARE(logs_left_out(tree_files()), logs_left_out(files));
    qunsetenv("XDG_DATA_HOME");
  }

  // Implant A (family 28, serial 4660) read; implant B put under the wand, which the interface
  // names but whose handshake is refused, so it is not read; then Urgent by its toolbar button.
  // A's family has no addressed urgent set: the unaddressed request reaches B, which takes it
  // (or refuses it, or its answer is lost); or the interface's own urgent key sets B. The entry is B's: written whole into B's own command log (its family's
  // folder and name, its header), as the test's own reader finds it, and said so in the billboard
  // or box; A's log stays byte for byte as it was, and the list and the information panel still
  // show A's. Once B is read its list holds that entry, once. Interrogate by the mouse or the
  // wand's key.
  void anUrgentSetTakenByAnImplantNotReadIsLoggedAsItsOwn_data() {
    QTest::addColumn<bool>("by_key");
    QTest::addColumn<int>("family");    // B's, serial 4661
    QTest::addColumn<QString>("b_log");  // B's command log below the log root
    // "taken, not read after", "taken, read after", "refused", "no answer", "interface key"
    QTest::addColumn<QString>("urgent");
    QTest::addColumn<QStringList>("into_b");  // B's entries after Urgent, stamps aside
    QTest::addColumn<QString>("told");  // the billboard's text, or the box's when refused or unanswered
    const QString ok = QStringLiteral("Urgent Programming OK");
    const QString error = QStringLiteral("Urgent Programming Error");
    const QString stored = QStringLiteral("\nThe entry was stored for the pacemaker with serial number 4661.");
    const QString w4661 = QStringLiteral("/BiVent/W4661.iex");
    const QString q4661 = QStringLiteral("/QorvaneR/4661AM.iex");
    QTest::addRow("family 21 takes it, not read after (mouse)")
        << false << 21 << w4661 << "taken, not read after" << QStringList{ok} << ok + stored;
    QTest::addRow("family 25 takes it, not read after (wand key)")
        << true << 25 << q4661 << "taken, not read after" << QStringList{ok} << ok + stored;
    // Named before and after the set: filed at once, before the read after it.
    QTest::addRow("family 21 takes it, read after (wand key)")
        << true << 21 << w4661 << "taken, read after"
        << QStringList{ok, QStringLiteral("Interrogation OK")} << ok;
    QTest::addRow("family 25 refuses it (mouse)")
        << false << 25 << q4661 << "refused" << QStringList{error} << error + stored;
    // The interface's own urgent key: its result event.
    // Named by the read after the result, not by anything that went with the set: the log says so.
    QTest::addRow("family 25 takes the interface's urgent set, not read after (mouse)")
        << false << 25 << q4661 << "interface key"
        << QStringList{QStringLiteral("Urgent set not identified when sent"), ok} << QString();
    QTest::addRow("family 21 gives no answer (wand key)")
        << true << 21 << w4661 << "no answer"
        << QStringList{QStringLiteral("Urgent Programming outcome unknown")}
        << error + QStringLiteral("\nNo whole answer came back: the pacemaker may hold the urgent "
                                  "programming values.\nInterrogate to read what it holds.") + stored;
  }
  void anUrgentSetTakenByAnImplantNotReadIsLoggedAsItsOwn() {
    QFETCH(bool, by_key);
    QFETCH(int, family);
    QFETCH(QString, b_log);
    QFETCH(QString, urgent);
    QFETCH(QStringList, into_b);
    QFETCH(QString, told);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, 4660);
    a.box.answer("Error", {2});  // Telemetry Error, Urgent Programming Error: Cancel
    QVERIFY(a.started());
    const auto interrogate = [&](int id, int serial) {
      if (by_key)
        a.sim().command("key interrogate");
      else
        QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
      return QTest::qWaitFor([&] {
        return !a.st().command_running &&
               ((a.st().model_code == id && a.st().serial_no == serial && a.st().log_msg.isEmpty()) ||
                a.asked("Another pacemaker is under the wand") > 0);
      }, kLoadedWaitMs);
    };
    QVERIFY(interrogate(28, 4660));
    QCOMPARE(a.asked("Another pacemaker is under the wand"), 0);
    const QString a_log = log_root() + QStringLiteral("/Marvik/K4660.iex");
    b_log = log_root() + b_log;

    QVERIFY(control(a.sim(), "swap " + std::to_string(family) + " 4661"));
    QVERIFY(control(a.sim(), "refuse-next 6"));
    QVERIFY(interrogate(-1, -1));
    QCOMPARE(a.asked("Another pacemaker is under the wand"), 1);
    QCOMPARE(a.st().serial_no, 4660);
    const QByteArray a_bytes = file_bytes(a_log);
    const QStringList a_rows = a.app().logs().list.all_rows();
    auto* info = a.w().findChild<QLabel*>(QStringLiteral("implant_info_label"));
    QVERIFY(info);
    const QString a_info = info->text();
    QVERIFY(!QFileInfo::exists(b_log));
    a.box.asked.clear();

    if (urgent == u"taken, not read after" || urgent == u"interface key")
      QVERIFY(control(a.sim(), "refuse-next 6"));
    if (urgent == u"refused") QVERIFY(control(a.sim(), "refuse-next 11 1"));
    // The question which implant is under the wand is answered; the set's answer is lost.
    if (urgent == u"no answer") QVERIFY(control(a.sim(), "drop-reply-after 1"));
    if (urgent == u"interface key") {
      a.sim().command("urgent-result 16");
      QTRY_VERIFY_WITH_TIMEOUT(a.asked("Another pacemaker is under the wand") == 1 && !a.st().command_running, kLoadedWaitMs);
    } else {
      auto* bar = a.w().findChild<QToolBar*>();
      QVERIFY(bar);
      QWidget* urgent_button = bar->widgetForAction(a.w().action(CommandStates::toolbar(12)));
      QVERIFY(urgent_button && urgent_button->isEnabled());
      QTest::mouseClick(urgent_button, Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(count_of(a.sim().log_text(), "rx 0B 1E 10 ") == 1 && !a.st().command_running, kLoadedWaitMs);
    }

    QStringList asked;
    for (const MessageRequest& r : a.box.asked) asked << QString::fromStdString(r.text);
    if (urgent == u"refused" || urgent == u"no answer")
      QVERIFY2(asked.contains(told), qPrintable(asked.join(u'|')));
    // The interface's result is shown only until the interrogation after it; the button's set,
    // named before it went out, is told as it is taken, before the read.
    else if (!told.isEmpty() && urgent != u"taken, not read after")
      QCOMPARE(a.app().billboard().text(), told);
    QCOMPARE(a.asked("Pacemaker is not Interrogated"), 0);

    // B's own log, read apart from the program: its header, each entry whole with its stamp.
    const bool plus = family == 21;
    const StoredLog b = read_stored_log(b_log);
    QVERIFY2(b.exists, qPrintable(b_log));
    QCOMPARE(b.id_byte, family);
    QCOMPARE(b.serial, 4661);
    QCOMPARE(b.stray, 0);
    QCOMPARE(int(b.entries.size()), int(into_b.size()));
    const QString stamp = plus ? QStringLiteral(":\r\\d\\d/\\d\\d/\\d\\d-\\d{1,2}:\\d{1,2}:\\d{1,2}")
                               : QStringLiteral(":\r\\d\\d/\\d\\d/\\d\\d-\\d{1,2}:\\d{1,2}:\\d{1,2} [AP]M");
    for (std::size_t i = 0; i < b.entries.size(); ++i) {
      const StoredEntry& e = b.entries[i];
      const QString meant = into_b[qsizetype(i)];
      QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(meant) + stamp))
                   .match(e.text).hasMatch(),
               qPrintable(e.text));
      const int kind = meant == u"Interrogation OK" ? 1 : (plus && meant.endsWith(u"OK")) ? 3 : 0;
      QCOMPARE(e.kind, kind);
      // The read's entry carries B's image as read; an entry filed before any read of B carries
      // none (nothing of A's goes with it).
      if (meant == u"Interrogation OK")
        QVERIFY(std::any_of(e.data.begin(), e.data.end(), [](int v) { return v != 0; }));
      else
        QVERIFY(std::all_of(e.data.begin(), e.data.end(), [](int v) { return v == 0; }));
    }

    // A's log as it was; with B still unread the list and the panel are A's.
    QCOMPARE(file_bytes(a_log), a_bytes);
    if (urgent == u"taken, read after") {
      QCOMPARE(a.st().listed_log_path, b_log);
      QVERIFY(!a.st().unread_implant_named);
    } else {
      QCOMPARE(a.st().listed_log_path, a_log);
      QCOMPARE(a.app().logs().list.all_rows(), a_rows);
      QCOMPARE(info->text(), a_info);
      QCOMPARE(a.st().serial_no, 4660);
      QVERIFY(a.st().unread_implant_named == (NamedImplant{family, 4661 / 256, 4661 % 256}));
      // B read: its list holds the entry, once, before the interrogation's own.
      a.box.asked.clear();
      QVERIFY(interrogate(family, 4661));
      QCOMPARE(a.asked("Another pacemaker is under the wand"), 0);
      into_b << QStringLiteral("Interrogation OK");
      QCOMPARE(file_bytes(a_log), a_bytes);
    }
    QCOMPARE(a.st().listed_log_path, b_log);
    QVERIFY(!a.st().unread_implant_named);
    QStringList listed;
    for (const QString& row : a.app().logs().list.all_rows()) listed << row.section(QStringLiteral(":\r"), 0, 0);
    QCOMPARE(listed, into_b);
    QCOMPARE(read_stored_log(b_log).texts().size(), into_b.size());
    qunsetenv("XDG_DATA_HOME");
  }

  // A threshold test of implant A (family 28, serial 4660) running, a step taken; then another
  // implant under the wand: family 12, or one no family takes. The wand's Interrogate key says
  // it is not taken and why; the next step, by the mouse or the keyboard, is refused by the
  // other implant, which the interface then names: the user is told A's test was not ended on
  // A, and A's log gains nothing of the other implant's refusal, only that A's test was not
  // ended.
  void aThresholdTestMeetsAnotherImplant_data() {
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("by_key");
    QTest::addColumn<int>("id_byte");
    for (bool key : {false, true}) {
      QTest::addRow("family 12 under the wand (%s)", key ? "keyboard" : "mouse") << "family 12" << key << 12;
      QTest::addRow("no family under the wand (%s)", key ? "keyboard" : "mouse") << "no family" << key << 99;
    }
  }
  void aThresholdTestMeetsAnotherImplant() {
    QFETCH(QString, other);
    QFETCH(bool, by_key);
    QFETCH(int, id_byte);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, 4660);
    a.box.answer("save parameters", {2});
    a.box.answer("Threshold Error", {2});
    QVERIFY(a.started_and_interrogated(28));
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::start_button)->click();
    QTRY_VERIFY_WITH_TIMEOUT(in_threshold_test(a.sim()) && !a.st().command_running, kLoadedWaitMs);
    const QString k4660 = log_root() + QStringLiteral("/Marvik/K4660.iex");
    const QByteArray a_log = file_bytes(k4660);
    const QStringList a_texts = log_texts(k4660);
    QCOMPARE(a_texts.last(), QStringLiteral("V Pace(Amplitude) Threshold  OK"));

    QVERIFY(put_implant(a.sim(), 12, 300));
    if (other == u"no family") QVERIFY(control(a.sim(), "id-byte 99"));
    a.box.asked.clear();
    a.sim().command("key interrogate");
    QTRY_VERIFY_WITH_TIMEOUT(a.box.asked.size() == 1, kLoadedWaitMs);
    QCOMPARE(QString::fromStdString(a.box.asked[0].text), kKeyDuringTest);
    QCOMPARE(a.st().model_code, 28);
    QVERIFY(a.app().threshold_window());

    const int identify = count_of(a.sim().log_text(), "rx 02 ");
    a.box.asked.clear();
    if (by_key)
      QTest::keyClick(t->push(ThrCtl::start_button), Qt::Key_Space);
    else
      QTest::mouseClick(t->push(ThrCtl::start_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!a.box.asked.empty() && !a.st().command_running, kLoadedWaitMs);
    QVERIFY(count_of(a.sim().log_text(), "rx 02 ") > identify);  // the interface was asked
    QStringList asked;
    for (const MessageRequest& r : a.box.asked) asked << QString::fromStdString(r.text);
    QCOMPARE(asked, QStringList{step_refused_by(id_byte, 300)});
    // A's log: nothing of the other implant's refusal, only that A's own test was not ended.
    QCOMPARE(file_bytes(k4660).left(a_log.size()), a_log);
    QCOMPARE(log_texts(k4660), a_texts + QStringList{QStringLiteral("Threshold Test not ended")});
    // No file of the other implant beside A's.
    for (const QString& f : tree_files()) QVERIFY2(f.startsWith(QStringLiteral("/Marvik/K4660.")), qPrintable(f));
    // The test window stays, so End can reach A once the wand is back.
    QVERIFY(a.app().threshold_window());
    QVERIFY(t->push(ThrCtl::end_button)->isEnabled());
    QVERIFY(a.st().thr_end_outstanding);
    qunsetenv("XDG_DATA_HOME");
  }

  // A family chosen from the Models menu while the implant before has its marker stream
  // running, its threshold and statistics windows open, and after a log of another family was
  // picked in the log browser.
  void theModelsMenuEndsWhatTheImplantBeforeLeft() {
    AppOnSim a(28, 4660);
    QVERIFY(a.started());
    RunningSim& sim = a.sim();
    QVERIFY(a.interrogate(28, 4660));
    const QString k4660 = log_root() + QStringLiteral("/Marvik/K4660.iex");
    QVERIFY(QFile::exists(k4660));

    // The Models menu while an interrogation waits for its reply: refused, the exchange belongs
    // to the implant in hand.
    const int ticked = a.st().checked_model_item;
    QVERIFY(control(sim, "drop-reply"));
    bool tried = false;
    QTimer during;
    during.setInterval(5);
    QObject::connect(&during, &QTimer::timeout, [&] {
      if (!a.st().command_running) return;
      during.stop();
      a.models_menu(13);
      tried = true;
    });
    during.start();
    QVERIFY(a.interrogate(28, 4660));  // the unanswered attempt is retried
    QVERIFY(tried);
    QCOMPARE(a.st().checked_model_item, ticked);
    QVERIFY(!a.w().action(CommandStates::model_entry(13))->isChecked());

    // The statistics read from this implant.
    a.toolbar(6);
    QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open(), kLoadedWaitMs);
    FstatNWindow* stats = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* s = qobject_cast<FstatNWindow*>(top); s && s->isVisible()) stats = s;
    QVERIFY(stats);
    QTest::mouseClick(stats->read_button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!(static_cast<StatCounts_N&>(a.st()) == StatCounts_N{}), kLoadedWaitMs);

    QVERIFY(a.marker(true));
    QVERIFY(a.w().action(CommandStates::toolbar(5))->isChecked());
    a.toolbar(9);
    QVERIFY(a.app().threshold_window() && a.app().threshold_window()->isVisible());
    const int offs = count_of(sim.log_text(), kMarkerOff);

    a.models_menu(13);  // family 27
    QCOMPARE(a.st().model_code, 27);
    QCOMPARE(a.st().serial_no, 65535);
    QVERIFY(!a.st().marker_on);
    QVERIFY(count_of(sim.log_text(), kMarkerOff) > offs);
    QVERIFY(!a.w().action(CommandStates::toolbar(5))->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().threshold_window(), kLoadedWaitMs);
    QVERIFY(!a.app().stats_window_open());
    QVERIFY(static_cast<StatCounts_N&>(a.st()) == StatCounts_N{});
    QVERIFY(a.st().log_path.endsWith(QStringLiteral("/Qorvane/65535AM.iex")));
    // The marker stream's end is in the log of the implant it ran for.
    QVERIFY(a.app().logs().list.rows() == 0);
    QVERIFY(count_of(sim.log_text(), kThresholdStep) == 0);

    // A family-28 log picked in the log browser (a view: family 27 stays in hand), then the
    // Models menu again: the view ends, the picked log is neither read with the other family's
    // record length nor written to.
    a.open_command_log(k4660);
    QVERIFY(a.app().log_view().open);
    QCOMPARE(a.app().log_view().values.model_code, 28);
    QCOMPARE(a.st().model_code, 27);
    QVERIFY(!a.st().is_log_chosen);
    const int k_rows = a.app().logs().list.rows();
    QVERIFY(k_rows >= 3);  // interrogation, marker on, marker off
    QCOMPARE(k_rows * 189 + 189, int(file_bytes(k4660).size()));
    const QByteArray k_before = file_bytes(k4660);

    a.models_menu(13);
    QVERIFY(!a.app().log_view().open);
    QVERIFY(!a.st().is_log_chosen);
    QCOMPARE(a.st().model_code, 27);
    QVERIFY(a.st().log_path.endsWith(QStringLiteral("/Qorvane/65535AM.iex")));
    QCOMPARE(a.app().logs().list.rows(), 0);
    QCOMPARE(file_bytes(k4660), k_before);
  }

  // A pending value that breaks a rule: when the rule check's box asks, the panel already shows
  // the value the question is about, painted red.
  void theRuleCheckAsksOverThePanelItIsAbout() {
    AppOnSim a(25, 1234, true);  // the window's own boxes
    QVERIFY(a.started());
    QVERIFY(a.interrogate(25, 1234));

    QString shown;
    PanelColour colour = PanelColour::Black;
    int asked = 0;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      MessageBoxDialog* box = a.app().message_box_window().current();
      if (!box || !box->isVisible()) return;
      ++asked;
      shown = a.caption(Ctl::refractory_button);
      colour = a.w().panel()->button(Ctl::refractory_button)->foreColour();
      box->press_first();
    });
    watch.start();

    // The last value a picker offers.
    auto pick_last = [&](Ctl button, pickers::PickerKind kind) {
      QTest::mouseClick(a.w().panel()->button(button), Qt::LeftButton, {}, QPoint(5, 5));
      pickers::PickerWindow* picker = a.app().pickers().window(kind);
      if (!picker || !QTest::qWaitFor([&] { return picker->isVisible(); }, kLoadedWaitMs)) return false;
      for (int i = picker->button_count() - 1; i >= 0; --i) {
        FlatButton* b = picker->button(i);
        if (b && b->isVisible() && b->isEnabled()) {
          QTest::mouseClick(b, Qt::LeftButton);
          return true;
        }
      }
      return false;
    };
    // The highest basic rate, then the longest refractory period: the period of the rate is
    // then shorter than the refractory period.
    QVERIFY(pick_last(Ctl::rate_bpm_button, pickers::PickerKind::Frtms));
    QCOMPARE(asked, 0);
    const QString before = a.caption(Ctl::refractory_button);
    QVERIFY(pick_last(Ctl::refractory_button, pickers::PickerKind::Frf));
    QTRY_VERIFY_WITH_TIMEOUT(asked > 0, kLoadedWaitMs);
    QVERIFY(shown != before);
    QCOMPARE(shown, a.panel()[Ctl::refractory_button].caption);
    QCOMPARE(colour, PanelColour::Red);
  }

  // A family-9 implant with Rate Drop on at its nominal set holds rate-drop codes no list has:
  // the box naming them stands over the implant's own panel, not over the screen of the start.
  void theUnreadNoticeStandsOverTheImplantsValues() {
    AppOnSim a(9, 777, true);  // the window's own boxes
    QVERIFY(put_implant(a.sim(), 9, 777, {{19, 0xFF, 0x01}}));
    QVERIFY(a.started());
    auto serial = [&] { return qobject_cast<QLabel*>(a.w().panel()->widget(Ctl::serial_label))->text(); };
    const QString start_serial = serial();
    QString serial_under_box, mode_under_box;
    int notices = 0;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      MessageBoxDialog* box = a.app().message_box_window().current();
      if (!box || !box->isVisible()) return;
      if (box->text_label()->text().contains(QStringLiteral("Not readable"))) {
        ++notices;
        serial_under_box = serial();
        mode_under_box = a.caption(Ctl::mode_button);
      }
      box->press_first();
    });
    watch.start();
    QVERIFY(a.interrogate(9, 777));
    QTRY_VERIFY_WITH_TIMEOUT(notices == 1, kLoadedWaitMs);
    QVERIFY(serial_under_box != start_serial);
    QCOMPARE(serial_under_box, serial());
    QVERIFY(serial_under_box.contains(QStringLiteral("777")));
    QCOMPARE(mode_under_box, a.caption(Ctl::mode_button));
  }
};

QTEST_MAIN(ImplantChangeSim)
#include "qtest_implant_change_sim.moc"
