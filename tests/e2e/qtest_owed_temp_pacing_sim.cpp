// Temporary pacing is owed to its implant on disk from the moment its start goes out: a program
// killed outright (SIGKILL, no close, no handler runs) while the interface paces leaves the
// implant's owed file, and a program started later on the same data folder reads the implant,
// says that pacing may still run and ends it with the pacing window's end request. Ended in the
// program's own run (by the window, by Urgent), nothing is left owed. The interface's own urgent
// key after the kill ends it too, also while the read's question about it stands, and once the
// link-lost box's Retry has found the interface again when it went before the end could go out.
//
// The killed program is a child process of this test: this executable started with --child runs
// the application against the simulated interface, reads the implant, starts pacing, says
// "pacing" and waits (inside the pacing's keep-alive loop) to be killed.
// Oracles: the simulator's pacing state and received frames, the Owed folder as the test lists it
// and its file as the test reads it (its own reader of the layout), the whole box text.

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "app_on_sim.h"
#include "boxes_on_timer.h"
#include "child_program.h"
#include "owed_files.h"
#include "link/ui/message_box_window.h"
#include "tools/ui/temp_pacing_window.h"
#include "urgent_checks.h"

using namespace e2e;

namespace {

constexpr int kSerial = 4660;

QStringList owed_files() { return QDir(owed_folder_path()).entryList(QDir::Files); }

// The identification byte the implant of `family` answers with (family 5's is 6).
int id_of(int family) { return family == 5 ? 6 : family; }

// The family's end request: [code][3][12][0][0], code 29 on the dual chamber families 5..8, 10.
int end_code_of(int family) { return family >= 5 && family <= 10 && family != 9 ? 29 : 26; }

// Whether the simulator received the end request after frame `from`.
bool end_request_since(RunningSim& sim, std::size_t from, int family) {
  const Received got = received(sim.log_text());
  for (std::size_t i = from; i < got.frames.size(); ++i) {
    const std::vector<int>& f = got.frames[i];
    if (f.size() >= 5 && f[0] == end_code_of(family) && f[1] == 3 && f[2] == 12 && f[3] == 0 && f[4] == 0)
      return true;
  }
  return false;
}

// The family's end request, at frame index `from` or after: its index, or -1.
int end_request_at(const Received& got, std::size_t from, int family) {
  for (std::size_t i = from; i < got.frames.size(); ++i) {
    const std::vector<int>& f = got.frames[i];
    if (f.size() >= 5 && f[0] == end_code_of(family) && f[1] == 3 && f[2] == 12 && f[3] == 0 && f[4] == 0)
      return int(i);
  }
  return -1;
}

// The first frame at `from` or after that starts with `code`: its index, or -1.
int first_frame_at(const Received& got, std::size_t from, int code) {
  for (std::size_t i = from; i < got.frames.size(); ++i)
    if (!got.frames[i].empty() && got.frames[i][0] == code) return int(i);
  return -1;
}

// Whether the identification went out first since frame `from`, the pacing's end next and the set
// last: empty when so, else the order seen.
QString order_not_identification_end_set(const Received& got, std::size_t from, int family) {
  const int asked_at = first_frame_at(got, from, 0x02);
  const int end_at = end_request_at(got, from, family);
  const int set_at = first_frame_at(got, from, 0x0B);
  if (asked_at >= 0 && end_at > asked_at && set_at > end_at) return {};
  return QStringLiteral("identification %1, end %2, set %3").arg(asked_at).arg(end_at).arg(set_at);
}

// The main window's whole title before any read, after a read of `family`, and what it adds while
// the interface may still pace.
const QString kTitleUnread = QStringLiteral("Qorvane-R Single Chamber Rate Responsive Pacemaker");
QString title_of(int family) {
  switch (family) {
    case 7: return QStringLiteral("Marvik N561+ Dual Chamber Pacemaker");
    // Its power-on set reads with ARC in a mode that does not take it: the screen notes it.
    case 12: return QStringLiteral("Marvik-DR Dual Chamber Rate Responsive Pacemaker  * (ARC off: not available in DDD)");
    case 28: return QStringLiteral("Marvik-DR+ Dual Chamber Rate Responsive Pacemaker");
  }
  return {};
}
const QString kMayPace =
    QStringLiteral(" - temporary pacing not ended: the interface may still pace at the temporary rate");
const QString kPacingQuestion = QStringLiteral(
    "Temporary pacing of this pacemaker (serial number %1) was not ended: it may still pace at the "
    "temporary rate. End temporary pacing now?");

// A program of its own (the child) reads the implant, starts pacing and is killed outright
// while the interface paces. Empty when it went so, else what went otherwise.
QString paced_and_killed(RunningSim& sim, const QString& data, int family) {
  QProcess child;
  if (!start_child_program(child, sim.device(), data, family, kSerial)) return "the child did not start";
  const QString said = next_line(child);
  child.kill();
  child.waitForFinished(kLoadedWaitMs);
  if (said != QStringLiteral("pacing")) return "the child said " + said;
  if (child.exitStatus() != QProcess::CrashExit) return "the child was not killed";
  if (!temp_pacing(sim)) return "the interface does not pace";
  return {};
}

// Starts pacing in the open window; `during` runs once from inside the keep-alive loop when the
// window shows pacing (Cancel offered) and the interface paces.
void program(RunningSim& sim, TempPacingWindow* t, const std::function<void()>& during) {
  QTimer poll;
  poll.setInterval(20);
  bool done = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done || t->end_pacing_button->text() != "Cancel" || !t->end_pacing_button->isEnabled()) return;
    done = true;
    poll.stop();
    if (temp_pacing(sim)) during();
  });
  poll.start();
  t->start_pacing_button->click();
  poll.stop();
}

