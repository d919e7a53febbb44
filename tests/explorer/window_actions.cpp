#include "window_actions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/wiring/programmer_app.h"
#include "common/ui/blocking_windows.h"
#include "link/ui/message_box_window.h"
#include "mainwin/flat_button.h"
#include "mainwin/param_panel.h"
#include "pickers/ui/picker_window.h"
#include "window_order.h"
#include "window_probe.h"

namespace explorer {

namespace {

std::function<void(const QString&)> g_about;

int pick(long long n, int count) { return count > 0 ? int(((n % count) + count) % count) : -1; }

QString caption_of(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* f = qobject_cast<FlatButton*>(w)) return f->caption();
  return QString();
}

// A caption as a sequence line names it: no accelerator mark, blanks and line breaks as one blank.
QString plain_caption(QString t) { return t.remove('&').simplified(); }

// A click as the window system hands it over: press and release stamped with the time it was
// made (ms).
void click_at(QWindow* to, QPoint where, ulong timestamp) {
  const QPointer<QWindow> window(to);
  const QPointF global = window->mapToGlobal(QPointF(where));
  qt_handleMouseEvent(window, where, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {},
                      int(timestamp));
  // The press may have ended the window (a box it answered).
  if (window)
    qt_handleMouseEvent(window, where, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {},
                        int(timestamp));
}

// A mouse click as the window system delivers it: to the control's window, at its place. More
// than one: the others follow 60 ms apart, as a quick double or triple click, whatever the first
// one started (they arrive while its command waits on the wire). Each click is stamped with the
// time it was made: QTest's clock moves on only once a click's release has returned, so a click
// made while the one before still runs (its command waits in a box) would look like the next
// click of a double click, and QTest's own quick clicks never do.
QString click(QWidget* w, QPoint at = {}, int count = 1) {
  QWidget* top = w->window();
  if (!top->windowHandle()) return QStringLiteral("no window");
  if (at.isNull()) at = w->rect().center();
  const QString what = QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
  QString did = "clicked " + what + " '" + caption_of(w) + "'";
  if (count > 1) did += QStringLiteral(" %1 times").arg(count);
  if (g_about) g_about(did);
  const QPoint where = w->mapTo(top, at);
  constexpr int kApartMs = 60;
  // A press of its own: more than the double-click interval after any click before.
  const ulong first = ulong(QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval + 1);
  // QTest's clicks after these are no part of this run of clicks.
  QTest::lastMouseTimestamp += kApartMs * (count - 1) + QTest::mouseDoubleClickInterval + 1;
  for (int k = 1; k < count; ++k)
    QTimer::singleShot(kApartMs * k, [window = QPointer<QWindow>(top->windowHandle()), where, k, first] {
      if (window) click_at(window, where, first + ulong(kApartMs * k));
    });
  click_at(top->windowHandle(), where, first);
  return did;
}

int click_count(long long m) { return m >= 2 && m <= 3 ? int(m) : 1; }

// The first file under the program's data folder whose name fits one of the dialog's patterns
// ("Logs (*.iex *.ecg)"): a real log or recording of this run.
QString existing_file_for(QFileDialog* f) {
  QStringList patterns;
  for (const QString& filter : f->nameFilters()) {
    const qsizetype open = filter.indexOf('('), close = filter.lastIndexOf(')');
    const QString inside = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    for (const QString& p : inside.split(' ', Qt::SkipEmptyParts))
      if (p != "*" && p != "*.*") patterns << p;
  }
  if (patterns.isEmpty()) return QString();
  for (const QString& root : {f->directory().absolutePath(),
                              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)}) {
    QDirIterator it(root, patterns, QDir::Files, QDirIterator::Subdirectories);
    if (it.hasNext()) return it.next();
  }
  return QString();
}

