#pragma once
// The click handlers of the parameter panel: each value button opens its picker beside the
// click point with the settings of its parameter, each switch changes its flag and repaints.
// Headless: the main window reports presses here and does what PanelActions asks.

#include <optional>

#include "common/program_state.h"
#include "mainwin/core/panel_model.h"
#include "panel/panel_actions.h"
#include "panel/placement.h"
#include "pickers/implant_in_hand.h"

namespace panel {

// How one opener opens its picker (what its click decided).
struct Opening {
  pickers::OpenRequest request;
  PickerPlace place;
};

class PanelControls {
 public:
  PanelControls(ProgramState& st, PanelModel& pm, PanelActions& act)
      : st_(st), pm_(pm), act_(act) {}

  // Mouse-down inside a parameter button (x, y: the click point in the button, twips).
  void mouse_down(Ctl button, double x, double y);

  // The buttons that open the options dialog (lead monitor; automatic measurement on 16, 19, 21,
  // 24 and 28): their click moves no highlight, and the dialog is not closed by coming back to
  // the main window.
  bool opens_options_dialog(Ctl button) const;
  // Whether a click on the button moves the active-button mark onto it: openers do, switches
  // and buttons that do nothing on this family do not.
  bool moves_highlight(Ctl button) const;

  // Whether the implant in hand has values to edit: a family takes it (not the unknown model,
  // not an implant no family takes, not before any read).
  bool values_to_edit() const;

  // Click of a parameter button or toggle. Returns what was opened, if a picker was; nothing
  // opens or changes without values to edit.
  std::optional<Opening> click(Ctl button);

  // The blanking button's press, which opens its picker at its own click point.
  std::optional<Opening> blanking_press(double x, double y);

  // A check box's value changed (by the user or by a screen writing it).
  void check_box(Ctl box, int value);

  // The AF menu entry of the tools menu: returns the new tick.
  bool af_menu_clicked(bool ticked_before);

 private:
  // Opens the picker of `button` with the request it makes now, beside the click point.
  std::optional<Opening> open(Ctl button);
  bool confirmed(int text, const ImplantInHand& from) const;
  void toggle_am();
  void show_hide(Ctl box, Ctl frame, int value);

  ProgramState& st_;
  PanelModel& pm_;
  PanelActions& act_;
};

}  // namespace panel
