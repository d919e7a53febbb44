#include "window_order.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <algorithm>

#include "app/wiring/programmer_app.h"
#include "common/ui/blocking_windows.h"
#include "mainwin/flat_button.h"
#include "window_probe.h"

namespace explorer {

namespace {

// Numbers each window as it shows: boxes stack in the order they show, and a probe that finds
// several new ones at once (boxes opened one above the other within one event) must not number
// them in the toolkit's own order of its widgets, a hash of their addresses.
class NumberAsShown : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) window_number(o);
    return false;
  }
};

void number_windows_as_they_show() {
  QCoreApplication* a = QCoreApplication::instance();
  a->installEventFilter(new NumberAsShown(a));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(number_windows_as_they_show)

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
