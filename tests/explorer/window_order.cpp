#include "window_order.h"

#include <QAbstractButton>
#include <QApplication>
#include <algorithm>

#include "app/wiring/programmer_app.h"
#include "common/ui/blocking_windows.h"
#include "mainwin/flat_button.h"
#include "window_probe.h"

namespace explorer {

QList<QWidget*> open_windows(ProgrammerApp& app) {
  QList<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w == &app.window() || w == app.splash()) continue;
    const Qt::WindowType type = w->windowType();
    if (type == Qt::ToolTip || type == Qt::Desktop) continue;
    // A popup counts while it is the one open (a toolbar button's menu).
    if (type == Qt::Popup && w != QApplication::activePopupWidget()) continue;
    out << w;
  }
  for (QWidget* w : out) window_number(w);
  std::stable_sort(out.begin(), out.end(),
                   [](QWidget* a, QWidget* b) { return window_number(a) < window_number(b); });
  return out;
}

QWidget* top_window(ProgrammerApp& app) {
  if (QWidget* p = QApplication::activePopupWidget()) return p;
  if (QWidget* b = blocking::top()) return b;
  if (QWidget* m = QApplication::activeModalWidget()) return m;
  return &app.window();
}

bool within_reach(ProgrammerApp& app, const QWidget* w) {
  const QWidget* top = top_window(app);
  if (top == &app.window()) return true;
  for (const QWidget* p = w; p; p = p->parentWidget())
    if (p == top) return true;
  return false;
}

QList<QWidget*> clickables(QWidget* w) {
  QList<QWidget*> out;
  if (!w) return out;
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (c->window() != w || !c->isVisible() || !c->isEnabled()) continue;
    if (qobject_cast<QAbstractButton*>(c) || qobject_cast<FlatButton*>(c)) out << c;
  }
  return out;
}

}  // namespace explorer
