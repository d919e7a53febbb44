#pragma once
// An implant left on a test value: its threshold test started from the toolbar and two steps
// taken; on the families whose steps program the implant (5..8, 10) the steps are of the pulse
// width, and the second programs a lowered one.

#include <QTest>
#include <string>
#include <vector>

#include "app_on_sim.h"
#include "common/families.h"
#include "threshold/ui/threshold_window.h"

namespace e2e {

// Before the read: the ventricular pulse width under the wand set two steps above its lowest
// (element 22's low nibble), so that the second step has a value to lower it to. False when the
// simulator's set has no room for it or did not take it.
inline bool pulse_width_above_its_lowest(RunningSim& sim) {
  const std::vector<int> image = sim_image(sim);
  if ((element(image, 22) & 0x0F) < 2) return false;
  return control(sim, "element 22 " + std::to_string(element(image, 22) - 2));
}

// Opens the threshold window and takes two steps; nullptr when the window did not open or a step
// did not end.
inline ThresholdWindow* two_test_steps(AppOnSim& a) {
  if (!a.toolbar(9)) return nullptr;
  ThresholdWindow* t = a.app().threshold_window();
  if (!t) return nullptr;
  if (is_dual_family(a.st().model_code) && !t->option(ThrOption::PulseWidth)->isChecked())
    t->option(ThrOption::PulseWidth)->click();
  for (int k = 0; k < 2; ++k) {
    t->push(ThrCtl::start_button)->click();
    if (!QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs)) return nullptr;
  }
  return t;
}

}  // namespace e2e
