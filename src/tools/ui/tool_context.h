#pragma once
// What every tool window works with: the program state, the interface's port, the main window's
// side of a command and the command log.

#include "common/program_state.h"
#include "link/command_log.h"
#include "link/port_io.h"
#include "tools/tool_effects.h"

struct ToolContext {
  ProgramState& st;
  PortIo& port;
  ToolEffects& fx;
  CommandLog& log;
};
