#pragma once
// Steps a clinician takes with the value pickers of the real main window, shared by the picker
// tests: open a picker from its panel button, and set the implant under the wand up first.

#include <QtTest>
#include <functional>

#include "app_on_sim.h"
#include "pickers/ui/picker_windows.h"

namespace e2e {

// The picker a panel button opens, once it shows; nullptr when it does not.
inline pickers::PickerWindow* open_picker(AppOnSim& a, Ctl button, pickers::PickerKind kind) {
  FlatButton* b = a.w().panel()->button(button);
  if (!b || !b->isVisible()) return nullptr;
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  pickers::PickerWindow* p = a.app().pickers().window(kind);
  return p && QTest::qWaitFor([p] { return p->isVisible(); }, 3000) ? p : nullptr;
}

// Opens the picker of `button` and clicks its first visible value button whose caption `reads`
// accepts; false when the picker does not open or shows no such button.
inline bool choose_where(AppOnSim& a, Ctl button, pickers::PickerKind kind,
                         const std::function<bool(const QString&)>& reads) {
  pickers::PickerWindow* p = open_picker(a, button, kind);
  if (!p) return false;
  for (int i = 0; i < p->button_count(); ++i) {
    FlatButton* b = p->button(i);
    if (b && b->isVisible() && reads(b->caption())) {
      QTest::mouseClick(b, Qt::LeftButton);
      return true;
    }
  }
  return false;
}

// Sets image element e of the implant under the wand to (its value And keep) Or set.
inline bool put(AppOnSim& a, int e, int keep, int set) {
  const int v = (element(sim_image(a.sim()), e) & keep) | set;
  return control(a.sim(), "element " + std::to_string(e) + " " + std::to_string(v));
}

}  // namespace e2e
