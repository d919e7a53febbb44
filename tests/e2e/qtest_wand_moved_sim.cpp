// The wand moves after the interface has named the implant under it and before a threshold step
// or an urgent set goes out (the simulator puts another implant under the wand right after it
// acted on a given request), through the real main window against the simulated interface. The
// implant that took a step gets its entry (and its End owed); nothing of it is logged for the
// implant named before, and a box names the other one. An urgent set named one implant before it
// and another after it: nothing shows which took it (the wand may as well have moved right after
// it), so it stays owed as not confirmed, in no log, and the read's box asks. On the families whose
// steps program the implant (5..8, 10) the step is addressed to the implant in hand: another one
// refuses it.
// Oracles: the simulator's image of each implant and the frames it received, each command log by
// the test's own reader, the Owed folder as the test lists it, and the whole text of every box.

#include <algorithm>

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app_on_sim.h"
#include "owed_files.h"
#include "owed_texts.h"
#include "test_value_left.h"
#include "threshold/ui/threshold_window.h"
#include "urgent_checks.h"

using namespace e2e;

namespace {

constexpr int kA = 4660;
constexpr int kB = 4661;

int id_of(int family) { return family == 5 || family == 10 ? 6 : family; }

// The box after an urgent set named `named` before it and `after` after it: it stays owed.
QString wand_moved_box(int named, int after) {
  return QStringLiteral(
             "The pacemaker under the wand changed while the urgent set went out: serial number %1 was "
             "named just before the set, and serial number %2 after it. Nothing shows which of them took "
             "the urgent set: it is kept as not confirmed, in no pacemaker's log. Put the wand over serial "
             "number %1 and read it to see what it holds.")
      .arg(named)
      .arg(after);
}
// The read's question whether the implant it read (`read`) took the set named `named` when sent.
bool taker_question(const QString& box, int named, int read) {
  return box.startsWith(QStringLiteral("No read has confirmed which pacemaker took what was sent here:\n- Urgent "
                                       "Programming OK, ")) &&
         box.contains(QStringLiteral("sent while serial number %1 was named under the wand\nDid this pacemaker "
                                     "(serial number %2) take it?")
                          .arg(named)
                          .arg(read));
}

// The sets owed, by their texts, and the serial named when each went out.
std::pair<QStringList, std::vector<int>> owed_sets() {
  for (const auto& [name, file] : owed_folder())
    if (!file.urgent.isEmpty()) return {file.urgent, file.urgent_named};
  return {};
}
QString implant(int family, int serial) { return QStringLiteral("%1/%2").arg(id_of(family)).arg(serial); }

QStringList owed_files() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Owed"))
      .entryList(QDir::Files);
}

// The step entries ("... Threshold  OK") by implant.
std::map<QString, int> step_entries() {
  return entries_by_implant_where([](const QString& t) { return t.endsWith(QStringLiteral("Threshold  OK")); });
}

// The image of the implant `family`, `serial`, brought under the wand as it is, then the implant
// that was there put back.
std::vector<int> image_of(RunningSim& sim, int family, int serial, int back_family, int back_serial) {
  if (!control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(serial))) return {};
  const std::vector<int> image = sim_image(sim);
  control(sim, "swap-kept " + std::to_string(back_family) + " " + std::to_string(back_serial));
  return image;
}

}  // namespace

class WandMoved : public QObject {
  Q_OBJECT

