#pragma once
// The parameter panel as the clinician sees it on the real window.

#include <QCheckBox>
#include <QStringList>
#include <QWidget>

#include "app_on_sim.h"
#include "mainwin/flat_button.h"

namespace e2e {

// Every shown button's caption and colour; with `ticks`, every shown box's tick too.
inline QStringList panel_shown(AppOnSim& a, bool ticks = false) {
  QStringList out;
  QWidget* panel = a.w().panel();
  for (FlatButton* b : panel->findChildren<FlatButton*>())
    if (b->isVisibleTo(panel))
      out << QStringLiteral("%1=%2 colour %3").arg(b->objectName(), b->caption()).arg(int(b->foreColour()));
  if (ticks)
    for (QCheckBox* c : panel->findChildren<QCheckBox*>())
      if (c->isVisibleTo(panel)) out << c->objectName() + QString::fromLatin1(c->isChecked() ? " ticked" : " clear");
  return out;
}

}  // namespace e2e
