// The marker channel and the ECG recordings through the real main window on the simulated
// interface, as a clinic runs them: a refused or unanswered switch-on tried again, a recording
// whose file cannot be written and the strip's notice of it, two programs recording one
// implant, and the Record ECG serial box left open while the wand reads another implant. What
// is sent is read from the simulator's frame log, what is logged from the command log by the
// reader below (3-byte header; 149-byte entries: 60 text bytes XOR 0xAD), what is recorded from
// the marker log as 45-byte records. With PM_GRAB_DIR set, the window with the notice is saved
// there as a picture.

#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QToolBar>
#include <QtMath>
#include <QToolButton>

#include "app_on_sim.h"
#include "ecg/ui/live_strip_widget.h"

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
// Pixels of the strip's texts and ticks (black, magenta), not its light grid and marker line.
int ink_in(const QImage& img, const QRect& r) {
  int n = 0;
  const QRect in = r.intersected(img.rect());
  for (int y = in.top(); y <= in.bottom(); ++y)
    for (int x = in.left(); x <= in.right(); ++x) n += qGray(img.pixel(x, y)) < 140;
  return n;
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
                                      << "did not take the request for the one shown (serial number 4660)"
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
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("4660.mex: is a folder") == 1, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(says_unsaved(a), kLoadedWaitMs);
    QVERIFY(unsaved_label(a)->text().contains(QStringLiteral("4660.mex: is a folder")));
    QVERIFY(marker_button(a));  // the channel itself runs on

    // Program pauses the channel and switches it on again: a new recording, told again.
    const int programs = count_of(sim.log_text(), kProgramRequest);
    a.program();
    QTRY_VERIFY_WITH_TIMEOUT(count_of(sim.log_text(), kProgramRequest) > programs, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && a.st().marker_on, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("4660.mex: is a folder") == 2, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(says_unsaved(a), kLoadedWaitMs);

    QVERIFY(a.marker(false));
    QTRY_VERIFY_WITH_TIMEOUT(!says_unsaved(a), kLoadedWaitMs);

    QVERIFY(QDir().rmdir(mex));
    QVERIFY(a.marker(true));
    QTRY_VERIFY_WITH_TIMEOUT(records_in(mex).size() >= 5, kLoadedWaitMs);
    QVERIFY(!says_unsaved(a));
    QCOMPARE(a.asked(".mex"), 2);
    QVERIFY(a.marker(false));
  }

  // While the strip says nothing is recorded, its notice hides no reading: the notice stands in
  // a band along the strip's top and the strip is drawn whole below it, the first marker labels
  // included; for the marker channel and for ECG recording, started by mouse or keyboard, on a
  // strip of either size. When the recording saves again, the strip takes its whole picture back.
  void theUnsavedNoticeHidesNoReading_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("button");  // 5 marker channel, 15 ECG recording
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<bool>("big");  // the size button clicked first
    QTest::newRow("dual-chamber, marker by mouse") << 12 << 5 << false << false;
    QTest::newRow("dual-chamber, recording by keyboard") << 12 << 15 << true << false;
    QTest::newRow("CRT, marker by keyboard, big strip") << 21 << 5 << true << true;
    QTest::newRow("single-chamber plus, recording by mouse, big strip") << 16 << 15 << false << true;
  }
  void theUnsavedNoticeHidesNoReading() {
    QFETCH(int, family);
    QFETCH(int, button);
    QFETCH(bool, keyboard);
    QFETCH(bool, big);
    AppOnSim a(family, -1);
    QVERIFY(a.started_and_interrogated(family));
    auto* strip = qobject_cast<LiveStripWidget*>(a.w().strip_widget());
    QVERIFY(strip);
    if (big) {
      const int before = strip->height();
      QTest::mouseClick(a.w().size_button(), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(strip->height() > before, kLoadedWaitMs);
    }
    const QString mex = a.st().listed_log_path.chopped(4) + QStringLiteral(".mex");
    QFile::remove(mex);  // an earlier row's recording
    QVERIFY(QDir().mkpath(mex));
    if (button == 15) accept_next_input_box();
    auto* bar = a.w().findChild<QToolBar*>();
    QVERIFY(bar);
    auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a.w().action(CommandStates::toolbar(button))));
    QVERIFY(b);
    QTRY_VERIFY_WITH_TIMEOUT(b->isEnabled(), kLoadedWaitMs);
    if (keyboard)
      QTest::keyClick(b, Qt::Key_Space);
    else
      QTest::mouseClick(b, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(says_unsaved(a), kLoadedWaitMs);
    QVERIFY(unsaved_label(a)->text().contains(QStringLiteral(".mex: is a folder")));

    // The view's top rows under the notice, as the strip draws them unscaled: with the marker
    // channel on, wait until they hold marker labels (the view trails the drawing).
    const QRect label = unsaved_label(a)->geometry();
    const QImage& view = strip->strip().view();
    const QRect under(0, 0, strip->strip().width(), label.bottom() + 1);
    if (button == 5)
      QTRY_VERIFY_WITH_TIMEOUT(ink_in(view, QRect(label.left(), 0, label.width(), label.bottom() + 1)) > 20, kLoadedWaitMs);

    const QRect drawn = strip->view_rect();
    QVERIFY2(!drawn.intersects(label), qPrintable(QStringLiteral("notice %1,%2 %3x%4 over the strip from y %5")
                                                       .arg(label.x()).arg(label.y()).arg(label.width())
                                                       .arg(label.height()).arg(drawn.top())));
    QVERIFY(strip->rect().contains(label));
    QCOMPARE(drawn.bottom(), strip->rect().bottom());
    QCOMPARE(drawn.width(), strip->strip().width());
    // On the screen, the view's top rows stand below the notice, inked as the view is.
    const QImage shown = strip->grab().toImage();
    // With PM_GRAB_DIR set, the window is saved for a person to look at.
    if (const QByteArray dir = qgetenv("PM_GRAB_DIR"); !dir.isEmpty())
      a.w().grab().save(QDir(QString::fromLocal8Bit(dir))
                            .filePath(QStringLiteral("unsaved-notice-%1.png").arg(QTest::currentDataTag())));
    const double scale = double(drawn.height()) / strip->strip().height();
    const QRect mapped(0, drawn.top(), under.width(), qCeil(under.height() * scale) + 1);
    QVERIFY(!mapped.intersects(label));
    if (button == 5)
      QVERIFY2(ink_in(shown, mapped) > 20, qPrintable(QString::number(ink_in(shown, mapped))));

    // Recording again where it can: the notice goes and the strip fills its picture.
    QVERIFY(QDir().rmdir(mex));
    QTest::keyClick(b, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!b->isChecked() && !a.st().command_running, kLoadedWaitMs);
    if (button == 15) accept_next_input_box();
    QTest::mouseClick(b, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(records_in(mex).size() >= 3, kLoadedWaitMs);
    QVERIFY(!says_unsaved(a));
    QCOMPARE(strip->view_rect(), QRect(0, 0, strip->strip().width(), strip->height()));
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
    QTRY_VERIFY_WITH_TIMEOUT(second.asked("4660.mex: is in use by another program") == 1, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(says_unsaved(second), kLoadedWaitMs);
    QVERIFY(!says_unsaved(first));
    QTRY_VERIFY_WITH_TIMEOUT(first.st().ecg_rec_no >= start + 15, kLoadedWaitMs);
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
    QTRY_VERIFY_WITH_TIMEOUT(int(records_in(mex).size()) >= last + 5, kLoadedWaitMs);
    QVERIFY(!says_unsaved(second));
    QCOMPARE(second.asked("4660.mex"), 1);
    QVERIFY(second.marker(false));
  }

  // The Record ECG serial box left open for seconds while the wand's key arrives to read another
  // implant (another family with another serial, another family with the same serial) or the
  // same one again: nothing is read under the box, which stays open for the clinician's answer.
  // Answered, the recording starts for the implant in hand and the key's read follows: another
  // implant ends the recording (no file is made for it), the same implant keeps it.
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

    bool opened = false, open_after = false, read_under_box = true, read = false, key_taken = false;
    QTimer::singleShot(0, [&] {
      opened = QTest::qWaitFor(
          [] { return qobject_cast<QInputDialog*>(blocking::top()); }, kLoadedWaitMs);
      QPointer<QInputDialog> box = qobject_cast<QInputDialog*>(blocking::top());
      QVERIFY(a.frames_taken(30));  // the box stays open while the stream goes on
      sim.command("key interrogate");
      // The key taken: the live strip has drawn a few packets since the simulator sent it.
      const int x0 = a.app().strip().cursor_x();
      int moved = 0, x = x0;
      key_taken = QTest::qWaitFor(
          [&] {
            if (a.app().strip().cursor_x() != x) {
              x = a.app().strip().cursor_x();
              ++moved;
            }
            return count_of(sim.log_text(), "control: key interrogate") > 0 && moved >= 4;
          },
          kLoadedWaitMs);
      read_under_box = count_of(sim.log_text(), kInterrogated) > reads || a.st().command_running;
      open_after = box && box->isVisible();
      if (box) box->accept();  // the serial number as the box shows it
    });
    QVERIFY(a.toolbar(15));
    QVERIFY(opened);
    QVERIFY(key_taken);
    QVERIFY(!read_under_box);
    QVERIFY(open_after);
    read = QTest::qWaitFor(
        [&] {
          return count_of(sim.log_text(), kInterrogated) > reads && a.st().model_code == family &&
                 a.st().serial_no == serial && !a.st().command_running;
        },
        kLoadedWaitMs);
    QVERIFY(read);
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
      QVERIFY(a.frames_taken());
      QVERIFY(!QFileInfo::exists(base + QStringLiteral(".mex")));
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(records_in(base + QStringLiteral(".mex")).size() >= 4, kLoadedWaitMs);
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
    QTRY_VERIFY_WITH_TIMEOUT(records_in(first_mex).size() >= 4, kLoadedWaitMs);

    QVERIFY(put_implant(sim, 12, 4660));
    const int reads = count_of(sim.log_text(), kInterrogated);
    sim.command("key interrogate");
    QTRY_VERIFY_WITH_TIMEOUT(count_of(sim.log_text(), kInterrogated) > reads &&
                                 a.st().model_code == 12 && !a.st().command_running,
                             kLoadedWaitMs);
    QVERIFY(!a.st().ecg_rec_on);
    QVERIFY(!recording_button(a));
    const QString mex = a.st().listed_log_path.chopped(4) + QStringLiteral(".mex");
    QVERIFY(mex != first_mex);
    const std::size_t first_records = records_in(first_mex).size();
    QVERIFY(a.frames_taken(10));  // packets go on arriving
    QVERIFY(!QFileInfo::exists(mex));
    QCOMPARE(records_in(first_mex).size(), first_records);
    QVERIFY(!says_unsaved(a));
  }
};

QTEST_MAIN(EcgRecordingSim)
#include "qtest_ecg_recording_sim.moc"
