#pragma once
// on_impedance_clicked without its window: the lead impedance measurement with its retries.

#include "common/program_state.h"
#include "link/command_log.h"
#include "link/port_io.h"
#include "tools/impedance_texts.h"
#include "tools/tool_effects.h"

namespace tools {

enum class ImpedanceOutcome {
  Shown,            // result shown and logged; the user chose Cancel
  ModeRefused,      // the mode measures nothing: box 155, nothing sent
  NotInterrogated,  // refused with "O": interrogation offered
  Failed,           // error box answered with Cancel
  NoReplyBlock,     // no reply block: ended silently
  LinkLost,         // the request could not be sent: link-lost exit
  Busy,             // another command runs: nothing done
};

// The result texts of an accepted reply block at rx_buf[i]; false when the block carries no
// usable channel bytes. `own_box` is set for the single-chamber box text.
bool impedance_result(ProgramState& st, int i, ImpTexts& t, QString& own_box);

// on_recovery_timer, the main window's one-shot recovery timer (the caller has stopped it): reports a
// measurement left hanging while the Impedance button is down, and shows a hidden main window.
void on_recovery_timer(ProgramState& st, ToolEffects& fx);

ImpedanceOutcome on_impedance_clicked(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log);

}  // namespace tools
