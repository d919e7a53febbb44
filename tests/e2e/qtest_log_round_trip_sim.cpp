// Every entry a clinic session writes reads back whole: the real application against the
// simulated interface, one family of every group, runs each command that writes to the command
// log (interrogation, programming, marker, impedance of every chamber, threshold step, statistics,
// temporary pacing, ECG recording, activity, a refusal and an unknown outcome). The log file,
// read by a reader of this test's own from the record layout, must hold every entry the list
// showed during the session; opened again through the log browser, the list shows each of them
// as stored, nothing is called damaged, and the information panel sums up the whole log.

#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "app_on_sim.h"
#include "command_log_entries.h"
#include "command_log_file.h"
#include "logs/log_paths.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
#include "threshold/ui/threshold_window.h"
#include "tools/implant_clock.h"
#include "tools/ui/temp_pacing_window.h"

using namespace e2e;

namespace {

bool is_plus(int family) { return family == 16 || family == 19 || family == 21 || family == 28; }

QString without_outer_blanks(QString t) {
  while (t.startsWith(QLatin1Char(' '))) t.remove(0, 1);
  while (t.endsWith(QLatin1Char(' '))) t.chop(1);
  return t;
}

bool idle(AppOnSim& a) {
  return QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs);
}

// A pending edit of the basic rate, programmed.
bool program_an_edit(AppOnSim& a) {
  a.st().par.rate_idx += a.st().par.rate_idx > 5 ? -1 : 1;
  a.w().update_screen();
  a.program();
  return idle(a);
}

// A threshold test from the toolbar: one step, then End.
bool threshold_step(AppOnSim& a) {
  if (!a.toolbar(9)) return false;
  ThresholdWindow* t = a.app().threshold_window();
  if (!t) return false;
  t->push(ThrCtl::start_button)->click();
  if (!idle(a)) return false;
  if (a.app().threshold_window()) t->push(ThrCtl::end_button)->click();
  return QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; },
                         kLoadedWaitMs);
}

bool statistics_read(AppOnSim& a) {
  if (!a.toolbar(6) || !QTest::qWaitFor([&] { return a.app().stats_window_open(); }, kLoadedWaitMs))
    return false;
  if (auto* plus = a.w().findChild<FstatNWindow*>()) {
    plus->read();
    const bool done = QTest::qWaitFor([&] { return !plus->busy(); }, kLoadedWaitMs);
    plus->close();
    return done;
  }
  auto* older = a.w().findChild<FstatWindow*>();
  if (!older || !QTest::qWaitFor([&] { return !older->busy(); }, kLoadedWaitMs)) return false;
  older->read();
  const bool done = QTest::qWaitFor([&] { return !older->busy(); }, kLoadedWaitMs);
  older->close();
  return done;
}

// Temporary pacing started, then Cancel once the interface paces.
bool temporary_pacing(AppOnSim& a) {
  if (!a.toolbar(8)) return false;
  TempPacingWindow* t = a.app().temp_pacing_window();
  if (!t) return false;
  QTimer poll;
  poll.setInterval(20);
  bool cancelled = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (cancelled || t->end_pacing_button->text() != QStringLiteral("Cancel") ||
        !t->end_pacing_button->isEnabled() || !temp_pacing(a.sim()))
      return;
    cancelled = true;
    t->end_pacing_button->click();
  });
  poll.start();
  t->start_pacing_button->click();
  const bool ended = QTest::qWaitFor([&] { return cancelled && !a.st().command_running; }, kLoadedWaitMs);
  poll.stop();
  t->close();
  return ended && QTest::qWaitFor([&] { return !a.app().temp_pacing_window(); }, kLoadedWaitMs);
}

// The plus families' implant clock: read, then set from the PC's time.
bool clock_read_and_set(AppOnSim& a) {
  QString clock;
  if (tools::read_implant_clock(a.st(), a.app().link(), a.app().tool_effects(),
                                a.app().logs().writer, clock) != tools::ClockOutcome::Done)
    return false;
  return tools::set_implant_clock(a.st(), a.app().link(), a.app().tool_effects(),
                                  a.app().logs().writer, [] { return QDateTime::currentDateTime(); }) ==
         tools::ClockOutcome::Done;
}

