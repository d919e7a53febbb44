#pragma once
// What the implant tools' commands do to the main window and the rest of the program. The main
// window implements it; tests record the calls.

#include <QString>

class ToolEffects {
 public:
  virtual ~ToolEffects() = default;

  // but_stat: the general commands and, separately, Interrogate and the parameter panel.
  virtual void but_stat(bool enable, bool enable_interrogate) = 0;

  // The billboard: its text, shown over the main window; its one-second closing timer.
  virtual void show_billboard(const QString& text) = 0;
  virtual void start_billboard_close_timer() = 0;
  virtual bool billboard_visible() const = 0;

  // The marker and ECG stream (tbmark.Click toggles it).
  virtual bool marker_on() const = 0;
  virtual void toggle_marker() = 0;

  // Toolbar buttons shown pressed (7 Impedance, 8 Temporary).
  virtual void set_toolbar_pressed(int button, bool pressed) = 0;
  virtual bool toolbar_pressed(int button) const = 0;

  // The link watchdog (Timer6) and the link-lost exit (Timer6.Timer).
  virtual void stop_watchdog() = 0;
  virtual void start_watchdog(int ms) = 0;
  virtual void link_lost() = 0;

  // A whole interrogation, run inside the tool's command (it holds the one-command guard):
  // run_interrogation.
  virtual void interrogate() = 0;

  // Caption of the main window's mode button (lmo).
  virtual QString mode_caption() const = 0;

  // The main window shown again when an earlier command hid it.
  virtual void show_main_window() = 0;
  virtual bool main_window_visible() const = 0;

  // A row added at the end of the main window's log grid (list1) without writing the log file.
  virtual void add_log_grid_row(const QString& text) = 0;

  // Before the implant's patient record is read: the temporary pacing window and the threshold
  // window are unloaded (their unload ends a running pacing or test).
  virtual void unload_temp_and_threshold_windows() {}
};
