#pragma once
// StatsEffects and CommandLog that record what the statistics commands ask of them.

#include <string>
#include <vector>

#include "link/command_log.h"
#include "stats/stats_effects.h"

class RecordingStatsEffects : public StatsEffects {
 public:
  std::vector<std::string> calls;
  bool marker_on = false;
  bool billboard = false;
  int interrogations = 0;
  int link_losses = 0;

  void show_billboard(const QString& t) override {
    billboard = true;
    calls.push_back("billboard " + t.toStdString());
  }
  void start_billboard_close_timer() override {
    billboard = false;  // closes "a second later": at once here
    calls.push_back("billboard closing");
  }
  bool billboard_visible() const override { return billboard; }
  void but_stat(bool g, bool i) override {
    calls.push_back(std::string("but_stat ") + (g ? "on" : "off") + " " + (i ? "on" : "off"));
  }
  bool marker_stream_on() const override { return marker_on; }
  void toggle_marker_stream() override {
    marker_on = !marker_on;
    billboard = false;
    calls.push_back("marker toggled");
  }
  void interrogate() override {
    ++interrogations;
    calls.push_back("interrogate");
  }
  void stop_watchdog() override { calls.push_back("watchdog stopped"); }
  void start_watchdog(int ms) override { calls.push_back("watchdog " + std::to_string(ms)); }
  void link_lost() override {
    ++link_losses;
    calls.push_back("link lost");
  }
  void release_stat_button() override { calls.push_back("stat button released"); }

  bool called(const std::string& c) const {
    for (const auto& x : calls)
      if (x == c) return true;
    return false;
  }
};

struct LoggedEntry {
  bool plus;
  std::string text;
  int kind;
  bool error;
  std::array<QString, 9> counters;
  std::vector<int> data;  // param_buf 19..146 (plus) or 19..34
};

class RecordingStatLog : public CommandLog {
 public:
  std::vector<LoggedEntry> entries;
  void listdisp(ProgramState& st) override { add(st, false); }
  void listdisp_N(ProgramState& st) override { add(st, true); }

 private:
  void add(ProgramState& st, bool plus) {
    LoggedEntry e{plus, st.log_msg.toStdString(), plus ? st.log_rec_type_n : st.log_rec_type,
                  st.is_err_entry, st.rec_cnt, {}};
    for (int k = 19; k <= (plus ? 146 : 34); ++k) e.data.push_back(st.param_buf[std::size_t(k)]);
    entries.push_back(e);
    st.is_err_entry = false;
    st.log_msg.clear();
  }
};
