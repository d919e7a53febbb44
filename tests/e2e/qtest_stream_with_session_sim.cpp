// The marker stream and an ECG recording belong to the implant in hand: they end with its
// session, whichever path reads another implant, and never come back for an implant no longer in
// hand. Through the real main window on the simulated interface: implant A (family 12 or 28)
// records, or streams its markers; then implant B (family 21) is put under the wand and read by
// the button, the wand's key, the statistics window's Read or Program (each refused by B,
// "Interrogate?" answered Yes), Urgent; or a read names B and fails, and its box is cancelled.
// The oracles are the simulator's log of the frames it received, the command logs and marker
// logs as the test's own readers find them, and the boxes asked.

#include <QDir>
#include <QFileInfo>

#include "app_on_sim.h"
#include "command_log_file.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"

using namespace e2e;

namespace {

constexpr int kB = 21;
constexpr int kBSerial = 100;
const std::string kMarkerOn = "rx 11 ";

enum class Path { button, wand_key, stats_read, program_refused, urgent, failed_read_cancelled };
enum class Running { recording, marker_stream };

const char* name_of(Path p) {
  switch (p) {
    case Path::button: return "read by button";
    case Path::wand_key: return "read by wand key";
    case Path::stats_read: return "statistics Read, Interrogate? Yes";
    case Path::program_refused: return "Program refused, Interrogate? Yes";
    case Path::urgent: return "Urgent";
    case Path::failed_read_cancelled: return "read fails, Cancel";
  }
  return "?";
}

// The marker log records that hold something, 45 bytes each.
int records_in(const QString& mex) {
  const QByteArray b = file_bytes(mex);
  int n = 0;
  for (qint64 at = 0; at + 45 <= b.size(); at += 45) n += b.mid(at, 45).count('\0') != 45;
  return n;
}

// The entry texts of a command log, stamps cut off.
QStringList texts_of(const QString& iex) {
  QStringList out;
  for (const QString& t : read_stored_log(iex).texts()) out << t.section(QStringLiteral(":\r"), 0, 0).trimmed();
  return out;
}

}  // namespace

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(Running)

class StreamWithSessionSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void theStreamAndTheRecordingEndWithTheSession_data() {
    QTest::addColumn<Running>("running");
    QTest::addColumn<int>("family");
    QTest::addColumn<Path>("path");
    for (Running r : {Running::recording, Running::marker_stream})
      for (int family : {12, 28})
        for (Path p : {Path::button, Path::wand_key, Path::stats_read, Path::program_refused, Path::urgent,
                       Path::failed_read_cancelled})
          QTest::addRow("%s, %d, %s", r == Running::recording ? "recording" : "marker stream", family, name_of(p))
              << r << family << p;
  }
  void theStreamAndTheRecordingEndWithTheSession() {
    QFETCH(Running, running);
    QFETCH(int, family);
    QFETCH(Path, path);
    QDir(log_root()).removeRecursively();
    const int serial = 4660;
    AppOnSim a(family, serial);
    a.box.answer("save parameters", {2});
    a.box.answer("Interrogate?", {1});
    a.box.answer("could not be read", {2});  // the failed read's box: Cancel
    QVERIFY(a.started_and_interrogated(family));
    QCOMPARE(a.st().serial_no, serial);
    const QString a_base = a.st().listed_log_path.chopped(4);
    const QString a_mex = a_base + QStringLiteral(".mex");

    QPointer<QDialog> stats;
    if (path == Path::stats_read) {
      QVERIFY(a.toolbar(6));
      QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open() && !a.st().command_running, kLoadedWaitMs);
      stats = a.app().stats_window();
    }
    if (running == Running::recording) {
      accept_next_input_box();
      QVERIFY(a.toolbar(15));
      QVERIFY(a.st().ecg_rec_on);
    } else {
      QVERIFY(a.marker(true));
    }
    QTRY_VERIFY_WITH_TIMEOUT(records_in(a_mex) >= 3, kLoadedWaitMs);

    QVERIFY(put_implant(a.sim(), kB, kBSerial));
    a.box.asked.clear();
    const std::size_t from = a.sim().log_text().size();
    switch (path) {
      case Path::button:
      case Path::wand_key: QVERIFY(read_by(a, kB, kBSerial, path == Path::wand_key)); break;
      case Path::stats_read:
        QVERIFY(stats);
        if (auto* plus = qobject_cast<FstatNWindow*>(stats.data())) plus->read();
        if (auto* older = qobject_cast<FstatWindow*>(stats.data())) older->read();
        break;
      case Path::program_refused:
        QVERIFY(a.w().command_button(Ctl::program_button)->isEnabled());
        a.program();
        break;
      case Path::urgent: QVERIFY(a.toolbar(12)); break;
      case Path::failed_read_cancelled:
        // Refusal, identification, the two handshake steps; the fifth reply is B's values.
        QVERIFY(control(a.sim(), "drop-reply-after 4"));
        QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(a.asked("could not be read") == 1 && !a.st().command_running, kLoadedWaitMs);
        break;
    }
    const bool read = path != Path::failed_read_cancelled;
    if (read)
      QTRY_VERIFY_WITH_TIMEOUT(a.st().serial_no == kBSerial && a.st().model_code == kB && !a.st().command_running,
                               kLoadedWaitMs);
    const QStringList asked = box_texts(a);
    // The requests addressed to A that B refuses ask once whether to read it (Urgent too, on the
    // families whose urgent set is addressed); nothing else asks.
    const int questions = path == Path::stats_read || path == Path::program_refused ? 1 : 0;
    const int asked_now = a.asked("Interrogate?");
    QVERIFY2(asked_now == questions || (path == Path::urgent && asked_now == 1), qPrintable(asked.join(" | ")));
    QVERIFY2(a.asked("could not be written") == 0, qPrintable(asked.join(" | ")));

    // Nothing of A runs on: the recording has ended (its end in A's own log), and the stream is
    // on only for an implant a read confirmed.
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().ecg_rec_on, kLoadedWaitMs);
    QVERIFY(!a.w().view().cmds[CommandStates::toolbar(15)].pressed);
    if (running == Running::recording) {
      const QStringList logged = texts_of(a_base + QStringLiteral(".iex"));
      QVERIFY2(logged.lastIndexOf(QStringLiteral("ECG Recording OFF")) > logged.lastIndexOf(QStringLiteral("ECG Recording ON")),
               qPrintable(logged.join(" | ")));
    }
    const int a_records = records_in(a_mex);
    if (!read) {
      QVERIFY(!a.st().marker_on);
      QVERIFY(!a.w().view().cmds[CommandStates::toolbar(5)].pressed);
      QCOMPARE(received_since(a.sim(), from, "11 "), 0);
      return;
    }
    // B's stream, switched on for B, goes into B's marker log; A's log takes no more.
    QVERIFY(a.marker(true));
    const QString b_mex = a.st().listed_log_path.chopped(4) + QStringLiteral(".mex");
    QVERIFY(b_mex != a_mex);
    QTRY_VERIFY_WITH_TIMEOUT(records_in(b_mex) >= 3, kLoadedWaitMs);
    QCOMPARE(records_in(a_mex), a_records);
    QVERIFY(a.marker(false));
    QCOMPARE(a.asked("Interrogate?"), asked_now);
  }
};

QTEST_MAIN(StreamWithSessionSim)
#include "qtest_stream_with_session_sim.moc"
