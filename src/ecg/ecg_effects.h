#pragma once
// What the marker toggle and ECG recording do to the windows. The main window implements it;
// tests record the calls.

#include <QString>

class EcgRecordingEffects {
 public:
  virtual ~EcgRecordingEffects() = default;
  // Toolbar button 15 pressed or released, and the tick of the menu entry ecgrec with it.
  virtual void press_recording_button(bool pressed) = 0;
  // Modal input box; "" for Cancel.
  virtual QString ask_text(const QString& prompt, const QString& title,
                           const QString& default_text) = 0;
  // Caption of the main window's serial label (serial_label).
  virtual QString serial_label() const = 0;
  // The billboard (modeless, over the main window) with this text, and its 1 s closing timer.
  virtual void show_billboard(const QString& text) = 0;
  virtual void start_billboard_close_timer() = 0;
  // A per-implant file could not be written.
  virtual void report_file_error(const QString& path) = 0;
};

class MarkerEffects : public EcgRecordingEffects {
 public:
  // Toolbar button 5 ("Marker").
  virtual void press_marker_button(bool pressed) = 0;
  virtual void stop_watchdog() = 0;
  virtual void start_watchdog(int interval_ms) = 0;
  // on_interrogate_clicked, the interrogation.
  virtual void run_interrogate() = 0;
};