// What an entry shown in the list is meant to keep: the whole row, message and stamp, with no
// leading blanks. Every message the program writes fits its 60 characters beside the longest
// stamp: empty when the row carries no whole stamp or would not fit.
QString meant_stored_text(const QString& shown, bool plus) {
  const qsizetype at = shown.lastIndexOf(QStringLiteral(":\r"));
  if (at < 0 || !whole_stamp(shown.mid(at), plus)) return {};
  QString text = shown;
  while (text.startsWith(QLatin1Char(' '))) text.remove(0, 1);
  return text.size() <= 60 ? text : QString();
}

// The log at `path` opened by the program: every entry listed as the test's reader found it
// stored, nothing called damaged or unreadable.
void reopen_lists_as_stored(AppOnSim& a, const QString& path, const StoredLog& stored) {
  a.box.asked.clear();
  a.open_command_log(path);
  QVERIFY(idle(a));
  QCOMPARE(a.asked("damaged"), 0);
  QCOMPARE(a.asked("cannot be read"), 0);
  const QStringList listed = a.app().logs().list.all_rows();
  QCOMPARE(listed.size(), int(stored.entries.size()));
  for (int i = 0; i < listed.size(); ++i)
    QCOMPARE(listed[i], stored.entries[std::size_t(i)].text.leftJustified(60, QLatin1Char(' ')));
}

bool ecg_recording(AppOnSim& a) {
  accept_next_input_box();  // the serial number as the label shows it
  if (!a.toolbar(15) || !a.st().ecg_rec_on) return false;
  return a.toolbar(15) && !a.st().ecg_rec_on;
}

// Whether an entry starting with `head` of this kind is in the log.
bool has_entry(const StoredLog& log, const QString& head, int kind) {
  for (const StoredEntry& e : log.entries)
    if (e.text.startsWith(head) && e.kind == kind) return true;
  return false;
}
bool has_kind(const StoredLog& log, int lo, int hi) {
  for (const StoredEntry& e : log.entries)
    if (e.kind >= lo && e.kind <= hi) return true;
  return false;
}

