// Every way a threshold test ends, for one family of each threshold group, through the real
// program against the simulated interface: afterwards the implant holds its programmed image and
// runs no test (the simulator's own report), or the user has been told plainly that it may not.

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include <QDir>

#include "app_on_sim.h"
#include "panel_shown.h"
#include "picker_steps.h"
#include "pickers/ui/picker_windows.h"
#include "threshold/threshold_run.h"
#include "threshold/ui/threshold_window.h"

namespace {

struct Bench {
  e2e::AppOnSim& a;
  std::vector<int> programmed;  // the implant's image before any test
  ThrOption option;

  ThresholdWindow* open() {
    if (!a.toolbar(9)) return nullptr;
    ThresholdWindow* t = a.app().threshold_window();
    if (t && option != ThrOption::Amplitude) t->option(option)->click();
    return t;
  }
  // Start or Next: the step runs to its end inside the click.
  static void step(ThresholdWindow* t) { t->push(ThrCtl::start_button)->click(); }
  static void end(ThresholdWindow* t) { t->push(ThrCtl::end_button)->click(); }

  // The implant runs on test values: still in the interface's test, or (5..8, 10) its image
  // programmed with a lowered value.
  bool on_test_values() { return e2e::in_threshold_test(a.sim()) || e2e::sim_image(a.sim()) != programmed; }

  // What every ending must leave: the window gone, the implant's image as programmed, no test
  // running in the interface, and the screen showing the implant's values.
  bool check(QString& why) {
    if (!QTest::qWaitFor([&] { return !a.app().threshold_window(); }, kLoadedWaitMs)) why += "window still open; ";
    const std::vector<int> image = e2e::sim_image(a.sim());
    if (image != programmed) why += "image differs from the programmed one; ";
    if (e2e::in_threshold_test(a.sim())) why += "still in a test; ";
    if (a.st().thr.running) why += "the program thinks a test runs; ";
    if (a.st().thr_end_outstanding) why += "an end is outstanding; ";
    if (a.st().command_running) why += "a command runs; ";
    return why.isEmpty();
  }
};

const std::string kError = "Threshold Error";
const std::string kTrouble = "Communication Lost";

// Program by its button or by the wand's key, waited for until the simulator has the request
// and the command has ended.
bool program(e2e::AppOnSim& a, bool key) {
  const int before = e2e::count_of(a.sim().log_text(), "rx 04");
  if (key)
    e2e::control(a.sim(), "key program");
  else
    a.program();
  return QTest::qWaitFor(
      [&] { return e2e::count_of(a.sim().log_text(), "rx 04") > before && !a.st().command_running; }, kLoadedWaitMs);
}

// Interrogate by its button or by the wand's key, waited for until `family`, `serial` is in hand.
bool interrogate(e2e::AppOnSim& a, int family, int serial, bool key) {
  if (!key) return a.interrogate(family, serial);
  a.sim().command("key interrogate");
  return QTest::qWaitFor(
      [&] { return a.st().model_code == family && a.st().serial_no == serial && !a.st().command_running; },
      kLoadedWaitMs);
}

// The implant `family`, `serial` under the wand, holding `image` (elements 19 on).
bool put_image(e2e::AppOnSim& a, int family, int serial, const std::vector<int>& image) {
  std::string hex;
  for (int b : image) hex += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toStdString();
  return e2e::control(a.sim(), "swap " + std::to_string(family) + " " + std::to_string(serial) + " " + hex) &&
         e2e::sim_image(a.sim()) == image;
}

// The parameter bytes of the last programming request the simulator received, read from its
// log with this test's own frame check: code 4, length, data, CRC; the bytes programmed stand
// after the 17 bytes of address and command and before the 15 that close the request.
std::vector<int> last_programmed_bytes(RunningSim& sim) {
  const std::string log = sim.log_text();
  const std::size_t at = log.rfind("rx 04 ");
  if (at == std::string::npos) return {};
  const std::size_t end = log.find(" : ", at);
  const wire::Bytes f = wire::from_hex(log.substr(at + 3, end - at - 3));
  if (f.size() < 4 || f[1] + 4u != f.size() || f[1] < 32) return {};
  const std::uint16_t c = wire::crc(f, f.size() - 2);
  if (f[f.size() - 2] != (c & 0xFF) || f[f.size() - 1] != (c >> 8)) return {};
  return std::vector<int>(f.begin() + 2 + 17, f.end() - 2 - 15);
}

}  // namespace

