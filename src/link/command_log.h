#pragma once
// The command-log writers the commands call once they have set log_msg, the kind byte and
// is_err_entry. The log subsystem implements them; tests record the entries.

#include "common/program_state.h"
#include "models/model_family.h"

// What the user is told when an entry went into the log of an implant the interface named and
// nobody read (CommandLog::store_for_named), appended to the box or billboard of its command.
inline QString stored_for_named_text(const NamedImplant& who) {
  return QStringLiteral("\nThe entry was stored for the pacemaker with serial number %1.")
      .arg(who.serial_no());
}

class CommandLog {
 public:
  virtual ~CommandLog() = default;
  // Older families (149-byte entries, kind st.log_rec_type) and the four plus families
  // (189-byte entries, kind st.log_rec_type_n). Each adds date and time, writes the entry with
  // the parameter bytes of st.param_buf into the log of the implant the last read's reply
  // identified (st.answered_implant), whose header names it, clears st.is_err_entry and always
  // empties st.log_msg. With no implant identified the entry goes into no log.
  virtual void show_log_entry(ProgramState& st) = 0;
  virtual void show_plus_log_entry(ProgramState& st) = 0;
  // The entry the same protocol prepares, for an implant that is not in hand: the one the
  // interface named (`who`) and nobody read. It goes into that implant's own command log, the one
  // an interrogation that reads it opens (family and entry length from its identification byte),
  // whose header names it; the implant in hand's log, list and panel stay as they were. Empties
  // st.log_msg and clears st.is_err_entry; true when the entry is on disk.
  virtual bool store_for_named(ProgramState& st, const NamedImplant& who) {
    (void)who;
    st.log_msg.clear();
    st.is_err_entry = false;
    return false;
  }
  // The entry of the same protocol filed under `who`, an implant a reply identified (a recording
  // logs its end under the implant it records): as show_log_entry / show_plus_log_entry when `who`
  // is the implant the last read identified, else into its own log as store_for_named does.
  // `plus` tells which kind field the caller set. True when the entry is on disk.
  virtual bool file_for(ProgramState& st, const ImplantIdentity& who, bool plus) {
    (void)who;
    (void)plus;
    st.log_msg.clear();
    st.is_err_entry = false;
    return false;
  }
};