// Permissions as a user without root's override meets them, on this thread while it lives: run
// as root (as in a CI container), the override would write any read-only file or folder. The
// application writes its logs on this thread; the simulator's thread keeps its own.
class PermissionsAsAUser {
 public:
  PermissionsAsAUser() {
    if (::geteuid() != 0) return;
    __user_cap_header_struct h{_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capget, &h, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    for (unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      lowered[cap / 32].effective &= ~(1u << (cap % 32));
    lowered_ = ::syscall(SYS_capset, &h, lowered) == 0;
  }
  ~PermissionsAsAUser() {
    if (!lowered_) return;
    __user_cap_header_struct h{_LINUX_CAPABILITY_VERSION_3, 0};
    ::syscall(SYS_capset, &h, saved_);
  }
  // Whether read-only files and folders hold this thread back now.
  bool apply() const { return lowered_ || ::geteuid() != 0; }
  PermissionsAsAUser(const PermissionsAsAUser&) = delete;
  PermissionsAsAUser& operator=(const PermissionsAsAUser&) = delete;

 private:
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

}  // namespace

class LogRoundTrip : public QObject {
  Q_OBJECT

 private slots:
  void everyEntryOfASessionReadsBack_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("two_chambers");  // the impedance entry runs over two lines
    QTest::newRow("single chamber 2") << 2 << false;
    QTest::newRow("single chamber 11") << 11 << false;
    QTest::newRow("dual chamber 5") << 5 << true;
    QTest::newRow("dual rate responsive 12") << 12 << true;
    QTest::newRow("single rate responsive 25") << 25 << false;
    QTest::newRow("plus single 16") << 16 << false;
    QTest::newRow("plus dual 28") << 28 << true;
    QTest::newRow("plus dual 21") << 21 << true;
  }

  void everyEntryOfASessionReadsBack() {
    QFETCH(int, family);
    QFETCH(bool, two_chambers);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    a.box.answer("mpedance", {2});     // the measurement's box: no second measurement
    a.box.answer("Activity", {2});     // the activity's box: no second read
    a.box.answer("Please Reposition Wand", {2});
    a.box.answer("Programming Error", {2});
    QVERIFY(a.started_and_interrogated(family));
    const bool plus = is_plus(family);

    QVERIFY(program_an_edit(a));
    QVERIFY(a.marker(true));
    QVERIFY(a.marker(false));
    // Every chamber measured: the dual-chamber entries run over two lines.
    QVERIFY(control(a.sim(), "impedance 100 150 76"));
    QVERIFY(a.toolbar(7));
    QVERIFY(idle(a));
    QVERIFY(threshold_step(a));
    QVERIFY(statistics_read(a));
    QVERIFY(temporary_pacing(a));
    QVERIFY(ecg_recording(a));
    if (plus) QVERIFY(clock_read_and_set(a));
    a.w().handlers().activity();
    QVERIFY(idle(a));
    // A refusal at the wand, and a programming whose answer was damaged, read again after.
    QVERIFY(control(a.sim(), "wand off"));
    a.w().handlers().interrogate();
    QVERIFY(idle(a));
    QVERIFY(control(a.sim(), "wand on"));
    QVERIFY(control(a.sim(), "bad-crc"));
    QVERIFY(program_an_edit(a));
    QVERIFY(a.interrogate(family, a.st().serial_no));
    QVERIFY(idle(a));

    const QString path = a.st().log_base_path + QStringLiteral(".iex");
    const QStringList shown = a.app().logs().list.all_rows();
    const StoredLog stored = read_stored_log(path);
    QVERIFY2(stored.exists, qPrintable(path));
    QCOMPARE(stored.id_byte, a.st().model_id);
    QCOMPARE(stored.serial, a.st().serial_no);
    QCOMPARE(stored.stray, qint64(0));

    // Every entry the list showed is in the file whole: its message and its date and time.
    QCOMPARE(int(stored.entries.size()), shown.size());
    for (int i = 0; i < shown.size(); ++i) {
      const QString meant = meant_stored_text(without_outer_blanks(shown[i]), plus);
      QVERIFY2(!meant.isEmpty(), qPrintable(shown[i]));
      QCOMPARE(stored.entries[std::size_t(i)].text, meant);
    }
    if (plus) {
      QVERIFY(has_entry(stored, QStringLiteral("Date & Time OK("), 0));
      QVERIFY(has_entry(stored, QStringLiteral("Set Date/timeOK"), 0));
    }
    QVERIFY(has_entry(stored, QStringLiteral("Interrogation OK"), 1));
    QVERIFY(has_entry(stored, QStringLiteral("Programming OK"), 2));
    QVERIFY(has_entry(stored, QStringLiteral("Marker Off OK"), plus ? 5 : 0));
    QVERIFY(has_kind(stored, 8, 8));                          // the threshold step accepted
    QVERIFY(plus ? has_kind(stored, 61, 66) : has_kind(stored, 9, 9));  // statistics
    QVERIFY(has_entry(stored, QStringLiteral("Temporary Programming ON"), plus ? 7 : 0));
    QVERIFY(has_entry(stored, QStringLiteral("ECG Recording OFF"), 0));
    QVERIFY(has_entry(stored, QStringLiteral("Activity"), 0));
    // The refusal at the wand identified no implant: it blames none.
    QVERIFY(!has_entry(stored, QStringLiteral("Please Reposition Wand"), 0));
    QVERIFY(has_entry(stored, QStringLiteral("Programming outcome unknown"), 0));
    QString impedance;
    for (const StoredEntry& e : stored.entries)
      if (e.text.contains(QStringLiteral("Impedance")) && e.kind == (plus ? 4 : 0)) impedance = e.text;
    QVERIFY(!impedance.isEmpty());
    QCOMPARE(impedance.startsWith(QLatin1Char('A')) && impedance.contains(QStringLiteral("\rV")),
             two_chambers);

    // Opened again: every entry listed as stored, nothing called damaged, the panel whole.
    reopen_lists_as_stored(a, path, stored);
    if (QTest::currentTestFailed()) return;
    const QString panel = a.panel()[Ctl::implant_info_label].caption;
    QVERIFY2(panel.contains(QStringLiteral("* Impedance(Ohms) ")), qPrintable(panel));
    QVERIFY2(!panel.contains(QStringLiteral("* Impedance(Ohms) ---")), qPrintable(panel));
    // The section names the values of the newest measurement, as its entry holds them.
    const qsizetype ce = impedance.indexOf(QStringLiteral("ce"));
    const qsizetype ohm = impedance.indexOf(QStringLiteral("ohm"));
    QVERIFY(ce >= 0 && ohm > ce);
    QVERIFY2(panel.contains(impedance.mid(ce + 2, ohm - ce - 2)), qPrintable(panel));
    QVERIFY2(panel.contains(plus ? QStringLiteral("Value is") : QStringLiteral("* Pacing Threshold")),
             qPrintable(panel));
  }

  // The longest values each entry can hold, written by the program against the simulated
  // interface: every lead above 1500 ohms (three leads where the implant paces both ventricles),
  // the interface's largest model, version and serial number, and the implant clock's longest
  // fields. Each entry is stored whole, its message as this test words it and its whole stamp;
  // opened again, the list shows it as stored and the information panel shows the measurement's
  // values with the entry's date and time.
  void theLongestValuesReadBackWhole_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("before");     // a control line before the interrogation
    QTest::addColumn<QString>("impedance");  // the measurement's entry as meant
    QTest::addColumn<QString>("shown");      // the panel's impedance line as meant
    const QString cr(QChar(13));
    const QString high_one = QStringLiteral("Impedance >> 1500 ohms");
    const QString high_one_shown = QStringLiteral("* Impedance(Ohms)  >> 1500 ");
    const QString high_two = "AImpedance>1500ohm" + cr + "VImpedance>1500ohm";
    const QString high_two_shown = QStringLiteral("* Impedance(Ohms) A >1500 V >1500");
    QTest::newRow("single chamber 2") << 2 << QString() << high_one << high_one_shown;
    QTest::newRow("single chamber 11") << 11 << QString() << high_one << high_one_shown;
    QTest::newRow("single rate responsive 25") << 25 << QString() << high_one << high_one_shown;
    QTest::newRow("dual chamber 5") << 5 << QString() << high_two << high_two_shown;
    QTest::newRow("dual rate responsive 12") << 12 << QString() << high_two << high_two_shown;
    QTest::newRow("plus single 16") << 16 << QString() << QStringLiteral("Impedance>1500 ohms")
                                    << QStringLiteral("* Impedance(Ohms) >1500 ");
    QTest::newRow("plus dual 28") << 28 << QString()
                                  << "AImpedance>1500 ohms" + cr + "VImpedance>1500 ohms"
                                  << QStringLiteral("* Impedance(Ohms) A >1500  V >1500 ");
    // Both ventricles paced (image element 38, bit 7): atrium, ventricle and left ventricle.
    QTest::newRow("plus dual 21, three leads")
        << 21 << QStringLiteral("element 38 135")
        << QStringLiteral("Impedance A>1500 V>1500 LV>1500 ohms")
        << QStringLiteral("* Impedance(Ohms)  A>1500 V>1500 LV>1500 ");
  }