// The child: the application against the interface PROGRAMMER_PORT names. It reads the implant,
// opens temporary pacing, presses Program and, once pacing is shown, says "pacing".
int run_child(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 4) return 2;
  const int family = std::atoi(argv[2]);
  const int serial = std::atoi(argv[3]);
  const auto say = [](const std::string& s) { std::cout << s << std::endl; };
  ProgrammerApp programmer([] { return std::vector<PortEntry>{}; });
  AnsweringBox box;
  box.answer("Interface not Found", {1});
  set_message_box(&box);
  MainWindow& w = programmer.window();
  ProgramState& st = programmer.state();
  programmer.start();
  if (!QTest::qWaitFor([&] { return st.link_seen && w.command_button(Ctl::interrogate_button)->isEnabled(); },
                       kLoadedWaitMs)) {
    say("no link");
    return 3;
  }
  QTest::mouseClick(w.command_button(Ctl::interrogate_button), Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return st.model_code == family && st.serial_no == serial && !st.command_running; },
                       kLoadedWaitMs)) {
    say("not read");
    return 3;
  }
  if (!AppOnSim::trigger_when_enabled(w.action(CommandStates::toolbar(8))) || !programmer.temp_pacing_window()) {
    say("no window");
    return 3;
  }
  TempPacingWindow* t = programmer.temp_pacing_window();
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (t->end_pacing_button->text() != "Cancel" || !t->end_pacing_button->isEnabled()) return;
    poll.stop();
    say("pacing");
  });
  poll.start();
  // Returns only when pacing ends: killed in here.
  t->start_pacing_button->click();
  say("pacing ended");
  return app.exec();
}

