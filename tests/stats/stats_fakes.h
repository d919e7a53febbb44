#pragma once
// A command log that records the statistics entries with their counters and data bytes; the
// window effects are the command tests' recorder.

#include <string>
#include <vector>

#include "../link/command_recorders.h"
#include "link/command_log.h"

struct LoggedEntry {
  bool plus;
  std::string text;
  int kind;
  bool error;
  std::array<QString, 9> counters;
  std::vector<int> data;  // the entry's data bytes, as the real writer takes them
};

class RecordingStatLog : public CommandLog {
 public:
  std::vector<LoggedEntry> entries;
  void show_log_entry(ProgramState& st) override { add(st, false); }
  void show_plus_log_entry(ProgramState& st) override { add(st, true); }

 private:
  void add(ProgramState& st, bool plus) {
    LoggedEntry e{plus,
                  st.log_msg.toStdString(),
                  plus ? st.log_rec_type_n : st.log_rec_type,
                  st.is_err_entry,
                  st.rec_cnt,
                  {}};
    // As the real writer: a plus statistics entry keeps the read's staged pages, every other
    // entry the parameter image (19..146 plus, 19..34 older).
    if (plus && e.kind >= 61 && e.kind <= 66)
      e.data.assign(st.stat_entry_data.begin(), st.stat_entry_data.end());
    else
      for (int k = 19; k <= (plus ? 146 : 34); ++k) e.data.push_back(st.param_buf[std::size_t(k)]);
    entries.push_back(e);
    st.is_err_entry = false;
    st.log_msg.clear();
  }
};