class ThresholdEndings : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;  // the log tree: a temporary folder

 private slots:
  // Each row in a log tree of its own: families of one folder share default serial numbers.
  void init() {
    QDir(log_root()).removeRecursively();
    create_family_folders();
  }

  void everyEndingLeavesTheProgrammedImage_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("single chamber 2") << 2;
    QTest::newRow("dual chamber 5") << 5;
    QTest::newRow("dual rate-responsive 12") << 12;
    QTest::newRow("single rate-responsive 25") << 25;
    QTest::newRow("plus 28") << 28;
  }

  void everyEndingLeavesTheProgrammedImage() {
    QFETCH(int, family);
    e2e::AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    const bool dual = family == 5;
    // On 5 the steps program the implant: a lowered pulse width shows in its image.
    Bench b{a, e2e::sim_image(a.sim()), dual ? ThrOption::PulseWidth : ThrOption::Amplitude};
    QVERIFY(!e2e::in_threshold_test(a.sim()));

    // End after two steps.
    ThresholdWindow* t = b.open();
    QVERIFY(t);
    Bench::step(t);
    Bench::step(t);
    QVERIFY(b.on_test_values());
    Bench::end(t);
    ENDED_WELL(b, "End");
    QVERIFY(a.box.asked.empty());

    // An edit not yet programmed never reaches the implant through the test: the first step
    // carries what it carried without it, and on 5 the programmed mode stays.
    const std::string params = e2e::sim_says(a.sim(), "threshold-params");
    ParamSet& p = a.st().par;
    if (dual)
      p.mode_idx = p.mode_idx == 0 ? 8 : 0;
    else
      p.refr_a_idx = p.refr_a_idx == 0 ? 1 : p.refr_a_idx - 1;
    a.w().update_screen();
    QCOMPARE(a.st().params_changed, 1);
    t = b.open();
    Bench::step(t);
    if (dual)
      QCOMPARE(e2e::sim_image(a.sim()), b.programmed);
    else
      QCOMPARE(e2e::sim_says(a.sim(), "threshold-params"), params);
    Bench::step(t);
    Bench::end(t);
    ENDED_WELL(b, "End with an edit pending");
    // The edit is still pending after the test; Cancel drops it for the endings below.
    QCOMPARE(a.st().params_changed, 1);
    QVERIFY(dual ? p.mode_idx != a.st().pm.mode_idx : p.refr_a_idx != a.st().pm.refr_a_idx);
    QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] {
      return dual ? p.mode_idx == a.st().pm.mode_idx : p.refr_a_idx == a.st().pm.refr_a_idx;
    }, kLoadedWaitMs));

    // The window closed while the test runs.
    t = b.open();
    Bench::step(t);
    Bench::step(t);
    t->close();
    ENDED_WELL(b, "window closed");

    // A refused step, Cancel, then End.
    t = b.open();
    Bench::step(t);
    QVERIFY(e2e::control(a.sim(), "wand off"));
    a.box.answer(kError, {2});
    Bench::step(t);
    QCOMPARE(a.asked(kError), 1);
    QVERIFY(e2e::control(a.sim(), "wand on"));
    Bench::end(t);
    ENDED_WELL(b, "refused step, Cancel, End");

    // A damaged reply, Retry (a new first step), then End.
    t = b.open();
    Bench::step(t);
    QVERIFY(e2e::fault_on_next_step(a.sim(), "bad-crc", !dual));
    a.box.answer(kError, {1});
    Bench::step(t);
    QCOMPARE(a.asked(kError), 2);
    QVERIFY(b.on_test_values() || dual);
    Bench::end(t);
    ENDED_WELL(b, "damaged reply, Retry, End");

    // An unanswered step, Cancel, then the window closed.
    t = b.open();
    Bench::step(t);
    QVERIFY(e2e::fault_on_next_step(a.sim(), "drop-reply", !dual));
    a.box.answer(kError, {2});
    Bench::step(t);
    QCOMPARE(a.asked(kError), 3);
    t->close();
    ENDED_WELL(b, "unanswered step, Cancel, window closed");

    // The first step unanswered (the interface took it, its reply was lost), Cancel, then the
    // window closed: the end is owed all the same.
    t = b.open();
    QVERIFY(e2e::control(a.sim(), "drop-reply"));
    a.box.answer(kError, {2});
    Bench::step(t);
    QCOMPARE(a.asked(kError), 4);
    QVERIFY(b.on_test_values() || dual);
    t->close();
    ENDED_WELL(b, "first step unanswered, Cancel, window closed");

    // Link trouble, Retry (a new first step), then End.
    t = b.open();
    Bench::step(t);
    a.box.answer(kTrouble, {1});
    QVERIFY(e2e::control(a.sim(), "link-trouble"));
    QVERIFY(QTest::qWaitFor([&] { return a.asked(kTrouble) == 1 && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(a.app().threshold_window());
    QVERIFY(b.on_test_values() || dual);
    Bench::end(a.app().threshold_window());
    ENDED_WELL(b, "link trouble, Retry, End");

    // Link trouble, Cancel: the test ends as by End, its end exchange included, and the end
    // refused once is offered again as any end is (the link still answers).
    const std::string end_code = dual ? "4" : "6";
    t = b.open();
    Bench::step(t);
    Bench::step(t);
    const int errors = a.asked(kError);
    a.box.answer(kTrouble, {2});
    a.box.answer(kError, {1});
    QVERIFY(e2e::control(a.sim(), "refuse-next " + end_code));
    QVERIFY(e2e::control(a.sim(), "link-trouble"));
    QVERIFY(QTest::qWaitFor([&] { return a.asked(kTrouble) == 2; }, kLoadedWaitMs));
    ENDED_WELL(b, "link trouble, Cancel");
    QCOMPARE(a.asked(kError), errors + 1);

    // The end refused, Retry.
    t = b.open();
    Bench::step(t);
    Bench::step(t);
    QVERIFY(e2e::control(a.sim(), "refuse-next " + end_code));
    a.box.answer(kError, {1});
    Bench::end(t);
    QCOMPARE(a.asked(kError), 6);
    ENDED_WELL(b, "end refused, Retry");

    // The end damaged, Retry.
    t = b.open();
    Bench::step(t);
    Bench::step(t);
    QVERIFY(e2e::fault_on_next_step(a.sim(), "bad-crc", !dual));
    a.box.answer(kError, {1});
    Bench::end(t);
    QCOMPARE(a.asked(kError), 7);
    ENDED_WELL(b, "end damaged, Retry");

    // The end refused, Cancel: the user is told (on 5 that the initial values were not
    // programmed), and a new window's End restores the implant.
    const std::string told = dual ? "Initial values Programming Error, Please check parameters"
                                  : "the implant may still hold test values";
    t = b.open();
    Bench::step(t);
    Bench::step(t);
    QVERIFY(e2e::control(a.sim(), "refuse-next " + end_code));
    a.box.answer(kError, {2});
    Bench::end(t);
    QCOMPARE(a.asked(told), 1);
    // A refusal is an answer: the box says so, and does not wait for the interface to answer.
    if (!dual)
      QCOMPARE(e2e::box_texts(a).filter(QString::fromStdString(told)).last(),
               QStringLiteral("The threshold test could not be ended: the end was refused, and the "
                              "implant may still hold test values. Put the wand over the pacemaker, "
                              "open the threshold test and press End to restore the programmed values."));
    QVERIFY(b.on_test_values());
    QVERIFY(a.st().thr_end_outstanding);
    t = b.open();
    Bench::end(t);
    ENDED_WELL(b, "end refused, Cancel, End from a new window");

    // End of limit: the tested value at the bottom of its list ends the test. The test starts
    // from the implant's values: the low value is one picked from the window's row.
    t = b.open();
    if (dual) {
      p.pw_v_idx = 1;
    } else {
      p.amp_a_idx = 1;
      p.amp_v_idx = 1;
    }
    a.w().update_screen();
    t->refresh_row();
    Bench::step(t);
    Bench::step(t);
    Bench::step(t);
    QVERIFY(a.asked("End of Limit") > 0);
    ENDED_WELL(b, "end of limit");

    // The program closed while the test runs: the end goes out before the closing frame.
    t = b.open();
    Bench::step(t);
    Bench::step(t);
    QVERIFY(b.on_test_values() || dual);
    QSignalSpy closed(&a.w(), &MainWindow::closed);
    a.w().close();
    QVERIFY(QTest::qWaitFor([&] { return closed.count() == 1; }, kLoadedWaitMs));
      QCOMPARE(e2e::sim_image(a.sim()), b.programmed);
    QVERIFY(!e2e::in_threshold_test(a.sim()));
    // Only the refused end above ever left the implant in doubt.
    QCOMPARE(a.asked(told), 1);
    if (dual) QCOMPARE(a.asked("the implant may still hold test values"), 0);
  }

  // While the implant is in its test, the main window's Cancel (the display update and its rule
  // check behind it) offers nothing more than the test left offered: no Program, Marker,
  // Statistics or any other command to the implant. Neither Program's button nor the wand's
  // program key programs; the test's own End still ends it as it should.
  void cancelDuringATestOffersNoCommand_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("edit_pending");  // a parameter edited before Cancel
    QTest::newRow("single chamber 2") << 2 << false;
    QTest::newRow("dual chamber 5, edit pending") << 5 << true;
    QTest::newRow("dual rate-responsive 12") << 12 << false;
    QTest::newRow("single rate-responsive 25, edit pending") << 25 << true;
    QTest::newRow("plus 21") << 21 << false;
    QTest::newRow("plus 28, edit pending") << 28 << true;
  }
  void cancelDuringATestOffersNoCommand() {
    QFETCH(int, family);
    QFETCH(bool, edit_pending);
    e2e::AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    const bool dual = family == 5;
    Bench b{a, e2e::sim_image(a.sim()), dual ? ThrOption::PulseWidth : ThrOption::Amplitude};
    // Every command the implant hears from.
    const QStringList commands = {"Tb1(3)", "Tb1(4)", "Tb1(5)", "Tb1(6)",   "Tb1(7)", "Tb1(8)",
                                  "Tb1(9)", "Tb1(11)", "tbprog", "tbimpd", "tbmark", "tbstat",
                                  "tbtemp", "tbthresh", "act"};
    auto offered = [&] {
      QStringList on;
      for (const QString& n : commands)
        if (QAction* act = a.w().action(n); act && act->isEnabled()) on << n;
      if (a.w().command_button(Ctl::program_button)->isEnabled()) on << "Program";
      return on;
    };
    const QStringList before_test = offered();
    QVERIFY2(before_test.contains("Program") && before_test.contains("Tb1(5)"), qPrintable(before_test.join(" ")));
    ThresholdWindow* t = b.open();
    QVERIFY(t);
    Bench::step(t);
    Bench::step(t);
    QVERIFY(b.on_test_values());
    QVERIFY(a.st().thr.running);
    if (edit_pending) {
      ParamSet& p = a.st().par;
      p.refr_a_idx = p.refr_a_idx == 0 ? 1 : p.refr_a_idx - 1;
    }
    const std::vector<int> on_test = e2e::sim_image(a.sim());
    const int steps = dual ? -1 : e2e::threshold_steps(a.sim());

    // As the test left them: all of them off.
    QCOMPARE(offered(), QStringList());

    QVERIFY(a.w().command_button(Ctl::cancel_button)->isEnabled());
    QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QCOMPARE(offered(), QStringList());

    // Program by its button and by the wand's key: nothing reaches the implant.
    a.program();
    QVERIFY(a.settled());
    QVERIFY(a.key_handled("program"));
    QVERIFY(!a.st().command_running);
    QCOMPARE(e2e::sim_image(a.sim()), on_test);
    if (!dual) {
      QVERIFY(e2e::in_threshold_test(a.sim()));
      QCOMPARE(e2e::threshold_steps(a.sim()), steps);
    }
    QVERIFY(a.app().threshold_window() == t);
    QVERIFY(a.st().thr.running);
    QCOMPARE(a.asked("Programming"), 0);

    // The test's End ends it; then the commands are offered as before the test.
    Bench::end(t);
    ENDED_WELL(b, "End after Cancel");
    QVERIFY2(QTest::qWaitFor([&] { return offered() == before_test; }, kLoadedWaitMs),
             qPrintable(offered().join(' ')));
  }

  // As a clinic runs it: a rate picked in the main window and not yet programmed, the
  // threshold window opened (a step and End, or closed at once), then Program by its button or
  // by the wand's key. The edit is still pending when the window has gone, and Program puts in
  // the implant what programming the same edit without any test puts there.
  void anEditPendingBeforeTheTestIsProgrammedAfterIt_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("stepped");
    QTest::addColumn<bool>("by_key");
    QTest::newRow("single chamber 2, step, button") << 2 << true << false;
    QTest::newRow("dual chamber 5, step, key") << 5 << true << true;
    QTest::newRow("dual rate-responsive 12, closed, button") << 12 << false << false;
    QTest::newRow("single rate-responsive 25, step, key") << 25 << true << true;
    QTest::newRow("plus 28, step, button") << 28 << true << false;
  }
  void anEditPendingBeforeTheTestIsProgrammedAfterIt() {
    QFETCH(int, family);
    QFETCH(bool, stepped);
    QFETCH(bool, by_key);
    e2e::AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> programmed = e2e::sim_image(a.sim());
    const QString rate_before = a.caption(Ctl::rate_bpm_button);
    // The oracle: the implant's image with the edit programmed directly, then programmed back.
    QVERIFY(pick_rate(a, rate_before, 1));
    const QString rate_edited = a.caption(Ctl::rate_bpm_button);
    QVERIFY(rate_edited != rate_before);
    QVERIFY(program(a, false));
    const std::vector<int> with_edit = e2e::sim_image(a.sim());
    QVERIFY(with_edit != programmed);
    QVERIFY(pick_rate(a, rate_before, 0));
    QVERIFY(program(a, false));
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate_before);
    // The image as programmed back (bits the first read held that programming does not write
    // may differ from the first image): what every test ending must leave.
    const std::vector<int> programmed_back = e2e::sim_image(a.sim());
    QVERIFY(programmed_back != with_edit);

    // The edit again, pending; then the threshold window.
    QVERIFY(pick_rate(a, rate_before, 1));
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate_edited);
    QCOMPARE(a.st().params_changed, 1);
    const ParamSet edited = a.st().par;
    Bench b{a, programmed_back, family == 5 ? ThrOption::PulseWidth : ThrOption::Amplitude};
    ThresholdWindow* t = b.open();
    QVERIFY(t);
    // Kept aside while the test runs on the implant's values: the screen shows what it holds.
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate_before);
    if (stepped) {
      Bench::step(t);
      QVERIFY(a.st().thr.running);
      Bench::end(t);
    } else {
      t->close();
    }
    ENDED_WELL(b, "the test with an edit pending");
    QVERIFY(a.box.asked.empty() || a.asked("save parameters") == int(a.box.asked.size()));
    // The edit is pending as before: the working set, the real window's caption and its colour.
    QVERIFY(a.st().par == edited);
    QCOMPARE(a.st().params_changed, 1);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate_edited);
    QCOMPARE(a.panel()[Ctl::rate_bpm_button].colour, PanelColour::Blue);

    QVERIFY(program(a, by_key));
    QCOMPARE(e2e::sim_image(a.sim()), with_edit);
    QCOMPARE(a.st().params_changed, 0);
  }

  // As a clinic runs it: the threshold window open on a read implant, its row's rate set (the
  // main window's panel shows it pending), then Program by its button or the wand's key before
  // any step. The window's close gives the row's choice back with the test: nothing is
  // programmed, the clinician is told, and the panel shows the implant's rate, black.
  void aRowChoiceShownPendingIsNotSentAsTheImplantsOwn_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("by_key");
    QTest::newRow("single chamber 2, button") << 2 << false;
    QTest::newRow("dual chamber 5, key") << 5 << true;
    QTest::newRow("dual rate-responsive 12, key") << 12 << true;
    QTest::newRow("plus 19, key") << 19 << true;
    QTest::newRow("single rate-responsive 25, button") << 25 << false;
    QTest::newRow("plus 28, button") << 28 << false;
  }
  void aRowChoiceShownPendingIsNotSentAsTheImplantsOwn() {
    QFETCH(int, family);
    QFETCH(bool, by_key);
    e2e::AppOnSim a(family, -1);
    QVERIFY(a.started_and_interrogated(family));
    const std::vector<int> programmed = e2e::sim_image(a.sim());
    const QString rate_read = a.caption(Ctl::rate_bpm_button);
    // A family screen's own change may stand pending from the read on (12, 25): it stays so.
    const int pending_at_read = a.st().params_changed;
    Bench b{a, programmed, ThrOption::Amplitude};
    ThresholdWindow* t = b.open();
    QVERIFY(t);
    QTest::mouseClick(t->flat(ThrCtl::rate_row), Qt::LeftButton, {}, QPoint(5, 5));
    pickers::PickerWindow* p = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (pickers::PickerKind k : {pickers::PickerKind::Frt, pickers::PickerKind::Frtms})
            if (auto* w = a.app().pickers().window(k); w && w->isVisible()) p = w;
          return p != nullptr;
        },
        kLoadedWaitMs));
    const QString shown_number = e2e::leading_number(rate_read);
    for (int i = 0; i < p->button_count(); ++i) {
      FlatButton* v = p->button(i);
      if (v && v->isVisible() && !e2e::leading_number(v->caption()).isEmpty() &&
          e2e::leading_number(v->caption()) != shown_number) {
        QTest::mouseClick(v, Qt::LeftButton);
        break;
      }
    }
    // The main window's panel shows the row's rate as a change waiting.
    QVERIFY(QTest::qWaitFor([&] { return a.caption(Ctl::rate_bpm_button) != rate_read; }, kLoadedWaitMs));
    QCOMPARE(a.panel()[Ctl::rate_bpm_button].colour, PanelColour::Blue);

    const int programmings = e2e::count_of(a.sim().log_text(), "rx 04");
    if (by_key)
      e2e::control(a.sim(), "key program");
    else
      a.program();
    // Told, or (as it was) programmed: either ends the wait.
    const auto sent = [&] { return e2e::count_of(a.sim().log_text(), "rx 04") - programmings; };
    QVERIFY(QTest::qWaitFor(
        [&] {
          return (a.asked("went with the test") > 0 || sent() > 0) && !a.app().threshold_window() &&
                 !a.st().command_running;
        },
        kLoadedWaitMs));
    QCOMPARE(sent(), 0);
    QCOMPARE(a.asked("went with the test"), 1);
    QCOMPARE(e2e::sim_image(a.sim()), programmed);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate_read);
    QCOMPARE(a.panel()[Ctl::rate_bpm_button].colour, PanelColour::Black);
    QCOMPARE(a.st().params_changed, pending_at_read);
  }

  // As a clinic runs it: a rate picked on implant A and not yet programmed, the threshold window
  // open, and before any step another implant B of the same family under the wand, holding the
  // image A was read with, read by the Interrogate button or the wand's key. The window goes with
  // A; B's panel is what the same image showed for A, nothing pending, and Program (button or
  // wand key) sends B's image byte for byte. A read again shows its own values, nothing
  // pending: an interrogation closes the test window first (its kept edits come back over A,
  // still in hand) and then drops every edit not programmed, whichever implant it finds.
  void anEditKeptByTheTestGoesToNoOtherImplant_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("read_by_key");
    QTest::addColumn<bool>("program_by_key");
    QTest::newRow("dual chamber 5, Interrogate button, Program key") << 5 << false << true;
    QTest::newRow("single rate-responsive 25, wand key, Program button") << 25 << true << false;
    QTest::newRow("plus 21, Interrogate button, Program button") << 21 << false << false;
    QTest::newRow("plus 28, wand key, Program key") << 28 << true << true;
  }
  void anEditKeptByTheTestGoesToNoOtherImplant() {
    QFETCH(int, family);
    QFETCH(bool, read_by_key);
    QFETCH(bool, program_by_key);
    const int serial_a = 4660, serial_b = 4661;
    e2e::AppOnSim a(family, serial_a);
    a.box.answer("save parameters", {2});
    // Family 25 with its rate response's ARC off, which its power-on mode would have the screen
    // clear by itself (a change of its own, pending from the reading on).
    if (family == 25) QVERIFY(e2e::put_implant(a.sim(), family, serial_a, {{21, 0xBF, 0}}));
    QVERIFY(a.started_and_interrogated(family));
    QCOMPARE(a.st().params_changed, 0);
    const std::vector<int> image = e2e::sim_image(a.sim());
    const QStringList shown = e2e::panel_shown(a, /*ticks=*/true);
    const QString rate_read = a.caption(Ctl::rate_bpm_button);
    QVERIFY(pick_rate(a, rate_read, 1));
    const QString rate_edited = a.caption(Ctl::rate_bpm_button);
    QVERIFY(rate_edited != rate_read);
    QCOMPARE(a.st().params_changed, 1);
    Bench b{a, image, family == 5 ? ThrOption::PulseWidth : ThrOption::Amplitude};
    QVERIFY(b.open());
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate_read);  // the edit kept aside during the test

    QVERIFY(put_image(a, family, serial_b, image));
    const std::string before_b = a.sim().log_text();
    QVERIFY(interrogate(a, family, serial_b, read_by_key));
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(a.settled());  // stream pairs, and any late closing of A's window
    // Nothing of A's test or edit went to B on the way.
    const std::string since = a.sim().log_text().substr(before_b.size());
    QCOMPARE(e2e::count_of(since, "rx 04 "), 0);
    QCOMPARE(e2e::count_of(since, "rx 1B "), 0);
    QCOMPARE(e2e::sim_image(a.sim()), image);
    QCOMPARE(a.st().serial_no, serial_b);
    QCOMPARE(e2e::panel_shown(a, /*ticks=*/true), shown);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate_read);
    QCOMPARE(a.st().params_changed, 0);
    QVERIFY2(!a.w().windowTitle().contains(QLatin1Char('*')), qPrintable(a.w().windowTitle()));

    QVERIFY(program(a, program_by_key));
    const std::vector<int> sent = last_programmed_bytes(a.sim());
    QVERIFY(!sent.empty() && sent.size() <= image.size());
    QCOMPARE(sent, std::vector<int>(image.begin(), image.begin() + std::ptrdiff_t(sent.size())));
    QCOMPARE(e2e::sim_image(a.sim()), image);

    // A again: its own reading, nothing pending.
    QVERIFY(put_image(a, family, serial_a, image));
    QVERIFY(interrogate(a, family, serial_a, read_by_key));
    QCOMPARE(e2e::panel_shown(a, /*ticks=*/true), shown);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), rate_read);
    QCOMPARE(a.st().params_changed, 0);
    QVERIFY2(!a.w().windowTitle().contains(QLatin1Char('*')), qPrintable(a.w().windowTitle()));
    QVERIFY(a.box.asked.empty() || a.asked("save parameters") == int(a.box.asked.size()));
  }

  void theLinkLostExitStillEndsTheTestWhileTheInterfaceAnswers_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("dual chamber 5") << 5;
    QTest::newRow("plus 28") << 28;
  }

  // The stream stops: the watchdog runs the link-lost exit, which unloads the window. The end
  // gets its one attempt before the port closes, and the interface, which still answers, takes it.
  void theLinkLostExitStillEndsTheTestWhileTheInterfaceAnswers() {
    QFETCH(int, family);
    e2e::AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    Bench b{a, e2e::sim_image(a.sim()), family == 5 ? ThrOption::PulseWidth : ThrOption::Amplitude};
    ThresholdWindow* t = b.open();
    QVERIFY(t);
    Bench::step(t);
    Bench::step(t);
    QVERIFY(b.on_test_values());
    a.box.answer("Interface connection lost", {2});
    QVERIFY(e2e::control(a.sim(), "stream stop"));
    QVERIFY(QTest::qWaitFor([&] { return a.asked("Interface connection lost") > 0; }, kLoadedWaitMs));
    ENDED_WELL(b, "link-lost exit");
    QCOMPARE(a.asked("the implant may still hold test values"), 0);
    QVERIFY(!a.app().link().is_open());
  }

  // The interface does not answer either: the user is told plainly, once.
  void theLinkLostExitTellsTheUserWhenTheEndCannotGetThrough() {
    e2e::AppOnSim a(28, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(28));
    Bench b{a, e2e::sim_image(a.sim()), ThrOption::Amplitude};
    ThresholdWindow* t = b.open();
    QVERIFY(t);
    Bench::step(t);
    a.box.answer("Interface connection lost", {2});
    QVERIFY(e2e::control(a.sim(), "stream stop"));
    QVERIFY(e2e::control(a.sim(), "refuse-next 6"));
    QVERIFY(QTest::qWaitFor([&] { return (a.asked("Interface connection lost") > 0); }, kLoadedWaitMs));
    QCOMPARE(a.asked("the implant may still hold test values"), 1);
    QCOMPARE(a.asked(kError), 0);  // no Retry offered on a link that is gone
    QVERIFY(e2e::in_threshold_test(a.sim()));
    QVERIFY(a.st().thr_end_outstanding);
  }
  // A test whose end got no answer leaves that implant owing its end. Another implant read by
  // the same serial number owes nothing: its threshold window opened and closed sends nothing.
  void anEndOwedByOneImplantIsNotSentToTheNext_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("next");
    QTest::newRow("dual chamber 5, then 7") << 5 << 7;
    QTest::newRow("plus 28, then 21") << 28 << 21;
  }
  void anEndOwedByOneImplantIsNotSentToTheNext() {
    QFETCH(int, family);
    QFETCH(int, next);
    e2e::AppOnSim a(family, 4660);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    Bench b{a, e2e::sim_image(a.sim()), family == 5 ? ThrOption::PulseWidth : ThrOption::Amplitude};
    ThresholdWindow* t = b.open();
    QVERIFY(t);
    Bench::step(t);
    QVERIFY(e2e::fault_on_next_step(a.sim(), "drop-reply", family != 5));
    a.box.answer(kError, {2});
    Bench::end(t);
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(a.st().thr_end_outstanding);

    QVERIFY(e2e::put_implant(a.sim(), next, 4660));
    QVERIFY(a.interrogate(next, 4660));
    QVERIFY(!a.st().thr_end_outstanding);
    const int received = e2e::count_of(a.sim().log_text(), "rx ");
    t = b.open();
    QVERIFY(t);
    t->close();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(a.settled());
    QCOMPARE(e2e::count_of(a.sim().log_text(), "rx "), received);
    QVERIFY(!e2e::in_threshold_test(a.sim()));
  }
};

QTEST_MAIN(ThresholdEndings)
#include "qtest_threshold_endings_sim.moc"
