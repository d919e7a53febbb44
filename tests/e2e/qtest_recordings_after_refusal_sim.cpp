// Every recording of the implant in hand ends wherever the implant under the wand shows itself as
// another one: a request addressed to the implant in hand refused as another implant's (Program,
// the statistics Read, the Implant Data Read, Impedance, the clock's Read, a threshold step
// addressed to it, the Interrogate that then reads the other implant while the test's window is
// still open), or the interface naming another implant before an unaddressed step (the threshold
// test's Next). The recordings: an ECG recording, the marker channel's recording, the
// threshold test's recording. From the first box the refusal raises on, no recording file grows,
// neither while the box stands nor after it is answered, so no beat of the other patient is
// recorded (nor labelled with the test's step); with the implant in hand under the wand again, a
// step it takes starts the test's recording again. Through the real program and its boxes against
// the simulated interface; the recording files are measured and read by the test itself.

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app_on_sim.h"
#include "link/ui/message_box_window.h"
#include "log_tree.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
#include "threshold/ui/threshold_window.h"
#include "tools/ui/clock_window.h"
#include "tools/ui/implant_data_window.h"
#include "urgent_checks.h"

namespace {

using e2e::AppOnSim;

enum class Refused { program, statistics_read, implant_data_read, impedance, clock_read, threshold_step, interrogate };
enum class Recording { ecg, marker, threshold };

const char* name_of(Refused r) {
  switch (r) {
    case Refused::program: return "Program";
    case Refused::statistics_read: return "statistics Read";
    case Refused::implant_data_read: return "Implant Data Read";
    case Refused::impedance: return "Impedance";
    case Refused::clock_read: return "clock Read";
    case Refused::threshold_step: return "threshold step";
    case Refused::interrogate: return "Interrogate";
  }
  return "";
}
const char* name_of(Recording r) {
  switch (r) {
    case Recording::ecg: return "ECG recording";
    case Recording::marker: return "marker recording";
    case Recording::threshold: return "threshold recording";
  }
  return "";
}

constexpr int kSerial = 4660;
constexpr int kOtherSerial = 4661;
constexpr int kMexRecordBytes = 45;
constexpr int kThxRecordBytes = 51;

// Every recording file of the log tree (.mex, .thx) with its size in bytes.
QStringList recording_sizes() {
  QStringList out;
  QDirIterator it(log_root(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    if (f.endsWith(QStringLiteral(".mex")) || f.endsWith(QStringLiteral(".thx")))
      out << QFileInfo(f).fileName() + " " + QString::number(QFileInfo(f).size());
  }
  out.sort();
  return out;
}

// Records of a recording file that hold something (a zero-filled gap holds nothing).
int records_held(const QString& path, int len) {
  const QByteArray b = e2e::file_bytes(path);
  int n = 0;
  for (qint64 at = 0; at + len <= b.size(); at += len) n += b.mid(at, len).count('\0') != len;
  return n;
}

template <class W>
W* open_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<W*>(w); d && d->isVisible()) return d;
  return nullptr;
}

// The box on top, answered as a clinician who does not interrogate: its second button (No,
// Cancel) where it has one, else its only one (OK).
void answer_without_interrogating(MessageBoxDialog* q) {
  auto* second = q->findChild<QPushButton*>(QStringLiteral("Ccncl"));
  e2e::click(second && second->isVisible() ? second : q->findChild<QPushButton*>(QStringLiteral("Cretry")));
}

}  // namespace

Q_DECLARE_METATYPE(Refused)
Q_DECLARE_METATYPE(Recording)

class RecordingsAfterRefusal : public QObject {
  Q_OBJECT