// The interface's own urgent key after the kill (`then`: before any read, after the read's
// question answered No, or while that question stands): the interface has put its set in, and
// the pacing's end follows it; the read after the set shows the implant with nothing owed.
// The window's own boxes: the read's question stands in its loop when the key goes.
void key_after_the_kill(RunningSim& sim, int family, const QString& then) {
  const QString implant = QStringLiteral("%1/%2").arg(id_of(family)).arg(kSerial);
  AppOnSim b(sim, /*real_boxes=*/true);
  QVERIFY(b.started());
  QCOMPARE(b.w().windowTitle(), kTitleUnread + kMayPace);
  MessageBoxWindow& boxes = b.app().message_box_window();
  const QString question = kPacingQuestion.arg(kSerial);
  // Every box shown, once each; the read's question is answered No, unless the key goes over it:
  // then Yes, once the end has gone out while it stood.
  std::size_t frames_from = received(sim.log_text()).frames.size();
  bool key_sent = false;
  // Over the question: once the key has gone, only the program ends it; a question still standing
  // long after is answered No by the test, late, and the row fails.
  QElapsedTimer since_key;
  bool answered_late = false;
  const bool over_question = then.endsWith(QStringLiteral("its question"));
  BoxesOnTimer clinician(boxes, [&](MessageBoxDialog* box, const QString& text) {
    if (text != question) {
      box->press_first();
    } else if (!over_question) {
      box->press_second();
    } else if (!key_sent) {
      key_sent = true;
      since_key.start();
      sim.command("urgent-key");
    } else if (end_request_since(sim, frames_from, family)) {
      // The end went out while the question stood: the clinician's Yes sends nothing more.
      box->press_first();
    } else if (since_key.elapsed() > kLoadedWaitMs) {
      answered_late = true;
      box->press_second();
    }
  });
  if (then.startsWith(QStringLiteral("read"))) {
    // The read's question stands in its loop under this wait until the program or the test ends it.
    QTimer::singleShot(0, &b.w(), [&b] { QTest::mouseClick(b.w().command_button(Ctl::interrogate_button), Qt::LeftButton); });
    QVERIFY(QTest::qWaitFor([&] { return clinician.shown().contains(question); }, kLoadedWaitMs));
    QVERIFY2(!answered_late, "the read's question stood long after the interface's set, and no end went out");
  }
  if (!over_question) {
    frames_from = received(sim.log_text()).frames.size();
    if (then.startsWith(QStringLiteral("read")))
      QVERIFY(QTest::qWaitFor([&] { return !boxes.visible() && !b.st().command_running; }, kLoadedWaitMs));
    QVERIFY(control(sim, "urgent-key"));
  }
  // The end of the pacing goes out, and the interface paces no more.
  QVERIFY(QTest::qWaitFor([&] { return end_request_since(sim, frames_from, family); }, kLoadedWaitMs));
  QVERIFY(QTest::qWaitFor(
      [&] { return !boxes.visible() && !b.st().command_running && !b.st().urgent_waits && b.st().serial_no == kSerial; },
      kLoadedWaitMs));
  clinician.stop();
  QVERIFY(b.settled());
  QVERIFY(!temp_pacing(sim));
  // One end, whatever the answer to the question given after it.
  const Received got = received(sim.log_text());
  const int end_at = end_request_at(got, frames_from, family);
  QCOMPARE(end_request_at(got, std::size_t(end_at + 1), family), -1);
  // Asked once at most, by the read before the key: the read after the set has nothing to ask.
  QCOMPARE(clinician.shown().count(question), then.startsWith(QStringLiteral("read")) ? 1 : 0);
  QVERIFY2(!b.w().windowTitle().contains(kMayPace), qPrintable(b.w().windowTitle()));
  QVERIFY(owed_files().isEmpty());
  QCOMPARE(entries_by_implant(QStringLiteral("Temporary Programming End")), (std::map<QString, int>{{implant, 1}}));
}

}  // namespace

class OwedTempPacingTest : public QObject {
  Q_OBJECT

