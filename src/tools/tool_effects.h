#pragma once
// What the implant tools' commands do to the main window and the rest of the program, beyond what
// every exchange does. The main window implements it; tests record the calls.

#include <QString>

#include "link/frames.h"
#include "link/order_effects.h"

class ToolEffects : public OrderEffects {
 public:
  // Toolbar buttons shown pressed (7 Impedance, 8 Temporary).
  virtual void set_toolbar_pressed(int button, bool pressed) = 0;
  virtual bool toolbar_pressed(int button) const = 0;

  // A whole interrogation, run inside the tool's command (it holds the one-command guard):
  // run_interrogation.
  virtual void interrogate() = 0;

  // Caption of the main window's mode button (mode_button).
  virtual QString mode_caption() const = 0;

  // The main window shown again when an earlier command hid it.
  virtual void show_main_window() = 0;
  virtual bool main_window_visible() const = 0;

  // A row added at the end of the main window's log grid (command_log_list) without writing the log file.
  virtual void add_log_grid_row(const QString& text) = 0;

  // Before the implant's patient record is read: the temporary pacing window and the threshold
  // window are unloaded (their unload ends a running pacing or test).
  virtual void unload_temp_and_threshold_windows() {}

  // A wand key that temporary pacing read off the port with its batches: the key's command is
  // decided as the receive event decides it.
  virtual void wand_key_read(const Frame& /*frame*/) {}
};
