/*
 * Stands in for the program's windows in the link tests: each action appends a short fixed phrase
 * to one shared list, so a test can compare both what was done and in which order. The queries
 * answer from plain flags that a test sets beforehand and leave no trace in the list. Unloading
 * the splash or threshold window and showing the main window also update their flag, so later
 * queries agree with what was done.
 */
#pragma once
// LinkEffects and CommandLog that record what they are asked to do, in order.

#include <string>
#include <vector>

#include "command_log_recorder.h"
#include "link/link_effects.h"

class RecordingLinkEffects : public LinkEffects {
 public:
  // Tests compare these phrases word for word, so changing one here means changing the expected
  // lists too.
  std::vector<std::string> calls;
  bool splash_shown = false;
  bool threshold_loaded = false;
  // Visible by default; a test that expects "main window shown" sets it to false first.
  bool main_visible = true;

  // The text becomes part of the entry, so an expected entry has to hold the whole text shown.
  void show_billboard(const QString& text) override { calls.push_back("billboard " + text.toStdString()); }
  void start_billboard_close_timer() override { calls.push_back("billboard closing"); }
  void show_gain(int gain) override { calls.push_back("gain " + std::to_string(gain)); }
  void unload_billboard() override { calls.push_back("billboard unloaded"); }
  bool splash_visible() const override { return splash_shown; }
  void unload_splash() override {
    splash_shown = false;
    calls.push_back("splash unloaded");
  }
  void enable_parameter_panel() override { calls.push_back("panel enabled"); }
  void enable_ecg_recording() override { calls.push_back("ecg recording enabled"); }
  void release_toolbar_buttons() override { calls.push_back("toolbar released"); }
  bool threshold_window_loaded() const override { return threshold_loaded; }
  void unload_threshold_window() override {
    // Cleared as a real unload would, so code that asks again finds no threshold window.
    threshold_loaded = false;
    calls.push_back("threshold window unloaded");
  }
  void clear_marker_on() override { calls.push_back("marker off"); }
  void commands_off_interrogate_on() override { calls.push_back("commands off, interrogate on"); }
  void disable_ecg_recording() override { calls.push_back("ecg recording disabled"); }
  void clear_ecg_recording() override { calls.push_back("ecg recording cleared"); }
  void end_recordings() override { calls.push_back("recordings ended"); }
  void stream_ended() override { calls.push_back("stream ended"); }
  bool main_window_visible() const override { return main_visible; }
  void show_main_window() override {
    main_visible = true;
    calls.push_back("main window shown");
  }
  void release_threshold_button() override { calls.push_back("threshold button released"); }
  // Restarting and ending leave different phrases, which is how a test tells a retry from a
  // cancel; neither touches threshold_loaded.
  void restart_threshold_test() override { calls.push_back("threshold test restarted"); }
  void end_threshold_test() override { calls.push_back("threshold test ended"); }
};
