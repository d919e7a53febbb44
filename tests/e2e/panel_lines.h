#pragma once
// The parameter panel's model as lines of text, for comparing a panel with a fresh read's.

#include <QStringList>

#include "mainwin/core/panel_model.h"

namespace e2e {

inline bool in_parameter_panel(Ctl c) {
  for (Ctl at = c; ctl_info(at).parent != at; at = ctl_info(at).parent)
    if (ctl_info(at).parent == Ctl::parameter_panel) return true;
  return false;
}

// What the panel model holds for each control of the parameter panel, one line each, places
// and sizes aside (the window's size sets them).
inline QStringList panel_lines(const PanelModel& pm) {
  QStringList out;
  for (Ctl c : PanelModel::all()) {
    if (!in_parameter_panel(c)) continue;
    const PanelControl& m = pm[c];
    out << QStringLiteral("%1 '%2' shown %3 enabled %4 ticked %5 colour %6 tip '%7' marks %8%9%10")
               .arg(PanelModel::key(c), m.caption)
               .arg(m.visible)
               .arg(m.enabled)
               .arg(m.value)
               .arg(int(m.colour))
               .arg(m.tooltip)
               .arg(m.selected)
               .arg(m.highlighted)
               .arg(m.implant_mark);
  }
  return out;
}

}  // namespace e2e
