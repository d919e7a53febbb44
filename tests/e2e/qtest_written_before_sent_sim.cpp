// Whatever a command may leave in an implant is on disk before the command goes out, and a
// death at any moment leaves a record the program started next tells and settles by evidence;
// an End gives back everything the test changed. Through the real window against the simulated
// interface, one table:
//   {5, 10 (the steps program the implant), 28 (the interface runs the test), 12 (pacing only)}
//   x {the program killed while a threshold step's reply is on its way (the implant has taken the
//      step); killed while the read after an accepted urgent set is on its way; killed while the
//      start of temporary pacing is on its way, then the interface's own urgent key; the wand
//      moved between the question which implant is there and an urgent set (or a follow-up step),
//      the question and read after it lost; the test's row set to other values (rate, V
//      amplitude) with the End refused, the program killed, or closed; a record of the owed
//      layouts 1 and 2 (written by the test's own writer) with the interface's urgent key while
//      no program runs}
// Oracles: the simulator's image of each implant byte for byte against its image before the test
// or the urgent set, the frames it received, the Owed folder and each command log by the test's
// own readers, the whole texts of the boxes and of the main window's title.
//
// The killed program is a child process of this test (this executable started with --child
// SCENARIO FAMILY SERIAL): it reads the implant, readies what the scenario needs, says "ready",
// and on the line "go" from its standard input starts the command it is killed inside.

#include <QDateTime>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "app_on_sim.h"
#include "child_program.h"
#include "command_log_file.h"
#include "common/families.h"
#include "owed_end_child.h"
#include "owed_files.h"
#include "owed_texts.h"
#include "picker_steps.h"
#include "threshold/ui/threshold_window.h"
#include "tools/ui/temp_pacing_window.h"
#include "urgent_checks.h"

using namespace e2e;

