#pragma once
// Everything the implant commands ask of the windows, in one interface: the main window
// implements it, tests record it. The command layer itself holds no window.

#include <QString>

// The command buttons whose highlight a command moves to itself.
enum class CommandButton { Interrogate, Program, Cancel };

class CommandEffects {
 public:
  virtual ~CommandEffects() = default;

  // ---- billboard Fbbord ----
  // Puts the text into bbord and shows the billboard without modality, owned by the main window.
  virtual void show_billboard(const QString& text) = 0;
  // Starts the billboard's 1 s closing timer.
  virtual void start_billboard_close_timer() = 0;
  virtual bool billboard_visible() const = 0;

  // ---- command states ----
  // but_stat(enable general commands, enable Interrogate).
  virtual void but_stat(bool general, bool interrogate) = 0;
  // chk_active_ctrl onto the command's button, then clear its selected and highlighted states.
  virtual void highlight_command_button(CommandButton button) = 0;
  // Only clears the button's selected and highlighted states.
  virtual void clear_button_states(CommandButton button) = 0;

  // ---- secondary windows ----
  virtual void unload_threshold_window() = 0;        // Fthr, when loaded
  virtual void unload_temp_pacing_window() = 0;      // tfrm, when loaded
  virtual bool temporary_button_pressed() const = 0; // toolbar button 8
  virtual void show_temp_pacing_window() = 0;        // tfrm, modeless
  virtual void unload_active_form() = 0;             // the window remembered in active_frm

  // ---- marker stream ----
  virtual bool marker_stream_on() const = 0;  // marker_on = -1
  // tbmark.Click: switches the stream off (or on) with its own exchange; the result goes to the
  // billboard with its closing timer running.
  virtual void toggle_marker_stream() = 0;

  // ---- main window ----
  virtual void update_screen() = 0;
  virtual void chk_model_menu() = 0;
  virtual void set_mri_menu_checked(bool checked) = 0;  // Tools entry "MRI Safe"
  // Shows the Tools entry "Activity" (the plus encoder asks for it while the automatic day
  // detection is on); the next display update hides it again.
  virtual void show_activity_entry() = 0;
  virtual void blank_para() = 0;                        // the 17 parameter buttons show "......"
  // The "Unknown Model" outcome of the identification: serial, battery and mode labels "......",
  // main window caption "Unknown Model".
  virtual void show_unknown_model() = 0;
  virtual void show_wuno_label() = 0;  // the model label shows "Wuno"
  virtual bool main_window_visible() const = 0;
  virtual void set_main_window_visible(bool visible) = 0;
  virtual void maximise_main_window() = 0;  // when it is not maximised
  virtual QString serial_label() const = 0;  // sno as shown
  // Recovery timer Timer2: shows the main window again after interval_ms.
  virtual void start_recovery_timer(int interval_ms) = 0;

  // ---- link ----
  virtual void stop_watchdog() = 0;
  virtual void start_watchdog(int interval_ms) = 0;
  // The link-lost exit Timer6.Timer: the link is gone; the interface search starts again.
  virtual void link_lost() = 0;
};