  void theLongestValuesReadBackWhole() {
    QFETCH(int, family);
    QFETCH(QString, before);
    QFETCH(QString, impedance);
    QFETCH(QString, shown);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    a.box.answer("mpedance", {2});  // no second measurement
    QVERIFY(a.started());
    if (!before.isEmpty()) QVERIFY(control(a.sim(), before.toStdString()));
    QVERIFY(a.interrogate(family, sim_serial(a.sim())));
    QVERIFY(idle(a));
    const bool plus = is_plus(family);

    QVERIFY(control(a.sim(), "impedance 240 240 240"));  // every conversion above 1500 ohms
    QVERIFY(a.toolbar(7));
    QVERIFY(idle(a));
    QVERIFY(control(a.sim(), "interface 255 255 65535"));
    a.w().action(QStringLiteral("iv"))->trigger();
    QVERIFY(idle(a));
    QStringList meant{impedance, QStringLiteral("Model=255\rVersion=255,Serial No.65535")};
    if (plus) {
      QVERIFY(control(a.sim(), "clock 59 59 23 31 12 26"));
      QVERIFY(clock_read_and_set(a));
      meant << QStringLiteral("Date & Time OK(31/12/26--23:59:59)")
            << QStringLiteral("Set Date/timeOK");
    }

    const QString path = a.st().log_base_path + QStringLiteral(".iex");
    const StoredLog stored = read_stored_log(path);
    QVERIFY2(stored.exists, qPrintable(path));
    QVERIFY(int(stored.entries.size()) >= meant.size());
    const QStringList shown_rows = a.app().logs().list.all_rows();
    QCOMPARE(shown_rows.size(), int(stored.entries.size()));
    // The last entries, each its whole message and its whole stamp, as the list showed them.
    const std::size_t first = stored.entries.size() - std::size_t(meant.size());
    for (qsizetype i = 0; i < meant.size(); ++i) {
      const QString& text = stored.entries[first + std::size_t(i)].text;
      QCOMPARE(text.left(meant[i].size() + 2), meant[i] + QStringLiteral(":\r"));
      QVERIFY2(whole_stamp(text.mid(meant[i].size()), plus), qPrintable(text));
      QCOMPARE(without_outer_blanks(shown_rows[int(first) + int(i)]), text);
    }

    // Opened again: listed as stored, and the panel shows the values with the entry's stamp.
    reopen_lists_as_stored(a, path, stored);
    if (QTest::currentTestFailed()) return;
    const QString& measured = stored.entries[first].text;
    const QString panel = a.panel()[Ctl::implant_info_label].caption;
    QVERIFY2(panel.contains(shown + QStringLiteral("\r    ") + measured.mid(impedance.size() + 2)),
             qPrintable(panel));
    qunsetenv("XDG_DATA_HOME");
  }

