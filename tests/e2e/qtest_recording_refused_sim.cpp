// An ECG recording of the implant in hand is that patient's file: once the implant under the wand
// has refused a request as another implant's (Program, the statistics Read, the Implant Data
// Read), the stream is no longer known to be its patient's, and the recording ends there; its file
// does not grow while the refusal's question ("... it may be another pacemaker. ... Interrogate?")
// stands, nor after No. Through the real program and its boxes against the simulated interface;
// the recording files are read by the test's own reader (45-byte records), the command log by its
// own.

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app_on_sim.h"
#include "command_log_file.h"
#include "link/ui/message_box_window.h"
#include "log_tree.h"
#include "stats/ui/fstat_n_window.h"
#include "tools/ui/implant_data_window.h"
#include "urgent_checks.h"

namespace {

using e2e::AppOnSim;

enum class Refused { program, statistics_read, implant_data_read };

constexpr int kFamily = 28;
constexpr int kSerial = 4660;

// Records of a marker log that hold something (a zero-filled gap holds nothing).
int records_held(const QString& path) {
  const QByteArray b = e2e::file_bytes(path);
  int n = 0;
  for (qint64 at = 0; at + 45 <= b.size(); at += 45) n += b.mid(at, 45).count('\0') != 45;
  return n;
}

// Every recording file of the log tree with the records it holds.
QStringList recordings() {
  QStringList out;
  QDirIterator it(log_root(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    if (f.endsWith(QStringLiteral(".mex"))) out << QFileInfo(f).fileName() + " " + QString::number(records_held(f));
  }
  out.sort();
  return out;
}

ImplantDataWindow* implant_data_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<ImplantDataWindow*>(w); d && d->isVisible()) return d;
  return nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(Refused)

class RecordingRefused : public QObject {
  Q_OBJECT

 private slots:
  void aRecordingEndsWhenTheImplantUnderTheWandRefusesAsAnothers_data() {
    QTest::addColumn<Refused>("refused");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    const std::pair<Refused, const char*> commands[] = {{Refused::program, "Program"},
                                                        {Refused::statistics_read, "statistics Read"},
                                                        {Refused::implant_data_read, "Implant Data Read"}};
    for (const auto& [r, name] : commands) {
      QTest::addRow("%s, another of the family", name) << r << kFamily << 4661;
      QTest::addRow("%s, another family", name) << r << 21 << 512;
    }
  }

  void aRecordingEndsWhenTheImplantUnderTheWandRefusesAsAnothers() {
    QFETCH(Refused, refused);
    QFETCH(int, family);
    QFETCH(int, serial);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(kFamily, kSerial, /*real_boxes=*/true);
    QVERIFY(a.started_and_interrogated(kFamily));
    const QString own_log = QString::number(a.st().model_id) + "/" + QString::number(kSerial);
    const QString mex = a.st().listed_log_path.chopped(4) + QStringLiteral(".mex");
    MessageBoxWindow& shown = a.app().message_box_window();

    // Recording: the serial box answered with the serial offered.
    e2e::accept_next_input_box();
    QVERIFY(a.toolbar(15));
    QTRY_VERIFY_WITH_TIMEOUT(a.st().ecg_rec_on && records_held(mex) >= 3, kLoadedWaitMs);
    QPointer<QDialog> window;
    if (refused == Refused::statistics_read) {
      QVERIFY(a.toolbar(6));
      QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open() && !a.st().command_running, kLoadedWaitMs);
      window = a.app().stats_window();
    } else if (refused == Refused::implant_data_read) {
      QVERIFY(a.menu(QStringLiteral("implant_data_menu")));
      QTRY_VERIFY_WITH_TIMEOUT(implant_data_window() && !a.st().command_running, kLoadedWaitMs);
      window = implant_data_window();
    }
    // Another patient under the wand: only a refusal tells the program.
    QVERIFY(e2e::put_implant(a.sim(), family, serial));

    const QString question = QStringLiteral(
        "The pacemaker under the wand did not take the request for the one shown (serial number K "
        "4660): it may be another pacemaker.\nPacemaker is not Interrogated, Interrogate?");
    e2e::BoxTexts texts;
    qApp->installEventFilter(&texts);
    // 0: the question to come; 1: it stands, frames counted; 2: answered No; 3: gave up.
    int phase = 0;
    std::size_t mark = 0;
    QStringList when_asked, while_standing;
    e2e::BoxWatch watch(shown, phase, 2, [&] {
      const bool asked = shown.visible() && shown.current()->text_label()->text().startsWith(question.left(40));
      if (phase == 0 && asked) {
        when_asked = recordings();
        mark = a.taken_mark();
        phase = 1;
        return;
      }
      // Ten frames (five stream pairs) taken and handled while the question stands: then No.
      if (phase == 1 && asked && a.frames_taken_since(mark) >= 10) {
        while_standing = recordings();
        phase = 2;
        QPointer<MessageBoxDialog> q = shown.current();
        QTimer::singleShot(0, q, [q] {
          if (q) e2e::click(q->findChild<QPushButton*>(QStringLiteral("Ccncl")));
        });
      }
    });
    if (refused == Refused::program) {
      a.program();
    } else if (refused == Refused::statistics_read) {
      auto* stats = qobject_cast<FstatNWindow*>(window.data());
      QVERIFY(stats);
      e2e::click(stats->read_button());
    } else {
      auto* d = qobject_cast<ImplantDataWindow*>(window.data());
      QVERIFY(d);
      e2e::click(d->read_button);
    }
    QTRY_VERIFY_WITH_TIMEOUT(phase >= 2 && !a.st().command_running && !shown.visible(), 3 * kLoadedWaitMs);
    watch.stop();
    qApp->removeEventFilter(&texts);
    QCOMPARE(phase, 2);
    QCOMPARE(texts.texts, QStringList{question});
    // After No: more stream pairs taken and handled.
    QVERIFY(a.settled(10));
    const QStringList after_no = recordings();

    // No file grew from the question on, and none of the other implant came.
    QCOMPARE(while_standing, when_asked);
    QCOMPARE(after_no, when_asked);
    QVERIFY(!a.st().ecg_rec_on);
    QVERIFY(!a.w().view().cmds[CommandStates::toolbar(15)].pressed);
    // Its end is in its own implant's log, and nowhere else.
    const std::map<QString, int> ended = e2e::entries_by_implant(QStringLiteral("ECG Recording OFF"));
    QCOMPARE(ended, (std::map<QString, int>{{own_log, 1}}));
    if (window) window->close();
    qunsetenv("XDG_DATA_HOME");
  }
};

QTEST_MAIN(RecordingRefused)
#include "qtest_recording_refused_sim.moc"