// The print dialog onto a PDF file that exists (the toolkit may ask whether to overwrite it),
// by a real click on its own button.
QString print_onto_existing_file(QPrintDialog* p, long long m, const QString& scratch) {
  const QString path = scratch + QStringLiteral("/printed%1.pdf").arg(m % 2);
  if (!QFile::exists(path)) {
    QFile made(path);
    if (made.open(QIODevice::WriteOnly)) made.write("%PDF-1.4\n");
  }
  if (auto* name = p->findChild<QLineEdit*>(QStringLiteral("filename")); name && name->isVisible())
    name->setText(path);
  for (QWidget* c : clickables(p)) {
    const QString t = plain_caption(caption_of(c));
    if (t != "Print" && t != "OK") continue;
    // Told with the file before the click: the toolkit's question may hold the click's return.
    const auto about = g_about;
    g_about = [about, path](const QString& did) {
      if (about) about(did + " onto " + path);
    };
    const QString did = click(c) + " onto " + path;
    g_about = about;
    return did;
  }
  p->accept();
  return "print dialog accepted onto " + path;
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
    if (m % 3 == 0) {
      f->reject();
      return QStringLiteral("file dialog cancelled");
    }
    QString path = scratch + QStringLiteral("/pick%1").arg(m % 2);
    if (m % 3 == 2) {
      const QString real = existing_file_for(f);
      if (!real.isEmpty()) path = real;
    }
    f->selectFile(path);
    if (auto* name = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
    static_cast<QDialog*>(f)->accept();
    return "file dialog given " + path;
  }
  if (auto* p = qobject_cast<QPrintDialog*>(w)) {
    if (m % 3 == 1) return print_onto_existing_file(p, m, scratch);
    if (m % 3 == 2)
      if (auto* chooser = p->findChild<QWidget*>(QStringLiteral("fileBrowser")); chooser && chooser->isVisible())
        return click(chooser);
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
    return b.isEmpty() ? QStringLiteral("no toolbar button") : click(b[pick(n, int(b.size()))], {}, click_count(m));
  }
  if (what == "bar") {
    // A toolbar button by its place (1..20), clicked once, twice or three times.
    QToolBar* bar = toolbar_of(main);
    QAction* a = main.action(CommandStates::toolbar(int(n)));
    QWidget* b = bar && a ? bar->widgetForAction(a) : nullptr;
    if (!a || !a->isEnabled() || !a->isVisible()) return QStringLiteral("toolbar button %1 not there").arg(n);
    if (b && b->isVisible()) return click(b, {}, click_count(m));
    // Past the toolbar's width: reached through its overflow menu, as a click on the entry.
    if (main_blocked()) return QStringLiteral("toolbar overflow out of reach: a window blocks the main one");
    const QString did = "toolbar overflow '" + a->text() + "'";
    if (g_about) g_about(did);
    a->trigger();
    return did;
  }
  if (what == "act") {
    // A menu entry by its caption, as the mouse reaches it.
    if (main_blocked()) return QStringLiteral("menu out of reach: a window blocks the main one");
    const QString wanted = plain_caption(event.section(' ', 1));
    QList<QAction*> a;
    for (QAction* top : main.menuBar()->actions())
      if (top->menu() && top->isVisible() && top->isEnabled()) menu_actions(top->menu(), a);
    for (QAction* x : a)
      if (plain_caption(x->text()) == wanted) {
        x->trigger();
        return "menu '" + x->text() + "'";
      }
    return "no menu entry " + wanted;
  }
  if (what == "push") {
    // A button by its caption in an open window of this class ("*": any), the top one first.
    const QString cls = w.value(1);
    const QString wanted = plain_caption(event.section(' ', 2));
    const QList<QWidget*> o = open_windows(app);
    for (qsizetype i = o.size() - 1; i >= 0; --i) {
      if (cls != "*" && QString::fromLatin1(o[i]->metaObject()->className()) != cls) continue;
      for (QWidget* c : clickables(o[i]))
        if (plain_caption(caption_of(c)) == wanted) return click(c);
    }
    return "no button " + wanted + " in " + cls;
  }
  if (what == "type") {
    // Text typed key by key into an editable field (the n-th) of the top window of this class.
    const QString cls = w.value(1);
    const QString text = event.section(' ', 3);
    const QList<QWidget*> o = open_windows(app);
    for (qsizetype i = o.size() - 1; i >= 0; --i) {
      if (cls != "*" && QString::fromLatin1(o[i]->metaObject()->className()) != cls) continue;
      QList<QWidget*> fields;
      for (QWidget* c : o[i]->findChildren<QWidget*>())
        if (c->window() == o[i] && c->isVisible() && c->isEnabled() &&
            ((qobject_cast<QLineEdit*>(c) && !qobject_cast<QLineEdit*>(c)->isReadOnly()) ||
             (qobject_cast<QTextEdit*>(c) && !qobject_cast<QTextEdit*>(c)->isReadOnly()) ||
             (qobject_cast<QPlainTextEdit*>(c) && !qobject_cast<QPlainTextEdit*>(c)->isReadOnly())))
          fields << c;
      if (fields.isEmpty()) continue;
      QWidget* field = fields[pick(w.value(2).toLongLong(), int(fields.size()))];
      const QString did = QStringLiteral("typed '%1' into %2 %3").arg(text, QString::fromLatin1(field->metaObject()->className()), field->objectName());
      if (g_about) g_about(did);
      field->setFocus(Qt::MouseFocusReason);
      QTest::keyClicks(field, text);
      return did;
    }
    return "no field to type into in " + cls;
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
    return b && b->isVisible() ? click(b, QPoint(5, 5), click_count(m)) : QStringLiteral("command button hidden");
  }
  if (what == "logrow") {
    // A row of the main window's log grid by its place, clicked once or twice (a double click
    // opens it: an entry of a viewed log).
    if (main_blocked()) return QStringLiteral("log grid out of reach: a window blocks the main one");
    QTableView* grid = main.log_grid();
    if (!grid || !grid->isVisible() || !grid->model() || grid->model()->rowCount() == 0)
      return QStringLiteral("no log row");
    const int row = pick(n, grid->model()->rowCount());
    const QModelIndex at = grid->model()->index(row, 0);
    grid->scrollTo(at);
    return click(grid->viewport(), grid->visualRect(at).center(), click_count(m)) +
           QStringLiteral(" (log row %1)").arg(row);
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
  if (what == "ctl") {
    // A panel control by its name, as "panel N" reaches it.
    ParamPanel* p = main.panel();
    QWidget* x = p ? p->findChild<QWidget*>(w.value(1)) : nullptr;
    if (!x || !x->isVisible() || !x->isEnabled()) return "no panel control " + w.value(1);
    return click(x, qobject_cast<FlatButton*>(x) ? QPoint(5, 5) : QPoint());
  }
  if (what == "win") {
    const QList<QWidget*> o = open_windows(app);
    if (o.isEmpty()) return QStringLiteral("no other window");
    // A window below a box or dialog takes nothing: only the one on top is answered, as a
    // person can.
    QWidget* chosen = o[pick(n, int(o.size()))];
    // Named as chosen now: what is open may have changed since the last report (the billboard
    // closes itself), and the box this event answered is judged by the window it reached.
    const QString named = QStringLiteral(" [window %1]").arg(window_number(chosen));
    if (!within_reach(app, chosen))
      return "out of reach: " + QString::fromLatin1(top_window(app)->metaObject()->className()) + " stands above " +
             QString::fromLatin1(chosen->metaObject()->className()) + named;
    const auto about = g_about;
    g_about = [about, named](const QString& did) {
      if (about) about(did + named);
    };
    const QString did = answer_dialog(chosen, m, scratch) + named;
    g_about = about;
    return did;
  }
  if (what == "pick") {
    // The N-th button of the picker opened last, as "win" reaches it.
    pickers::PickerWindow* picker = nullptr;
    for (QWidget* x : open_windows(app))
      if (auto* p = qobject_cast<pickers::PickerWindow*>(x)) picker = p;
    if (!picker) return QStringLiteral("no picker");
    if (!within_reach(app, picker)) return QStringLiteral("out of reach: a window stands above the picker");
    return answer_dialog(picker, n, scratch);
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
  if (what == "shut") {
    // The window of this class closed as the window manager closes it (its title bar's X).
    const QList<QWidget*> o = open_windows(app);
    for (qsizetype i = o.size() - 1; i >= 0; --i)
      if (QString::fromLatin1(o[i]->metaObject()->className()) == w.value(1)) {
        // The window manager's close of a window below the one on top reaches nothing.
        if (!within_reach(app, o[i])) return "out of reach: a window stands above " + w.value(1);
        const QString name = "closed " + w.value(1);
        if (g_about) g_about(name);
        o[i]->close();
        return name;
      }
    return "no window " + w.value(1);
  }
  if (what == "close-main") {
    if (main_blocked()) return QStringLiteral("close out of reach: a window blocks the main one");
    main.close();
    return QStringLiteral("main window closed");
  }
  return "unknown event " + event;
}

}  // namespace explorer
