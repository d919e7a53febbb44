/*
 * Keeps one button highlighted and one secondary window remembered, both in ActiveState, and
 * changes neither unless the main window is maximised. chk_active_ctrl first takes the highlight
 * off the remembered button, then may give it to the new control; set_active_frm unloads the old
 * window before remembering the next. The PanelControlRegistry methods answer for panel controls
 * from the control table and ignore ids outside it.
 */
#include "mainwin/core/active_control.h"

#include <QStringList>

FocusKind PanelControlRegistry::kind(CtrlId c) const {
  if (!is_panel(c)) return FocusKind::Other;
  switch (ctl_info(static_cast<Ctl>(c)).kind) {
    case CtlKind::FlatButton: return FocusKind::FlatButton;
    case CtlKind::Picture:
    case CtlKind::Panel: return FocusKind::PictureBox;
    case CtlKind::Grid: return FocusKind::Grid;
    default: return FocusKind::Other;
  }
}

QString PanelControlRegistry::name(CtrlId c) const {
  return is_panel(c) ? QString::fromLatin1(ctl_info(static_cast<Ctl>(c)).name) : QString();
}

bool PanelControlRegistry::is_panel_button(CtrlId c) {
  return is_panel(c) && ctl_info(static_cast<Ctl>(c)).kind == CtlKind::FlatButton;
}

void PanelControlRegistry::set_option_button(CtrlId c, bool on) {
  if (is_panel_button(c)) pm_[static_cast<Ctl>(c)].option_button = on;
}

void PanelControlRegistry::set_but_sel(CtrlId c, bool on) {
  if (is_panel_button(c)) pm_[static_cast<Ctl>(c)].but_sel = on;
}

void chk_active_ctrl(ControlRegistry& reg, ActiveState& st, CtrlId control) {
  if (!reg.main_maximised()) return;
  const FocusKind kind = reg.kind(control);
  if (kind == FocusKind::PictureBox || kind == FocusKind::ListBox || kind == FocusKind::Grid) {
    reg.set_but_sel(st.active_ctrl, false);
    reg.set_option_button(st.active_ctrl, false);
  } else if (st.keep_active_ctrl) {
    reg.set_option_button(st.active_ctrl, false);
    reg.set_but_sel(st.active_ctrl, false);
  } else if (reg.name(control) != reg.name(st.active_ctrl)) {
    reg.set_option_button(st.active_ctrl, false);
    reg.set_but_sel(st.active_ctrl, false);
  }
  if (kind == FocusKind::FlatButton && !st.keep_active_ctrl) {
    reg.set_option_button(control, true);
    reg.set_but_sel(control, true);
    st.active_ctrl = control;
  }
  // The flag holds for one call: it is dropped here, after both tests above have read it. The
  // early return for a window that is not maximised leaves it set for the next call.
  st.keep_active_ctrl = false;
}

void set_active_frm(ControlRegistry& reg, ActiveState& st, WinId window) {
  if (!reg.main_maximised() || window == kNoWin) return;
  const QString name = reg.window_name(window);
  // A window in kNeverRemembered unloads the old one too but leaves `active_frm` pointing at it,
  // so visibility is tested before unloading.
  if (st.active_frm != kNoWin && name != reg.window_name(st.active_frm) &&
      reg.window_visible(st.active_frm))
    reg.unload_window(st.active_frm);
  static const QStringList kNeverRemembered = {
      QStringLiteral("Fbbord"), QStringLiteral("Fautosplash"), QStringLiteral("main_form"),
      QStringLiteral("fmsg"), QStringLiteral("Fthr")};
  if (!kNeverRemembered.contains(name)) st.active_frm = window;
}
