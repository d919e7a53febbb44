#pragma once
// The statistics windows of the whole application on the simulated interface: the implant read
// as a clinic starts, and its statistics window opened from the toolbar.

#include "../wait_bound.h"
#include "app_on_sim.h"

namespace e2e {

// Start-up and an interrogation of the implant the simulator holds; the question whether to save
// the values changed on screen is answered No whenever it comes.
inline bool interrogated(AppOnSim& a, int family) {
  a.box.answer("save parameters", {2});
  return a.started_and_interrogated(family);
}

// The Statistics toolbar button; the window it opened (of type W), shown; nullptr otherwise.
template <class W>
W* open_statistics(AppOnSim& a) {
  if (!a.toolbar(6)) return nullptr;
  if (!QTest::qWaitFor([&] { return a.app().stats_window_open(); }, kLoadedWaitMs)) return nullptr;
  auto* w = qobject_cast<W*>(a.app().stats_window());
  if (w && !QTest::qWaitForWindowExposed(w)) return nullptr;
  return w;
}

}  // namespace e2e
