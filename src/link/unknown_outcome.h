#pragma once
// An exchange that may have changed the implant (programming, urgent programming, reset,
// threshold step and end, temporary pacing, clock set, implant record write, statistics reset)
// and did not end in a whole, positive reply: the implant may or may not hold what was sent.
// Only a clear refusal means "unchanged"; everything else ends here.

#include <QString>

#include "common/program_state.h"
#include "link/command_log.h"

// Writes the error entry "<command> outcome unknown" and marks the values on screen as not
// confirmed (st.implant_unconfirmed) until an interrogation reads the implant again.
// `command` is at most 20 characters, so the entry keeps its date stamp.
void note_unknown_outcome(ProgramState& st, CommandLog& log, const QString& command);
// The text of that entry.
QString unknown_outcome_entry(const QString& command);

// What the implant may have done with a request whose answer did not come back whole.
enum class MayHaveHappened {
  NewValues,         // programming
  UrgentValues,      // urgent programming
  ImplantReset,      // pacemaker reset
  CountersReset,     // statistics reset
  ClockSet,          // implant clock set
  RecordWritten,     // patient record written into the implant
  ThresholdStep,     // a threshold test step
  ThresholdEnd,      // the end of a threshold test
};

// The box of such an ending: the command's own error text, then what the implant may have done,
// and how to find out.
QString unknown_outcome_text(const QString& error_text, MayHaveHappened what);

// Whether the windows offer commands to the implant: not while the values on screen are not
// confirmed, where every window offers what the main window does (Interrogate, Urgent, an owed
// end).
bool implant_commands_offered(const ProgramState& st);

// What the main window adds to its caption while the values are not confirmed.
QString unconfirmed_caption_mark();

// What the main window adds to its caption while the implant in hand owes a threshold test's end
// and no threshold window is open.
QString owed_end_caption_mark();
