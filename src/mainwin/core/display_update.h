#pragma once
// The display update: brings the parameter panel, the window caption and the command states into
// line with the family in hand, its serial number and the working set. The family screen, the
// rule check and the patient name belong to other subsystems and come through DisplayServices.

#include <QString>
#include <array>
#include <optional>
#include <string_view>

#include "common/program_state.h"
#include "mainwin/core/command_states.h"
#include "mainwin/core/layout_values.h"
#include "mainwin/core/panel_captions.h"
#include "mainwin/core/panel_model.h"

// What the main window shows, headless: the panel, the commands and the caption.
struct MainView {
  PanelModel panel;
  CommandStates cmds;
  LayoutValues lay;
  ScreenSize screen;
  // The caption the family gives the window, before the pending mark and the patient name;
  // the shown caption is rebuilt from it on every update.
  QString caption_base = QStringLiteral("ZEL");
  QString caption = QStringLiteral("ZEL");
  // Status bar panels 1 to 6: hint, company name, caps lock, num lock, date, clock.
  std::array<QString, 6> status{QStringLiteral("Ready")};
  // The implant the panel was last drawn for (none before the first update): another one
  // starts from the panel as drawn, before any implant.
  std::optional<ImplantIdentity> panel_of;
};

class DisplayServices {
 public:
  virtual ~DisplayServices() = default;
  // Runs the family's screen routine (its name from the family table, never empty here).
  virtual void run_family_screen(std::string_view screen) = 0;
  // The rule check: paints broken rules red, reports them and sets the final command states.
  virtual void check_rules() = 0;
  // The patient's name from the implant's patient-data file, or nullopt when it holds no record.
  virtual std::optional<QString> patient_name() = 0;
  virtual bool main_visible() const = 0;
  virtual void show_main() = 0;
  // Every open window that shows something derived from the panel or the implant in hand (a
  // picker's list, marks and title) is set up again from the panel as it is now, whatever
  // change this update ends; one that no longer applies closes.
  virtual void set_up_open_windows() {}
};

// The command states the rule check sets when no rule is broken: the general commands only with
// an implant in hand (a serial number a read set); left alone during a threshold test.
void states_without_broken_rules(const ModelState& st, MainView& view, bool threshold_test_running);

// The panel of another implant than the one it was last drawn for starts as drawn before any implant:
// every caption, tick, colour, hover text and button state a family screen or a click may have
// left in the parameter panel goes, so nothing of the implant before is shown, ruled on or
// programmed. The serial, model and battery labels are the update's own.
void start_panel_of(const ProgramState& st, MainView& view, const TextLookup& text);

// Runs the update in its fixed order: placement, serial label, common reset, change marking,
// family branch and screen, window shown, pending mark, rule check, patient name; then the open
// windows derived from the panel are set up again.
void update_screen(ProgramState& st, MainView& view, DisplayServices& svc, const TextLookup& text);

// The model label and the window caption a family gives the main window; nullopt for family 1,
// which keeps both as they stand.
struct FamilyTitles {
  QString model_label;
  QString caption;
};
std::optional<FamilyTitles> family_titles(int model_code, int serial_no, const TextLookup& text);

// Drawn height of the features frame, pixels.
inline constexpr double kFeaturesHeight = 130;

// Frames that a family screen moved, or that stack deeper than the panel, end at the panel's
// edges: nothing of the panel lies outside it. The features frame reaches to the right edge.
void keep_frames_in_panel(PanelModel& pm);

// The battery label shows the state's battery caption in its colour (green, blue for ERI, red for
// EOL): the decoders and the family screens write the state, the panel only shows it.
void show_battery_label(const ProgramState& st, PanelModel& pm);
// A caption without a reading ("---", "......"): written into the state and shown in the plain
// text colour, without the status colour of a reading before it.
void set_battery_caption(ProgramState& st, PanelModel& pm, const QString& caption);

// The mode and the parameter buttons of the common layout shown as "......" (no values to show).
void blank_para(PanelModel& pm);
