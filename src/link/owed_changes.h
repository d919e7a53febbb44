#pragma once
// A change that is no programming (a statistics reset, a pacemaker reset) may leave something in
// the implant as soon as it goes out: it is owed, on disk under the implant it is addressed to,
// from before it goes out until its answer says what the implant did (taken, refused) or its
// command files it as of unknown outcome. A death in between leaves the record: the next start
// files it in that implant's own log as of unknown outcome, stamped when it went out, and tells it.

#include <QString>

#include "common/program_state.h"
#include "link/command_log.h"

// The change on the wire for the implant in hand (the address of its request): owed, on disk,
// from construction until it is settled or the object goes.
class ChangeOnWire {
 public:
  ChangeOnWire(ProgramState& st, OwedChange::Kind kind);
  ~ChangeOnWire() { settle(); }
  ChangeOnWire(const ChangeOnWire&) = delete;
  ChangeOnWire& operator=(const ChangeOnWire&) = delete;
  // Its answer has been handled (its entry written): owed no more.
  void settle();

 private:
  ProgramState& st_;
  int id_ = 0;
};

// The name the entries give the change ("Statistics Reset", "Pacemaker Reset").
QString owed_change_name(OwedChange::Kind kind);

// At start: every change owed from before (the program ended before its answer) goes as
// "<name> outcome unknown", an error entry stamped when it went out, into the log of the implant
// it was sent to, and is owed no more. Returns what the box tells of them; "" when none was owed.
QString file_changes_owed_at_start(ProgramState& st, CommandLog& log);
