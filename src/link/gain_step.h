#pragma once
// One step of the interface's ECG gain (on_gain_down_clicked and on_gain_up_clicked without the window's own first
// step): request 21 with data 44, 242 (down) or 20 with 44, 241 (up); the reply with status 4
// echoing the request code carries the new gain 0..2.

#include "common/program_state.h"
#include "link/link_effects.h"
#include "link/port_io.h"

enum class GainStepResult {
  Shown,      // the reply came; st.ecg_gain holds the gain it reports
  NoReply,    // no gain reply within the bound; the gain shown stays
  PortError,  // the request could not be written: the link is lost
  Busy,       // another exchange waits for its reply: nothing sent, the gain stays
};

// Billboard with its closing timer; receive event off; input cleared; request sent; a bounded
// wait for the reply; then the gain label, the detection level (20, 50, 80 for the gain shown
// 0, 1, 2; any other gain leaves it) and the level slider at 0; receive event back on.
// Takes the exchange gate (joined inside the interface search).
GainStepResult step_gain_down(ProgramState& st, PortIo& port, GainEffects& fx);
GainStepResult step_gain_up(ProgramState& st, PortIo& port, GainEffects& fx);
