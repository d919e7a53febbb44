// The marker channel and the ECG recordings through the real main window on the simulated
// interface, as a clinic runs them: a refused or unanswered switch-on tried again, a recording
// whose file cannot be written, two programs recording one implant, and the Record ECG serial
// box left open while the wand reads another implant. What is sent is read from the
// simulator's frame log, what is logged from the command log by the reader below (3-byte
// header; 149-byte entries: 60 text bytes XOR 0xAD), what is recorded from the marker log as
// 45-byte records.

#include <QDir>
#include <QDirIterator>
#include <QLabel>

#include "app_on_sim.h"

using namespace e2e;

namespace {

const std::string kMarkerOn = "rx 11 ";  // the switch-on request of any family
const std::string kMarkerOff = "rx 18 03 0C 00 00";
const std::string kProgramRequest = "rx 04 ";
const std::string kInterrogated = ": interrogation\n";

// The entry texts of a command log of 149-byte entries.
QStringList log_texts(const QString& path) {
  const QByteArray b = file_bytes(path);
  QStringList texts;
  for (qint64 at = 149; at + 149 <= b.size(); at += 149) {
    QByteArray t = b.mid(at, 60);
    for (char& c : t)
      if (c != ' ') c = char(quint8(c) ^ 0xAD);
    // The entry's text, then ":" and a line break before its time stamp.
    texts << QString::fromLatin1(t).section(QStringLiteral(":\r"), 0, 0).trimmed();
  }
  return texts;
}

// The marker log as 45-byte records: whether each holds anything (a zero-filled record holds
// nothing); a trailing partial record counts as one that holds something broken: -1.
std::vector<int> records_in(const QString& path) {
  const QByteArray b = file_bytes(path);
  std::vector<int> held;
  for (qint64 at = 0; at + 45 <= b.size(); at += 45)
    held.push_back(b.mid(at, 45).count('\0') == 45 ? 0 : 1);
  if (b.size() % 45) held.push_back(-1);
  return held;
}

QLabel* unsaved_label(AppOnSim& a) {
  return a.w().findChild<QLabel*>(QStringLiteral("recording_unsaved"));
}
bool says_unsaved(AppOnSim& a) {
  QLabel* l = unsaved_label(a);
  return l && l->isVisible() && l->text().startsWith(QStringLiteral("NOT RECORDED"));
}
bool marker_button(AppOnSim& a) { return a.w().view().cmds[CommandStates::toolbar(5)].pressed; }
bool recording_button(AppOnSim& a) {
  return a.w().view().cmds[CommandStates::toolbar(15)].pressed;
}

// Every file of the log tree, by its path without the extension.
QSet<QString> file_bases() {
  QSet<QString> bases;
  QDirIterator it(log_root(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    bases << f.left(f.lastIndexOf(QLatin1Char('.')));
  }
  return bases;
}

}  // namespace

class EcgRecordingSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // A switch-on the implant refused, or that the interface did not answer, tried again from its
  // box: the switch-on request goes out again (never the switch-off), and the log tells what
  // the implant confirmed.
  void aSwitchOnTriedAgainSendsTheSwitchOnAgain_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("refused") << "refuse-next 17 33" << "Marker Mode Error"
                             << QStringList{"Marker Mode Error", "Marker On OK"};
    QTest::newRow("not interrogated") << "refuse-next 17 79"
                                      << "Pacemaker is not Interrogated, Interrogate?"
                                      << QStringList{"Marker On OK"};
    QTest::newRow("no answer") << "drop-reply" << "Marker Mode Error"
                               << QStringList{"Marker Mode Error", "Marker On OK"};
  }
  void aSwitchOnTriedAgainSendsTheSwitchOnAgain() {
    QFETCH(QString, fault);
    QFETCH(QString, box);
    QFETCH(QStringList, logged);
    AppOnSim a(12, 4660);
    QVERIFY(a.started_and_interrogated(12));
    RunningSim& sim = a.sim();
    const QString log = a.st().listed_log_path;
    const int entries = int(log_texts(log).size());
    a.box.answer(box.toStdString(), {1});  // Retry, or Yes
    QVERIFY(control(sim, fault.toStdString()));
    const int ons = count_of(sim.log_text(), kMarkerOn);
    const int offs = count_of(sim.log_text(), kMarkerOff);
    QVERIFY(a.marker(true));
    QCOMPARE(a.asked(box.toStdString()), 1);
    QCOMPARE(count_of(sim.log_text(), kMarkerOn), ons + 2);
    QCOMPARE(count_of(sim.log_text(), kMarkerOff), offs);
    QVERIFY(marker_button(a));
    QStringList texts = log_texts(log).mid(entries);
    // An interrogation asked for in between has its own entry.
    texts.removeIf([](const QString& t) { return !t.startsWith(QStringLiteral("Marker")); });
    QCOMPARE(texts, logged);
    QVERIFY(a.marker(false));
  }

  // A marker log that cannot be written (a folder where the file goes): told once, the strip
  // says nothing is recorded while the channel runs, and the next recording (the channel
  // switched on again after Program) is told again. Once the file can be written, a recording
  // is saved and nothing is said.
  void aRecordingThatCannotBeWrittenIsToldAndShown() {
    AppOnSim a(12, 4660);
    QVERIFY(a.started_and_interrogated(12));
    RunningSim& sim = a.sim();
    const QString mex = a.st().listed_log_path.chopped(4) + QStringLiteral(".mex");
    QVERIFY(QDir().mkpath(mex));
    QVERIFY(!says_unsaved(a));
    QVERIFY(a.marker(true));
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("4660.mex: is a folder") == 1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(says_unsaved(a), 3000);
    QVERIFY(unsaved_label(a)->text().contains(QStringLiteral("4660.mex: is a folder")));
    QVERIFY(marker_button(a));  // the channel itself runs on

    // Program pauses the channel and switches it on again: a new recording, told again.
    const int programs = count_of(sim.log_text(), kProgramRequest);
    a.program();
    QTRY_VERIFY_WITH_TIMEOUT(count_of(sim.log_text(), kProgramRequest) > programs, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && a.st().marker_on, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("4660.mex: is a folder") == 2, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(says_unsaved(a), 3000);

    QVERIFY(a.marker(false));
    QTRY_VERIFY_WITH_TIMEOUT(!says_unsaved(a), 3000);

    QVERIFY(QDir().rmdir(mex));
    QVERIFY(a.marker(true));
    QTRY_VERIFY_WITH_TIMEOUT(records_in(mex).size() >= 5, 5000);
    QVERIFY(!says_unsaved(a));
    QCOMPARE(a.asked(".mex"), 2);
    QVERIFY(a.marker(false));
  }

  // Two programs on one data folder with the same implant under their wands: the second to
  // switch its marker channel on is told the marker log is in use and records nothing (its
  // strip says so); the first one's recording runs on whole, record after record. When the
  // first has stopped, the second's next recording is saved.
  void aSecondProgramIsToldTheRecordingIsInUse() {
    AppOnSim first(12, 4660);
    QVERIFY(first.started_and_interrogated(12));
    // Made once the first has found its interface (each is given its own in the environment);
    // its boxes, and from now on the first one's, are answered here.
    AppOnSim second(12, 4660);
    QVERIFY(second.started_and_interrogated(12));
    const QString mex = first.st().listed_log_path.chopped(4) + QStringLiteral(".mex");
    QCOMPARE(second.st().listed_log_path.chopped(4) + QStringLiteral(".mex"), mex);

    QVERIFY(first.marker(true));
    const int start = first.st().ecg_rec_no;
    QVERIFY(second.marker(true));
    QTRY_VERIFY_WITH_TIMEOUT(second.asked("4660.mex: is in use by another program") == 1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(says_unsaved(second), 3000);
    QVERIFY(!says_unsaved(first));
    QTRY_VERIFY_WITH_TIMEOUT(first.st().ecg_rec_no >= start + 15, 5000);
    QVERIFY(first.marker(false));
    const int last = first.st().ecg_rec_no;
    // The first one's records, one after the other from its start, and nothing else.
    const std::vector<int> held = records_in(mex);
    QCOMPARE(int(held.size()), last);
    QCOMPARE(std::vector<int>(held.begin() + start, held.end()),
             std::vector<int>(std::size_t(last - start), 1));
    QCOMPARE(second.asked("4660.mex"), 1);

    QVERIFY(second.marker(false));
    QVERIFY(second.marker(true));
    QTRY_VERIFY_WITH_TIMEOUT(int(records_in(mex).size()) >= last + 5, 5000);
    QVERIFY(!says_unsaved(second));
    QCOMPARE(second.asked("4660.mex"), 1);
    QVERIFY(second.marker(false));
  }

  // The Record ECG serial box left open for seconds while the wand's key reads another
  // implant (another family with another serial, another family with the same serial): the
  // box closes unanswered, nothing is recorded and no file is made for an implant that exists
  // nowhere. Read again, the same implant keeps the box, and its answer starts the recording.
  void theSerialBoxOfOneImplantEndsWhenAnotherIsRead_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::newRow("another family and serial") << 11 << 777;
    QTest::newRow("another family, the same serial") << 12 << 4660;
    QTest::newRow("the same implant again") << 28 << 4660;
  }
  void theSerialBoxOfOneImplantEndsWhenAnotherIsRead() {
    QFETCH(int, family);
    QFETCH(int, serial);
    const bool same = family == 28;
    QDir(log_root()).removeRecursively();
    AppOnSim a(28, 4660);
    QVERIFY(a.started_and_interrogated(28));
    RunningSim& sim = a.sim();
    const QString first_base = a.st().listed_log_path.chopped(4);
    QVERIFY(put_implant(sim, family, serial));
    const int reads = count_of(sim.log_text(), kInterrogated);

    bool opened = false, open_after = false, read = false;
    QTimer::singleShot(0, [&] {
      opened = QTest::qWaitFor(
          [] { return qobject_cast<QInputDialog*>(QApplication::activeModalWidget()); }, 5000);
      QPointer<QInputDialog> box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      QTest::qWait(1500);  // the box stays open for a while
      sim.command("key interrogate");
      read = QTest::qWaitFor(
          [&] {
            return count_of(sim.log_text(), kInterrogated) > reads &&
                   a.st().model_code == family && a.st().serial_no == serial &&
                   !a.st().command_running;
          },
          10000);
      QTest::qWait(300);
      open_after = box && box->isVisible();
      if (box) box->accept();  // the serial number as the box shows it
    });
    QVERIFY(a.toolbar(15));
    QVERIFY(opened);
    QVERIFY(read);
    QCOMPARE(open_after, same);
    QCOMPARE(a.st().ecg_rec_on, same);
    QCOMPARE(recording_button(a), same);
    const QString base = a.st().listed_log_path.chopped(4);
    QSet<QString> allowed{first_base, base};
    const QSet<QString> files = file_bases();
    QVERIFY2(allowed.contains(files), qPrintable(QStringList(files.values()).join(u' ')));
    if (!same) {
      QVERIFY(!log_texts(base + QStringLiteral(".iex")).contains(QStringLiteral("ECG Recording ON")));
      QCOMPARE(a.st().serial_no, serial);
      // The implant in hand records nothing, also after a while.
      QTest::qWait(300);
      QVERIFY(!QFileInfo::exists(base + QStringLiteral(".mex")));
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(records_in(base + QStringLiteral(".mex")).size() >= 4, 5000);
      QVERIFY(a.toolbar(15));
      QVERIFY(!a.st().ecg_rec_on);
    }
  }

  // An ECG recording confirmed for one implant, then the wand's key reads another of another
  // family with the same serial: the recording ends (button released), and nothing of the new
  // implant is filed under the serial confirmed for the one before.
  void anEcgRecordingEndsWhenAnotherImplantIsRead() {
    QDir(log_root()).removeRecursively();
    AppOnSim a(28, 4660);
    QVERIFY(a.started_and_interrogated(28));
    RunningSim& sim = a.sim();
    const QString first_mex = a.st().listed_log_path.chopped(4) + QStringLiteral(".mex");
    accept_next_input_box();
    QVERIFY(a.toolbar(15));
    QVERIFY(a.st().ecg_rec_on);
    QTRY_VERIFY_WITH_TIMEOUT(records_in(first_mex).size() >= 4, 5000);

    QVERIFY(put_implant(sim, 12, 4660));
    const int reads = count_of(sim.log_text(), kInterrogated);
    sim.command("key interrogate");
    QTRY_VERIFY_WITH_TIMEOUT(count_of(sim.log_text(), kInterrogated) > reads &&
                                 a.st().model_code == 12 && !a.st().command_running,
                             10000);
    QVERIFY(!a.st().ecg_rec_on);
    QVERIFY(!recording_button(a));
    const QString mex = a.st().listed_log_path.chopped(4) + QStringLiteral(".mex");
    QVERIFY(mex != first_mex);
    const std::size_t first_records = records_in(first_mex).size();
    QTest::qWait(500);  // packets go on arriving
    QVERIFY(!QFileInfo::exists(mex));
    QCOMPARE(records_in(first_mex).size(), first_records);
    QVERIFY(!says_unsaved(a));
  }
};

QTEST_MAIN(EcgRecordingSim)
#include "qtest_ecg_recording_sim.moc"
