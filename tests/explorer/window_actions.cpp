#include "window_actions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/wiring/programmer_app.h"
#include "common/ui/blocking_windows.h"
#include "link/ui/message_box_window.h"
#include "mainwin/flat_button.h"
#include "mainwin/param_panel.h"
#include "window_order.h"

namespace explorer {

namespace {

std::function<void(const QString&)> g_about;

int pick(long long n, int count) { return count > 0 ? int(((n % count) + count) % count) : -1; }

// A mouse click as the window system delivers it: to the control's window, at its place.
QString click(QWidget* w, QPoint at = {}) {
  QWidget* top = w->window();
  if (!top->windowHandle()) return QStringLiteral("no window");
  if (at.isNull()) at = w->rect().center();
  const QString what = QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
  QString caption;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
  if (auto* f = qobject_cast<FlatButton*>(w)) caption = f->caption();
  const QString did = "clicked " + what + " '" + caption + "'";
  if (g_about) g_about(did);
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at));
  return did;
}

QToolBar* toolbar_of(MainWindow& w) {
  return w.findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QWidget*> toolbar_buttons(MainWindow& w) {
  QList<QWidget*> out;
  QToolBar* bar = toolbar_of(w);
  if (!bar) return out;
  for (QAction* a : bar->actions())
    if (QWidget* b = bar->widgetForAction(a); b && b->isVisible() && a->isEnabled() && !a->isSeparator())
      out << b;
  return out;
}

void menu_actions(QMenu* m, QList<QAction*>& out) {
  for (QAction* a : m->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    if (a->menu()) menu_actions(a->menu(), out);
    else if (a->isEnabled()) out << a;
  }
}

bool main_blocked() { return blocking::top() || QApplication::activeModalWidget(); }

// A file dialog is given a name in the scratch folder or cancelled; a print dialog cancelled (no
// printer to waste); an input box takes its text or is cancelled. Any other window: a click.
QString answer_dialog(QWidget* w, long long m, const QString& scratch) {
  if (auto* menu = qobject_cast<QMenu*>(w)) {
    QList<QAction*> a;
    menu_actions(menu, a);
    if (a.isEmpty()) {
      menu->close();
      return QStringLiteral("empty menu closed");
    }
    QAction* chosen = a[pick(m, int(a.size()))];
    menu->close();
    const QString text = "menu entry '" + chosen->text() + "'";
    chosen->trigger();
    return text;
  }
  if (auto* f = qobject_cast<QFileDialog*>(w)) {
    if (m % 2 == 0) {
      f->reject();
      return QStringLiteral("file dialog cancelled");
    }
    const QString path = scratch + QStringLiteral("/pick%1").arg(m % 3);
    f->selectFile(path);
    if (auto* name = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
    static_cast<QDialog*>(f)->accept();
    return "file dialog given " + path;
  }
  if (auto* p = qobject_cast<QPrintDialog*>(w)) {
    p->reject();
    return QStringLiteral("print dialog cancelled");
  }
  if (auto* i = qobject_cast<QInputDialog*>(w)) {
    if (m % 2) i->accept();
    else i->reject();
    return m % 2 ? QStringLiteral("input accepted") : QStringLiteral("input cancelled");
  }
  const QList<QWidget*> c = clickables(w);
  if (c.isEmpty()) return QStringLiteral("nothing to click");
  return click(c[pick(m, int(c.size()))], QPoint(5, 5));
}

}  // namespace

QString perform(ProgrammerApp& app, const QString& event, const QString& scratch,
                const std::function<void(const QString&)>& about) {
  g_about = about;
  const QStringList w = event.split(' ', Qt::SkipEmptyParts);
  if (w.isEmpty()) return QStringLiteral("empty");
  const QString& what = w[0];
  const long long n = w.size() > 1 ? w[1].toLongLong() : 0;
  const long long m = w.size() > 2 ? w[2].toLongLong() : 0;
  MainWindow& main = app.window();
  if (what == "look") return QStringLiteral("looked");
  // An open popup menu goes with any other input, as a click elsewhere closes it.
  if (QWidget* popup = QApplication::activePopupWidget(); popup && what != "win" && what != "key") popup->close();
  if (what == "tool") {
    const QList<QWidget*> b = toolbar_buttons(main);
    return b.isEmpty() ? QStringLiteral("no toolbar button") : click(b[pick(n, int(b.size()))]);
  }
  if (what == "urgent") {
    QToolBar* bar = toolbar_of(main);
    QWidget* b = bar ? bar->widgetForAction(main.action(CommandStates::toolbar(12))) : nullptr;
    return b ? click(b) : QStringLiteral("no urgent button");
  }
  if (what == "menu") {
    if (main_blocked()) return QStringLiteral("menu out of reach: a window blocks the main one");
    QList<QAction*> a;
    for (QAction* top : main.menuBar()->actions())
      if (top->menu() && top->isVisible() && top->isEnabled()) menu_actions(top->menu(), a);
    if (a.isEmpty()) return QStringLiteral("no menu entry");
    QAction* chosen = a[pick(n, int(a.size()))];
    const QString text = "menu '" + chosen->text() + "'";
    chosen->trigger();
    return text;
  }
  if (what == "cmd" || what == "interrogate") {
    const Ctl buttons[] = {Ctl::interrogate_button, Ctl::program_button, Ctl::cancel_button};
    FlatButton* b = main.command_button(buttons[what == "cmd" ? pick(n, 3) : 0]);
    return b && b->isVisible() ? click(b, QPoint(5, 5)) : QStringLiteral("command button hidden");
  }
  if (what == "panel") {
    QList<QWidget*> c;
    if (ParamPanel* p = main.panel())
      for (QWidget* x : p->findChildren<QWidget*>())
        if (!x->objectName().isEmpty() && x->isVisible() && x->isEnabled() &&
            (qobject_cast<FlatButton*>(x) || qobject_cast<QCheckBox*>(x)))
          c << x;
    if (c.isEmpty()) return QStringLiteral("no panel control");
    QWidget* x = c[pick(n, int(c.size()))];
    return click(x, qobject_cast<FlatButton*>(x) ? QPoint(5, 5) : QPoint());
  }
  if (what == "win") {
    const QList<QWidget*> o = open_windows(app);
    if (o.isEmpty()) return QStringLiteral("no other window");
    return answer_dialog(o[pick(n, int(o.size()))], m, scratch);
  }
  if (what == "box") {
    MessageBoxDialog* box = nullptr;
    for (QWidget* x : open_windows(app))
      if (auto* b = qobject_cast<MessageBoxDialog*>(x)) box = b;
    if (!box) return QStringLiteral("no box");
    const QList<QWidget*> c = clickables(box);
    return c.isEmpty() ? QStringLiteral("box without buttons") : click(c[pick(n, int(c.size()))]);
  }
  if (what == "key") {
    QWidget* top = top_window(app);
    if (!top->windowHandle()) return QStringLiteral("no window");
    const bool escape = w.value(1) == "escape";
    // Told before: the key may close the window, and its loop's end delete it.
    const QString did = QStringLiteral("%1 to %2").arg(w.value(1), QString::fromLatin1(top->metaObject()->className()));
    if (g_about) g_about(did);
    QTest::keyClick(top->windowHandle(), escape ? Qt::Key_Escape : Qt::Key_Return);
    return did;
  }
  if (what == "close-top") {
    QWidget* top = top_window(app);
    if (top == &main) {
      const QList<QWidget*> o = open_windows(app);
      if (o.isEmpty()) return QStringLiteral("nothing on top");
      top = o.last();
    }
    const QString name = "closed " + QString::fromLatin1(top->metaObject()->className());
    if (g_about) g_about(name);
    top->close();
    return name;
  }
  if (what == "close-main") {
    if (main_blocked()) return QStringLiteral("close out of reach: a window blocks the main one");
    main.close();
    return QStringLiteral("main window closed");
  }
  return "unknown event " + event;
}

}  // namespace explorer
