// An End a threshold test owes from before an urgent set never gives back what the urgent set
// wrote, through the real window against the simulated interface:
//   {the toolbar's Urgent, the interface's own urgent key, that key while the program is down
//    after a kill, the toolbar's Urgent with its reply lost (End pressed after the read, or
//    before any read: then nothing goes out, and the read after it settles the End), the
//    interface's key with the read it starts unanswered or damaged (End before any read), the
//    interface's key while the interface is unplugged (End before any read once it is back), and
//    the interface unplugged with no key pressed}
//   x {the amplitude tested at the urgent set's value, the rate tested at it, the rate tested at
//      another value}
//   x families {5, 7, 8, 10 (the steps program the implant); 12, 28 (the interface runs the test)}
// The implant is first programmed away from its urgent set (amplitude and rate), the test takes
// one step with the row's value, the urgent set comes, the implant is read and the clinician
// presses End as a read that owes an End asks (or, with the urgent set's reply lost, first before
// any read: the implant may hold the urgent set or the test's value, and only a read says which). The urgent set must stand: the implant holds its
// power-on set at the end, no programming went out after it, the interface's own test has
// ended, and nothing is owed. And the counter-case: a kill and a start with no urgent set
// between, the test's value equal to the urgent set's: the End still gives it back.
// And a program started again on records of an earlier layout (1, 2, 3) while the interface's own
// test runs: the interface's urgent key, pressed while the read's box about the test stands, puts
// its set in, and the program ends the interface's test as it does with a record of the current
// layout. And the interface unplugged on the question asked before the interface's end, after its
// key, or as its answer arrives (the end then cannot be written): once it is found again (the
// link-lost box's Retry, or a later read's), its test ends. And
// the same test left running while another implant was read after the start: the
// toolbar's Urgent (the implant read named before it, or nobody) or the interface's key ends the
// interface's test all the same, and the tested implant's End stays owed. And the interface's
// key while the close's question "Do you want to save parameters ?" stands over an End owed (the
// test started in this run, the wand moved and the close's End not taken there; or a program
// killed inside the test and another implant read by the next), families 12, 25, 28 and 7 as a
// neighbour: the interface's test ends while the question stands, the urgent set stands alone;
// the same under the question a refusal asks inside Program (the wand moved), the key's result
// come back with that refusal, families 12, 25, 28.
// Oracles: the simulator's image of the implant and its test state, the frames it received, the
// Owed folder by the test's own reader, the implant's command log by the test's own reader and the
// whole texts of the boxes.

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "app_on_sim.h"
#include "boxes_on_timer.h"
#include "child_program.h"
#include "command_log_file.h"
#include "common/families.h"
#include "link/ui/message_box_window.h"
#include "owed_end_child.h"
#include "owed_files.h"
#include "owed_texts.h"
#include "picker_steps.h"
#include "threshold/ui/threshold_window.h"
#include "urgent_checks.h"

using namespace e2e;

namespace {

// nothing_while_down: the program killed and started again with no urgent set meanwhile: the
// test's value equal to an urgent set's is the test's all the same, and End gives it back.
// toolbar_reply_lost_end_first: End pressed before the read, while the urgent set's box has left
// the implant's values unknown. key_read_dropped, key_read_damaged: the interface's key, the read
// it starts unanswered or answered with a damaged reply (Cancel on its box), then End before any
// read. key_while_unplugged: the interface unplugged during the test (End meets the lost link),
// its key pressed with no program to hear it, the interface found again by the link-lost box's
// Retry, then End before any read. nothing_while_unplugged: the same with no key: the read
// finds the test's values, and End gives back the values from before the test.
enum class Path {
  toolbar,
  interface_key,
  key_while_down,
  toolbar_reply_lost,
  toolbar_reply_lost_end_first,
  nothing_while_down,
  key_read_dropped,
  key_read_damaged,
  key_while_unplugged,
  nothing_while_unplugged
};
enum class Tested { amplitude_at_urgent, rate_at_urgent, rate_at_another };

const char* name_of(Path p) {
  switch (p) {
    case Path::toolbar: return "the toolbar's Urgent";
    case Path::interface_key: return "the interface's key";
    case Path::key_while_down: return "the key while down after a kill";
    case Path::toolbar_reply_lost: return "the toolbar's Urgent, its reply lost";
    case Path::toolbar_reply_lost_end_first: return "the toolbar's Urgent, its reply lost, End before a read";
    case Path::nothing_while_down: return "no urgent set, a kill";
    case Path::key_read_dropped: return "the interface's key, its read unanswered, End before a read";
    case Path::key_read_damaged: return "the interface's key, its read damaged, End before a read";
    case Path::key_while_unplugged: return "the interface's key while it is unplugged, End before a read";
    case Path::nothing_while_unplugged: return "no urgent set, unplugged, End before a read";
  }
  return "";
}

const char* name_of(Tested t) {
  switch (t) {
    case Tested::amplitude_at_urgent: return "amplitude tested at the urgent value";
    case Tested::rate_at_urgent: return "rate tested at the urgent value";
    case Tested::rate_at_another: return "rate tested at another value";
  }
  return "";
}

// The read the interface's key starts lost, and End pressed before any other read.
bool key_read_lost(Path p) { return p == Path::key_read_dropped || p == Path::key_read_damaged; }
// End pressed while no read has said whether the implant holds the urgent set.
bool unplugged_path(Path p) { return p == Path::key_while_unplugged || p == Path::nothing_while_unplugged; }
bool end_before_read(Path p) { return p == Path::toolbar_reply_lost_end_first || key_read_lost(p) || unplugged_path(p); }

int serial_of(int family) { return family == 10 ? 41500 : 4660; }
int id_of(int family) {
  if (family == 6) return 26;
  return family == 5 || family == 10 ? 6 : family;
}
bool programs(int family) { return is_dual_family(family); }
// The Owed folder's file of the implant `family`, `serial`.
QString owed_file_of(int family, int serial) { return QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(serial); }

const QString kRead = QStringLiteral("Interrogation OK");
const QString kUrgentOk = QStringLiteral("Urgent Programming OK");
const QString kUrgentUnknown = QStringLiteral("Urgent Programming outcome unknown");
const QString kNotIdentified = QStringLiteral("Urgent set not identified when sent");
const QString kReplaced = QStringLiteral("Threshold Test replaced by Urgent");
const QString kEndedForUrgent = QStringLiteral("Threshold Test ended for Urgent");
const QString kValuesGone = QStringLiteral("Threshold Test values no longer held");
const QString kEndOk = QStringLiteral("Threshold End OK");
const QString kEndNotSent = QStringLiteral("Threshold End not sent");
const QString kProgrammed = QStringLiteral("Programming OK");
const QString kConfirmed = QStringLiteral("Taker confirmed by the clinician");
// The read's question whether this implant took a set no reply named the taker of.
const std::string kTakerAsked = "No read has confirmed which pacemaker took what was sent here:";
// The boxes of a read whose reply did not come, or came damaged.
const std::string kReadUnanswered = "Telemetry Error";
const std::string kReadDamaged = "Interrogation Error";
const QString kUnknownBox = QStringLiteral(
    "Urgent Programming Error\nNo whole answer came back: the pacemaker may hold the urgent "
    "programming values.\nInterrogate to read what it holds.");

// The picker of one of the kinds that shows now, once one does.
pickers::PickerWindow* shown_picker(pickers::PickerWindows& set, std::initializer_list<pickers::PickerKind> kinds) {
  pickers::PickerWindow* shown = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (pickers::PickerKind k : kinds)
          if (auto* w = set.window(k); w && w->isVisible()) shown = w;
        return shown != nullptr;
      },
      kLoadedWaitMs);
  return shown;
}

