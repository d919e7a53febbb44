#pragma once
// Interrogation: reads the implant under the wand (identification byte, serial number and
// parameter image), runs the identification sequence when the implant is of another model than
// model_id names, decodes the image into the working set and its twins and logs the entry.

#include "link/command_cycle.h"

// on_interrogate_clicked: the Interrogate button, toolbar button, menu entry and wand key. Refused (Busy)
// while another command runs.
CommandEnd on_interrogate_clicked(CommandContext& c);

// The interrogation run by a command that already holds the one-command guard (after a reset,
// an urgent programming, a refusal with "O" answered Yes).
CommandEnd run_interrogation(CommandContext& c);
