// A threshold test's end belongs to the implant whose test it is: through the real window against
// the simulated interface, an end refused and given up stays owed to that implant whatever is read
// meanwhile, is said when that implant is read again and restores its start values; on the
// families the interface steps, another implant under the wand takes no step and no end of it;
// and the main window's Cancel during a pulse-width test shows what the implant holds.
// Oracles: the simulator's image of each implant and the frames it received, each implant's
// command log by this test's own reader, the window's title, panel and boxes as texts.


#include "app_on_sim.h"
#include "command_log_file.h"
#include "owed_texts.h"
#include "threshold/ui/threshold_window.h"

namespace {

using e2e::AppOnSim;

const std::string kError = "Threshold Error";
const QString kNotConfirmed = QStringLiteral(" - values not confirmed, Interrogate");
const QString kEndOwed = QStringLiteral(" - threshold test not ended, press End");
// A refused End is known not taken: logged as such, not as an unknown outcome.
const QString kEndRefused = QStringLiteral("Threshold End refused");
const QString kNotEnded = QStringLiteral("Threshold Test not ended");
const QString kEndOk = QStringLiteral("Threshold End OK");
const QString kRead = QStringLiteral("Interrogation OK");

// The implant `family`, `serial` under the wand again, holding `image`.
bool put_back(RunningSim& sim, int family, int serial, const std::vector<int>& image) {
  std::string hex;
  for (int b : image) hex += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toStdString();
  return e2e::control(sim, "swap " + std::to_string(family) + " " + std::to_string(serial) + " " + hex) &&
         e2e::sim_image(sim) == image;
}

struct Bench {
  AppOnSim& a;
  bool dual;

  ThresholdWindow* open() {
    if (!a.toolbar(9)) return nullptr;
    return a.app().threshold_window();
  }
  bool step(ThresholdWindow* t) {
    t->push(ThrCtl::start_button)->click();
    return QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs);
  }
  static void end(ThresholdWindow* t) { t->push(ThrCtl::end_button)->click(); }
  bool window_gone() {
    return QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs);
  }
  QString step_entry() const {
    return dual ? QStringLiteral("Threshold  OK") : QStringLiteral("V Pace(Amplitude) Threshold  OK");
  }
  // The end's own frame: the programmed values on 5, the interface's end on the others.
  std::string end_frame() const { return dual ? "04" : "06 03 0D"; }
};

// What is read between the refused end and the implant read again.
enum class Between { Nothing, AnotherImplant, ModelsMenu };

// What meets another implant of the same family under the wand.
enum class Meets { Next, End };

}  // namespace

