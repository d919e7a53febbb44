// How a marker or ECG recording ends, through the real main window on the simulated interface:
// the interface gone while it runs (the file is closed and free for another program at once,
// not at some later packet), and the Record ECG serial box answered with a typed serial number
// and then closed without OK or with OK: a serial number other than the one read names no file,
// so nothing changes, and OK says why.
// The lock is tried as a second program would (flock on a descriptor of its own); the records
// are read as 45-byte blocks.

#include <sys/file.h>

#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <fcntl.h>
#include <unistd.h>

#include "app_on_sim.h"
#include "command_log_file.h"

using namespace e2e;

namespace {

const char* const kConnectionLost = "Interface connection lost, please check connection";

// Whether another program could take the file's lock now.
bool lock_free(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// Records of the marker log that hold something (a zero-filled gap holds nothing); -1 when the
// file ends in part of a record.
int records_held(const QString& path) {
  const QByteArray b = file_bytes(path);
  if (b.size() % 45) return -1;
  int n = 0;
  for (qint64 at = 0; at + 45 <= b.size(); at += 45) n += b.mid(at, 45).count('\0') != 45;
  return n;
}

QStringList files_named(const QString& part) {
  QStringList found;
  QDirIterator it(log_root(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    if (QFileInfo(f).fileName().contains(part)) found << f;
  }
  return found;
}

// A scripted box that looks at the files the moment it is asked, as if it stood open.
struct LookingBox : AnsweringBox {
  int ask(const MessageRequest& r) override {
    if (on_ask) on_ask(r);
    return AnsweringBox::ask(r);
  }
  std::function<void(const MessageRequest&)> on_ask;
  bool flags_cleared = false, free_while_open = false;
  int held_then = 0;
};

}  // namespace

class RecordingEndingsSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // A recording runs (the marker channel, or ECG recording with the channel off) when the
  // interface stops streaming: the link-lost box is shown, both flags are cleared and the
  // marker log is closed and unlocked there and then, whole, with the box open as long as the
  // clinician takes; nothing is written to it any more.
  void aRecordingEndsWhenTheLinkIsLost_data() {
    QTest::addColumn<bool>("ecg_recording");
    QTest::newRow("marker channel") << false;
    QTest::newRow("ECG recording") << true;
  }
  void aRecordingEndsWhenTheLinkIsLost() {
    QFETCH(bool, ecg_recording);
    AppOnSim a(12, 4660);
    QVERIFY(a.started_and_interrogated(12));
    RunningSim& sim = a.sim();
    const QString mex = a.st().listed_log_path.chopped(4) + QStringLiteral(".mex");
    if (ecg_recording) {
      accept_next_input_box();
      QVERIFY(a.toolbar(15));
      QVERIFY(a.st().ecg_rec_on);
    } else {
      QVERIFY(a.marker(true));
    }
    QTRY_VERIFY_WITH_TIMEOUT(records_held(mex) >= 3, kLoadedWaitMs);
    QVERIFY(!lock_free(mex));  // held while it records

    // What a second program would find while the link-lost box is open; then Cancel.
    LookingBox box;
    QString last_entry;
    box.on_ask = [&](const MessageRequest& r) {
      if (r.text.find(kConnectionLost) == std::string::npos) return;
      last_entry = a.app().logs().list.all_rows().value(a.app().logs().list.rows() - 1);
      box.flags_cleared = !a.st().marker_on && !a.st().ecg_rec_on;
      box.free_while_open = lock_free(mex);
      box.held_then = records_held(mex);
    };
    box.answer(kConnectionLost, {2});
    set_message_box(&box);
    sim.command("stream stop");
    const bool asked = QTest::qWaitFor([&] { return box.asked.size() > 0; }, kLoadedWaitMs);
    set_message_box(&a.box);
    QVERIFY(asked);
    QCOMPARE(QString::fromStdString(box.asked.front().text), QString(kConnectionLost));
    QVERIFY(box.flags_cleared);
    QVERIFY(box.free_while_open);
    QVERIFY(box.held_then >= 3);
    // The log tells the end, not the start, as its last word, in the list and in the file.
    const QString ended = ecg_recording ? QStringLiteral("ECG Recording OFF (Communication Lost):\r")
                                        : QStringLiteral("Marker Off (Communication Lost):\r");
    QVERIFY2(last_entry.startsWith(ended), qPrintable(last_entry));
    const StoredLog stored = read_stored_log(a.st().listed_log_path);
    QVERIFY(!stored.entries.empty());
    QVERIFY2(stored.entries.back().text.startsWith(ended), qPrintable(stored.entries.back().text));
    QCOMPARE(stored.entries.back().kind, 0);
    const int held_then = box.held_then;
    QVERIFY(e2e::loop_turns());  // what the link took before it was lost has been handled
    QCOMPARE(records_held(mex), held_then);
    QVERIFY(!a.w().view().cmds[CommandStates::toolbar(15)].pressed);
    QVERIFY(!a.w().view().cmds[CommandStates::toolbar(5)].pressed);
  }

  // The Record ECG serial box with another serial number typed in: Escape, the close button and
  // OK change nothing (serial number, button, files, log); the recording is the read implant's or
  // none, and OK is told so.
  void theSerialBoxFilesOnlyOnOk_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close button") << "close";
    QTest::newRow("OK") << "ok";
  }
  void theSerialBoxFilesOnlyOnOk() {
    QFETCH(QString, how);
    const bool ok = how == QLatin1String("ok");
    QDir(log_root()).removeRecursively();
    AppOnSim a(28, 4660);
    QVERIFY(a.started_and_interrogated(28));
    const QString iex = a.st().listed_log_path;
    const QByteArray log_before = file_bytes(iex);
    bool typed = false;
    answer_next_dialog<QInputDialog>([&](QInputDialog* d) {
      if (typed) return;
      typed = true;
      auto* edit = d->findChild<QLineEdit*>();
      QVERIFY(edit);
      edit->selectAll();
      QTest::keyClicks(edit, QStringLiteral("K 999"));
      if (how == QLatin1String("escape"))
        QTest::keyClick(edit, Qt::Key_Escape);
      else if (how == QLatin1String("close"))
        d->close();
      else
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QVERIFY(a.toolbar(15));
    QTRY_VERIFY_WITH_TIMEOUT(!blocking::top(), kLoadedWaitMs);
    QVERIFY(typed);
    QVERIFY(!a.st().ecg_rec_on);
    QVERIFY(!a.w().view().cmds[CommandStates::toolbar(15)].pressed);
    QCOMPARE(a.st().serial_no, 4660);
    QCOMPARE(a.st().sn_hi * 256 + a.st().sn_lo, 4660);
    QCOMPARE(a.asked("The serial number 999 is not that of the pacemaker read (4660). Nothing is "
                     "recorded."),
             ok ? 1 : 0);
    QVERIFY(a.frames_taken());  // packets go on arriving
    QVERIFY2(files_named(QStringLiteral("999")).isEmpty(),
             qPrintable(files_named(QStringLiteral("999")).join(u' ')));
    QVERIFY(files_named(QStringLiteral(".mex")).isEmpty());
    QCOMPARE(file_bytes(iex), log_before);
    QCOMPARE(a.st().listed_log_path, iex);
  }
};

QTEST_MAIN(RecordingEndingsSim)
#include "qtest_recording_endings_sim.moc"
