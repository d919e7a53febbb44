#pragma once
// The program side of a tools test against the simulated interface: a state that names the
// simulated implant, the link opened on its pseudo-terminal, fake effects and log, and a scripted
// message box.

#include <string>

#include "../sim/sim_fixture.h"
#include "common/message_box.h"
#include "fake_tools.h"
#include "link/serial_link.h"
#include "sim/implant.h"
#include "tools/ui/tool_context.h"

struct SimToolsApp {
  SimToolsApp(RunningSim& sim, int family) {
    set_message_box(&box);
    sim::Implant im;
    std::string error;
    sim::make_implant(family, -1, {}, im, error);
    st.model_code = family;
    st.model_id = st.model_id_var = im.model_id();
    st.sn_hi = im.sn_hi();
    st.sn_lo = im.sn_lo();
    opened = link.open(QString::fromStdString(sim.device()));
    link.set_receive_threshold(46);
  }
  ~SimToolsApp() { set_message_box(nullptr); }

  ProgramState st;
  SerialLink link;
  fake::Effects fx;
  fake::Log log;
  ScriptedMessageBox box;
  ToolContext ctx{st, link, fx, log};
  bool opened = false;
};