  // The longest entries again, with the log that cannot be written: the log file read-only, or
  // the family's folder read-only before the log exists. Each entry the program could not store
  // is told in a box that names the log file and the entry whole, its message as meant and its
  // whole stamp; nothing of it is shown as stored: the list has no row for it, the file is as it
  // was (or still missing), and the information panel shows no measurement from it.
  void theLongestEntriesThatCannotBeStoredAreToldWhole_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("before");     // a control line before the interrogation
    QTest::addColumn<bool>("folder");        // the folder read-only, else the file
    QTest::addColumn<QString>("log");        // the log, in the log root
    QTest::addColumn<QString>("impedance");  // the measurement's entry as meant
    const QString cr(QChar(13));
    QTest::newRow("dual chamber 5, read-only file")
        << 5 << QString() << false << "Marvik/1234.iex"
        << "AImpedance>1500ohm" + cr + "VImpedance>1500ohm";
    QTest::newRow("single chamber 11, read-only folder")
        << 11 << QString() << true << "DOVRA/1234.iex" << QStringLiteral("Impedance >> 1500 ohms");
    QTest::newRow("plus dual 21, three leads, read-only file")
        << 21 << QStringLiteral("element 38 135") << false << "BiVent/W1234.iex"
        << QStringLiteral("Impedance A>1500 V>1500 LV>1500 ohms");
    QTest::newRow("plus dual 28, read-only folder")
        << 28 << QString() << true << "Marvik/K1234.iex"
        << "AImpedance>1500 ohms" + cr + "VImpedance>1500 ohms";
  }
  void theLongestEntriesThatCannotBeStoredAreToldWhole() {
    QFETCH(int, family);
    QFETCH(QString, before);
    QFETCH(bool, folder);
    QFETCH(QString, log);
    QFETCH(QString, impedance);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    a.box.answer("mpedance", {2});  // no second measurement
    QVERIFY(a.started());
    if (!before.isEmpty()) QVERIFY(control(a.sim(), before.toStdString()));
    const bool plus = is_plus(family);
    const QString path = log_root() + QLatin1Char('/') + log;

    PermissionsAsAUser user;
    QVERIFY(user.apply());
    const QFileDevice::Permissions read_only = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    const QString parent = QFileInfo(path).absolutePath();
    // Writable again at the end, however the test ends, so the temporary folder goes.
    const auto writable = qScopeGuard([&] {
      QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
    if (folder) QVERIFY(QFile::setPermissions(parent, read_only));
    QVERIFY(a.interrogate(family, sim_serial(a.sim())));
    QVERIFY(idle(a));
    QCOMPARE(a.st().log_base_path + QStringLiteral(".iex"), path);
    if (!folder) QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    const QByteArray file_before = file_bytes(path);
    QCOMPARE(file_before.isEmpty(), folder);
    const QStringList rows_before = a.app().logs().list.all_rows();
    const QString panel_before = a.panel()[Ctl::implant_info_label].caption;

    a.box.asked.clear();
    QVERIFY(control(a.sim(), "impedance 240 240 240"));
    QVERIFY(a.toolbar(7));
    QVERIFY(idle(a));
    QVERIFY(control(a.sim(), "interface 255 255 65535"));
    a.w().action(QStringLiteral("iv"))->trigger();
    QVERIFY(idle(a));
    QStringList meant{impedance, QStringLiteral("Model=255\rVersion=255,Serial No.65535")};
    if (plus) {
      QVERIFY(control(a.sim(), "clock 59 59 23 31 12 26"));
      QVERIFY(clock_read_and_set(a));
      meant << QStringLiteral("Date & Time OK(31/12/26--23:59:59)") << QStringLiteral("Set Date/timeOK");
    }

    // One box for each entry, naming the file, the entry's message whole and its whole stamp.
    QStringList told;
    for (const MessageRequest& r : a.box.asked) {
      const QString t = QString::fromStdString(r.text);
      if (t.contains(QStringLiteral("not stored"))) told << t;
    }
    QCOMPARE(told.size(), meant.size());
    for (qsizetype i = 0; i < meant.size(); ++i) {
      const QString& t = told[i];
      QVERIFY2(t.contains(path), qPrintable(t));
      const qsizetype at = t.indexOf(meant[i] + QStringLiteral(":\r"));
      QVERIFY2(at >= 0, qPrintable(t));
      QVERIFY2(whole_stamp(t.mid(at + meant[i].size()), plus), qPrintable(t));
    }
    // Nothing of them stored or shown as stored.
    QCOMPARE(file_bytes(path), file_before);
    QCOMPARE(QFileInfo::exists(path), !folder);
    QCOMPARE(a.app().logs().list.all_rows(), rows_before);
    QCOMPARE(a.panel()[Ctl::implant_info_label].caption, panel_before);
    qunsetenv("XDG_DATA_HOME");
  }

  // The entries of an implant no family takes (identification byte 99), read after a family-28
  // implant of the same serial: Urgent, Interface Version and a refusal at the wand each go to
  // its own log in the log root, by the mouse and by the wand's key, whole as meant; the log
  // read by this test's reader and opened again by the program lists them as stored; the log of
  // the implant before is left as it was.
  void theEntriesOfAnImplantOfNoFamilyReadBack_data() {
    QTest::addColumn<bool>("by_key");
    QTest::newRow("interrogated by the mouse") << false;
    QTest::newRow("interrogated by the wand key") << true;
  }
  void theEntriesOfAnImplantOfNoFamilyReadBack() {
    QFETCH(bool, by_key);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(28, 4660);
    a.box.answer("save parameters", {2});
    a.box.answer("Unknown Pacemaker", {1});
    a.box.answer("Please Reposition Wand", {2});
    QVERIFY(a.started_and_interrogated(28));
    const QString before = a.st().log_base_path + QStringLiteral(".iex");
    const QByteArray before_bytes = file_bytes(before);

    QVERIFY(control(a.sim(), "id-byte 99"));
    auto interrogate = [&] {
      if (by_key)
        a.sim().command("key interrogate");
      else
        a.w().handlers().interrogate();
      return QTest::qWaitFor([&] { return a.st().model_code == 0 && a.asked("Unknown Pacemaker") > 0; }, kLoadedWaitMs) &&
             idle(a);
    };
    QVERIFY(interrogate());
    QVERIFY(a.toolbar(12));  // Urgent
    QVERIFY(idle(a));
    a.w().action(QStringLiteral("iv"))->trigger();
    QVERIFY(idle(a));
    QVERIFY(control(a.sim(), "wand off"));
    a.w().handlers().interrogate();
    QVERIFY(idle(a));
    QVERIFY(control(a.sim(), "wand on"));
    QCOMPARE(a.asked("belongs to another pacemaker"), 0);

    const QString own = log_root() + QStringLiteral("/4660.iex");
    const StoredLog stored = read_stored_log(own);
    QVERIFY2(stored.exists, qPrintable(own));
    QCOMPARE(stored.id_byte, 99);
    QCOMPARE(stored.serial, 4660);
    QCOMPARE(stored.entry_len, 149);
    QCOMPARE(stored.stray, qint64(0));
    // Each whole: the interface's numbers beside the stamp, the serial's label left out.
    // The refusal at the wand identified no implant: it blames none.
    const QStringList meant{QStringLiteral("Urgent Programming OK"),
                            QStringLiteral("Model=3\rVersion=12,Serial No.1234")};
    QStringList texts;
    for (const StoredEntry& e : stored.entries) {
      const qsizetype at = e.text.lastIndexOf(QStringLiteral(":\r"));
      texts << e.text.left(at);
      QVERIFY2(whole_stamp(e.text.mid(at), false), qPrintable(e.text));
      QCOMPARE(e.kind, 0);
    }
    QCOMPARE(texts, meant);
    const QStringList shown = a.app().logs().list.all_rows();
    QCOMPARE(shown.size(), int(stored.entries.size()));
    for (int i = 0; i < shown.size(); ++i)
      QCOMPARE(stored.entries[std::size_t(i)].text,
               meant_stored_text(without_outer_blanks(shown[i]), stored.entry_len == 189));
    QCOMPARE(file_bytes(before), before_bytes);

    // Opened again by the program: every entry listed as stored, nothing called damaged.
    reopen_lists_as_stored(a, own, stored);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(file_bytes(before), before_bytes);
    qunsetenv("XDG_DATA_HOME");
  }
};

QTEST_MAIN(LogRoundTrip)
#include "qtest_log_round_trip_sim.moc"
