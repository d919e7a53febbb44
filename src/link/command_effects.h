#pragma once
// Everything the implant commands ask of the windows, on top of what every exchange does: the
// main window implements it, tests record it. The command layer itself holds no window.

#include <QString>

#include <optional>

#include "common/owed_threshold_end.h"
#include "link/order_effects.h"
#include "link/set_aside_edits.h"

// The command buttons whose highlight a command moves to itself.
enum class CommandButton { Interrogate, Program, Cancel };

class CommandEffects : public OrderEffects {
 public:
  // ---- command states ----
  // chk_active_ctrl onto the command's button, then clear its selected and highlighted states.
  virtual void highlight_command_button(CommandButton button) = 0;
  // Only clears the button's selected and highlighted states.
  virtual void clear_button_states(CommandButton button) = 0;

  // ---- secondary windows ----
  virtual void unload_threshold_window() = 0;        // Fthr, when loaded
  // The same, but the clinician's edits its test set aside when it opened stay out of the working
  // set: handed back here (none when the test set none aside) for the caller to give back.
  virtual std::optional<SetAsideEdits> unload_threshold_window_edits_aside() {
    unload_threshold_window();
    return std::nullopt;
  }
  virtual void unload_temp_pacing_window() = 0;      // tfrm, when loaded
  virtual bool temporary_button_pressed() const = 0; // toolbar button 8
  virtual void show_temp_pacing_window() = 0;        // tfrm, modeless
  virtual void unload_active_form() = 0;             // the window remembered in active_frm
  // Temporary pacing the implant in hand may still run ends with its end exchange (as the
  // pacing window's Cancel sends it), inside the command that asks for it.
  virtual void end_owed_temp_pacing() {}

  // ---- main window ----
  virtual void update_screen() = 0;
  // The display update with no box of a family screen or of the rule check shown (each question
  // answered as a box closed unanswered): the panel drawn again over values about to be replaced.
  virtual void redraw_quietly();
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
  virtual QString serial_label() const = 0;  // serial_label as shown
  // Recovery timer Timer2: shows the main window again after interval_ms.
  virtual void start_recovery_timer(int interval_ms) = 0;
  // The interrogation that armed it has ended: the timer belongs to no later exchange.
  virtual void stop_recovery_timer() = 0;
  // The text the panel shows for `value` of value `field` of the implant's set (its number in
  // for_each_param_field's order: "0.488 ms" for a pulse width); the number itself where no panel
  // button draws it.
  virtual QString field_value_caption(int field, double value) {
    Q_UNUSED(field);
    return QString::number(value);
  }
};