 private slots:
  void noRecordingTakesTheStreamOfAnotherImplant_data() {
    QTest::addColumn<Refused>("refused");
    QTest::addColumn<Recording>("recording");
    QTest::addColumn<int>("family");
    for (Refused r : {Refused::program, Refused::statistics_read, Refused::implant_data_read,
                      Refused::impedance, Refused::clock_read})
      for (Recording rec : {Recording::ecg, Recording::marker})
        QTest::addRow("%s, %s", name_of(r), name_of(rec)) << r << rec << 28;
    // 12: the interface's Next names no implant, and is asked for first; 5: every step of it is
    // addressed, and refused by another implant.
    for (int family : {12, 5})
      QTest::addRow("threshold step %d, threshold recording", family)
          << Refused::threshold_step << Recording::threshold << family;
    // The read the refusal leads to reads the other implant while the test's window is open: its
    // files take nothing of the test.
    QTest::addRow("Interrogate 12, threshold recording") << Refused::interrogate << Recording::threshold << 12;
  }

  void noRecordingTakesTheStreamOfAnotherImplant() {
    QFETCH(Refused, refused);
    QFETCH(Recording, recording);
    QFETCH(int, family);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(family, kSerial, /*real_boxes=*/true);
    QVERIFY(a.started_and_interrogated(family));
    const QString stem = a.st().listed_log_path.chopped(4);
    MessageBoxWindow& shown = a.app().message_box_window();

    ThresholdWindow* t = nullptr;
    if (recording == Recording::ecg) {
      e2e::accept_next_input_box();
      QVERIFY(a.toolbar(15));
      QTRY_VERIFY_WITH_TIMEOUT(a.st().ecg_rec_on && records_held(stem + ".mex", kMexRecordBytes) >= 3,
                               kLoadedWaitMs);
    } else if (recording == Recording::marker) {
      QVERIFY(a.marker(true));
      QTRY_VERIFY_WITH_TIMEOUT(records_held(stem + ".mex", kMexRecordBytes) >= 3, kLoadedWaitMs);
    } else {
      QVERIFY(a.toolbar(9));
      t = a.app().threshold_window();
      QVERIFY(t);
      t->push(ThrCtl::start_button)->click();
      QTRY_VERIFY_WITH_TIMEOUT(a.st().thr.running && !a.st().command_running &&
                                   records_held(stem + ".thx", kThxRecordBytes) >= 3,
                               kLoadedWaitMs);
      if (refused == Refused::interrogate) {
        // A step whose answer is lost: the test stays open on the implant, and only Interrogate
        // (and Urgent) is offered until a read.
        QVERIFY(e2e::control(a.sim(), "drop-reply-after 1"));
        // Its box (Retry or Cancel) answered Cancel once it stands; the click returns after it.
        QTimer answering;
        answering.setInterval(50);
        QObject::connect(&answering, &QTimer::timeout, [&] {
          if (!shown.visible() || !shown.current()) return;
          answering.stop();
          answer_without_interrogating(shown.current());
        });
        answering.start();
        t->push(ThrCtl::start_button)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!shown.visible() && !a.st().command_running &&
                                     a.w().command_button(Ctl::interrogate_button)->isEnabled(),
                                 kLoadedWaitMs);
        QVERIFY(a.st().thr.running && a.app().threshold_window());
      }
    }
    QPointer<QWidget> window;
    if (refused == Refused::statistics_read) {
      QVERIFY(a.toolbar(6));
      QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open() && !a.st().command_running, kLoadedWaitMs);
      window = a.app().stats_window();
    } else if (refused == Refused::implant_data_read) {
      QVERIFY(a.menu(QStringLiteral("implant_data_menu")));
      QTRY_VERIFY_WITH_TIMEOUT(open_window<ImplantDataWindow>() && !a.st().command_running, kLoadedWaitMs);
      window = open_window<ImplantDataWindow>();
    } else if (refused == Refused::clock_read) {
      a.w().handlers().set_date_time();
      QTRY_VERIFY_WITH_TIMEOUT(open_window<ClockWindow>() && !a.st().command_running, kLoadedWaitMs);
      window = open_window<ClockWindow>();
    }
    // Another patient under the wand: only the refusal (or the naming) tells the program.
    QVERIFY(e2e::put_implant(a.sim(), family, kOtherSerial));

    // 0: the first box to come (or, for Interrogate, the other implant read); 1: it stands,
    // frames counted; 2: answered; 3: gave up.
    int phase = 0;
    std::size_t mark = 0;
    QStringList when_asked, while_standing;
    QString first_box;
    e2e::BoxWatch watch(shown, phase, 2, [&] {
      const bool up = shown.visible() && shown.current();
      const bool other_read = refused == Refused::interrogate && a.st().serial_no == kOtherSerial;
      if (phase == 0 && (up || other_read)) {
        when_asked = recording_sizes();
        first_box = up ? shown.current()->text_label()->text() : QStringLiteral("(read)");
        mark = a.taken_mark();
        phase = 1;
        return;
      }
      // Ten frames (five stream pairs) taken and handled while the box stands: then answered.
      if (phase == 1 && a.frames_taken_since(mark) >= 10) {
        while_standing = recording_sizes();
        phase = 2;
        if (!up) return;
        QPointer<MessageBoxDialog> q = shown.current();
        QTimer::singleShot(0, q, [q] {
          if (q) answer_without_interrogating(q);
        });
      }
    });
    switch (refused) {
      case Refused::program: a.program(); break;
      case Refused::statistics_read:
        if (auto* n = qobject_cast<FstatNWindow*>(window.data())) e2e::click(n->read_button());
        break;
      case Refused::implant_data_read:
        e2e::click(qobject_cast<ImplantDataWindow*>(window.data())->read_button);
        break;
      case Refused::impedance: QVERIFY(a.toolbar(7)); break;
      case Refused::clock_read:
        e2e::click(qobject_cast<ClockWindow*>(window.data())->read_clock_button);
        break;
      case Refused::threshold_step: t->push(ThrCtl::start_button)->click(); break;
      case Refused::interrogate: QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton); break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(phase >= 2 && !a.st().command_running, 3 * kLoadedWaitMs);
    watch.stop();
    QCOMPARE(phase, 2);
    // The read of the other implant closes the test's window: its End, refused by the other
    // implant, is told.
    if (refused == Refused::interrogate) {
      QTimer answering;
      answering.setInterval(200);
      QObject::connect(&answering, &QTimer::timeout, [&] {
        if (shown.visible() && shown.current()) answer_without_interrogating(shown.current());
      });
      answering.start();
      QTRY_VERIFY_WITH_TIMEOUT(!a.app().threshold_window() && !shown.visible() && !a.st().command_running,
                               3 * kLoadedWaitMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!shown.visible(), kLoadedWaitMs);
    // After the answer: more stream pairs taken and handled.
    QVERIFY(a.settled(10));
    const QStringList after = recording_sizes();

    // No file grew from the first box on, and none of the other implant came.
    QVERIFY2(!when_asked.isEmpty(), qPrintable(first_box));
    QCOMPARE(while_standing, when_asked);
    QCOMPARE(after, when_asked);
    QVERIFY(!a.st().ecg_rec_on);
    if (refused == Refused::threshold_step) {
      // The test of the implant in hand stays open: its End is owed to it. Its implant under the
      // wand again, the next step taken names it, and the test's recording goes on.
      QVERIFY(a.app().threshold_window());
      QVERIFY(e2e::put_implant(a.sim(), family, kSerial));
      const QString thx = stem + ".thx";
      const int held = records_held(thx, kThxRecordBytes);
      t->push(ThrCtl::start_button)->click();
      QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && records_held(thx, kThxRecordBytes) >= held + 3,
                               3 * kLoadedWaitMs);
      QVERIFY(!shown.visible());
    }
    if (window) window->close();
    qunsetenv("XDG_DATA_HOME");
  }
};

QTEST_MAIN(RecordingsAfterRefusal)
#include "qtest_recordings_after_refusal_sim.moc"