// In the picker shown, the first visible value whose leading number `reads` accepts, clicked;
// that number, "" when none.
QString click_value(pickers::PickerWindow* p, const std::function<bool(const QString&)>& reads) {
  if (!p) return {};
  for (int i = 0; i < p->button_count(); ++i) {
    FlatButton* b = p->button(i);
    const QString n = b ? leading_number(b->caption()) : QString();
    if (b && b->isVisible() && !n.isEmpty() && reads(n)) {
      QTest::mouseClick(b, Qt::LeftButton);
      return n;
    }
  }
  return {};
}

const auto kAmplitudePickers = {pickers::PickerKind::Fam};
const auto kRatePickers = {pickers::PickerKind::Frt, pickers::PickerKind::Frtms};

// The threshold row's value set as the row `tested` asks: the urgent set's amplitude or rate
// (`urgent_amp`, `urgent_rate`), or a rate that is neither that nor `programmed_rate`. The number
// chosen; "" when the row offered none.
QString set_row(pickers::PickerWindows& set, ThresholdWindow* t, Tested tested, const QString& urgent_amp,
                const QString& urgent_rate, const QString& programmed_rate) {
  if (tested == Tested::amplitude_at_urgent) {
    QTest::mouseClick(t->flat(ThrCtl::amplitude_row), Qt::LeftButton, {}, QPoint(5, 5));
    return click_value(shown_picker(set, kAmplitudePickers), [&](const QString& n) { return n == urgent_amp; });
  }
  QTest::mouseClick(t->flat(ThrCtl::rate_row), Qt::LeftButton, {}, QPoint(5, 5));
  return click_value(shown_picker(set, kRatePickers), [&](const QString& n) {
    if (tested == Tested::rate_at_urgent) return n == urgent_rate;
    return n != urgent_rate && n != programmed_rate;
  });
}

Tested tested_of(const QString& s) {
  if (s == QStringLiteral("amplitude")) return Tested::amplitude_at_urgent;
  if (s == QStringLiteral("rate")) return Tested::rate_at_urgent;
  return Tested::rate_at_another;
}
QString code_of(Tested t) {
  switch (t) {
    case Tested::amplitude_at_urgent: return QStringLiteral("amplitude");
    case Tested::rate_at_urgent: return QStringLiteral("rate");
    case Tested::rate_at_another: return QStringLiteral("another");
  }
  return {};
}

// The program a row kills: started with --child TESTED URGENT_AMP URGENT_RATE PROGRAMMED_RATE
// FAMILY SERIAL, it reads the implant, opens the threshold test, sets the row as the parent's
// row asks (TESTED "none": leaves it), takes one step, says "stepped" and waits to be killed.
int run_stepping_child(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 8) return 2;
  const Tested tested = tested_of(QString::fromLatin1(argv[2]));
  const QString urgent_amp = QString::fromLatin1(argv[3]), urgent_rate = QString::fromLatin1(argv[4]);
  const QString programmed_rate = QString::fromLatin1(argv[5]);
  const int family = std::atoi(argv[6]), serial = std::atoi(argv[7]);
  const auto say = [](const std::string& s) { std::cout << s << std::endl; };
  const auto fail = [&say](const std::string& why) {
    say(why);
    return 3;
  };
  ProgrammerApp programmer([] { return std::vector<PortEntry>{}; });
  AnsweringBox box;
  box.answer("Interface not Found", {1});
  set_message_box(&box);
  ProgramState& st = programmer.state();
  if (const std::string why = child_started_and_read(programmer, family, serial); !why.empty()) return fail(why);
  if (!AppOnSim::trigger_when_enabled(programmer.window().action(CommandStates::toolbar(9)))) return fail("no test");
  ThresholdWindow* t = programmer.threshold_window();
  if (!t) return fail("no test window");
  if (argv[2] != std::string("none") &&
      set_row(programmer.pickers(), t, tested, urgent_amp, urgent_rate, programmed_rate).isEmpty())
    return fail("no row value");
  t->push(ThrCtl::start_button)->click();
  if (!QTest::qWaitFor([&] { return !st.command_running && st.thr_end_outstanding; }, kLoadedWaitMs))
    return fail("no step");
  say("stepped");
  return app.exec();
}

QStringList boxes_since(const AppOnSim& a, std::size_t from) {
  QStringList out;
  for (std::size_t i = from; i < a.box.asked.size(); ++i)
    if (!a.box.asked[i].about_closing) out << QString::fromStdString(a.box.asked[i].text);
  return out;
}

bool idle(AppOnSim& a) {
  return QTest::qWaitFor([&] { return !a.st().command_running && !a.st().urgent_waits; }, kLoadedWaitMs);
}

bool client_left(RunningSim& sim, int left) {
  return QTest::qWaitFor([&] { return count_of(sim.log_text(), "the client closed the device") >= left; },
                         kLoadedWaitMs);
}

int frames_since(RunningSim& sim, std::size_t from, int code) {
  const Received got = received(sim.log_text());
  int n = 0;
  for (std::size_t i = from; i < got.frames.size(); ++i) n += !got.frames[i].empty() && got.frames[i][0] == code;
  return n;
}