 private slots:
  // A single chamber family (end code 26), a dual chamber one (end code 29), a plus family.
  void pacingOutlivesAKill_data() {
    QTest::addColumn<int>("family");
    for (int family : {12, 7, 21}) QTest::addRow("%d", family) << family;
  }
  void pacingOutlivesAKill() {
    QFETCH(int, family);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    RunningSim sim(options_for(family, kSerial), false);
    QVERIFY(sim.opened());

    QProcess child;
    const auto end_child = qScopeGuard([&child] {
      if (child.state() == QProcess::NotRunning) return;
      child.kill();
      child.waitForFinished(kLoadedWaitMs);
    });
    QVERIFY(start_child_program(child, sim.device(), data.path(), family, kSerial));
    QCOMPARE(next_line(child), QStringLiteral("pacing"));
    QVERIFY(temp_pacing(sim));
    const QString file = QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(kSerial);
    QCOMPARE(owed_files(), QStringList{file});

    child.kill();
    QVERIFY(child.waitForFinished(kLoadedWaitMs));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // Nothing ended it: the interface paces on, and the file says so.
    QVERIFY(temp_pacing(sim));
    QCOMPARE(owed_files(), QStringList{file});
    const OwedFile kept = read_owed(file);
    QVERIFY(kept.whole);
    QCOMPARE(kept.id, id_of(family));
    QCOMPARE(kept.serial, kSerial);
    QVERIFY(kept.pacing);
    QVERIFY(!kept.end);
    QVERIFY(kept.urgent.isEmpty());

    // A program started later on the same data folder reads the implant: the box, then the end.
    AppOnSim b(sim);
    QVERIFY(b.started());
    const std::size_t boxes_before = b.box.asked.size();
    b.box.answer("was not ended: it may still pace", {1});
    const std::size_t frames_before = received(sim.log_text()).frames.size();
    QVERIFY(b.interrogate(family, kSerial));
    QVERIFY(b.settled());
    QCOMPARE(box_texts(b).mid(int(boxes_before)),
             QStringList{QStringLiteral("Temporary pacing of this pacemaker (serial number %1) was not ended: it "
                                        "may still pace at the temporary rate. End temporary pacing now?")
                             .arg(kSerial)});
    QCOMPARE(b.box.asked.back().button1, std::string("Yes"));
    QCOMPARE(b.box.asked.back().button2, std::string("No"));
    QVERIFY(end_request_since(sim, frames_before, family));
    QVERIFY(!temp_pacing(sim));
    QVERIFY(!b.st().temp_end_outstanding);
    QVERIFY(owed_files().isEmpty());
  }

