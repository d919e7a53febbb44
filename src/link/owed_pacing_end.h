#pragma once
// Temporary pacing an implant may still run (common/owed_temp_pacing.h) is ended before an urgent
// set goes to that implant, and as the program closes: the end request of its family, once the
// interface has named it under the wand, whether or not it is the implant in hand (after a restart
// nothing is). It is settled only when the interface takes that end.

#include "link/command_cycle.h"

enum class PacingEnd { NotOwed, Ended, NotTaken, PortGone };

// `who`, just named under the wand, may still pace: its end goes out now. `in_hand`: it is the
// implant in hand. No box: a refused or unanswered end stays owed.
PacingEnd end_pacing_owed_by(CommandContext& c, const NamedImplant& who, bool in_hand);

// Nobody named under the wand (the identification's answer lost) while some implant may still
// pace: the pacing runs in the interface whichever implant is there, so the end of each owing
// implant's kind goes out. Nothing is settled or logged: no implant is named as having taken it.
PacingEnd end_pacing_owed_by_anyone(CommandContext& c);

// After the interface's own urgent set (its key): as end_owed_pacing_under_wand, and with nobody
// named, the end of each owing implant's kind, as before the toolbar's unaddressed set: the pacing
// runs in the interface whichever implant is under the wand.
PacingEnd end_owed_pacing_after_urgent(CommandContext& c);

// As the program closes: when any implant may still pace, the interface is asked which implant is
// under the wand and that implant's pacing is ended. Takes the gate; NotOwed when nothing is owed,
// the port is closed or another exchange holds the gate.
PacingEnd end_owed_pacing_under_wand(CommandContext& c);
