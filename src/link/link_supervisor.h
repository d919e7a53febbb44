#pragma once
// The link's timers: Timer4 runs the first interface search, Timer6 is the link watchdog and
// the link-lost exit every command may call, Timer7 handles link trouble during a threshold
// test. Also the entry points that talk to the interface outside the implant commands: the
// search (chk_Interface), the ECG gain step (gndn_Click) and the version query (iv.Click).

#include <QObject>
#include <QTimer>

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

  // The main window's first activation: Timer4 runs the search once, 100 ms later.
  void start_first_search();

  void Timer4_Timer();
  // The link-lost exit, run by the watchdog or by a command whose link is gone.
  void Timer6_Timer();
  void Timer7_Timer();

  // For the receive event and the commands.
  void stop_watchdog();
  void start_watchdog(int interval_ms);
  void start_trouble_timer();

  bool chk_Interface();
  void gndn_Click();
  void iv_Click();

  // The watchdog itself, so tests can look at it and make it fire sooner.
  QTimer& watchdog() { return timer6_; }

 private:
  // The watchdog fired. An exchange waiting for its reply has the stream switched off and ends
  // by itself (re-arming the watchdog); the link-lost exit is not run from inside its wait.
  void watchdog_fired();

  ProgramState& st_;
  LinkPort& port_;
  LinkEffects& fx_;
  CommandLog& log_;
  PortLister lister_;
  QTimer timer4_;
  QTimer timer6_;
  QTimer timer7_;
};
