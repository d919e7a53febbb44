#pragma once
// The program a test kills while it owes a threshold test's End: this test executable started
// with --child FAMILY SERIAL (child_program.h) runs the application (ProgrammerApp, as the
// program's own main runs it) against the simulated interface PROGRAMMER_PORT names, clicks
// through the test as a clinician does and then waits to be killed.

#include <QApplication>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "app_on_sim.h"
#include "child_program.h"
#include "common/families.h"
#include "threshold/ui/threshold_window.h"

namespace e2e {

// In a child: the application started against the interface PROGRAMMER_PORT names and the implant
// `family`, `serial` read with the Interrogate button, as a clinician does it; "" when so, else
// what went otherwise.
inline std::string child_started_and_read(ProgrammerApp& programmer, int family, int serial) {
  MainWindow& w = programmer.window();
  ProgramState& st = programmer.state();
  programmer.start();
  if (!QTest::qWaitFor([&] { return st.link_seen && w.command_button(Ctl::interrogate_button)->isEnabled(); },
                       kLoadedWaitMs))
    return "no link";
  QTest::mouseClick(w.command_button(Ctl::interrogate_button), Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return st.model_code == family && st.serial_no == serial && !st.command_running; },
                       kLoadedWaitMs))
    return "not read";
  return {};
}

// The child: the application against the interface PROGRAMMER_PORT names, in this process. It
// reads the implant, opens the threshold test and takes two steps, says "stepped"; on the line
// "end" from its standard input it presses End, cancels the error box of a refused End, says
// "owed" with whether the End is owed, and waits to be killed.
inline int run_owed_end_child(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 4) return 2;
  const int family = std::atoi(argv[2]);
  const int serial = std::atoi(argv[3]);
  std::atomic<int> lines{0};
  count_lines_from_stdin("end", lines);
  const auto say = [](const std::string& s) { std::cout << s << std::endl; };
  const auto fail = [&say](const std::string& why) {
    say(why);
    return 3;
  };

  ProgrammerApp programmer([] { return std::vector<PortEntry>{}; });
  // The boxes are answered as a clinician would here: a search is tried again, a refused End
  // is given up (Cancel).
  AnsweringBox box;
  box.answer("Interface not Found", {1});
  box.answer("Threshold Error", {2});
  set_message_box(&box);
  MainWindow& w = programmer.window();
  ProgramState& st = programmer.state();
  if (const std::string why = child_started_and_read(programmer, family, serial); !why.empty()) return fail(why);
  if (!AppOnSim::trigger_when_enabled(w.action(CommandStates::toolbar(9)))) return fail("no test");
  ThresholdWindow* t = programmer.threshold_window();
  if (!t) return fail("no test window");
  if (is_dual_family(family)) t->option(ThrOption::PulseWidth)->click();
  for (int k = 0; k < 2; ++k) {
    t->push(ThrCtl::start_button)->click();
    if (!QTest::qWaitFor([&] { return !st.command_running; }, kLoadedWaitMs)) return fail("step hangs");
  }
  say("stepped");
  if (!QTest::qWaitFor([&] { return lines > 0; }, kLoadedWaitMs)) return fail("no end line");
  t->push(ThrCtl::end_button)->click();
  if (!QTest::qWaitFor([&] { return !programmer.threshold_window() && !st.command_running; }, kLoadedWaitMs))
    return fail("end hangs");
  say(st.thr_end_outstanding ? "owed 1" : "owed 0");
  // Killed from here on; never closed.
  return app.exec();
}

}  // namespace e2e
