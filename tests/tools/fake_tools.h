#pragma once
// A scripted port, recorded effects and a recording command log for the tools' command tests.

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/command_log.h"
#include "link/link_crc.h"
#include "link/port_io.h"
#include "tools/tool_effects.h"

namespace fake {

using Bytes = std::vector<std::uint8_t>;

inline Bytes wire(std::uint8_t code, const Bytes& data) { return build_frame(code, data); }
inline Bytes stream_pair() {
  Bytes b = wire(6, Bytes(34, 0x80));
  const Bytes m = {0x07, 0x02, 0x35, 0x00, 0xED, 0x41, 0xFF};
  b.insert(b.end(), m.begin(), m.end());
  return b;
}
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each written frame takes the front answer scripted for its code; the answer's bytes arrive
// behind a stream pair at the next wait, or at once with `answers_at_once` (an interface quicker
// than the program's next step, as on a loaded machine). Waits never sleep.
class Port : public PortIo {
 public:
  std::map<std::uint8_t, std::deque<Bytes>> answers;
  std::vector<Bytes> written;
  // Called at each wait step (lets a test act "during" a wait).
  std::function<void()> during_wait;
  int threshold = 46;
  int waits = 0;
  bool fail_writes = false;  // the port has gone: writes fail, nothing is open
  bool answers_at_once = false;

  bool is_open() const override { return !fail_writes; }
  bool write(std::span<const std::uint8_t> bytes) override {
    if (fail_writes) return false;
    written.emplace_back(bytes.begin(), bytes.end());
    auto it = answers.find(bytes[0]);
    if (bytes.size() > 1 && it != answers.end() && !it->second.empty()) {
      Bytes& to = answers_at_once ? input_ : pending_;
      to = to + it->second.front();
      it->second.pop_front();
    }
    return true;
  }
  int input_count() const override { return int(input_.size()); }
  std::vector<std::uint8_t> peek_input() const override { return input_; }
  std::vector<std::uint8_t> read_all() override {
    Bytes b;
    b.swap(input_);
    return b;
  }
  void clear_input() override { input_.clear(); }
  void clear_output() override {}
  void set_receive_threshold(int b) override { threshold = b; }
  int receive_threshold() const override { return threshold; }
  bool wait_until(const std::function<bool()>& done, int timeout_ms) override {
    for (int t = 0; t < timeout_ms; t += 100) {
      if (done()) return true;
      if (++waits > 10000) throw std::runtime_error("runaway wait");
      input_ = input_ + finishing_ + stream_pair() + pending_;
      finishing_.clear();
      pending_.clear();
      if (during_wait) during_wait();
    }
    return done();
  }
  // Bytes that arrive at the next wait step.
  void arrive(const Bytes& b) { pending_ = pending_ + b; }
  // The rest of a frame cut at the end of the last read: it arrives first at the next wait step.
  void arrive_finishing(const Bytes& b) { finishing_ = finishing_ + b; }

 private:
  Bytes input_;
  Bytes pending_;
  Bytes finishing_;
};

class Effects : public ToolEffects {
 public:
  std::vector<std::string> calls;
  bool marker = false;
  bool billboard = false;
  QString billboard_text;
  QString mode = "VVI";
  std::map<int, bool> pressed;

  void but_stat(bool e, bool i) override {
    calls.push_back(std::string("but_stat ") + (e ? "1" : "0") + (i ? "1" : "0"));
  }
  void show_billboard(const QString& t) override {
    billboard = true;
    billboard_text = t;
  }
  void start_billboard_close_timer() override { billboard = false; }
  bool billboard_visible() const override { return billboard; }
  bool marker_stream_on() const override { return marker; }
  void toggle_marker_stream() override {
    marker = !marker;
    calls.push_back(marker ? "marker on" : "marker off");
    billboard = false;
  }
  void set_toolbar_pressed(int b, bool p) override { pressed[b] = p; }
  bool toolbar_pressed(int b) const override {
    auto it = pressed.find(b);
    return it != pressed.end() && it->second;
  }
  void stop_watchdog() override { calls.push_back("watchdog off"); }
  void start_watchdog(int ms) override { calls.push_back("watchdog " + std::to_string(ms)); }
  void link_lost() override { calls.push_back("link lost"); }
  void interrogate() override { calls.push_back("interrogate"); }
  QString mode_caption() const override { return mode; }
  void show_main_window() override {
    calls.push_back("show main");
    main_visible = true;
  }
  bool main_visible = true;
  bool main_window_visible() const override { return main_visible; }
  std::vector<QString> grid_rows;
  void add_log_grid_row(const QString& t) override { grid_rows.push_back(t); }
};

struct Entry {
  QString text;
  int kind;
  bool error;
  bool plus;
};

class Log : public CommandLog {
 public:
  std::vector<Entry> entries;
  void show_log_entry(ProgramState& st) override { add(st, st.log_rec_type, false); }
  void show_plus_log_entry(ProgramState& st) override { add(st, st.log_rec_type_n, true); }

 private:
  void add(ProgramState& st, int kind, bool plus) {
    entries.push_back({st.log_msg, kind, st.is_err_entry, plus});
    st.log_msg.clear();
    st.is_err_entry = false;
  }
};

}  // namespace fake
