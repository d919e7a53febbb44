#pragma once
// The parameter panel and the threshold window's row as the clinician sees them on the real window.

#include <QCheckBox>
#include <QStringList>
#include <QWidget>

#include "app_on_sim.h"
#include "mainwin/flat_button.h"
#include "threshold/ui/threshold_window.h"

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

// The threshold window's row as shown: each shown button's caption.
inline QStringList row_shown(ThresholdWindow* t) {
  QStringList out;
  for (ThrCtl c : {ThrCtl::rate_row, ThrCtl::mode_row, ThrCtl::pulse_width_row, ThrCtl::amplitude_row,
                   ThrCtl::sensitivity_row})
    if (t->flat(c)->isVisibleTo(t)) out << t->flat(c)->caption();
  return out;
}

}  // namespace e2e
