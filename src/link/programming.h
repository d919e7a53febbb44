#pragma once
// Programming sends the working set to the implant; Cancel drops every pending edit.

#include "link/command_cycle.h"

// Whether Program may be offered: an implant of a known family, identified by an interrogation
// or a log (a real serial number, not the offline 65535), for which a programming layout exists.
// Never while the rule check refuses the set (or its box is still up), nor while the working set
// is one the encoder could not make an image of.
// The main window enables program_button, its toolbar button and menu entry only when this holds.
bool program_allowed(const ProgramState& st);

// on_program_clicked: encode, send, and on acceptance make the sent values the implant's values.
// Refused (Busy) while another command runs; NotAllowed, with nothing sent, when
// program_allowed does not hold.
CommandEnd on_program_clicked(CommandContext& c);

// on_cancel_clicked: every working value from its twin, then the display update.
void on_cancel_clicked(CommandContext& c);