class OwedEnds : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;

 private slots:
  void init() {
    QDir(log_root()).removeRecursively();
    create_family_folders();
  }

  // An end refused and given up on A, then {A read again; B read, A again; the Models menu, A
  // again}, then End from a new window: A is told when it is read, its start values come back,
  // and B receives and owes nothing.
  void anOwedEndStaysWithItsImplant_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("between");
    const struct {
      const char* name;
      Between b;
    } rows[] = {{"the same implant read", Between::Nothing},
                {"another implant read, then the first", Between::AnotherImplant},
                {"the Models menu, then the first read", Between::ModelsMenu}};
    for (int family : {12, 28, 5})
      for (const auto& r : rows) QTest::addRow("family %d, %s", family, r.name) << family << int(r.b);
  }

  void anOwedEndStaysWithItsImplant() {
    QFETCH(int, family);
    QFETCH(int, between);
    const Between b = Between(between);
    const int serial_a = 4660, serial_b = 4661;
    AppOnSim a(family, serial_a);
    QVERIFY(a.started_and_interrogated(family));
    Bench bench{a, family == 5};
    const std::vector<int> programmed = e2e::sim_image(a.sim());
    const QStringList log_before = e2e::entry_texts_of_serial(serial_a);
    const QString caption_read = a.w().windowTitle();
    const QString pw_read = a.caption(Ctl::ventricular_pulse_width_button);

    ThresholdWindow* t = bench.open();
    QVERIFY(t);
    QVERIFY(bench.step(t));
    QVERIFY(bench.step(t));
    const std::vector<int> on_test = e2e::sim_image(a.sim());
    QVERIFY(bench.dual ? on_test != programmed : e2e::in_threshold_test(a.sim()));
    QVERIFY(e2e::control(a.sim(), "refuse-next " + std::string(bench.dual ? "4" : "6")));
    a.box.answer(kError, {2});
    Bench::end(t);
    QVERIFY(bench.window_gone());
    QVERIFY2(a.w().windowTitle().endsWith(kNotConfirmed), qPrintable(a.w().windowTitle()));
    QVERIFY(bench.dual ? e2e::sim_image(a.sim()) == on_test : e2e::in_threshold_test(a.sim()));
    const QStringList steps = {bench.step_entry(), bench.step_entry()};
    QCOMPARE(e2e::entry_texts_of_serial(serial_a).mid(log_before.size()), steps + QStringList({kEndRefused}));
    a.box.asked.clear();

    QStringList a_reads;
    if (b == Between::AnotherImplant) {
      // B, of the same family, read: it owes nothing and receives nothing of A's test, even
      // from a threshold window's End.
      QVERIFY(e2e::put_implant(a.sim(), family, serial_b));
      const std::vector<int> b_image = e2e::sim_image(a.sim());
      const std::size_t mark = a.sim().log_text().size();
      QVERIFY(a.interrogate(family, serial_b));
      QVERIFY(e2e::box_texts(a).isEmpty());
      QVERIFY2(!a.w().windowTitle().contains(kEndOwed) && !a.w().windowTitle().contains(kNotConfirmed),
               qPrintable(a.w().windowTitle()));
      ThresholdWindow* tb = bench.open();
      QVERIFY(tb);
      Bench::end(tb);
      QVERIFY(bench.window_gone());
      for (const std::string& code : {std::string("04"), std::string("1B"), std::string("06 03 0D")})
        QCOMPARE(e2e::received_since(a.sim(), mark, code), 0);
      QCOMPARE(e2e::sim_image(a.sim()), b_image);
      QCOMPARE(e2e::entry_texts_of_serial(serial_b), QStringList({kRead}));
      QVERIFY(e2e::box_texts(a).isEmpty());
      QVERIFY(put_back(a.sim(), family, serial_a, on_test));
    } else if (b == Between::ModelsMenu) {
      QVERIFY(a.models_menu(11));
      QTRY_VERIFY_WITH_TIMEOUT(a.st().serial_no == 65535 && !a.st().command_running, kLoadedWaitMs);
      QVERIFY2(!a.w().windowTitle().contains(kEndOwed), qPrintable(a.w().windowTitle()));
    }

    // A read again: what it owes is said, in a box and in the title, and End is offered. On 5 the
    // box names the value still on test, as the panel shows it now and showed it before the test.
    QVERIFY(a.interrogate(family, serial_a));
    a_reads << kRead;
    const QString owed_read_text =
        bench.dual ? e2e::owed_end_read_box(serial_a, {e2e::value_on_test(QStringLiteral("V Pulse Width"),
                                                                          a.caption(Ctl::ventricular_pulse_width_button),
                                                                          pw_read)})
                   : e2e::owed_end_read_box(serial_a);
    QCOMPARE(e2e::box_texts(a), QStringList({owed_read_text}));
    QCOMPARE(a.w().windowTitle(), caption_read + kEndOwed);
    QVERIFY(a.w().action(CommandStates::toolbar(9))->isEnabled());
    QCOMPARE(e2e::entry_texts_of_serial(serial_a).mid(log_before.size()), steps + QStringList({kEndRefused}) + a_reads);

    // End from a new window: A back on its start values, never the test value read back.
    t = bench.open();
    QVERIFY(t);
    QVERIFY(t->push(ThrCtl::end_button)->isEnabled());
    const std::size_t mark = a.sim().log_text().size();
    Bench::end(t);
    QVERIFY(bench.window_gone());
    QCOMPARE(e2e::received_since(a.sim(), mark, bench.end_frame()), 1);
    QCOMPARE(e2e::sim_image(a.sim()), programmed);
    QVERIFY(!e2e::in_threshold_test(a.sim()));
    QCOMPARE(a.w().windowTitle(), caption_read);
    QCOMPARE(e2e::box_texts(a), QStringList({owed_read_text}));
    QStringList ended = {kEndOk};
    if (bench.dual) ended << kRead;
    QCOMPARE(e2e::entry_texts_of_serial(serial_a).mid(log_before.size()), steps + QStringList({kEndRefused}) + a_reads + ended);
    if (b == Between::AnotherImplant) QCOMPARE(e2e::entry_texts_of_serial(serial_b), QStringList({kRead}));

    // Nothing is owed any more: read again, nothing is said.
    QVERIFY(a.interrogate(family, serial_a));
    QCOMPARE(e2e::box_texts(a).size(), 1);
    QCOMPARE(a.w().windowTitle(), caption_read);
  }

  // On the families the interface steps, another implant of the same family under the wand
  // before a Next or End: the interface's unaddressed step or end does not go out, the user is
  // told as for an addressed step, A's log says its test was not ended, and with A back its End
  // restores it.
  void aSteppedTestAsksWhoIsUnderTheWand_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("meets");
    for (int family : {12, 28}) {
      QTest::addRow("family %d, Next", family) << family << int(Meets::Next);
      QTest::addRow("family %d, End", family) << family << int(Meets::End);
    }
  }

  void aSteppedTestAsksWhoIsUnderTheWand() {
    QFETCH(int, family);
    QFETCH(int, meets);
    const int serial_a = 4660, serial_b = 4661;
    AppOnSim a(family, serial_a);
    QVERIFY(a.started_and_interrogated(family));
    Bench bench{a, false};
    const int id_byte = a.st().model_id;
    const std::vector<int> programmed = e2e::sim_image(a.sim());
    const QStringList log_before = e2e::entry_texts_of_serial(serial_a);
    ThresholdWindow* t = bench.open();
    QVERIFY(t);
    QVERIFY(bench.step(t));
    QVERIFY(bench.step(t));
    const int steps_taken = e2e::threshold_steps(a.sim());
    const QStringList steps = {bench.step_entry(), bench.step_entry()};

    QVERIFY(e2e::put_implant(a.sim(), family, serial_b));
    const std::vector<int> b_image = e2e::sim_image(a.sim());
    a.box.asked.clear();
    a.box.answer(kError, {2});
    const std::size_t mark = a.sim().log_text().size();
    QStringList a_log = steps;
    if (Meets(meets) == Meets::Next) {
      QVERIFY(bench.step(t));
      QTRY_VERIFY_WITH_TIMEOUT(!a.box.asked.empty() && !a.st().command_running, kLoadedWaitMs);
      QCOMPARE(e2e::box_texts(a), QStringList({QStringLiteral(
                                          "The step was refused by another pacemaker under the wand "
                                          "(identification byte %1, serial number %2). The threshold "
                                          "test of the pacemaker in hand (serial number %3) was not "
                                          "ended on it, which may still hold test values: put the "
                                          "wand back over it and press End.")
                                          .arg(id_byte)
                                          .arg(serial_b)
                                          .arg(serial_a)}));
      QVERIFY(a.app().threshold_window() == t);
      QVERIFY(t->push(ThrCtl::end_button)->isEnabled());
      a_log << kNotEnded;
    } else {
      Bench::end(t);
      QVERIFY(bench.window_gone());
      QCOMPARE(e2e::box_texts(a), QStringList({QStringLiteral(
                                          "Another pacemaker is under the wand (identification byte "
                                          "%1, serial number %2): the end of the threshold test was "
                                          "not taken. The threshold test of the pacemaker in hand "
                                          "(serial number %3) was not ended on it, which may still "
                                          "hold test values: put the wand back over it, open the "
                                          "threshold test and press End.")
                                          .arg(id_byte)
                                          .arg(serial_b)
                                          .arg(serial_a)}));
      QVERIFY2(a.w().windowTitle().endsWith(kNotConfirmed), qPrintable(a.w().windowTitle()));
      // Not sent: the log says the test was not ended, nothing of an unknown outcome.
      a_log << kNotEnded;
    }
    // Nothing of A's test went to B: no next request, step or end.
    for (const std::string& code : {std::string("06 03 0C"), std::string("1B"), std::string("06 03 0D")})
      QCOMPARE(e2e::received_since(a.sim(), mark, code), 0);
    QCOMPARE(e2e::threshold_steps(a.sim()), steps_taken);
    QCOMPARE(e2e::sim_image(a.sim()), b_image);
    QCOMPARE(e2e::entry_texts_of_serial(serial_a).mid(log_before.size()), a_log);
    QVERIFY(e2e::entry_texts_of_serial(serial_b).isEmpty());
    QCOMPARE(a.st().serial_no, serial_a);

    // A back: End (from the window, or a new one) ends its test.
    QVERIFY(put_back(a.sim(), family, serial_a, programmed));
    ThresholdWindow* again = a.app().threshold_window();
    if (!again) again = bench.open();
    QVERIFY(again);
    Bench::end(again);
    QVERIFY(bench.window_gone());
    QVERIFY(!e2e::in_threshold_test(a.sim()));
    QCOMPARE(e2e::sim_image(a.sim()), programmed);
    QCOMPARE(e2e::entry_texts_of_serial(serial_a).mid(log_before.size()), a_log + QStringList({kEndOk}));
    QVERIFY(e2e::entry_texts_of_serial(serial_b).isEmpty());
    QVERIFY2(!a.w().windowTitle().contains(kNotConfirmed) && !a.w().windowTitle().contains(kEndOwed),
             qPrintable(a.w().windowTitle()));
  }

  // Families 5 and 10, a pulse-width test two steps down, Cancel in the main window: the panel and
  // the row show the value the implant holds (the last step's), and Next lowers it by one.
  void cancelShowsTheValueTheImplantHolds_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::newRow("family 5") << 5 << 4660;
    QTest::newRow("family 10") << 10 << 41234;
  }

  void cancelShowsTheValueTheImplantHolds() {
    QFETCH(int, family);
    QFETCH(int, serial);
    AppOnSim a(family, serial);
    QVERIFY(a.started_and_interrogated(family));
    Bench bench{a, true};
    const std::vector<int> programmed = e2e::sim_image(a.sim());
    const Ctl pw = Ctl::ventricular_pulse_width_button;
    const QString pw_read = a.caption(pw);
    ThresholdWindow* t = bench.open();
    QVERIFY(t);
    QVERIFY(t->option(ThrOption::PulseWidth)->isChecked());
    QVERIFY(bench.step(t));
    const std::vector<int> first = e2e::sim_image(a.sim());
    QVERIFY(bench.step(t));
    const std::vector<int> second = e2e::sim_image(a.sim());
    QVERIFY(second != first);
    const QString pw_held = a.caption(pw);
    const PanelColour colour_held = a.panel()[pw].colour;
    QVERIFY(pw_held != pw_read);
    QCOMPARE(t->flat(ThrCtl::pulse_width_row)->caption(), pw_held);

    QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    // The implant still holds the second step's value: the screen says so, as during the test.
    QCOMPARE(e2e::sim_image(a.sim()), second);
    QCOMPARE(a.caption(pw), pw_held);
    QCOMPARE(a.panel()[pw].colour, colour_held);
    QCOMPARE(t->flat(ThrCtl::pulse_width_row)->caption(), pw_held);

    // Next lowers the value held by one step: the image moves as much as from the first step to
    // the second.
    QVERIFY(bench.step(t));
    const std::vector<int> third = e2e::sim_image(a.sim());
    QCOMPARE(third.size(), second.size());
    for (std::size_t i = 0; i < third.size(); ++i)
      QVERIFY2(third[i] - second[i] == second[i] - first[i], qPrintable(QString::number(i + 19)));
    Bench::end(t);
    QVERIFY(bench.window_gone());
    QCOMPARE(e2e::sim_image(a.sim()), programmed);
    QCOMPARE(a.caption(pw), pw_read);
  }
};

QTEST_MAIN(OwedEnds)
#include "qtest_owed_threshold_end_sim.moc"