 private slots:
  // The set goes to whichever implant of the family is under the wand: the read after it names B.
  void anUrgentSetAfterTheWandMoved_data() {
    QTest::addColumn<int>("family");
    for (int family : {5, 12, 28}) QTest::addRow("%d", family) << family;
  }
  void anUrgentSetAfterTheWandMoved() {
    QFETCH(int, family);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    AppOnSim a(family, kA);
    RunningSim& sim = a.sim();
    // B holds a value of its own, not its safe set, and waits beside the wand.
    QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(kB)));
    QVERIFY(control(sim, "element 21 " + std::to_string(element(sim_image(sim), 21) ^ 1)));
    const std::vector<int> b_before = sim_image(sim);
    QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(kA)));
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, kA));
    const std::vector<int> a_before = sim_image(sim);
    // Whether B took it: No.
    a.box.answer("No read has confirmed", {2});

    // The wand moves right after the interface named A.
    QVERIFY(control(sim, "swap-after 2 " + std::to_string(family) + " " + std::to_string(kB)));
    const std::size_t frames_from = received(sim.log_text()).frames.size();
    const std::size_t boxes_from = a.box.asked.size();
    QVERIFY(a.toolbar(12));
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && !a.st().urgent_waits && a.st().serial_no == kB; },
                            kLoadedWaitMs));
    QVERIFY(a.settled());

    const QStringList boxes = box_texts(a).mid(int(boxes_from));
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(taker_question(boxes[0], kA, kB), qPrintable(boxes[0]));
    QCOMPARE(boxes[1], wand_moved_box(kA, kB));
    const QStringList frames =
        frames_since(received(sim.log_text()), frames_from, 1).filter(QRegularExpression("^(01|02|0B)$"));
    // The question which implant is there before the set and after it (B then), then the read.
    QCOMPARE(frames.mid(0, 4), (QStringList{"02", "0B", "02", "01"}));
    QCOMPARE(int(frames.filter(QStringLiteral("0B")).size()), 1);
    // B took the set; A holds what it held.
    const std::vector<int> b_after = sim_image(sim);
    QVERIFY(b_after != b_before);
    QCOMPARE(b_after, power_on_of(family, kA));
    QCOMPARE(image_of(sim, family, kA, family, kB), a_before);
    // No entry: the set is owed as not confirmed, with A named when it went out.
    QCOMPARE(entries_by_implant(QStringLiteral("Urgent Programming OK")), (std::map<QString, int>{}));
    QCOMPARE(entries_by_implant(QStringLiteral("Urgent set not identified when sent")), (std::map<QString, int>{}));
    QCOMPARE(owed_sets(), std::make_pair(QStringList{QStringLiteral("Urgent Programming OK")}, std::vector<int>{kA}));
  }

  // On the families whose steps program the implant, A owes its test's End (a step taken, the
  // window open) when Urgent names it and the wand moves before the set: nothing shows that A took
  // the set, so its End stays owed (and the box says so), and nobody's log says the test was
  // replaced.
  void anUrgentSetAfterTheWandMovedLeavesTheEndOwed_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("a_serial");
    QTest::addColumn<int>("b_serial");
    // 5 and 10 share the identification byte; 10 by its serial numbers.
    QTest::addRow("5") << 5 << kA << kB;
    QTest::addRow("10") << 10 << 41500 << 41501;
  }
  void anUrgentSetAfterTheWandMovedLeavesTheEndOwed() {
    QFETCH(int, family);
    QFETCH(int, a_serial);
    QFETCH(int, b_serial);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    AppOnSim a(family, a_serial);
    RunningSim& sim = a.sim();
    // A left on a test value: its second step lowers the ventricular pulse width by one.
    QVERIFY(pulse_width_above_its_lowest(sim));
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, a_serial));
    const std::vector<int> a_before = sim_image(sim);
    ThresholdWindow* t = two_test_steps(a);
    QVERIFY(t);
    QVERIFY(t->option(ThrOption::PulseWidth)->isChecked());
    const std::vector<int> a_on_test = sim_image(sim);
    QVERIFY(a_on_test != a_before);
    const QString a_file = QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(a_serial);
    QCOMPARE(owed_files(), QStringList{a_file});
    const OwedFile owed_before_urgent = read_owed(a_file);
    QVERIFY(owed_before_urgent.whole && owed_before_urgent.end && owed_before_urgent.values_owed() == std::vector<int>{kOwedPwV});

    QVERIFY(control(sim, "swap-after 2 " + std::to_string(family) + " " + std::to_string(b_serial)));
    const std::size_t boxes_from = a.box.asked.size();
    a.box.answer("No read has confirmed", {2});
    QVERIFY(a.toolbar(12));
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && !a.st().urgent_waits && a.st().serial_no == b_serial; },
                            kLoadedWaitMs));
    QVERIFY(a.settled());
    QVERIFY(!a.app().threshold_window());

    const QStringList boxes = box_texts(a).mid(int(boxes_from));
    QCOMPARE(boxes.size(), 3);
    QVERIFY2(taker_question(boxes[0], a_serial, b_serial), qPrintable(boxes[0]));
    QCOMPARE(boxes.mid(1), (QStringList{wand_moved_box(a_serial, b_serial), urgent_left_test_box(a_serial, true)}));
    // B took the set; A still holds its test value and owes the End, as recorded before.
    QCOMPARE(sim_image(sim), power_on_of(family, b_serial));
    QCOMPARE(image_of(sim, family, a_serial, family, b_serial), a_on_test);
    QCOMPARE(owed_files(), (QStringList{a_file, QStringLiteral("unidentified.owe")}));
    const OwedFile owed_after = read_owed(a_file);
    QVERIFY(owed_after.whole && owed_after.end);
    QVERIFY(owed_after.before == owed_before_urgent.before && owed_after.left == owed_before_urgent.left &&
            owed_after.side == owed_before_urgent.side);
    QCOMPARE(entries_by_implant(QStringLiteral("Threshold Test replaced by Urgent")), (std::map<QString, int>{}));
    // The set is owed as not confirmed, with A named when it went out; nobody's log has it.
    QCOMPARE(entries_by_implant(QStringLiteral("Urgent Programming OK")), (std::map<QString, int>{}));
    QCOMPARE(owed_sets(), std::make_pair(QStringList{QStringLiteral("Urgent Programming OK")}, std::vector<int>{a_serial}));
  }

  // B left on a test value (a step, the wand moved before its End), then A's test ended with the
  // wand moving to B right after A took the End: the read back reads B and its box says B's test
  // was not ended. B's End stays owed: A's End settles A's alone.
  void anEndWhoseReadBackFindsAnImplantOwingItsEnd() {
    constexpr int family = 5;
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    AppOnSim a(family, kB);
    RunningSim& sim = a.sim();
    // B left on a test value: its second step lowers the ventricular pulse width.
    QVERIFY(pulse_width_above_its_lowest(sim));
    a.box.answer("save parameters", {2});
    a.box.answer("was not ended", {1});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, kB));
    const std::vector<int> b_before = sim_image(sim);
    ThresholdWindow* t = two_test_steps(a);
    QVERIFY(t);
    QVERIFY(t->option(ThrOption::PulseWidth)->isChecked());
    const std::vector<int> b_on_test = sim_image(sim);
    QVERIFY(b_on_test != b_before);
    const QString b_file = QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(kB);
    QCOMPARE(owed_files(), QStringList{b_file});

    // The wand over A, B's window closed: its End, addressed to B, is refused by A and stays owed.
    QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(kA)));
    t->close();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && !a.app().threshold_window(); }, kLoadedWaitMs));
    QVERIFY(a.settled());
    QCOMPARE(owed_files(), QStringList{b_file});
    // A read, its test started (one step), then its End: B comes under the wand right after it.
    QVERIFY(a.interrogate(family, kA));
    QVERIFY(a.settled());
    if (!a.app().threshold_window()) QVERIFY(a.toolbar(9));
    t = a.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(a.st().serial_no == kA);
    QVERIFY(control(sim, "when 4 swap-kept " + std::to_string(family) + " " + std::to_string(kB)));
    const std::size_t boxes_from = a.box.asked.size();
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && a.st().serial_no == kB; }, kLoadedWaitMs));
    QVERIFY(a.settled());

    // The read back told that B's test was not ended; B still holds its test value.
    const QStringList boxes = box_texts(a).mid(int(boxes_from));
    QVERIFY2(std::any_of(boxes.begin(), boxes.end(),
                         [](const QString& b) {
                           return b.startsWith(QStringLiteral("The threshold test of this pacemaker (serial number %1) "
                                                              "was not ended")
                                                   .arg(kB));
                         }),
             qPrintable(boxes.join(QStringLiteral(" | "))));
    QCOMPARE(sim_image(sim), b_on_test);
    // A's End settled A's; B's End is still owed, on disk.
    QCOMPARE(owed_files(), QStringList{b_file});
    const OwedFile owed = read_owed(b_file);
    QVERIFY(owed.whole && owed.end && owed.values_owed() == std::vector<int>{kOwedPwV});
  }

  // {12, 28: the interface steps the test, its follow-up names no implant; 5: the step programs
  // the implant, addressed to it}: the wand moves after the first step's exchange with A.
  void aStepAfterTheWandMoved_data() {
    QTest::addColumn<int>("family");
    for (int family : {5, 12, 28}) QTest::addRow("%d", family) << family;
  }
  void aStepAfterTheWandMoved() {
    QFETCH(int, family);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    const bool programmed = family == 5;
    AppOnSim a(family, kA);
    RunningSim& sim = a.sim();
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, kA));
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    if (programmed) t->option(ThrOption::PulseWidth)->click();
    t->push(ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QCOMPARE(step_entries(), (std::map<QString, int>{{implant(family, kA), 1}}));
    const std::vector<int> b_fresh = power_on_of(family, kA);

    // The next step: on 12 and 28 the wand moves right after the interface named A before it; on
    // 5 nothing is asked before a programmed step, and the wand has moved since the first.
    QVERIFY(control(sim, (programmed ? "swap-kept " : "swap-after 2 ") + std::to_string(family) + " " +
                             std::to_string(kB)));
    const std::size_t boxes_from = a.box.asked.size();
    t->push(ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(a.settled());

    const QString box =
        programmed
            ? QStringLiteral("The step was refused by another pacemaker under the wand (identification byte %1, "
                             "serial number %2). The threshold test of the pacemaker in hand (serial number %3) "
                             "was not ended on it, which may still hold test values: put the wand back over it "
                             "and press End.")
            : QStringLiteral("The step was taken by another pacemaker under the wand (identification byte %1, "
                             "serial number %2): the wand moved after the question which pacemaker is there. "
                             "That pacemaker may now run at the test value: read it and end its threshold test. "
                             "The threshold test of the pacemaker in hand (serial number %3) was not ended on "
                             "it, which may still hold test values: put the wand back over it and press End.");
    QCOMPARE(box_texts(a).mid(int(boxes_from)), QStringList{box.arg(id_of(family)).arg(kB).arg(kA)});
    // Nothing of the second step in A's log but that its test was not ended; on 12 and 28 B has
    // the step's entry and owes the End, on 5 B refused it and holds what it held.
    std::map<QString, int> steps{{implant(family, kA), 1}};
    if (!programmed) steps[implant(family, kB)] = 1;
    QCOMPARE(step_entries(), steps);
    QCOMPARE(entries_by_implant(QStringLiteral("Threshold Test not ended")),
             (std::map<QString, int>{{implant(family, kA), 1}}));
    QStringList owed{QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(kA)};
    if (!programmed) owed << QStringLiteral("%1-%2.owe").arg(id_of(family)).arg(kB);
    QCOMPARE(owed_files(), owed);
    if (programmed) QCOMPARE(sim_image(sim), b_fresh);
    else QVERIFY(in_threshold_test(sim));
  }
};

QTEST_MAIN(WandMoved)
#include "qtest_wand_moved_sim.moc"
