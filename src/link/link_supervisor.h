#pragma once
// The link's timers: first_search_timer runs the first interface search, watchdog_timer is the link watchdog and
// the link-lost exit every command may call, trouble_timer handles link trouble during a threshold
// test. Also the entry points that talk to the interface outside the implant commands: the
// search (search_interface), the ECG gain step (on_gain_down_clicked) and the version query (on_interface_version_clicked).

#include <QObject>
#include <QTimer>
#include <functional>

#include "common/program_state.h"
#include "link/command_log.h"
#include "link/link_effects.h"
#include "link/link_port.h"
#include "link/port_discovery.h"

inline constexpr int kFirstSearchDelayMs = 100;
inline constexpr int kTroubleTimerMs = 100;

class LinkSupervisor : public QObject {
  Q_OBJECT

 public:
  LinkSupervisor(ProgramState& st, LinkPort& port, LinkEffects& fx, CommandLog& log,
                 PortLister lister = system_ports, QObject* parent = nullptr);

  // The main window's first activation: first_search_timer runs the search once, 100 ms later.
  void start_first_search();

  void on_first_search_timer();
  // The link-lost exit, run by the watchdog or by a command whose link is gone.
  void link_lost_exit();
  void on_link_trouble_timer();

  // For the receive event and the commands.
  void stop_watchdog();
  void start_watchdog(int interval_ms);
  void start_trouble_timer();

  bool search_interface();
  void on_gain_down_clicked();
  void on_interface_version_clicked();

  // The watchdog itself, so tests can look at it and make it fire sooner.
  QTimer& watchdog() { return watchdog_timer_; }

  // Run once the link-lost exit's search has found the interface again.
  std::function<void()> found_again;

 private:
  // The watchdog fired. An exchange waiting for its reply has the stream switched off and ends
  // by itself (re-arming the watchdog); the link-lost exit is not run from inside its wait.
  void watchdog_fired();
  // Link trouble during a threshold test: the clinician takes the step again or ends the test.
  void link_trouble();
  // An error entry: the marker channel's or the ECG recording ended with the link.
  void log_recording_lost();

  ProgramState& st_;
  LinkPort& port_;
  LinkEffects& fx_;
  CommandLog& log_;
  PortLister lister_;
  QTimer first_search_timer_;
  QTimer watchdog_timer_;
  QTimer trouble_timer_;
};
