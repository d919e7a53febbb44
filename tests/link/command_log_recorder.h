#pragma once
// A CommandLog that records the entries it is asked to write, in order: what the command tests
// of this folder read back.

#include <optional>
#include <string>
#include <vector>

#include "common/program_state.h"
#include "link/command_log.h"

// Not LogEntry: the command-log format has a type of that name, and two types of one name in one
// program are one type to the linker.
struct RecordedEntry {
  std::string text;
  int kind = 0;
  bool error = false;
  bool plus = false;  // written by show_plus_log_entry
  // Filed under this implant by file_for; none for the writers of the implant in hand.
  std::optional<ImplantIdentity> filed_for;
  // The moment of the event the entry records, when the caller gave one (else it is stamped
  // when written), and the implant it is filed under (the last read's) for the writers of the
  // implant in hand.
  QDateTime at;
  std::optional<ImplantIdentity> answered;
};

class RecordingLog : public CommandLog {
 public:
  std::vector<RecordedEntry> entries;
  void show_log_entry(ProgramState& st) override { take(st, st.log_rec_type, false); }
  void show_plus_log_entry(ProgramState& st) override { take(st, st.log_rec_type_n, true); }
  bool file_for(ProgramState& st, const ImplantIdentity& who, bool plus) override {
    take(st, plus ? st.log_rec_type_n : st.log_rec_type, plus);
    entries.back().filed_for = who;
    return true;
  }

 private:
  void take(ProgramState& st, int kind, bool plus) {
    entries.push_back({st.log_msg.toStdString(), kind, st.is_err_entry, plus, std::nullopt,
                       st.log_msg_time, st.answered_implant});
    st.is_err_entry = false;
    st.log_msg.clear();
    st.log_msg_time = QDateTime();
  }
};