// What the implant's log gains from the urgent set on: the urgent set's entries, the read's, and
// the End's where one was still owed.
QStringList entries_expected(Path path, bool dual) {
  QStringList out;
  switch (path) {
    case Path::toolbar:
      // Named before and after the set: filed at once, its End replaced (5..8, 10) or the
      // interface's test ended before it.
      out << (dual ? kReplaced : kEndedForUrgent) << kUrgentOk << kRead;
      break;
    case Path::interface_key:
      // The read that follows the interface's set with nothing between finds its values, and
      // files it.
      if (!dual) out << kEndedForUrgent;
      out << kRead;
      if (dual) out << kValuesGone;
      out << kNotIdentified << kUrgentOk;
      break;
    case Path::key_while_down:
      // No program heard it: the read after the start finds the urgent set's values. The
      // interface's test is ended by its End, as the read asks.
      out << kRead << (dual ? kValuesGone : kEndOk);
      break;
    case Path::toolbar_reply_lost:
    case Path::toolbar_reply_lost_end_first:
      // The End before the read sent nothing and wrote nothing.
      if (!dual) out << kEndedForUrgent;
      out << kUrgentUnknown << kRead;
      if (dual) out << kValuesGone;
      break;
    case Path::key_read_dropped:
    case Path::key_read_damaged:
      // The End before a read sent nothing and wrote nothing; the read finds the urgent set's
      // values, and the clinician says this implant took the set no reply named the taker of.
      out << kRead << kValuesGone << kConfirmed << kUrgentOk;
      break;
    case Path::key_while_unplugged:
      // The End that met the lost link wrote that it went nowhere; the End before a read sent
      // nothing and wrote nothing; the read finds the urgent set's values.
      out << kEndNotSent << kRead << kValuesGone;
      break;
    case Path::nothing_while_unplugged:
      // The read says the test was not ended; End gives back what it left, and reads.
      out << kEndNotSent << kRead << kEndOk << kRead;
      break;
    case Path::nothing_while_down:
      // The read says the test was not ended; End gives back what it left (and reads on 5..8, 10).
      out << kRead << kEndOk;
      if (dual) out << kRead;
      break;
  }
  return out;
}

// The record of the End the interface's test owes `id`/`serial`, in the layout of version 3 as
// that version wrote it: "OWED", 3, the implant (named, identification byte, serial), the End flag,
// the four values before the test (A pulse width, A sensitivity, V pulse width, V sensitivity; 4
// bytes each, signed) and for each the lowest and highest value the test may have left (4 bytes
// each; none: the lowest above the highest), the pacing byte and no urgent entry.
QByteArray version3_record(int id, int serial) {
  QByteArray b("OWED", 4);
  const auto u8 = [&](int v) { b.append(char(v & 0xFF)); };
  const auto i32 = [&](int v) {
    for (int k = 0; k < 4; ++k) u8(int((quint32(v) >> (8 * k)) & 0xFF));
  };
  u8(3);
  u8(1);
  u8(id);
  u8(serial);
  u8(serial >> 8);
  u8(1);
  for (int k = 0; k < 4; ++k) i32(3);
  for (int k = 0; k < 4; ++k) {
    i32(1);
    i32(0);
  }
  u8(0);
  u8(0);
  u8(0);
  return b;
}

// A program of its own starts on the implant, takes one threshold step and is killed inside the
// test: the interface's test (where the interface runs it) runs on, and the End is owed on disk.
void kill_a_program_inside_its_test(RunningSim& sim, const QString& data, int family, int serial,
                                    const QString& owed_file) {
  QProcess child;
  const auto end_child = qScopeGuard([&child] {
    if (child.state() == QProcess::NotRunning) return;
    child.kill();
    child.waitForFinished(kLoadedWaitMs);
  });
  QVERIFY(start_child_program(child, sim.device(), data, family, serial,
                              {QStringLiteral("none"), QString(), QString(), QString()}));
  QCOMPARE(next_line(child), QStringLiteral("stepped"));
  QCOMPARE(in_threshold_test(sim), !programs(family));
  child.kill();
  QVERIFY(child.waitForFinished(kLoadedWaitMs));
  QVERIFY(client_left(sim, 1));
  QVERIFY(owed_folder().count(owed_file) == 1);
}

const QString kSaveAsked = QStringLiteral("Do you want to save parameters ?");

// The interface's end of its threshold test, received at frame `from` or after.
bool interface_end_since(RunningSim& sim, std::size_t from) {
  const Received got = received(sim.log_text());
  const std::vector<int> end_frame{0x06, 0x03, 0x0D, 0x10, 0x00};
  for (std::size_t i = from; i < got.frames.size(); ++i)
    if (got.frames[i].size() >= end_frame.size() && std::equal(end_frame.begin(), end_frame.end(), got.frames[i].begin()))
      return true;
  return false;
}

// Where the interface is unplugged after its urgent key: as the question which implant is under
// the wand reaches it (no answer goes out), or right as its answer to that question reaches the
// program, so that the end the program writes next finds the port gone.
enum class Unplugged { on_question, on_answer };

// Whether `bytes` hold a whole frame, its CRC right, that answers the question which implant is
// under the wand (accepted, echo 2), read apart from the program's frame code: frames end with an
// unescaped 0xFF, 0x5C escapes the byte after it.
bool holds_wand_answer(const std::string& bytes) {
  wire::Bytes plain;
  bool escaped = false;
  for (const char ch : bytes) {
    const auto b = std::uint8_t(ch);
    if (!escaped && b == 0x5C) {
      escaped = true;
      continue;
    }
    if (!escaped && b == 0xFF) {
      const std::size_t n = plain.size();
      if (n >= 5 && std::size_t(plain[1]) + 4 == n && plain[0] == 4 && plain[2] == 2) {
        const std::uint16_t crc = wire::crc(plain, n - 2);
        if (plain[n - 2] == (crc & 0xFF) && plain[n - 1] == (crc >> 8)) return true;
      }
      plain.clear();
      continue;
    }
    escaped = false;
    plain.push_back(b);
  }
  return false;
}

