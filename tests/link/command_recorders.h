#pragma once
// Recorders the command tests share: the window side effects, the command log, a message box
// that answers from a queue, and reply builders.

#include <QString>
#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/message_box.h"
#include "link/exchange_gate.h"
#include "common/program_state.h"
#include "link/command_cycle.h"
#include "link/link_crc.h"
#include "command_log_recorder.h"
#include "wire.h"

class RecordingEffects : public CommandEffects {
 public:
  std::vector<std::string> calls;
  bool billboard = false;
  QString billboard_text;
  bool marker_on = false;
  int marker_toggles = 0;
  bool main_visible = true;
  bool temporary_pressed = false;
  QString serial_text = " 4660";
  int link_lost_count = 0;
  bool watchdog_on = true;

  bool called(const std::string& c) const {
    return std::find(calls.begin(), calls.end(), c) != calls.end();
  }
  // The but_stat calls, in order.
  std::vector<std::string> but_stats() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind("but_stat", 0) == 0) out.push_back(c);
    return out;
  }

  void show_billboard(const QString& text) override {
    billboard = true;
    billboard_text = text;
    calls.push_back("billboard " + text.toStdString());
  }
  // The timer closes the billboard at once: waits for it end immediately.
  void start_billboard_close_timer() override {
    billboard = false;
    calls.push_back("close_timer");
  }
  bool billboard_visible() const override { return billboard; }
  void but_stat(bool general, bool interrogate) override {
    calls.push_back(std::string("but_stat ") + (general ? "1" : "0") + (interrogate ? "1" : "0"));
  }
  void highlight_command_button(CommandButton b) override {
    calls.push_back("highlight " + std::to_string(int(b)));
  }
  void clear_button_states(CommandButton b) override {
    calls.push_back("clear_states " + std::to_string(int(b)));
  }
  void unload_threshold_window() override {
    calls.push_back("unload_thr");
    if (on_unload_threshold) on_unload_threshold();
  }
  // What the threshold window's closing does to the program state (its test's end).
  std::function<void()> on_unload_threshold;
  std::optional<SetAsideEdits> unload_threshold_window_edits_aside() override {
    calls.push_back("unload_thr aside");
    if (on_unload_threshold) on_unload_threshold();
    return edits_aside ? edits_aside() : std::nullopt;
  }
  // The edits the test had set aside, as that close hands them over.
  std::function<std::optional<SetAsideEdits>()> edits_aside;
  void unload_temp_pacing_window() override { calls.push_back("unload_tfrm"); }
  bool temporary_button_pressed() const override { return temporary_pressed; }
  void show_temp_pacing_window() override { calls.push_back("show_tfrm"); }
  void unload_active_form() override { calls.push_back("unload_active"); }
  bool marker_stream_on() const override { return marker_on; }
  void toggle_marker_stream() override {
    marker_on = !marker_on;
    ++marker_toggles;
    calls.push_back(marker_on ? "marker on" : "marker off");
    billboard = false;  // result shown, closing timer run
  }
  std::function<void()> on_update_screen;  // what a family screen does during the update
  void update_screen() override {
    calls.push_back("update_screen");
    if (on_update_screen) on_update_screen();
  }
  void chk_model_menu() override { calls.push_back("chk_model_menu"); }
  void set_mri_menu_checked(bool c) override { calls.push_back(c ? "mri 1" : "mri 0"); }
  void show_activity_entry() override { calls.push_back("activity_entry"); }
  void blank_para() override { calls.push_back("blank_para"); }
  void show_unknown_model() override { calls.push_back("unknown_model"); }
  void show_wuno_label() override { calls.push_back("wuno"); }
  bool main_window_visible() const override { return main_visible; }
  void set_main_window_visible(bool v) override {
    main_visible = v;
    calls.push_back(v ? "main shown" : "main hidden");
  }
  void maximise_main_window() override { calls.push_back("maximise"); }
  QString serial_label() const override { return serial_text; }
  void start_recovery_timer(int ms) override { calls.push_back("timer2 " + std::to_string(ms)); }
  void stop_recovery_timer() override { calls.push_back("timer2 stop"); }
  void stop_watchdog() override {
    watchdog_on = false;
    calls.push_back("watchdog off");
  }
  void start_watchdog(int ms) override {
    watchdog_on = true;
    calls.push_back("watchdog " + std::to_string(ms));
  }
  void link_lost() override {
    ++link_lost_count;
    calls.push_back("link_lost");
    if (on_link_lost) on_link_lost();
  }
  std::function<void()> on_link_lost;  // what the link-lost exit does besides, where a test needs it
};

// Answers from a queue (1 when empty); `during` runs inside each box, as a user's other click.
class QueueBox : public MessageBoxService {
 public:
  std::deque<int> answers;
  std::vector<MessageRequest> asked;
  // Runs while the box is open: what a user, a wand key or a timer does meanwhile.
  std::function<void()> during;
  // The exchange gate: as the application's box, an open box is a wait of the exchange.
  CommandState* gate = nullptr;
  int ask(const MessageRequest& r) override {
    asked.push_back(r);
    const ExchangeWait waiting(gate);
    if (during) during();
    if (answers.empty()) return 1;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& r : asked) out.push_back(r.text);
    return out;
  }
};

// Wire bytes of a reply frame: status, then the echoed request code and its data.
inline Bytes reply(std::uint8_t status, const Bytes& data) { return build_frame(status, data); }

// The same frame with its CRC spoilt.
inline Bytes damaged(Bytes wire) {
  wire[wire.size() - 2] ^= 0x01;
  if (wire[wire.size() - 2] == 0xFF || wire[wire.size() - 2] == 0x5C) wire[wire.size() - 2] ^= 0x02;
  return wire;
}

// One idle stream pair around a reply, as the interface sends it.
inline Bytes stream_pair() {
  Bytes ecg = {0x06, 0x22};
  for (int k = 0; k < 34; ++k) ecg.push_back(std::uint8_t(0x40 + k));
  const std::uint16_t crc = frame_crc(ecg);
  ecg.push_back(std::uint8_t(crc & 0xFF));
  ecg.push_back(std::uint8_t(crc >> 8));
  Bytes wire = stuff_frame(ecg);
  const Bytes marker = hex("07 02 35 00 ED 41 FF");
  wire.insert(wire.end(), marker.begin(), marker.end());
  return wire;
}