  // Pacing left running by a killed program, then in a program started afterwards: Urgent before
  // any read (the end goes out before the set; refused, the set still goes and the read asks),
  // the read's question answered No then a close, a close before any read (the end goes out;
  // refused, the close says so). Oracles: the frames in order, the interface's pacing, the
  // implant's image, the whole title and box texts, the logs and the Owed folder.
  void pacingLeftByAKill_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("then");
    for (int family : {12, 7, 28})
      for (const char* then : {"urgent", "urgent, end refused", "urgent, identification lost",
                               "urgent, its usual log another's", "read, No, close", "close", "close, end refused"})
        // Family 28's read keeps no command log named by the serial number to stand in the way.
        if (family != 28 || !QString(then).endsWith(QStringLiteral("another's")))
          QTest::addRow("%d, %s", family, then) << family << QString(then);
    // The interface's own urgent key: before any read, after a read whose question was answered
    // No, and while that question still stands.
    for (int family : {5, 12, 24, 28})
      for (const char* then : {"key", "read, No, key", "read, key over its question"})
        QTest::addRow("%d, %s", family, then) << family << QString(then);
  }
  void pacingLeftByAKill() {
    QFETCH(int, family);
    QFETCH(QString, then);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    RunningSim sim(options_for(family, kSerial), false);
    QVERIFY(sim.opened());
    const QString killed = paced_and_killed(sim, data.path(), family);
    QVERIFY2(killed.isEmpty(), qPrintable(killed));
    const bool foreign_log = then.endsWith(QStringLiteral("another's"));
    if (foreign_log) {
      // The usual command log now names another pacemaker, this one's kept beside it: the
      // program started next tells so the first time it files an entry of this implant, here
      // the end of its pacing inside the urgent call, whose reply follows at once.
      QDirIterator it(log_root(), {QStringLiteral("%1.iex").arg(kSerial)}, QDir::Files, QDirIterator::Subdirectories);
      QVERIFY(it.hasNext());
      const QString usual = it.next();
      QString beside = usual;
      beside.replace(QStringLiteral(".iex"), QStringLiteral("-%1.iex").arg(family));
      QVERIFY(QFile::rename(usual, beside));
      QFile other(usual);
      QVERIFY(other.open(QIODevice::WriteOnly));
      const char header[] = {char(id_of(family) == 1 ? 2 : 1), char(kSerial / 256), char(kSerial % 256)};
      QCOMPARE(other.write(header, sizeof header), qint64(sizeof header));
    }
    const QString file = QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(kSerial);
    const std::vector<int> power_on = power_on_of(family, kSerial);
    const QString implant = QStringLiteral("%1/%2").arg(id_of(family)).arg(kSerial);

    if (then.endsWith(QStringLiteral("key")) || then.endsWith(QStringLiteral("its question"))) {
      key_after_the_kill(sim, family, then);
      return;
    }

    // What the billboard showed while each box was asked (it outlives the program's close).
    QStringList billboard_at_boxes;
    AppOnSim b(sim);
    b.box.answer("save parameters", {2});
    b.box.answer("was not ended: it may still pace", {2});
    QVERIFY(b.started());
    // Nothing read yet, and the interface may pace: the title says so.
    QCOMPARE(b.w().windowTitle(), kTitleUnread + kMayPace);
    const bool refused = then.endsWith(QStringLiteral("end refused"));
    if (refused) QVERIFY(control(sim, "refuse-next " + std::to_string(end_code_of(family))));
    const std::size_t boxes_from = b.box.asked.size();
    // Boxes asked while an exchange or an urgent call ran (the real box would switch the receive
    // event on inside its wait, and the stream handler would take the reply).
    QStringList asked_inside;
    b.box.on_ask = [&](const MessageRequest& r) {
      const bool inside = b.st().command_running || b.st().urgent_waits;
      if (inside) asked_inside << QString::fromStdString(r.text);
      // The files' notice comes after the urgent call (its box takes the billboard away).
      if (inside || r.text.find("kept beside it") == std::string::npos)
        billboard_at_boxes << (b.app().billboard().isVisible() ? b.app().billboard().text() : QString());
    };
    std::size_t frames_from = received(sim.log_text()).frames.size();

    if (then.endsWith(QStringLiteral("identification lost"))) {
      // Nobody named under the wand: the pacing runs in the interface all the same, and its end
      // goes out before the unaddressed set.
      QVERIFY(control(sim, "drop-reply-to 2"));
      QVERIFY(b.toolbar(12));
      QVERIFY(QTest::qWaitFor([&] { return first_frame_at(received(sim.log_text()), frames_from, 0x0B) >= 0; },
                              kLoadedWaitMs));
      QVERIFY(sim_caught_up(sim));
      const QString order = order_not_identification_end_set(received(sim.log_text()), frames_from, family);
      QVERIFY2(order.isEmpty(), qPrintable(order));
      QVERIFY(!temp_pacing(sim));
      return;
    }
    if (then.startsWith(QStringLiteral("urgent"))) {
      QVERIFY(b.toolbar(12));
      QVERIFY(QTest::qWaitFor([&] { return !b.st().command_running && !b.st().urgent_waits && b.st().serial_no == kSerial; },
                              kLoadedWaitMs));
      QVERIFY(b.settled());
      // Asked which implant is under the wand, its pacing ended, then the set.
      const QString order = order_not_identification_end_set(received(sim.log_text()), frames_from, family);
      QVERIFY2(order.isEmpty(), qPrintable(order));
      QCOMPARE(sim_image(sim), power_on);
      QCOMPARE(temp_pacing(sim), refused);
      QCOMPARE(entries_by_implant(QStringLiteral("Urgent Programming OK")), (std::map<QString, int>{{implant, 1}}));
      if (refused) {
        // The read after the set asks; No keeps the pacing owed, and the title says so.
        QCOMPARE(box_texts(b).mid(int(boxes_from)), QStringList{kPacingQuestion.arg(kSerial)});
        QCOMPARE(b.w().windowTitle(), title_of(family) + kMayPace);
        QCOMPARE(owed_files(), QStringList{file});
        QVERIFY(entries_by_implant(QStringLiteral("Temporary Programming End")).empty());
      } else {
        if (foreign_log) {
          // The files' notice, told once the urgent call has ended, never inside it.
          QVERIFY(QTest::qWaitFor([&] { return !box_texts(b).mid(int(boxes_from)).isEmpty(); }, kLoadedWaitMs));
          const QStringList boxes = box_texts(b).mid(int(boxes_from));
          QCOMPARE(boxes.size(), 1);
          QVERIFY2(boxes[0].contains(QStringLiteral("kept beside it")), qPrintable(boxes[0]));
          QVERIFY2(asked_inside.isEmpty(), qPrintable(asked_inside.join(" | ")));
        } else {
          QCOMPARE(box_texts(b).mid(int(boxes_from)), QStringList{});
        }
        QCOMPARE(b.w().windowTitle(), title_of(family));
        QVERIFY(owed_files().isEmpty());
        QCOMPARE(entries_by_implant(QStringLiteral("Temporary Programming End")), (std::map<QString, int>{{implant, 1}}));
      }
      // The urgent call's result is never on the billboard while a box of its own waits.
      QVERIFY2(!billboard_at_boxes.contains(QStringLiteral("Urgent Programming OK")), qPrintable(billboard_at_boxes.join(" | ")));
      return;
    }

    if (then.startsWith(QStringLiteral("read"))) {
      QVERIFY(b.interrogate(family, kSerial));
      QVERIFY(b.settled());
      QCOMPARE(box_texts(b).mid(int(boxes_from)), QStringList{kPacingQuestion.arg(kSerial)});
      QCOMPARE(end_request_at(received(sim.log_text()), frames_from, family), -1);
      QVERIFY(temp_pacing(sim));
      QCOMPARE(b.w().windowTitle(), title_of(family) + kMayPace);
      frames_from = received(sim.log_text()).frames.size();
    }
    // The close: the end goes out first, to the implant the interface names under the wand.
    const std::size_t close_boxes_from = b.box.asked.size();
    QSignalSpy closed(&b.w(), &MainWindow::closed);
    b.w().close();
    QVERIFY(QTest::qWaitFor([&] { return closed.count() == 1; }, kLoadedWaitMs));
    QVERIFY(sim_caught_up(sim));
    const Received got = received(sim.log_text());
    const int asked_at = first_frame_at(got, frames_from, 0x02);
    const int end_at = end_request_at(got, frames_from, family);
    QVERIFY2(asked_at >= 0 && end_at > asked_at,
             qPrintable(QStringLiteral("identification %1, end %2").arg(asked_at).arg(end_at)));
    QCOMPARE(temp_pacing(sim), refused);
    const QStringList told = box_texts(b).mid(int(close_boxes_from));
    if (refused) {
      QCOMPARE(told.value(told.size() - 1),
               QStringLiteral("Still owed, kept on disk until settled:\n"
                              "- serial number %1 (identification byte %2): the end of its "
                              "temporary pacing, which may still run, settled when it takes its end")
                   .arg(kSerial)
                   .arg(id_of(family)));
      QCOMPARE(owed_files(), QStringList{file});
    } else {
      QVERIFY2(told.filter(QStringLiteral("temporary pacing")).isEmpty(), qPrintable(told.join(" | ")));
      QVERIFY(owed_files().isEmpty());
      QCOMPARE(entries_by_implant(QStringLiteral("Temporary Programming End")), (std::map<QString, int>{{implant, 1}}));
    }
  }

  // The interface's own urgent key after the kill, the program having heard it: the interface is
  // unplugged right after the question which implant is under the wand that comes before the
  // pacing's end, so no end can go out. Plugged back in, the link-lost box's Retry finds it: the
  // end goes out then, the interface paces no more, and the pacing is owed no more.
  void pacingEndsOnceTheLinkIsBackAfterTheKey_data() {
    QTest::addColumn<int>("family");
    for (int family : {12, 7}) QTest::addRow("%d", family) << family;
  }
  void pacingEndsOnceTheLinkIsBackAfterTheKey() {
    QFETCH(int, family);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    // The interface keeps one name while it is unplugged and plugged back in.
    sim::Options o = options_for(family, kSerial);
    o.link_path = data.path().toStdString() + "/interface";
    RunningSim sim(o, false);
    QVERIFY(sim.opened());
    const QString killed = paced_and_killed(sim, data.path(), family);
    QVERIFY2(killed.isEmpty(), qPrintable(killed));

    AppOnSim a(sim);
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(o.link_path));
    QVERIFY(a.started());
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    const std::string link_lost = "Interface connection lost";
    a.box.answer(link_lost, {1});
    int lost_boxes = 0;
    std::size_t frames_from = 0;
    bool paced_unended_at_box = false;
    a.box.on_ask = [&](const MessageRequest& r) {
      if (r.text.find(link_lost) == std::string::npos) return;
      if (++lost_boxes == 1) paced_unended_at_box = !end_request_since(sim, frames_from, family) && temp_pacing(sim);
      QVERIFY(control(sim, "reappear"));
    };
    frames_from = received(sim.log_text()).frames.size();
    QVERIFY(control(sim, "vanish-after 2"));
    QVERIFY(control(sim, "urgent-key"));
    QTRY_VERIFY_WITH_TIMEOUT(lost_boxes == 1 && !a.st().command_running, kLoadedWaitMs);
    QVERIFY(paced_unended_at_box);
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && !a.st().urgent_waits; }, kLoadedWaitMs));
    QVERIFY(a.settled());

    QVERIFY2(!temp_pacing(sim), "the interface is back, and paces on over the urgent set");
    QVERIFY(end_request_since(sim, frames_from, family));
    QCOMPARE(lost_boxes, 1);
    // The pacing owes nothing more; the set itself stays owed to the read that says who took it.
    QVERIFY2(!owed_files().contains(QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(kSerial)),
             qPrintable(owed_files().join(' ')));
  }

  // "No" keeps it owed: the temporary pacing window offers its end (Cancel), and Urgent sends that
  // end before its set; either clears it, and a program started afterwards asks nothing. The file
  // is one a program before left, as the test writes it from the layout.
  void noKeepsItOwedUntilAnEnd_data() {
    QTest::addColumn<bool>("by_urgent");
    QTest::newRow("the window's Cancel") << false;
    QTest::newRow("Urgent") << true;
  }
  void noKeepsItOwedUntilAnEnd() {
    QFETCH(bool, by_urgent);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    RunningSim sim(options_for(12, kSerial), false);
    QVERIFY(sim.opened());
    QVERIFY(QDir().mkpath(owed_folder_path()));
    {
      QFile f(owed_folder_path() + QStringLiteral("/12-4660.owe"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("OWED", 4) +
              QByteArray::fromHex("02" "01" "0c" "3412" "00" "0000" "0000" "0000" "0000" "01" "0000"));
    }
    {
      AppOnSim b(sim);
      QVERIFY(b.started());
      b.box.answer("was not ended: it may still pace", {2});
      const std::size_t frames_before = received(sim.log_text()).frames.size();
      QVERIFY(b.interrogate(12, kSerial));
      QVERIFY(b.settled());
      QCOMPARE(b.asked("was not ended: it may still pace"), 1);
      QVERIFY(!end_request_since(sim, frames_before, 12));
      QVERIFY(b.st().temp_end_outstanding);
      QCOMPARE(owed_files(), QStringList{QStringLiteral("12-4660.owe")});
      const std::size_t frames_read = received(sim.log_text()).frames.size();
      if (by_urgent) {
        QVERIFY(b.toolbar(12));
        QVERIFY(QTest::qWaitFor([&] { return !b.st().command_running && !b.st().urgent_waits; }, kLoadedWaitMs));
      } else {
        QVERIFY(b.toolbar(8));
        TempPacingWindow* t = b.app().temp_pacing_window();
        QVERIFY(t);
        QCOMPARE(t->end_pacing_button->text(), QString("Cancel"));
        t->end_pacing_button->click();
        QVERIFY(QTest::qWaitFor([&] { return !b.st().command_running; }, kLoadedWaitMs));
      }
      QVERIFY(b.settled());
      // The end request, and with Urgent before its set (request 11).
      const Received got = received(sim.log_text());
      std::size_t end_at = 0, urgent_at = 0;
      for (std::size_t i = frames_read; i < got.frames.size(); ++i) {
        const std::vector<int>& f = got.frames[i];
        if (!end_at && f.size() >= 3 && f[0] == 26 && f[1] == 3 && f[2] == 12) end_at = i + 1;
        if (!urgent_at && !f.empty() && f[0] == 11) urgent_at = i + 1;
      }
      QVERIFY(end_at > 0);
      if (by_urgent) {
        QVERIFY(urgent_at > end_at);
      }
      QVERIFY(!b.st().temp_end_outstanding);
      QVERIFY(owed_files().isEmpty());
    }
    AppOnSim c(sim);
    QVERIFY(c.started());
    QVERIFY(c.interrogate(12, kSerial));
    QCOMPARE(c.asked("may still pace"), 0);
  }

  // Its end refused in the window and again as the program closes: the close names the implant
  // whose pacing may still run, and the file stays for the next read.
  void theCloseNamesPacingStillOwed() {
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    AppOnSim a(12, kSerial);
    a.box.answer("save parameters", {2});
    a.box.answer("Temporary programming Error", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(12, kSerial));
    QVERIFY(a.toolbar(8));
    TempPacingWindow* t = a.app().temp_pacing_window();
    QVERIFY(t);
    program(a.sim(), t, [&] {
      QVERIFY(control(a.sim(), "refuse-next 26"));
      t->end_pacing_button->click();
    });
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(temp_pacing(a.sim()));
    QCOMPARE(t->end_pacing_button->text(), QString("Cancel"));
    QVERIFY(control(a.sim(), "refuse-next 26"));
    QSignalSpy closed(&a.w(), &MainWindow::closed);
    const std::size_t boxes_before = a.box.asked.size();
    a.w().close();
    QVERIFY(QTest::qWaitFor([&] { return closed.count() == 1; }, kLoadedWaitMs));
    QVERIFY(temp_pacing(a.sim()));
    const QStringList told = box_texts(a).mid(int(boxes_before));
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.back(), QStringLiteral("Still owed, kept on disk until settled:\n"
                                         "- serial number 4660 (identification byte 12): the end of its "
                                         "temporary pacing, which may still run, settled when it takes "
                                         "its end"));
    QCOMPARE(owed_files(), QStringList{QStringLiteral("12-4660.owe")});
    QVERIFY(read_owed(QStringLiteral("12-4660.owe")).pacing);
  }

  // Ended within the program's own run: owed on disk while it paces, nothing owed after.
  void endedInTheRunLeavesNothingOwed_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("by_urgent");
    for (int family : {12, 7})
      for (bool urgent : {false, true})
        QTest::addRow("%d by %s", family, urgent ? "Urgent" : "the window") << family << urgent;
  }
  void endedInTheRunLeavesNothingOwed() {
    QFETCH(int, family);
    QFETCH(bool, by_urgent);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    AppOnSim a(family, kSerial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, kSerial));
    QVERIFY(a.toolbar(8));
    TempPacingWindow* t = a.app().temp_pacing_window();
    QVERIFY(t);
    QStringList while_pacing;
    const std::size_t frames_before = received(a.sim().log_text()).frames.size();
    program(a.sim(), t, [&] {
      while_pacing = owed_files();
      if (by_urgent)
        a.w().action(CommandStates::toolbar(12))->trigger();
      else
        t->end_pacing_button->click();
    });
    const QString file = QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(kSerial);
    QCOMPARE(while_pacing, QStringList{file});
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && !a.st().urgent_waits; }, kLoadedWaitMs));
    QVERIFY(a.settled());
    QVERIFY(end_request_since(a.sim(), frames_before, family));
    QVERIFY(!temp_pacing(a.sim()));
    QVERIFY(!a.st().temp_end_outstanding);
    QVERIFY(owed_files().isEmpty());
  }
};

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return run_child(argc, argv);
  QApplication app(argc, argv);
  OwedTempPacingTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "qtest_owed_temp_pacing_sim.moc"