// The interface unplugged now, from inside the program's read of its port: the simulator has
// closed its device before this returns (its log says so), and the program's event loop has not
// turned meanwhile.
bool unplug_now(RunningSim& sim) {
  const std::string gone = "device closed: the interface is gone";
  const int before = count_of(sim.log_text(), gone);
  sim.command("vanish");
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLoadedWaitMs);
  while (std::chrono::steady_clock::now() < until) {
    if (count_of(sim.log_text(), gone) > before) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// No interface test runs, the key's set stands alone in the implant under the wand (nothing sent
// over it since `frames_from`), and the tested implant, which took nothing, owes its End still.
void set_stands_alone_and_end_still_owed(RunningSim& sim, std::size_t frames_from, const std::vector<int>& urgent_set,
                                         const QString& owed_file) {
  QVERIFY(!in_threshold_test(sim));
  const Received got = received(sim.log_text());
  const QString alone = urgent_set_stands(got, last_urgent_at(got, frames_from), sim_image(sim), urgent_set);
  QVERIFY2(alone.isEmpty(), qPrintable(alone));
  QCOMPARE(owed_folder().count(owed_file), std::size_t(1));
}

}  // namespace

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(Tested)
Q_DECLARE_METATYPE(Unplugged)

class EndUnderUrgent : public QObject {
  Q_OBJECT