namespace {

enum class Case {
  KillInStep,
  KillInUrgentRead,
  KillInUrgentReadUnconfirmed,
  KillInPacingStart,
  WandMovedBeforeUrgent,
  WandMovedBeforeStep,
  RowEndRefused,
  RowKilled,
  RowClosed,
  OldLayout1,
  OldLayout2,
};

const char* name_of(Case c) {
  switch (c) {
    case Case::KillInStep: return "killed inside a step";
    case Case::KillInUrgentRead: return "killed inside the read after Urgent";
    case Case::KillInUrgentReadUnconfirmed:
      return "killed inside the read after Urgent, the question after the set lost";
    case Case::KillInPacingStart: return "killed inside the pacing start, then the urgent key";
    case Case::WandMovedBeforeUrgent: return "the wand moved before the urgent set, the read after lost";
    case Case::WandMovedBeforeStep: return "the wand moved before a step, the question after lost";
    case Case::RowEndRefused: return "row values for the test, End refused";
    case Case::RowKilled: return "row values for the test, killed";
    case Case::RowClosed: return "row values for the test, closed";
    case Case::OldLayout1: return "a record of layout 1, the urgent key while down";
    case Case::OldLayout2: return "a record of layout 2, the urgent key while down";
  }
  return "";
}

struct Implant {
  int family, serial, id;
  const char* title;  // the main window's title with it in hand, as a read of it shows it
};

const char* const kDualRrPowerOnTitle =
    "Marvik-DR Dual Chamber Rate Responsive Pacemaker  * (ARC off: not available in DDD)";

// The tested implant of a family, and another of the family beside it.
std::pair<Implant, Implant> implants_of(int family) {
  switch (family) {
    case 5:
      return {{5, 4660, 6, "Marvik N561+ Dual Chamber Pacemaker"}, {5, 4661, 6, "Marvik N561+ Dual Chamber Pacemaker"}};
    case 10:
      return {{10, 41500, 6, "Ruvel N318+ VDD Multi programmable Pacemaker"},
              {10, 41501, 6, "Ruvel N318+ VDD Multi programmable Pacemaker"}};
    case 12: return {{12, 4660, 12, kDualRrPowerOnTitle}, {12, 4661, 12, kDualRrPowerOnTitle}};
  }
  return {{28, 4660, 28, "Marvik-DR+ Dual Chamber Rate Responsive Pacemaker"},
          {28, 4661, 28, "Marvik-DR+ Dual Chamber Rate Responsive Pacemaker"}};
}

bool programs(int family) { return family == 5 || family == 10; }

const QString kRead = QStringLiteral("Interrogation OK");
const QString kUrgentOk = QStringLiteral("Urgent Programming OK");
const QString kEndOk = QStringLiteral("Threshold End OK");
const QString kValuesGone = QStringLiteral("Threshold Test values no longer held");
const QString kEndRefused = QStringLiteral("Threshold End refused");
const QString kUnidentifiedNote = QStringLiteral("Urgent set not identified when sent");
const QString kClinicianNote = QStringLiteral("Taker confirmed by the clinician");
const QString kPacingEnd = QStringLiteral("Temporary Programming End");
const QString kUnconfirmedMark =
    QStringLiteral(" - a set sent is not confirmed as any pacemaker's, read the pacemaker that took it");
const QString kMayPace =
    QStringLiteral(" - temporary pacing not ended: the interface may still pace at the temporary rate");
const QString kReadFailedSet = QStringLiteral(
    "Telemetry Error\nNo read has confirmed which pacemaker took the set sent under the wand: it is kept "
    "as not confirmed, and stored once a read of the pacemaker that took it is confirmed.");

// The ventricular pulse width of 5 and 10 is the low nibble of element 22: 15 minus its index in
// the list of 0.122 ms steps.
int pw_field(const std::vector<int>& image) { return element(image, 22) & 0x0F; }
std::vector<int> with_pw_field(std::vector<int> image, int field) {
  image[22 - 19] = (image[22 - 19] & 0xF0) | field;
  return image;
}
QString pw_caption(int field) { return QString::number((16 - field) * 0.122, 'f', 3) + QStringLiteral(" ms"); }

QStringList boxes_since(const AppOnSim& a, std::size_t from) {
  QStringList out;
  for (std::size_t i = from; i < a.box.asked.size(); ++i)
    if (!a.box.asked[i].about_closing) out << QString::fromStdString(a.box.asked[i].text);
  return out;
}

// Compares two text lists, showing both whole when they differ.
#define SAME_TEXTS(got, meant)                                                                    \
  do {                                                                                            \
    const QStringList g_ = (got), m_ = (meant);                                                   \
    QVERIFY2(g_ == m_, qPrintable(QStringLiteral("got:\n  ") + g_.join(QStringLiteral("\n  ")) + \
                                  QStringLiteral("\nmeant:\n  ") + m_.join(QStringLiteral("\n  ")))); \
  } while (0)

bool idle(AppOnSim& a) {
  return QTest::qWaitFor([&] { return !a.st().command_running && !a.st().urgent_waits; }, kLoadedWaitMs);
}

bool client_left(RunningSim& sim, int left) {
  return QTest::qWaitFor([&] { return count_of(sim.log_text(), "the client closed the device") >= left; },
                         kLoadedWaitMs);
}

// The frames received since frame `from`, each by its first byte in hex ("0B").
QStringList codes_since(RunningSim& sim, std::size_t from) {
  const Received got = received(sim.log_text());
  QStringList out;
  for (std::size_t i = from; i < got.frames.size(); ++i)
    if (!got.frames[i].empty()) out << QStringLiteral("%1").arg(got.frames[i][0], 2, 16, QLatin1Char('0')).toUpper();
  return out;
}
std::size_t frames_now(RunningSim& sim) { return received(sim.log_text()).frames.size(); }

// The Owed folder's file names.
QStringList owed_names() {
  QStringList out;
  for (const auto& [name, file] : owed_folder()) out << name;
  return out;
}

// The moment an owed entry went out, as the box that names it writes it.
QString moment_of(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// The box that asks whether the implant read (`serial`) took the sets owed, one line each
// ("- <entry>, <moment>, sent while serial number <named> was named under the wand").
QString question_box(const QStringList& lines, int serial) {
  return QStringLiteral("No read has confirmed which pacemaker took what was sent here:\n%1\nDid this "
                        "pacemaker (serial number %2) take it? Yes stores it in this pacemaker's log; "
                        "No keeps it owed until the pacemaker that took it is read.")
      .arg(lines.join(QLatin1Char('\n')))
      .arg(serial);
}
QString owed_line(const QString& entry, qint64 at, int named) {
  return QStringLiteral("- %1, %2, sent while serial number %3 was named under the wand").arg(entry, moment_of(at)).arg(named);
}

// ---------------------------------------------------------------- the child

// Clicks a value in the picker the threshold window's row button `row` opens, the first whose
// caption's leading number is `number`.
bool pick_in_row(ProgrammerApp& programmer, ThresholdWindow* t, ThrCtl row, pickers::PickerKind kind,
                 const QString& number) {
  QTest::mouseClick(t->flat(row), Qt::LeftButton, {}, QPoint(5, 5));
  pickers::PickerWindow* p = programmer.pickers().window(kind);
  if (!p || !QTest::qWaitFor([p] { return p->isVisible(); }, kLoadedWaitMs)) return false;
  QStringList shown;
  for (int i = 0; i < p->button_count(); ++i) {
    FlatButton* b = p->button(i);
    if (b && b->isVisible()) shown << b->caption();
    if (b && b->isVisible() && leading_number(b->caption()) == number) {
      QTest::mouseClick(b, Qt::LeftButton);
      return QTest::qWaitFor([&] { return !p->isVisible(); }, kLoadedWaitMs);
    }
  }
  qWarning("no %s among %s", qPrintable(number), qPrintable(shown.join(QStringLiteral(" | "))));
  return false;
}

// The test's row set to other values than the implant's: the rate to 40 BPM, the ventricular
// amplitude to 2.5 V (2.6 V on the plus families, whose list has no 2.5).
bool set_row_for_the_test(ProgrammerApp& programmer, ThresholdWindow* t, int family) {
  return pick_in_row(programmer, t, ThrCtl::rate_row,
                     family == 28 ? pickers::PickerKind::Frt : pickers::PickerKind::Frtms, QStringLiteral("40")) &&
         pick_in_row(programmer, t, ThrCtl::amplitude_row, pickers::PickerKind::Fam,
                     family == 28 ? QStringLiteral("2.6") : QStringLiteral("2.5"));
}

int run_child(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 5) return 2;
  const std::string scenario = argv[2];
  const int family = std::atoi(argv[3]);
  const int serial = std::atoi(argv[4]);
  std::atomic<int> gos{0};
  count_lines_from_stdin("go", gos);
  const auto say = [](const std::string& s) { std::cout << s << std::endl; };
  const auto fail = [&say](const std::string& why) {
    say(why);
    return 3;
  };
  ProgrammerApp programmer([] { return std::vector<PortEntry>{}; });
  AnsweringBox box;
  box.answer("Interface not Found", {1});
  set_message_box(&box);
  MainWindow& w = programmer.window();
  ProgramState& st = programmer.state();
  if (const std::string why = child_started_and_read(programmer, family, serial); !why.empty()) return fail(why);
  ThresholdWindow* t = nullptr;
  TempPacingWindow* pacing = nullptr;
  if (scenario == "step" || scenario == "row") {
    if (!AppOnSim::trigger_when_enabled(w.action(CommandStates::toolbar(9)))) return fail("no test");
    t = programmer.threshold_window();
    if (!t) return fail("no test window");
    t->option(ThrOption::PulseWidth)->click();
    // On 5..8 and 10 the first step programs the values the implant holds: the second one lowers
    // the pulse width, and is the step killed.
    if (scenario == "step" && is_dual_family(family)) {
      t->push(ThrCtl::start_button)->click();
      if (!QTest::qWaitFor([&] { return !st.command_running && st.thr.running; }, kLoadedWaitMs))
        return fail("no first step");
    }
    if (scenario == "row") {
      if (!set_row_for_the_test(programmer, t, family)) return fail("row not set");
      // Two steps: on 5..8 and 10 the second lowers the pulse width.
      for (int k = 0; k < 2; ++k) {
        t->push(ThrCtl::start_button)->click();
        if (!QTest::qWaitFor([&] { return !st.command_running && st.thr.running; }, kLoadedWaitMs))
          return fail("no step");
      }
    }
  } else if (scenario == "pacing") {
    if (!AppOnSim::trigger_when_enabled(w.action(CommandStates::toolbar(8)))) return fail("no pacing");
    pacing = programmer.temp_pacing_window();
    if (!pacing) return fail("no pacing window");
  }
  say("ready");
  if (!QTest::qWaitFor([&] { return gos > 0; }, kLoadedWaitMs)) return fail("no go");
  say("going");
  // Each of these returns only when its exchange has ended: killed in there.
  if (scenario == "step") t->push(ThrCtl::start_button)->click();
  if (scenario == "urgent") AppOnSim::trigger_when_enabled(w.action(CommandStates::toolbar(12)));
  if (scenario == "pacing") pacing->start_pacing_button->click();
  return app.exec();
}


}  // namespace

