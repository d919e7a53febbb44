#pragma once
// The highlight of the active parameter button and the one remembered secondary window, kept
// only while the main window is maximised. The window layer answers through ControlRegistry,
// so the rules run without a display.

#include <QString>

#include "mainwin/core/panel_model.h"

using CtrlId = int;  // a control of the window layer; panel controls use ctrl_id(Ctl)
using WinId = int;   // a window of the window layer
inline constexpr CtrlId kNoCtrl = -1;
inline constexpr WinId kNoWin = -1;

constexpr CtrlId ctrl_id(Ctl c) { return static_cast<CtrlId>(c); }

enum class FocusKind { FlatButton, PictureBox, ListBox, Grid, Other };

class ControlRegistry {
 public:
  virtual ~ControlRegistry() = default;
  virtual bool main_maximised() const = 0;

  virtual FocusKind kind(CtrlId c) const = 0;
  // Elements of a control array share one name ("dynamic_av_delay").
  virtual QString name(CtrlId c) const = 0;
  // The highlight pair of a flat button; other controls ignore them.
  virtual void set_option_button(CtrlId c, bool on) = 0;
  virtual void set_but_sel(CtrlId c, bool on) = 0;

  virtual QString window_name(WinId w) const = 0;
  virtual bool window_visible(WinId w) const = 0;
  virtual void unload_window(WinId w) = 0;
};

// The controls of the panel model; the window layer adds its windows and other controls.
class PanelControlRegistry : public ControlRegistry {
 public:
  explicit PanelControlRegistry(PanelModel& pm) : pm_(pm) {}
  FocusKind kind(CtrlId c) const override;
  QString name(CtrlId c) const override;
  void set_option_button(CtrlId c, bool on) override;
  void set_but_sel(CtrlId c, bool on) override;

 protected:
  static bool is_panel(CtrlId c) { return c >= 0 && c < static_cast<CtrlId>(kCtlCount); }
  static bool is_panel_button(CtrlId c);
  PanelModel& pm_;
};

struct ActiveState {
  CtrlId active_ctrl = ctrl_id(Ctl::mode_button);
  WinId active_frm = kNoWin;  // the mode picker at load; the window layer sets it
  bool keep_active_ctrl = false;
};

// Moves the highlight to `control` (the focused control at the start of a click). A picture box,
// list box or grid, or a set `keep_active_ctrl`, only removes it from the remembered button.
void chk_active_ctrl(ControlRegistry& reg, ActiveState& st, CtrlId control);

// Remembers `window` (just shown modeless) and unloads the window remembered before when it is
// another one and visible. The billboard, splash, main window, message box and threshold window
// are never remembered.
void set_active_frm(ControlRegistry& reg, ActiveState& st, WinId window);