 private slots:
  void anEndNeverGivesBackWhatAnUrgentSetWrote_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<Path>("path");
    QTest::addColumn<Tested>("tested");
    for (int family : {5, 6, 7, 8, 10, 12, 28})
      for (Path path : {Path::toolbar, Path::interface_key, Path::key_while_down, Path::toolbar_reply_lost,
                        Path::toolbar_reply_lost_end_first, Path::nothing_while_down, Path::key_read_dropped,
                        Path::key_read_damaged, Path::key_while_unplugged, Path::nothing_while_unplugged})
        for (Tested tested : {Tested::amplitude_at_urgent, Tested::rate_at_urgent, Tested::rate_at_another}) {
          // Family 6 (its own identification byte) for the End before a read alone.
          if (family == 6 && !end_before_read(path)) continue;
          // The End before a read is offered where the End is owed: the programmed tests.
          if (end_before_read(path) && !programs(family)) continue;
          // The counter-case only where a test value equals the urgent set's.
          if ((path == Path::nothing_while_down || path == Path::nothing_while_unplugged) &&
              tested == Tested::rate_at_another)
            continue;
          // The interface's own test leaves nothing of the row in the implant: one row a path.
          if (!programs(family) && tested != Tested::amplitude_at_urgent) continue;
          QTest::addRow("%d, %s, %s", family, name_of(path), name_of(tested)) << family << path << tested;
        }
  }

  void anEndNeverGivesBackWhatAnUrgentSetWrote() {
    QFETCH(int, family);
    QFETCH(Path, path);
    QFETCH(Tested, tested);
    const int serial = serial_of(family);
    const bool dual = programs(family);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    sim::Options o = options_for(family, serial);
    // The interface keeps one name while it is unplugged and plugged back in.
    if (unplugged_path(path)) o.link_path = data.path().toStdString() + "/interface";
    RunningSim sim(o, false);
    QVERIFY(sim.opened());
    const std::vector<int> power_on = sim_image(sim);
    QProcess child;
    const auto end_child = qScopeGuard([&child] {
      if (child.state() == QProcess::NotRunning) return;
      child.kill();
      child.waitForFinished(kLoadedWaitMs);
    });

    // The implant read on its power-on set, which is its urgent set too; then its amplitude and
    // rate programmed away from it.
    auto app = std::make_unique<AppOnSim>(sim);
    // The program looks for the interface under the name it keeps, not the terminal it had.
    if (unplugged_path(path)) qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(o.link_path));
    QVERIFY(app->started());
    QVERIFY(app->interrogate(family, serial));
    const QString urgent_amp = leading_number(app->caption(Ctl::ventricular_amplitude_button));
    const QString urgent_rate = leading_number(app->caption(Ctl::rate_bpm_button));
    QVERIFY(!urgent_amp.isEmpty() && !urgent_rate.isEmpty());
    QVERIFY(open_picker(*app, Ctl::ventricular_amplitude_button, pickers::PickerKind::Fam));
    QVERIFY(!click_value(app->app().pickers().window(pickers::PickerKind::Fam),
                         [&](const QString& n) { return n != urgent_amp; })
                 .isEmpty());
    QTest::mouseClick(app->w().panel()->button(Ctl::rate_bpm_button), Qt::LeftButton, {}, QPoint(5, 5));
    const QString programmed_rate = click_value(shown_picker(app->app().pickers(), kRatePickers),
                                                [&](const QString& n) { return n != urgent_rate; });
    QVERIFY(!programmed_rate.isEmpty());
    QVERIFY(program(*app));
    QVERIFY(idle(*app));
    const std::vector<int> programmed = sim_image(sim);
    QVERIFY(programmed != power_on);

    // ---- the test takes one step with the row's value
    const QString owed_file = QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(serial);
    std::size_t frames_from = 0;
    QStringList log_before;
    std::vector<int> on_test;
    const bool down = path == Path::key_while_down || path == Path::nothing_while_down;
    const bool urgent = path != Path::nothing_while_down && path != Path::nothing_while_unplugged;
    if (down) {
      app.reset();
      QVERIFY(client_left(sim, 1));
      QVERIFY(start_child_program(child, sim.device(), data.path(), family, serial,
                                  {code_of(tested), urgent_amp, urgent_rate, programmed_rate}));
      QCOMPARE(next_line(child), QStringLiteral("stepped"));
      on_test = sim_image(sim);
      child.kill();
      QVERIFY(child.waitForFinished(kLoadedWaitMs));
      QVERIFY(client_left(sim, 2));
      QVERIFY(owed_folder().count(owed_file) == 1);
      log_before = entry_texts_of_serial(serial);
      frames_from = received(sim.log_text()).frames.size();
      // The interface's own key with no program to hear it.
      if (urgent) {
        QVERIFY(control(sim, "urgent-key"));
        QVERIFY(sim.log_has("not sent: no client"));
      }
      app = std::make_unique<AppOnSim>(sim);
      QVERIFY(app->started());
    } else {
      AppOnSim& a = *app;
      QVERIFY(a.toolbar(9));
      ThresholdWindow* t = a.app().threshold_window();
      QVERIFY(t);
      QVERIFY(!set_row(a.app().pickers(), t, tested, urgent_amp, urgent_rate, programmed_rate).isEmpty());
      t->push(ThrCtl::start_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && a.st().thr_end_outstanding; }, kLoadedWaitMs));
      on_test = sim_image(sim);
      QVERIFY(owed_folder().count(owed_file) == 1);
      log_before = entry_texts_of_serial(serial);
      frames_from = received(sim.log_text()).frames.size();
    }
    // On 5..8 and 10 the step programmed the row's value; the interface keeps its own test's.
    if (dual)
      QVERIFY(on_test != programmed);
    else
      QCOMPARE(on_test, programmed);
    QVERIFY(dual || in_threshold_test(sim));
    AppOnSim& a = *app;
    a.box.answer(kUnknownBox.toStdString(), {2});
    a.box.answer("was not ended", {1});

    // ---- the urgent set
    const std::size_t boxes_from = a.box.asked.size();
    switch (path) {
      case Path::toolbar:
      case Path::toolbar_reply_lost:
      case Path::toolbar_reply_lost_end_first:
        if (path != Path::toolbar) QVERIFY(control(sim, "drop-reply-to 11"));
        QVERIFY(a.toolbar(12));
        QTRY_VERIFY_WITH_TIMEOUT(frames_since(sim, frames_from, 0x0B) == 1, kLoadedWaitMs);
        QVERIFY(idle(a));
        break;
      case Path::interface_key:
      case Path::key_read_dropped:
      case Path::key_read_damaged: {
        // The read the key starts gets no reply, or a damaged one; its box is answered Cancel.
        const std::string read_box = path == Path::key_read_dropped ? kReadUnanswered : kReadDamaged;
        if (key_read_lost(path)) {
          a.box.answer(read_box, {2});
          a.box.answer(kTakerAsked, {1});
          QVERIFY(control(sim, path == Path::key_read_dropped ? "when 1 drop-reply" : "when 1 bad-crc"));
        }
        QVERIFY(control(sim, "urgent-key"));
        QTRY_VERIFY_WITH_TIMEOUT(frames_since(sim, frames_from, 0x01) > 0, kLoadedWaitMs);
        QVERIFY(idle(a));
        if (key_read_lost(path)) QCOMPARE(a.asked(read_box), 1);
        break;
      }
      case Path::key_while_unplugged:
      case Path::nothing_while_unplugged: {
        // End meets the interface gone; on the link-lost box that follows, the key is pressed (no
        // program can hear it) and the interface plugged back in, and Retry finds it.
        const std::string link_lost = "Interface connection lost";
        a.box.answer(link_lost, {1});
        bool pressed = false;
        a.box.on_ask = [&](const MessageRequest& r) {
          if (pressed || r.text.find(link_lost) == std::string::npos) return;
          pressed = true;
          if (urgent) {
            QVERIFY(control(sim, "urgent-key"));
            QVERIFY(sim.log_has("not sent: no client"));
          }
          QVERIFY(control(sim, "reappear"));
        };
        QVERIFY(control(sim, "vanish"));
        ThresholdWindow* t = a.app().threshold_window();
        QVERIFY(t);
        t->push(ThrCtl::end_button)->click();
        QTRY_VERIFY_WITH_TIMEOUT(pressed, kLoadedWaitMs);
        QVERIFY(idle(a));
        a.box.on_ask = {};
        break;
      }
      case Path::key_while_down:
      case Path::nothing_while_down: break;
    }
    QVERIFY(!a.app().threshold_window());
    QVERIFY(idle(a));
    // The urgent set went in: the implant holds it (with none, still the test's value).
    const std::vector<int> holds = urgent ? power_on : on_test;
    QCOMPARE(sim_image(sim), holds);
    if (end_before_read(path)) {
      // End with no read since the urgent set's answer (or the read after the key) was lost: the
      // implant may hold the urgent set, and an End now would program the values before the test
      // over it. Nothing goes out; the box says to read first.
      const std::size_t asked = a.box.asked.size();
      QVERIFY(a.toolbar(9));
      ThresholdWindow* first = a.app().threshold_window();
      QVERIFY(first);
      first->push(ThrCtl::end_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && idle(a); }, kLoadedWaitMs));
      QCOMPARE(frames_since(sim, frames_from, 0x04), 0);
      QCOMPARE(image_differs(holds, sim_image(sim)), QString());
      QVERIFY(owed_folder().count(owed_file) == 1);
      QCOMPARE(boxes_since(a, asked).join(QStringLiteral(" | ")),
               QStringLiteral("The pacemaker may hold the urgent programming values: no answer said "
                              "whether it took them, and the end of the threshold test would program "
                              "the values from before the urgent set over them. Nothing was sent. "
                              "Interrogate to read what it holds; the End is then given only if the "
                              "test still owes it."));
    }
    // The read the clinician asks for (after the key and the toolbar's set it has run already).
    if (down || path == Path::toolbar_reply_lost || end_before_read(path)) QVERIFY(a.interrogate(family, serial));
    // No reply named the key's taker: the read asks the clinician, once.
    if (key_read_lost(path)) QCOMPARE(a.asked(kTakerAsked), 1);
    QVERIFY(idle(a));
    QVERIFY(a.settled());
    QCOMPARE(sim_image(sim), holds);

    // ---- End, as a read that owes one asks
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && idle(a); }, kLoadedWaitMs));
    QVERIFY(a.settled());

    // The urgent set stands, nothing programmed over it, no test runs, nothing owed. With no
    // urgent set, End gives back the values from before the test (on 5..8 and 10, programmed).
    QCOMPARE(image_differs(urgent ? power_on : programmed, sim_image(sim)), QString());
    QCOMPARE(frames_since(sim, frames_from, 0x04), urgent || !dual ? 0 : 1);
    QVERIFY(!in_threshold_test(sim));
    QVERIFY(owed_folder().empty());
    // No box asked for an End of values the urgent set holds; with none, the read named the
    // value the test left.
    bool value_named = false;
    for (const QString& box : boxes_since(a, boxes_from))
      value_named = value_named || box.contains(QStringLiteral("still a test value")) ||
                    box.contains(QStringLiteral("still test values"));
    QCOMPARE(value_named, !urgent && dual);
    // The log of the implant: the urgent set and the reads, no End of the test over the set.
    QStringList expected = entries_expected(path, dual);
    QCOMPARE(entry_texts_of_serial(serial).mid(log_before.size()).join(QStringLiteral(" | ")),
             expected.join(QStringLiteral(" | ")));
  }

  // The interface's own threshold test runs; the program is killed during it and started again
  // on the record of its End rewritten in the layout of an earlier version (or left in the
  // current one). The implant is read, and while the read's box (the test was not ended) stands,
  // the interface's urgent key puts its set in: the read the key asks for ends the box and the
  // interface's test, whatever the layout, and nothing stays owed.
  void theInterfacesTestEndsAfterItsKeyWhateverTheRecordsLayout_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("layout");
    for (int family : {12, 28})
      for (int layout : {1, 2, 3, 4}) QTest::addRow("%d, layout %d", family, layout) << family << layout;
  }
  void theInterfacesTestEndsAfterItsKeyWhateverTheRecordsLayout() {
    QFETCH(int, family);
    QFETCH(int, layout);
    const int serial = serial_of(family);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    RunningSim sim(options_for(family, serial), false);
    QVERIFY(sim.opened());
    const std::vector<int> power_on = sim_image(sim);
    const QString owed_file = QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(serial);
    kill_a_program_inside_its_test(sim, data.path(), family, serial, owed_file);
    if (QTest::currentTestFailed()) return;
    if (layout < 4)
      QVERIFY(put_owed_file(owed_file, layout == 3 ? version3_record(id_of(family), serial)
                                                   : old_owed_record(layout, id_of(family), serial, {3, 3, 3, 3})));

    AppOnSim a(sim, /*real_boxes=*/true);
    QVERIFY(a.started());
    MessageBoxWindow& boxes = a.app().message_box_window();
    const QString read_box = owed_end_read_box(serial);
    const std::size_t frames_from = received(sim.log_text()).frames.size();
    // The read's box runs its loop under the test's own wait: a timer answers from inside it. The
    // key goes while the read's box stands; a box a later read asks is answered with its first
    // button.
    bool key_sent = false;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (!boxes.visible()) return;
      if (boxes.current()->text_label()->text() != read_box) {
        boxes.current()->press_first();
      } else if (!key_sent) {
        key_sent = true;
        sim.command("urgent-key");
      }
    });
    tick.start();
    QTimer::singleShot(0, &a.w(), [&a] { QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton); });
    QVERIFY(QTest::qWaitFor(
        [&] { return key_sent && !boxes.visible() && !a.st().command_running && !a.st().urgent_waits && !in_threshold_test(sim); },
        kLoadedWaitMs));
    tick.stop();
    QCOMPARE(a.st().serial_no, serial);
    QVERIFY(a.settled());
    QCOMPARE(frames_since(sim, frames_from, 0x06) >= 1, true);
    QCOMPARE(image_differs(power_on, sim_image(sim)), QString());
    QVERIFY(owed_folder().count(owed_file) == 0);
    QCOMPARE(a.w().windowTitle().contains(kEndOwedMark), false);
  }

  // The interface's own threshold test runs; the program is killed during it and started again.
  // The interface's urgent key puts its set in, and the program, having heard it, asks which
  // implant is under the wand before the interface's end: the interface is unplugged right after
  // that question (no answer comes), or right as its answer reaches the program (the end written
  // next finds the port gone), so no end can go out. The link-lost box is answered with Retry once
  // the interface is plugged back in, or with Cancel, and then Interrogate meets the lost link and
  // its box's Retry finds the interface. Once the interface is found again, its test ends (its end
  // goes out after the search) and no test runs on over the urgent set: the implant holds its
  // safe set, and the tested implant, named under the wand for the end, owes nothing.
  void theInterfacesTestEndsOnceTheLinkIsBackAfterItsKey_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<Unplugged>("unplugged");
    QTest::addColumn<bool>("cancel_first");
    for (int family : {12, 28})
      for (Unplugged u : {Unplugged::on_question, Unplugged::on_answer})
        for (bool cancel_first : {false, true})
          QTest::addRow("%d, unplugged on the %s, %s", family, u == Unplugged::on_question ? "question" : "answer",
                        cancel_first ? "Cancel, then Interrogate's Retry" : "Retry")
              << family << u << cancel_first;
  }
  void theInterfacesTestEndsOnceTheLinkIsBackAfterItsKey() {
    QFETCH(int, family);
    QFETCH(Unplugged, unplugged);
    QFETCH(bool, cancel_first);
    const int serial = serial_of(family);
    ScopedDataFolder data;
    QVERIFY(data.valid());
    // The interface keeps one name while it is unplugged and plugged back in.
    sim::Options o = options_for(family, serial);
    o.link_path = data.path().toStdString() + "/interface";
    RunningSim sim(o, false);
    QVERIFY(sim.opened());
    const std::vector<int> power_on = sim_image(sim);
    const QString owed_file = owed_file_of(family, serial);
    kill_a_program_inside_its_test(sim, data.path(), family, serial, owed_file);
    if (QTest::currentTestFailed()) return;

    AppOnSim a(sim);
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(o.link_path));
    QVERIFY(a.started());
    QVERIFY(idle(a));
    QVERIFY(in_threshold_test(sim));
    const std::string link_lost = "Interface connection lost";
    a.box.answer(link_lost, cancel_first ? std::vector<int>{2, 1} : std::vector<int>{1});
    int lost_boxes = 0;
    std::size_t frames_from = 0;
    // At the first link-lost box: no end went out after the question, and the test runs.
    bool ran_unended_at_box = false;
    a.box.on_ask = [&](const MessageRequest& r) {
      if (r.text.find(link_lost) == std::string::npos) return;
      if (++lost_boxes == 1) ran_unended_at_box = !interface_end_since(sim, frames_from) && in_threshold_test(sim);
      if (!cancel_first || lost_boxes == 2) QVERIFY(control(sim, "reappear"));
    };
    frames_from = received(sim.log_text()).frames.size();
    // Unplugged on the answer: once, as the first whole answer to the question reaches the program.
    std::string arrived;
    bool watching = unplugged == Unplugged::on_answer, unplugged_on_answer = false;
    a.on_arrival([&](std::span<const std::uint8_t> bytes) {
      if (!watching) return;
      arrived.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (!holds_wand_answer(arrived)) return;
      watching = false;
      unplugged_on_answer = unplug_now(sim);
    });
    if (unplugged == Unplugged::on_question) QVERIFY(control(sim, "vanish-after 2"));
    QVERIFY(control(sim, "urgent-key"));
    QTRY_VERIFY_WITH_TIMEOUT(lost_boxes == 1 && !a.st().command_running, kLoadedWaitMs);
    QVERIFY(ran_unended_at_box);
    QCOMPARE(unplugged_on_answer, unplugged == Unplugged::on_answer);
    a.on_arrival({});
    if (cancel_first) {
      QVERIFY(loop_turns());
      QVERIFY(in_threshold_test(sim));
      QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(lost_boxes == 2 && !a.st().command_running, kLoadedWaitMs);
    }
    QVERIFY(idle(a));
    QVERIFY(a.settled());
    QVERIFY(idle(a));

    QVERIFY2(!in_threshold_test(sim), "the interface is back, and its test runs on over the urgent set");
    QVERIFY(interface_end_since(sim, frames_from));
    QCOMPARE(lost_boxes, cancel_first ? 2 : 1);
    QCOMPARE(image_differs(power_on, sim_image(sim)), QString());
    QCOMPARE(owed_folder().count(owed_file), std::size_t(0));
  }

  // The interface's own threshold test runs on one implant; the program is killed during it, the
  // wand goes over another implant and the program, started again, reads that one. Then an urgent
  // set: the toolbar's Urgent (the identification before it naming the implant read, or spoiled so
  // that it names nobody) or the interface's own key. The interface's test runs whichever implant
  // is under the wand: its end goes out (before the toolbar's set), no test runs after it, and the
  // End the tested implant owes stays owed for its own read, as nothing says what it holds.
  void theInterfacesTestEndsThoughAnotherImplantWasReadSince_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<Path>("path");
    QTest::addColumn<bool>("named");
    for (int family : {12, 28}) {
      QTest::addRow("%d, the toolbar's Urgent", family) << family << Path::toolbar << true;
      QTest::addRow("%d, the toolbar's Urgent, nobody named", family) << family << Path::toolbar << false;
      QTest::addRow("%d, the interface's key", family) << family << Path::interface_key << true;
    }
  }
  void theInterfacesTestEndsThoughAnotherImplantWasReadSince() {
    QFETCH(int, family);
    QFETCH(Path, path);
    QFETCH(bool, named);
    const int serial = serial_of(family);
    constexpr int kOtherFamily = 30, kOtherSerial = 100;
    ScopedDataFolder data;
    QVERIFY(data.valid());
    RunningSim sim(options_for(family, serial), false);
    QVERIFY(sim.opened());
    const QString owed_file = owed_file_of(family, serial);
    kill_a_program_inside_its_test(sim, data.path(), family, serial, owed_file);
    if (QTest::currentTestFailed()) return;
    QVERIFY(control(sim, QStringLiteral("swap %1 %2").arg(kOtherFamily).arg(kOtherSerial).toStdString()));
    QVERIFY(in_threshold_test(sim));

    AppOnSim a(sim);
    a.box.answer(kUnknownBox.toStdString(), {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(kOtherFamily, kOtherSerial));
    QVERIFY(idle(a));
    QVERIFY(in_threshold_test(sim));
    const std::size_t frames_from = received(sim.log_text()).frames.size();
    if (path == Path::toolbar) {
      if (!named) QVERIFY(control(sim, "when 2 bad-crc"));
      QVERIFY(a.toolbar(12));
      QTRY_VERIFY_WITH_TIMEOUT(frames_since(sim, frames_from, 0x0B) == 1, kLoadedWaitMs);
    } else {
      QVERIFY(control(sim, "urgent-key"));
      QTRY_VERIFY_WITH_TIMEOUT(frames_since(sim, frames_from, 0x01) > 0, kLoadedWaitMs);
    }
    QVERIFY(idle(a));

    // The interface's end, before the toolbar's set.
    const Received got = received(sim.log_text());
    const std::vector<int> end_frame{0x06, 0x03, 0x0D, 0x10, 0x00};
    std::ptrdiff_t end_at = -1, set_at = -1;
    for (std::size_t i = frames_from; i < got.frames.size(); ++i) {
      const std::vector<int>& f = got.frames[i];
      if (end_at < 0 && f.size() >= end_frame.size() && std::equal(end_frame.begin(), end_frame.end(), f.begin()))
        end_at = std::ptrdiff_t(i);
      if (set_at < 0 && !f.empty() && f[0] == 0x0B) set_at = std::ptrdiff_t(i);
    }
    QVERIFY2(end_at >= 0, "no end of the interface's test went out");
    if (path == Path::toolbar) QVERIFY(end_at < set_at);
    QVERIFY(!in_threshold_test(sim));
    // The tested implant was not under the wand: its End stays owed.
    QVERIFY(owed_folder().count(owed_file) == 1);
  }

  // The interface's own threshold test started (in this run: the tested implant read, one step,
  // then the wand gone over another implant, 8/9020, where the close's End is not taken; after a
  // kill: a program killed inside the test, the wand over 8/9020, which the next program reads)
  // and the close's question "Do you want to save parameters ?" standing when the interface's own
  // key puts its set into 8/9020: the read the set owes waits behind the question, and the interface's test
  // (every family but 5..8 and 10) must not run on over the set meanwhile. Families whose test the
  // interface runs (12, 25, 28) and, as a neighbour, one whose test the program steps by
  // programming (7). While the question stands the interface's end goes out; once it is answered
  // the simulator reports no test running, the urgent set stands alone in the implant under the
  // wand (nothing programmed after it), and the End owed from before stays owed to the tested
  // implant, which took nothing.
  void theInterfacesTestEndsUnderTheClosingQuestionAfterItsKey_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("killed");
    for (int family : {12, 25, 28, 7})
      for (bool killed : {false, true})
        QTest::addRow("%d, %s", family, killed ? "after a kill" : "this run") << family << killed;
  }
  void theInterfacesTestEndsUnderTheClosingQuestionAfterItsKey() {
    QFETCH(int, family);
    QFETCH(bool, killed);
    const int serial = serial_of(family);
    const bool interface_runs = !programs(family);
    constexpr int kOtherFamily = 8, kOtherSerial = 9020;
    // The set the key puts into the implant under the wand.
    const std::vector<int> urgent_set = power_on_of(kOtherFamily, kOtherSerial);
    ScopedDataFolder data;
    QVERIFY(data.valid());
    RunningSim sim(options_for(family, serial), false);
    QVERIFY(sim.opened());
    const QString owed_file = owed_file_of(family, serial);

    if (killed) {
      // A program killed inside the test leaves its End owed on disk; the wand then goes over
      // another implant, which the next program reads.
      kill_a_program_inside_its_test(sim, data.path(), family, serial, owed_file);
      if (QTest::currentTestFailed()) return;
      QVERIFY(control(sim, QStringLiteral("swap-kept %1 %2").arg(kOtherFamily).arg(kOtherSerial).toStdString()));
    }
    AppOnSim a(sim, /*real_boxes=*/true);
    MessageBoxWindow& boxes = a.app().message_box_window();
    // The boxes, from a timer while their loops run: each notice is answered OK, the taker
    // question No. The close's question brings the key, and stands until the program has heard
    // the set and (where the interface runs the test) the interface's end has gone out; still
    // standing long after, it is answered No by the test, late, and the row fails.
    enum Phase { before_key, key_sent, answered };
    Phase phase = before_key;
    std::size_t frames_from = 0;
    QElapsedTimer since_key;
    bool answered_late = false;
    const void* asked = nullptr;
    BoxesOnTimer clinician(boxes, [&](MessageBoxDialog* box, const QString& text) {
      if (phase == before_key && text == kSaveAsked) {
        asked = box;
        frames_from = received(sim.log_text()).frames.size();
        sim.command("urgent-key");
        since_key.start();
        phase = key_sent;
        return;
      }
      if (phase == key_sent && box == asked) {
        const bool heard = a.st().urgent_waits && !a.app().owed_pacing_end_due();
        if (heard && (!interface_runs || interface_end_since(sim, frames_from))) {
          phase = answered;
          box->press_second();
        } else if (since_key.elapsed() > kLoadedWaitMs) {
          answered_late = true;
          phase = answered;
          box->press_second();
        }
        return;
      }
      if (is_taker_question(text))
        box->press_second();
      else
        box->press_first();
    });

    QVERIFY(a.started());
    if (killed) {
      QVERIFY(a.interrogate(kOtherFamily, kOtherSerial));
    } else {
      QVERIFY(a.interrogate(family, serial));
      QVERIFY(idle(a));
      QVERIFY(a.toolbar(9));
      ThresholdWindow* t = a.app().threshold_window();
      QVERIFY(t);
      t->push(ThrCtl::start_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && a.st().thr_end_outstanding; }, kLoadedWaitMs));
      QCOMPARE(owed_folder().count(owed_file), std::size_t(1));
      QVERIFY(control(sim, QStringLiteral("swap-kept %1 %2").arg(kOtherFamily).arg(kOtherSerial).toStdString()));
    }
    QVERIFY(idle(a));
    QCOMPARE(in_threshold_test(sim), interface_runs);

    a.w().close();
    QVERIFY2(QTest::qWaitFor([&] { return phase == answered && !boxes.visible() && !a.st().command_running && !a.st().urgent_waits; },
                             3 * kLoadedWaitMs),
             qPrintable(clinician.shown().join(QStringLiteral(" | "))));
    clinician.stop();
    QVERIFY2(!answered_late, "the question stood long after the interface's set, and its threshold test was not ended");

    // No test runs, the urgent set stands alone in the implant under the wand, and the tested
    // implant, which took nothing, still owes its End for its own read.
    set_stands_alone_and_end_still_owed(sim, frames_from, urgent_set, owed_file);
  }

  // The same test left running by a killed program; the tested implant read again, the wand moved
  // to another implant, and Program: the implant under the wand refuses it as another's, and the
  // interface's key, pressed as the programming reaches it, comes back with that refusal. While
  // the question the refusal asks ("did not take the request for the one shown") stands, the
  // interface's end goes out: the key's set is in, and its test runs on over it no longer.
  void theInterfacesTestEndsUnderARefusalsQuestionWhenTheKeyCameWithTheReply_data() {
    QTest::addColumn<int>("family");
    for (int family : {12, 25, 28}) QTest::addRow("%d", family) << family;
  }
  void theInterfacesTestEndsUnderARefusalsQuestionWhenTheKeyCameWithTheReply() {
    QFETCH(int, family);
    const int serial = serial_of(family);
    constexpr int kOtherFamily = 8, kOtherSerial = 9020;
    const std::vector<int> urgent_set = power_on_of(kOtherFamily, kOtherSerial);
    ScopedDataFolder data;
    QVERIFY(data.valid());
    RunningSim sim(options_for(family, serial), false);
    QVERIFY(sim.opened());
    const QString owed_file = owed_file_of(family, serial);
    kill_a_program_inside_its_test(sim, data.path(), family, serial, owed_file);
    if (QTest::currentTestFailed()) return;

    AppOnSim a(sim, /*real_boxes=*/true);
    MessageBoxWindow& boxes = a.app().message_box_window();
    // The refusal's question stands until the interface's end has gone out after the key; still
    // standing long after, it is answered No by the test, late, and the row fails. Every other
    // notice is answered OK, the taker question No.
    const QString refusal_asked = QStringLiteral("did not take the request for the one shown");
    bool armed = false, answered = false, answered_late = false, key_with_reply = false;
    std::size_t frames_from = 0;
    QElapsedTimer since_asked;
    BoxesOnTimer clinician(boxes, [&](MessageBoxDialog* box, const QString& text) {
      if (armed && !answered && text.contains(refusal_asked)) {
        if (!since_asked.isValid()) {
          since_asked.start();
          key_with_reply = sim.log_has("control: urgent-key");
        }
        if (interface_end_since(sim, frames_from)) {
          answered = true;
          box->press_second();
        } else if (since_asked.elapsed() > kLoadedWaitMs) {
          answered = answered_late = true;
          box->press_second();
        }
        return;
      }
      if (is_taker_question(text))
        box->press_second();
      else
        box->press_first();
    });

    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, serial));
    QVERIFY(idle(a));
    QVERIFY(in_threshold_test(sim));
    QVERIFY(control(sim, QStringLiteral("swap-kept %1 %2").arg(kOtherFamily).arg(kOtherSerial).toStdString()));
    QVERIFY(control(sim, "when 4 urgent-key"));
    frames_from = received(sim.log_text()).frames.size();
    armed = true;
    a.program();
    QVERIFY2(QTest::qWaitFor([&] { return answered && !boxes.visible() && !a.st().command_running && !a.st().urgent_waits; },
                             3 * kLoadedWaitMs),
             qPrintable(clinician.shown().join(QStringLiteral(" | "))));
    clinician.stop();
    QVERIFY(key_with_reply);
    QVERIFY2(!answered_late, "the refusal's question stood long after the interface's set, and its test was not ended");

    // No test runs, the key's set stands alone in the implant under the wand, and the tested
    // implant, which took nothing, still owes its End for its own read.
    set_stands_alone_and_end_still_owed(sim, frames_from, urgent_set, owed_file);
  }
};

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return run_stepping_child(argc, argv);
  QApplication app(argc, argv);
  EndUnderUrgent test;
  return QTest::qExec(&test, argc, argv);
}

#include "qtest_end_under_urgent_sim.moc"
