#pragma once
// search_interface: finds the programming interface, opens its port, sees the ECG stream, runs the
// two-step handshake, lets the receive event run and steps the ECG gain down twice. On failure
// it closes the port and offers Retry and Cancel ("Interface not Found").

#include "common/program_state.h"
#include "link/link_effects.h"
#include "link/link_port.h"
#include "link/port_discovery.h"

// What the search says when the interface's port is held by another program.
QString interface_in_use_text(const QString& port);

class InterfaceSearch {
 public:
  InterfaceSearch(ProgramState& st, LinkPort& port, LinkEffects& fx,
                  PortLister lister = system_ports)
      : st_(st), port_(port), fx_(fx), lister_(std::move(lister)) {}

  // True when the interface was found and the link is set up; false when the user cancelled.
  bool search_interface();

 private:
  // Steps 2 to 11 once; false where the failure path takes over.
  bool attempt();
  bool handshake();
  void failure_path();

  ProgramState& st_;
  LinkPort& port_;
  LinkEffects& fx_;
  PortLister lister_;
  // The port the last attempt found, and whether another program held it.
  QString tried_port_;
  bool held_elsewhere_ = false;
};