Q_DECLARE_METATYPE(Case)

class WrittenBeforeSent : public QObject {
  Q_OBJECT

 private slots:
  void aDeathLeavesARecordAndAnEndGivesEverythingBack_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<Case>("what");
    const Case all[] = {Case::KillInStep,     Case::KillInUrgentRead, Case::KillInUrgentReadUnconfirmed,
                        Case::KillInPacingStart,
                        Case::WandMovedBeforeUrgent, Case::WandMovedBeforeStep, Case::RowEndRefused,
                        Case::RowKilled,      Case::RowClosed,        Case::OldLayout1,
                        Case::OldLayout2};
    for (int family : {5, 10, 28, 12})
      for (Case what : all) {
        // 12 is here for pacing only; the steps of 5 and 10 are addressed with the whole serial
        // number (another implant refuses them), so only the interface's follow-up step can go
        // to another implant unasked.
        if (family == 12 && what != Case::KillInPacingStart) continue;
        if (programs(family) && what == Case::WandMovedBeforeStep) continue;
        QTest::addRow("%d, %s", family, name_of(what)) << family << what;
      }
  }

  void aDeathLeavesARecordAndAnEndGivesEverythingBack() {
    QFETCH(int, family);
    QFETCH(Case, what);
    const std::pair<Implant, Implant> pair = implants_of(family);
    const Implant a_implant = pair.first, b_implant = pair.second;
    const bool dual = programs(family);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    RunningSim sim(options_for(family, a_implant.serial), false);
    QVERIFY(sim.opened());
    const std::vector<int> power_on = sim_image(sim);
    // On 5 and 10 the ventricular pulse width two steps longer than the power-on one: the test's
    // value, the value before the test and the urgent set's are three different values.
    if (dual) {
      QVERIFY(pw_field(power_on) >= 2);
      QVERIFY(control(sim, "element 22 " + std::to_string(element(with_pw_field(power_on, pw_field(power_on) - 2), 22))));
    }
    const std::vector<int> programmed = sim_image(sim);
    const QString a_file = QStringLiteral("%1-%2.owe").arg(a_implant.id).arg(a_implant.serial);
    const QString base = QString::fromLatin1(a_implant.title);
    int clients_left = 0;
    QProcess child;
    const auto end_child = qScopeGuard([&child] {
      if (child.state() == QProcess::NotRunning) return;
      child.kill();
      child.waitForFinished(kLoadedWaitMs);
    });
    // Kills the child once the simulator has received what `received` looks for after `from`.
    const auto kill_when = [&](const std::function<bool()>& received) {
      const bool seen = QTest::qWaitFor(received, kLoadedWaitMs);
      child.kill();
      child.waitForFinished(kLoadedWaitMs);
      return seen && client_left(sim, ++clients_left);
    };
    // The child, readied for `scenario`.
    const auto child_ready = [&](const char* scenario) {
      return start_child_program(child, sim.device(), data.path(), a_implant.family, a_implant.serial,
                                 {QString::fromLatin1(scenario)}) &&
             next_line(child) == QStringLiteral("ready");
    };
    // The child's Urgent goes out, the implant takes the set, and the child is killed once the
    // read after it is on its way (its reply held back).
    const auto killed_inside_the_read_after_urgent = [&] {
      if (!control(sim, "delay 1 10000")) return false;
      const std::size_t log_from = sim.log_text().size();
      child.write("go\n");
      const bool killed = kill_when([&] {
        const std::string since = sim.log_text().substr(log_from);
        const std::size_t set = since.find("rx 0B ");
        return set != std::string::npos && since.find("rx 01 ", set) != std::string::npos;
      });
      return control(sim, "delay 1 0") && killed;
    };
    // The threshold test window of the implant in hand, opened from the toolbar.
    const auto open_test = [](AppOnSim& a) -> ThresholdWindow* {
      return a.toolbar(9) ? a.app().threshold_window() : nullptr;
    };
    std::unique_ptr<AppOnSim> app;
    const auto start_app = [&] {
      app = std::make_unique<AppOnSim>(sim);
      return app->started();
    };

    switch (what) {
      case Case::KillInStep: {
        // The step goes out, the implant takes it, its reply is held back, and the program dies.
        const int code = dual ? 0x04 : 0x1B;
        QVERIFY(child_ready("step"));
        QVERIFY(control(sim, "delay " + std::to_string(code) + " 10000"));
        const int before = count_of(sim.log_text(), "rx " + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper().toStdString());
        child.write("go\n");
        QVERIFY(kill_when([&] {
          return count_of(sim.log_text(), "rx " + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper().toStdString()) > before;
        }));
        QVERIFY(control(sim, "delay " + std::to_string(code) + " 0"));
        // The implant is on the step's value (on 5 and 10 one 0.122 ms step shorter; the
        // interface runs the test of 28), and the record of its End was on disk before.
        const std::vector<int> on_test = dual ? with_pw_field(programmed, pw_field(programmed) + 1) : programmed;
        QCOMPARE(sim_image(sim), on_test);
        QCOMPARE(in_threshold_test(sim), !dual);
        QCOMPARE(owed_names(), QStringList{a_file});
        const OwedFile r = read_owed(a_file);
        QVERIFY(r.whole && r.end && !r.pacing && r.urgent.isEmpty());
        if (dual) {
          QCOMPARE(r.values_owed(), std::vector<int>{kOwedPwV});
          QCOMPARE(r.before[kOwedPwV], double(15 - pw_field(programmed)));
          QCOMPARE(r.left[kOwedPwV], std::vector<double>{double(15 - pw_field(on_test))});
        } else {
          QVERIFY(r.values_owed().empty());
        }
        // The program started next: the read tells what the implant still holds of the test, End
        // gives back the image from before it.
        QVERIFY(start_app());
        AppOnSim& a = *app;
        // The child's read (and on 5 and 10 its first step, taken); nothing of the step killed.
        const QStringList a_log = entry_texts_of_serial(a_implant.serial);
        SAME_TEXTS(a_log, dual ? QStringList({kRead, QStringLiteral("Threshold  OK")}) : QStringList{kRead});
        std::size_t from = a.box.asked.size();
        QVERIFY(a.interrogate(family, a_implant.serial));
        SAME_TEXTS(boxes_since(a, from),
                 QStringList{dual ? owed_end_read_box(a_implant.serial,
                                                      {value_on_test(QStringLiteral("V Pulse Width"),
                                                                     pw_caption(pw_field(on_test)),
                                                                     pw_caption(pw_field(programmed)))})
                                  : owed_end_read_box(a_implant.serial)});
        QCOMPARE(a.w().windowTitle(), base + kEndOwedMark);
        ThresholdWindow* t = open_test(a);
        QVERIFY(t);
        from = a.box.asked.size();
        t->push(ThrCtl::end_button)->click();
        QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && idle(a); }, kLoadedWaitMs));
        SAME_TEXTS(boxes_since(a, from), QStringList{});
        QCOMPARE(sim_image(sim), programmed);
        QVERIFY(!in_threshold_test(sim));
        QCOMPARE(a.w().windowTitle(), base);
        SAME_TEXTS(entry_texts_of_serial(a_implant.serial),
                   a_log + (dual ? QStringList({kRead, kEndOk, kRead}) : QStringList({kRead, kEndOk})));
        QCOMPARE(owed_names(), QStringList{});
        break;
      }

      case Case::KillInUrgentRead: {
        // The set is taken and the read after it is on its way when the program dies: the entry is
        // in the implant's log already, stamped when it took the set.
        QVERIFY(child_ready("urgent"));
        QVERIFY(killed_inside_the_read_after_urgent());
        QCOMPARE(sim_image(sim), power_on);
        SAME_TEXTS(entry_texts_of_serial(a_implant.serial), QStringList({kRead, kUrgentOk}));
        QCOMPARE(owed_names(), QStringList{});
        QVERIFY(start_app());
        AppOnSim& a = *app;
        const std::size_t from = a.box.asked.size();
        QVERIFY(a.interrogate(family, a_implant.serial));
        SAME_TEXTS(boxes_since(a, from), QStringList{});
        QCOMPARE(a.w().windowTitle(), base);
        SAME_TEXTS(entry_texts_of_serial(a_implant.serial), QStringList({kRead, kUrgentOk, kRead}));
        QCOMPARE(sim_image(sim), power_on);
        break;
      }

      case Case::KillInUrgentReadUnconfirmed: {
        // The set is taken, the question after it gets no answer, and the read after it is on its
        // way when the program dies: nothing confirmed which implant took the set. It is on disk
        // as such; the program started next tells it (a box, the title) and asks at the read of an
        // implant whether that one took it.
        QVERIFY(child_ready("urgent"));
        QVERIFY(control(sim, "when 11 drop-reply-to 2"));
        QVERIFY(killed_inside_the_read_after_urgent());
        QCOMPARE(sim_image(sim), power_on);
        SAME_TEXTS(entry_texts_of_serial(a_implant.serial), QStringList{kRead});
        QCOMPARE(owed_names(), QStringList{QStringLiteral("unidentified.owe")});
        const OwedFile u = read_owed(QStringLiteral("unidentified.owe"));
        QVERIFY(u.whole);
        QCOMPARE(u.urgent, QStringList{kUrgentOk});
        QCOMPARE(u.urgent_what, std::vector<int>{1});
        QCOMPARE(u.urgent_named, std::vector<int>{a_implant.serial});
        const QString line = owed_line(kUrgentOk, u.urgent_at[0], a_implant.serial);
        app = std::make_unique<AppOnSim>(sim);
        AppOnSim& a = *app;
        QVERIFY(a.started());
        QTRY_VERIFY_WITH_TIMEOUT(a.asked("When the program last ended") > 0, kLoadedWaitMs);
        SAME_TEXTS(boxes_since(a, 0),
                   QStringList{QStringLiteral("When the program last ended, a pacemaker under the wand may have "
                                              "taken what was sent, and no read confirmed which pacemaker took "
                                              "it:\n%1\nRead the pacemaker that took it: the program then asks "
                                              "whether it was that pacemaker.")
                                   .arg(line)});
        QVERIFY(a.w().windowTitle().endsWith(kUnconfirmedMark));
        a.box.answer("No read has confirmed", {1});
        const std::size_t from = a.box.asked.size();
        QVERIFY(a.interrogate(family, a_implant.serial));
        SAME_TEXTS(boxes_since(a, from), QStringList{question_box({line}, a_implant.serial)});
        QCOMPARE(a.w().windowTitle(), base);
        SAME_TEXTS(entry_texts_of_serial(a_implant.serial), QStringList({kRead, kRead, kClinicianNote, kUrgentOk}));
        QCOMPARE(owed_names(), QStringList{});
        break;
      }

      case Case::KillInPacingStart: {
        // The start of pacing goes out, the interface paces, its reply is held back, and the
        // program dies; the program started next hears the interface's own urgent key: the pacing
        // ends on the implant under the wand before the read, which asks nothing about it.
        QVERIFY(child_ready("pacing"));
        QVERIFY(control(sim, "delay 25 10000"));
        const int before = count_of(sim.log_text(), "rx 19 ");
        child.write("go\n");
        QVERIFY(kill_when([&] { return count_of(sim.log_text(), "rx 19 ") > before; }));
        QVERIFY(control(sim, "delay 25 0"));
        QVERIFY(temp_pacing(sim));
        QCOMPARE(owed_names(), QStringList{a_file});
        QVERIFY(read_owed(a_file).whole && read_owed(a_file).pacing && !read_owed(a_file).end);
        QVERIFY(start_app());
        AppOnSim& a = *app;
        QVERIFY(a.w().windowTitle().endsWith(kMayPace));
        const std::size_t from = a.box.asked.size();
        const std::size_t frames_from = frames_now(sim);
        QVERIFY(control(sim, "urgent-key"));
        QVERIFY(QTest::qWaitFor([&] { return a.st().model_code == family && a.st().serial_no == a_implant.serial; },
                                kLoadedWaitMs));
        QVERIFY(idle(a));
        QVERIFY(a.settled());
        const int end_code = dual ? 0x1D : 0x1A;
        const QStringList codes = codes_since(sim, frames_from);
        const qsizetype ended = codes.indexOf(QStringLiteral("%1").arg(end_code, 2, 16, QLatin1Char('0')).toUpper());
        QVERIFY2(ended >= 0 && ended < codes.indexOf(QStringLiteral("01")), qPrintable(codes.join(' ')));
        QVERIFY(!temp_pacing(sim));
        SAME_TEXTS(boxes_since(a, from), QStringList{});
        QCOMPARE(a.w().windowTitle(), base);
        QCOMPARE(sim_image(sim), power_on);
        SAME_TEXTS(entry_texts_of_serial(a_implant.serial),
                 QStringList({kRead, kPacingEnd, kRead, kUnidentifiedNote, kUrgentOk}));
        QCOMPARE(owed_names(), QStringList{});
        break;
      }

      case Case::WandMovedBeforeUrgent: {
        // B, another of the family, beside the wand with a value of its own.
        QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(b_implant.serial)));
        QVERIFY(control(sim, "element 19 " + std::to_string(element(sim_image(sim), 19) ^ 1)));
        const std::vector<int> b_before = sim_image(sim);
        QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(a_implant.serial)));
        QVERIFY(start_app());
        AppOnSim& a = *app;
        QVERIFY(a.interrogate(family, a_implant.serial));
        // On 5 and 10 two steps of A's test taken (the second lowers the pulse width): A owes its
        // End.
        std::vector<int> a_holds = programmed;
        if (dual) {
          ThresholdWindow* t = open_test(a);
          QVERIFY(t);
          for (int k = 0; k < 2; ++k) {
            t->push(ThrCtl::start_button)->click();
            QVERIFY(idle(a));
          }
          a_holds = with_pw_field(programmed, pw_field(programmed) + 1);
          QCOMPARE(sim_image(sim), a_holds);
        }
        // The wand moves to B right after the interface named A; the question after the set and
        // the read after it get no answer.
        QVERIFY(control(sim, "when 2 swap-kept " + std::to_string(family) + " " + std::to_string(b_implant.serial)));
        QVERIFY(control(sim, "when 2 drop-reply"));
        QVERIFY(control(sim, "drop-reply-to 1"));
        a.box.answer("Telemetry Error", {2});
        const std::size_t from = a.box.asked.size();
        const std::size_t frames_from = frames_now(sim);
        QVERIFY(a.toolbar(12));
        QTRY_VERIFY_WITH_TIMEOUT(a.asked("Telemetry Error") > 0, kLoadedWaitMs);
        QVERIFY(idle(a));
        QVERIFY(a.settled());
        QCOMPARE(codes_since(sim, frames_from).mid(0, 4), (QStringList{"02", "0B", "02", "01"}));
        QStringList boxes{kReadFailedSet};
        if (dual) boxes << urgent_left_test_box(a_implant.serial, true);
        SAME_TEXTS(boxes_since(a, from), boxes);
        QCOMPARE(a.w().windowTitle(), base + kNotConfirmedMark + kUnconfirmedMark);
        // B took the set; A holds what it held. Neither log has the set: nothing confirmed who
        // took it. It is owed, with the serial number named before it.
        QCOMPARE(sim_image(sim), power_on_of(family, b_implant.serial));
        QVERIFY(sim_image(sim) != b_before);
        SAME_TEXTS(entry_texts_of_serial(b_implant.serial), QStringList{});
        SAME_TEXTS(entry_texts_of_serial(a_implant.serial),
                   dual ? QStringList({kRead, QStringLiteral("Threshold  OK"), QStringLiteral("Threshold  OK")})
                        : QStringList{kRead});
        QStringList owed{QStringLiteral("unidentified.owe")};
        if (dual) owed.prepend(a_file);
        QCOMPARE(owed_names(), owed);
        const OwedFile u = read_owed(QStringLiteral("unidentified.owe"));
        QVERIFY(u.whole);
        QCOMPARE(u.urgent, QStringList{kUrgentOk});
        QCOMPARE(u.urgent_what, std::vector<int>{1});
        QCOMPARE(u.urgent_named, std::vector<int>{a_implant.serial});
        if (dual) QVERIFY(read_owed(a_file).end);
        // A read again: the box names A and asks; No keeps the set owed.
        QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(a_implant.serial)));
        const QString line = owed_line(kUrgentOk, u.urgent_at[0], a_implant.serial);
        a.box.answer("No read has confirmed", {2});
        std::size_t at = a.box.asked.size();
        QVERIFY(a.interrogate(family, a_implant.serial));
        QStringList asked;
        if (dual)
          asked << owed_end_read_box(a_implant.serial, {value_on_test(QStringLiteral("V Pulse Width"),
                                                                      pw_caption(pw_field(a_holds)),
                                                                      pw_caption(pw_field(programmed)))});
        asked << question_box({line}, a_implant.serial);
        SAME_TEXTS(boxes_since(a, at), asked);
        QCOMPARE(read_owed(QStringLiteral("unidentified.owe")).urgent, QStringList{kUrgentOk});
        QCOMPARE(a.w().windowTitle(), base + (dual ? kEndOwedMark : QString()) + kUnconfirmedMark);
        // B read: Yes files it under B.
        QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(b_implant.serial)));
        a.box.answer("No read has confirmed", {1});
        at = a.box.asked.size();
        QVERIFY(a.interrogate(family, b_implant.serial));
        SAME_TEXTS(boxes_since(a, at), QStringList{question_box({line}, b_implant.serial)});
        SAME_TEXTS(entry_texts_of_serial(b_implant.serial), QStringList({kRead, kClinicianNote, kUrgentOk}));
        QCOMPARE(owed_names(), dual ? QStringList{a_file} : QStringList{});
        QCOMPARE(a.w().windowTitle(), QString::fromLatin1(b_implant.title));
        break;
      }

      case Case::WandMovedBeforeStep: {
        QVERIFY(start_app());
        AppOnSim& a = *app;
        QVERIFY(a.interrogate(family, a_implant.serial));
        ThresholdWindow* t = open_test(a);
        QVERIFY(t);
        t->option(ThrOption::PulseWidth)->click();
        t->push(ThrCtl::start_button)->click();
        QVERIFY(idle(a));
        const QStringList a_log = entry_texts_of_serial(a_implant.serial);
        QCOMPARE(a_log.size(), 2);
        const QString step_entry = a_log[1];
        QVERIFY2(step_entry.endsWith(QStringLiteral("Threshold  OK")), qPrintable(step_entry));
        // The next step: the wand moves to B right after the interface named A before it, and the
        // question after the step gets no answer.
        QVERIFY(control(sim, "when 2 swap-kept " + std::to_string(family) + " " + std::to_string(b_implant.serial)));
        QVERIFY(control(sim, "when 2 drop-reply"));
        const std::size_t from = a.box.asked.size();
        t->push(ThrCtl::start_button)->click();
        QVERIFY(idle(a));
        QVERIFY(a.settled());
        SAME_TEXTS(boxes_since(a, from),
                 QStringList{QStringLiteral(
                                 "The step was taken, but the interface did not say which pacemaker was "
                                 "under the wand after it: the wand may have moved. Its entry is kept as not "
                                 "confirmed until a read of the pacemaker that took it. The threshold test of "
                                 "the pacemaker in hand (serial number %1) may still hold test values: put "
                                 "the wand back over it and press End.")
                                 .arg(a_implant.serial)});
        // The step's entry is in no log: neither A's (named before it) nor B's.
        SAME_TEXTS(entry_texts_of_serial(a_implant.serial), a_log);
        SAME_TEXTS(entry_texts_of_serial(b_implant.serial), QStringList{});
        QCOMPARE(owed_names(), (QStringList{a_file, QStringLiteral("unidentified.owe")}));
        const OwedFile u = read_owed(QStringLiteral("unidentified.owe"));
        QVERIFY(u.whole);
        QCOMPARE(u.urgent, QStringList{step_entry});
        QCOMPARE(u.urgent_what, std::vector<int>{3});
        QCOMPARE(u.urgent_named, std::vector<int>{a_implant.serial});
        // A under the wand again, End; then B read, and Yes: the step goes into B's log.
        QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(a_implant.serial)));
        t->push(ThrCtl::end_button)->click();
        QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && idle(a); }, kLoadedWaitMs));
        QVERIFY(!in_threshold_test(sim));
        QCOMPARE(owed_names(), QStringList{QStringLiteral("unidentified.owe")});
        QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(b_implant.serial)));
        a.box.answer("No read has confirmed", {1});
        const std::size_t at = a.box.asked.size();
        QVERIFY(a.interrogate(family, b_implant.serial));
        SAME_TEXTS(boxes_since(a, at),
                 QStringList{question_box({owed_line(step_entry, u.urgent_at[0], a_implant.serial)}, b_implant.serial)});
        SAME_TEXTS(entry_texts_of_serial(b_implant.serial), QStringList({kRead, kClinicianNote, step_entry}));
        QCOMPARE(owed_names(), QStringList{});
        break;
      }

      case Case::RowEndRefused:
      case Case::RowKilled:
      case Case::RowClosed: {
        std::vector<int> on_test;
        QString rate_before, amp_before;
        {
          // The panel's captions of A's values before the test, from a program that read it.
          AppOnSim reader(sim);
          QVERIFY(reader.started());
          QVERIFY(reader.interrogate(family, a_implant.serial));
          rate_before = reader.caption(Ctl::rate_bpm_button).trimmed();
          amp_before = reader.caption(Ctl::ventricular_amplitude_button).trimmed();
        }
        QVERIFY(client_left(sim, ++clients_left));
        if (what == Case::RowKilled) {
          QVERIFY(child_ready("row"));
          on_test = sim_image(sim);
          child.kill();
          QVERIFY(child.waitForFinished(kLoadedWaitMs));
          QVERIFY(client_left(sim, ++clients_left));
        } else {
          QVERIFY(start_app());
          AppOnSim& a = *app;
          QVERIFY(a.interrogate(family, a_implant.serial));
          ThresholdWindow* t = open_test(a);
          QVERIFY(t);
          t->option(ThrOption::PulseWidth)->click();
          QVERIFY(set_row_for_the_test(a.app(), t, family));
          // Two steps: on 5 and 10 the second lowers the pulse width.
          for (int k = 0; k < 2; ++k) {
            t->push(ThrCtl::start_button)->click();
            QVERIFY(idle(a));
          }
          on_test = sim_image(sim);
          const std::string refuse_end = dual ? "refuse-next 4" : "refuse-next 6";
          QVERIFY(control(sim, refuse_end));
          a.box.answer("Threshold Error", {2});
          if (what == Case::RowEndRefused) {
            t->push(ThrCtl::end_button)->click();
            QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && idle(a); }, kLoadedWaitMs));
          } else {
            // The close's own End refused: the program stays; the second close goes.
            a.box.when_empty = 2;  // No to the save question
            a.w().close();
            QVERIFY(idle(a));
            if (a.w().isVisible()) {
              QVERIFY(control(sim, refuse_end));
              a.w().close();
            }
            QTRY_VERIFY_WITH_TIMEOUT(!a.w().isVisible(), kLoadedWaitMs);
          }
          // The End not taken is said as such, not as an outcome unknown.
          const QStringList log = entry_texts_of_serial(a_implant.serial);
          QVERIFY2(log.contains(kEndRefused), qPrintable(log.join(" | ")));
          QVERIFY2(!log.contains(QStringLiteral("Threshold Test outcome unknown")), qPrintable(log.join(" | ")));
          if (what == Case::RowClosed) {
            app.reset();
            QVERIFY(client_left(sim, ++clients_left));
          }
        }
        // On 5 and 10 the implant took the step: the rate, the ventricular amplitude and the pulse
        // width are the test's; the interface runs the test of 28.
        if (dual) {
          QVERIFY(on_test != programmed);
          QCOMPARE(with_pw_field(on_test, pw_field(programmed)) != programmed, true);
        } else {
          QCOMPARE(on_test, programmed);
        }
        QCOMPARE(owed_names(), QStringList{a_file});
        const OwedFile r = read_owed(a_file);
        QVERIFY(r.whole && r.end);
        if (dual) QCOMPARE(r.values_owed(), (std::vector<int>{kOwedRate, kOwedAmpV, kOwedPwV}));
        if (!app) QVERIFY(start_app());
        AppOnSim& a = *app;
        std::size_t from = a.box.asked.size();
        QVERIFY(a.interrogate(family, a_implant.serial));
        QStringList on_test_texts;
        if (dual)
          on_test_texts << value_on_test(QStringLiteral("Rate"), QStringLiteral("40 BPM"), rate_before)
                        << value_on_test(QStringLiteral("V Amplitude"), QStringLiteral("2.5 V"), amp_before)
                        << value_on_test(QStringLiteral("V Pulse Width"), pw_caption(pw_field(on_test)),
                                         pw_caption(pw_field(programmed)));
        SAME_TEXTS(boxes_since(a, from), QStringList{owed_end_read_box(a_implant.serial, on_test_texts)});
        QCOMPARE(a.w().windowTitle(), base + kEndOwedMark);
        QCOMPARE(sim_image(sim), on_test);
        // End gives back every value the test changed: the image from before the test.
        ThresholdWindow* t = open_test(a);
        QVERIFY(t);
        from = a.box.asked.size();
        const QStringList log_before_end = entry_texts_of_serial(a_implant.serial);
        t->push(ThrCtl::end_button)->click();
        QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && idle(a); }, kLoadedWaitMs));
        SAME_TEXTS(boxes_since(a, from), QStringList{});
        QCOMPARE(sim_image(sim), programmed);
        QVERIFY(!in_threshold_test(sim));
        QCOMPARE(a.w().windowTitle(), base);
        SAME_TEXTS(entry_texts_of_serial(a_implant.serial).mid(log_before_end.size()),
                 dual ? QStringList({kEndOk, kRead}) : QStringList{kEndOk});
        QCOMPARE(owed_names(), QStringList{});
        break;
      }

      case Case::OldLayout1:
      case Case::OldLayout2: {
        // The values before the test a record of the older layouts kept, from a program that read
        // the implant: on 5 and 10 the atrial pulse width one step shorter than the urgent set's
        // (the set's value is on the other side of it), the atrial sensitivity the set's, the
        // ventricular pulse width two steps longer than the set's and the ventricular sensitivity
        // one setting more sensitive (the set's values on the test's side of them, but the set's).
        std::array<int, 4> before{};
        {
          AppOnSim reader(sim);
          QVERIFY(reader.started());
          QVERIFY(reader.interrogate(family, a_implant.serial));
          const ParamSet& pm = reader.st().pm;
          before = {pm.pw_a_idx - 1, pm.sens_a_idx, pm.pw_v_idx - 2, pm.sens_v_idx - 1};
          if (dual) QCOMPARE(pm.pw_v_idx, 15 - pw_field(programmed));
        }
        QVERIFY(client_left(sim, ++clients_left));
        if (dual) before = {before[0], before[1], 15 - pw_field(power_on) + 2, before[3]};
        QVERIFY(put_owed_file(a_file, old_owed_record(what == Case::OldLayout1 ? 1 : 2, a_implant.id,
                                                      a_implant.serial, before)));
        // The interface's own key with no program to hear its result: the urgent set goes in.
        QVERIFY(control(sim, "urgent-key"));
        QVERIFY(sim.log_has("not sent: no client"));
        QCOMPARE(sim_image(sim), power_on);
        QVERIFY(start_app());
        AppOnSim& a = *app;
        std::size_t from = a.box.asked.size();
        QVERIFY(a.interrogate(family, a_implant.serial));
        // On 5 and 10 no value the implant holds is a test value: the read settles the End. The
        // interface's own test is ended by its end alone.
        SAME_TEXTS(boxes_since(a, from), dual ? QStringList{} : QStringList{owed_end_read_box(a_implant.serial)});
        QCOMPARE(a.w().windowTitle(), base + (dual ? QString() : kEndOwedMark));
        // The first read is the one that found the values before.
        SAME_TEXTS(entry_texts_of_serial(a_implant.serial),
                   dual ? QStringList({kRead, kRead, kValuesGone}) : QStringList({kRead, kRead}));
        QCOMPARE(owed_names(), dual ? QStringList{} : QStringList{a_file});
        ThresholdWindow* t = open_test(a);
        QVERIFY(t);
        const std::size_t frames_from = frames_now(sim);
        from = a.box.asked.size();
        t->push(ThrCtl::end_button)->click();
        QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && idle(a); }, kLoadedWaitMs));
        QVERIFY(a.settled());
        // Nothing of the emergency set's outputs is given back; 28's End is the interface's.
        QCOMPARE(codes_since(sim, frames_from).filter(QRegularExpression("^(04|06)$")),
                 dual ? QStringList{} : QStringList{"06"});
        QCOMPARE(sim_image(sim), power_on);
        SAME_TEXTS(boxes_since(a, from), QStringList{});
        QCOMPARE(a.w().windowTitle(), base);
        QCOMPARE(owed_names(), QStringList{});
        break;
      }
    }
  }

  // A set the implant is known to have taken (Urgent's, with its acceptance back; the interface's
  // own key; Tools > Reset, confirmed, where the family has one), then the read after it lost: the
  // window shows nothing from before the set as the implant's values (not confirmed: only
  // Interrogate and Urgent offered, no Program, no Cancel back to them) until a read has read them.
  void aSetTakenWhoseReadFailsLeavesTheValuesNotConfirmed_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("set");
    for (int family : {5, 28})
      for (const char* set : {"Urgent", "interface key", "Reset"})
        if (family == 28 || QByteArray(set) != "Reset")
          QTest::addRow("%d, %s", family, set) << family << QString::fromLatin1(set);
  }
  void aSetTakenWhoseReadFailsLeavesTheValuesNotConfirmed() {
    QFETCH(int, family);
    QFETCH(QString, set);
    const Implant a_implant = implants_of(family).first;
    const QString base = QString::fromLatin1(a_implant.title);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    AppOnSim a(family, a_implant.serial);
    QVERIFY(a.started());
    // The implant holds a value of its own, not its safe set.
    QVERIFY(control(a.sim(), "element 21 " + std::to_string(element(sim_image(a.sim()), 21) ^ 1)));
    QVERIFY(a.interrogate(family, a_implant.serial));
    QCOMPARE(a.w().windowTitle(), base);
    QVERIFY(a.w().command_button(Ctl::program_button)->isEnabled());
    a.box.answer("Telemetry Error", {2});
    a.box.answer("confirm pacemaker reset", {1});
    QVERIFY(control(a.sim(), "drop-reply-to 1"));
    const std::size_t from = a.box.asked.size();
    const std::size_t log_from = a.sim().log_text().size();
    if (set == QStringLiteral("Urgent")) QVERIFY(a.toolbar(12));
    if (set == QStringLiteral("interface key")) QVERIFY(control(a.sim(), "urgent-key"));
    if (set == QStringLiteral("Reset")) a.w().handlers().reset();
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("Telemetry Error") > 0, kLoadedWaitMs);
    QVERIFY(idle(a));
    QVERIFY(a.settled());
    QVERIFY(count_of(a.sim().log_text().substr(log_from), "rx 01 ") > 0);
    QStringList boxes;
    if (set == QStringLiteral("Reset")) boxes << QStringLiteral("Press OK to confirm pacemaker reset");
    boxes << (set == QStringLiteral("interface key") ? kReadFailedSet : QStringLiteral("Telemetry Error"));
    SAME_TEXTS(boxes_since(a, from), boxes);
    QCOMPARE(a.w().windowTitle(),
             base + kNotConfirmedMark + (set == QStringLiteral("interface key") ? kUnconfirmedMark : QString()));
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(!a.w().command_button(Ctl::cancel_button)->isEnabled());
    QVERIFY(a.w().command_button(Ctl::interrogate_button)->isEnabled());
    QVERIFY(a.w().action(CommandStates::toolbar(12))->isEnabled());
    // A read shows what the implant holds, and its values are the implant's again.
    a.box.answer("No read has confirmed", {1});
    QVERIFY(a.interrogate(family, a_implant.serial));
    QVERIFY(QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs));
    QCOMPARE(a.w().windowTitle(), base);
  }
};

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return run_child(argc, argv);
  QApplication app(argc, argv);
  WrittenBeforeSent test;
  return QTest::qExec(&test, argc, argv);
}

#include "qtest_written_before_sent_sim.moc"
