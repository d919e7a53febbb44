/*
 * Answers what the code under test asks of its surroundings from public fields, which a test sets
 * beforehand or reads afterwards, so no window, timer or dialog is needed. The drawing effects
 * only count; the marker effects add commands such as the billboard and the interrogation to one
 * list in the order they came, while the marker button and the watchdog keep just their last
 * state. The file scheme puts its paths in a folder that is removed with the object.
 */
#pragma once
// Recording effects and a file scheme in a temporary folder for the marker toggle and recording
// tests.

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "ecg/ecg_effects.h"
#include "ecg/ecg_stream.h"
#include "ecg/record_file.h"

// Drawing effects with no threshold test and no windows: counts strip updates and file errors.
class CountingDrawEffects : public DrawEcgEffects {
 public:
  ThresholdDecodeInputs threshold_inputs() const override { return {}; }
  bool chamber_box_visible() const override { return false; }
  QString lstt_caption() const override { return {}; }
  QString lstv_caption() const override { return {}; }
  void end_threshold_test() override {}
  void strip_updated() override { ++updates; }
  void close_splash() override {}
  void report_file_error(const QString&) override { ++errors; }
  int updates = 0;
  int errors = 0;
};

class RecordingMarkerEffects : public MarkerEffects {
 public:
  std::vector<std::string> calls;
  std::vector<QString> asked_prompts;
  QString answer;  // what the input box returns
  QString serial_text = " 1234";
  bool marker_button = false;
  bool recording_button = false;
  // -1 until a watchdog call comes; a stop leaves 0 and a start leaves its interval, so a stop and
  // then a start of 500 reads 500.
  int watchdog_ms = -1;

  void press_recording_button(bool p) override {
    recording_button = p;
    calls.push_back(p ? "rec button pressed" : "rec button released");
  }
  QString ask_text(const QString& prompt, const QString& title, const QString& def) override {
    asked_prompts.push_back(prompt + "|" + title + "|" + def);
    return answer;
  }
  QString serial_label() const override { return serial_text; }
  void show_billboard(const QString& t) override {
    calls.push_back("billboard " + t.toStdString());
  }
  void start_billboard_close_timer() override { calls.push_back("billboard closing"); }
  void report_file_error(const QString& p) override {
    calls.push_back("file error " + p.toStdString());
  }
  void press_marker_button(bool p) override { marker_button = p; }
  void stop_watchdog() override { watchdog_ms = 0; }
  void start_watchdog(int ms) override { watchdog_ms = ms; }
  void run_interrogate() override { calls.push_back("interrogate"); }
};

// Every per-implant file is <dir>/<serial><ext>.
class TempFiles : public EcgFiles {
 public:
  // Keeps a reference, not a copy: the serial must outlive this object, and changing it moves the
  // next path, say from 1234.mex to 1235.mex.
  explicit TempFiles(const int& serial) : serial_(serial) {}
  QString path_for(const QString& ext) override {
    return dir.filePath(QString::number(serial_) + ext);
  }
  QTemporaryDir dir;

 private:
  const int& serial_;
};
