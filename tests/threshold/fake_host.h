#pragma once
// A threshold host that records what the test asks of the main window; its captions are set by
// the test (or follow the working values), and closing the window runs the run's unload.

#include <QString>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "threshold/row_buttons.h"
#include "threshold/threshold_host.h"
#include "threshold/threshold_run.h"

class FakeHost : public ThresholdHost {
 public:
  std::map<std::string, QString> captions;
  std::vector<std::string> calls;
  ThresholdRun* run = nullptr;
  std::function<void()> on_close;  // the window's own unload, where a window is in the test
  std::vector<PickerRequest> pickers_opened;
  bool closing = false;
  bool window_open = true;

  bool called(const std::string& c) const {
    return std::find(calls.begin(), calls.end(), c) != calls.end();
  }
  QString main_caption(std::string_view b) const override {
    const auto it = captions.find(std::string(b));
    return it == captions.end() ? QString() : it->second;
  }
  void close_window() override {
    calls.push_back("close");
    if (!window_open) return;
    window_open = false;
    if (on_close) {
      on_close();
    } else if (run) {
      run->query_unload();
      run->unload();
    }
  }
  void enable_main_window() override { calls.push_back("main enabled"); }
  bool is_closing() const override { return closing; }
  void enable_ecg_off() override { calls.push_back("ecgoff"); }
  void zero_interval_labels() override { calls.push_back("intervals 0"); }
  void start_threshold_recording() override { calls.push_back("thx recording"); }
  void open_picker(const PickerRequest& r) override {
    calls.push_back("picker");
    pickers_opened.push_back(r);
  }
};
