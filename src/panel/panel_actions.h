#pragma once
// What the parameter panel's handlers ask of the main window, so they run without a display.

#include <string>

#include "pickers/picker_model.h"

namespace panel {

class PanelActions {
 public:
  virtual ~PanelActions() = default;
  // chk_active_ctrl with the screen's active control (the pressed button).
  virtual void chk_active_ctrl() = 0;
  // Fills the picker from the request, shows it modeless at the screen position (twips),
  // owned by the main window and in front, then set_active_frm with it.
  virtual void open_picker(const pickers::OpenRequest& req, double left, double top) = 0;
  // Unloads the picker (its unload runs) when it is loaded.
  virtual void unload_picker(pickers::PickerKind kind) = 0;
  // Shows the options dialog modeless at the screen position (twips); sel_options is set.
  virtual void open_options(double left, double top) = 0;
  virtual void update_screen() = 0;
  // Height of the main window's toolbar, pixels.
  virtual double toolbar_height_px() const = 0;
  // Text n of the string table in use (load_lang_string).
  virtual std::string text(int n) const = 0;
  // Restacks the anti-tachy and night-rate frames after a Show/Hide box.
  virtual void adjust_at_nit() {}
};

}  // namespace panel
