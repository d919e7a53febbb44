#pragma once
// Two Tools-menu commands that address the implant directly: the reset (request and, after the
// user confirms, its confirmation; then an interrogation) and the activity read. Neither
// disables the other commands nor shows the billboard while it waits; the one-command guard
// still refuses a second command meanwhile.

#include "link/command_cycle.h"

// on_reset_activity_clicked. For a family the reset request is not defined for, the reset error box is shown
// and nothing is sent (NotAllowed).
CommandEnd on_reset_activity_clicked(CommandContext& c);

// on_read_activity_clicked: reads one activity value and shows it.
CommandEnd on_read_activity_clicked(CommandContext& c);
