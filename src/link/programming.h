#pragma once
// Programming sends the working set to the implant; Cancel drops every pending edit.

#include "link/command_cycle.h"

// Whether Program may be offered: an implant of a known family, identified by an interrogation
// or a log (a real serial number, not the offline 65535), for which a programming layout exists.
// The main window enables tbLvprg, its toolbar button and menu entry only when this holds.
bool program_allowed(const ProgramState& st);

// tbLvprg.Click: encode, send, and on acceptance make the sent values the implant's values.
// Refused (Busy) while another command runs; NotAllowed, with nothing sent, when
// program_allowed does not hold.
CommandEnd tbLvprg_Click(CommandContext& c);

// tbLvcancel.Click: every working value from its twin, then the display update.
void tbLvcancel_Click(CommandContext& c);
