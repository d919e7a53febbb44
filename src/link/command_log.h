#pragma once
// The command-log writers the commands call once they have set log_msg, the kind byte and
// is_err_entry. The log subsystem implements them; tests record the entries.

#include "common/program_state.h"
#include "models/model_family.h"

class CommandLog {
 public:
  virtual ~CommandLog() = default;
  // Older families (149-byte entries, kind st.log_rec_type) and the four plus families
  // (189-byte entries, kind st.log_rec_type_n). Each adds date and time, writes the entry with
  // the parameter bytes of st.param_buf, makes the header name the implant in hand (model_id,
  // sn_hi, sn_lo), clears st.is_err_entry and always empties st.log_msg.
  virtual void show_log_entry(ProgramState& st) = 0;
  virtual void show_plus_log_entry(ProgramState& st) = 0;
};
