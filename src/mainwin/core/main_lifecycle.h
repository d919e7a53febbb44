#pragma once
// The main window's load and first activation, and the small handlers of its menus, headless.
// Windows, timers and the other subsystems' steps go through StartupEffects.

#include <QDate>
#include <QString>

#include "common/program_state.h"
#include "mainwin/core/active_control.h"
#include "mainwin/core/display_update.h"

inline constexpr const char* kCompanyName = "Korvani Medvolta Ltd.";

class StartupEffects {
 public:
  virtual ~StartupEffects() = default;
  virtual void unload_threshold_window() {}
  virtual void init_ecg() {}
  // Opens the command log of the implant in hand, writes its header when it is empty and lists
  // its entries in the log grid.
  virtual void list_command_log() {}
  // The interface search, 100 ms later.
  virtual void start_interface_search() {}
  virtual void focus_main() {}
  virtual void enable_watchdog() {}
};

// Status bar panels 1..6 are view.status[0..5].
// Load: start values, the date in panel 5, the layout for the screen, the serial label.
void main_load(ProgramState& st, MainView& view, ActiveState& active, const WindowMetrics& win,
               const QDate& today);

// Activate: the set-up of the first activation (company name, nominal set of family 25,
// captions, first display, command-log list, Models menu, interface search). Later calls do
// nothing here (the window closes the remembered secondary window itself). Returns whether the
// set-up ran.
bool first_activation(ProgramState& st, MainView& view, ActiveState& active, DisplayServices& svc,
                      StartupEffects& fx, const TextLookup& text);

// The three "---" lines of the pacemaker information panel.
QString pacer_info_blank();

// The Tools entries "MRI Safe" and "AF COUNTS": toggle the tick, set the flag, update.
void on_mri_safe_clicked(ProgramState& st, MainView& view, DisplayServices& svc, const TextLookup& text);
void on_af_counts_clicked(ProgramState& st, MainView& view, DisplayServices& svc, const TextLookup& text);

// The Models menu tick follows the family in hand.
void chk_model_menu(ProgramState& st, MainView& view);

// The About box text.
QString about_text(const TextLookup& text);
