#include "common/ui/blocking_windows.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

struct Blocker {
  QPointer<QDialog> window;
  blocking::OnUrgent on_urgent;
};

class InputBlock : public QObject {
 public:
  std::vector<Blocker> stack;  // the blocking windows, the last one on top
  QPointer<QWidget> through;

  // The last one opened that is still on screen: one taken away by the box that replaced it
  // (its loop ends once the new one's has) blocks nothing.
  Blocker* top_entry() {
    std::erase_if(stack, [](const Blocker& b) { return b.window.isNull(); });
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
      if (it->window->isVisible()) return &*it;
    return nullptr;
  }
  QWidget* top() {
    Blocker* b = top_entry();
    return b ? b->window.data() : nullptr;
  }

  // Whether `w` belongs to the window on top: the window itself, its children and the windows
  // it opened (a calendar, a combo box's list, its own boxes).
  static bool belongs_to(const QWidget* w, const QWidget* top) {
    for (const QWidget* p = w; p; p = p->parentWidget())
      if (p == top) return true;
    return false;
  }

  bool is_through(const QWidget* w) const {
    return through && (w == through.data() || through->isAncestorOf(w));
  }

  bool blocks(const QWidget* w, bool mouse) {
    QWidget* t = top();
    if (!t || !w) return false;
    // A window Qt itself keeps modal (a file dialog's question about replacing a file) blocks
    // more than this does.
    if (QApplication::activeModalWidget()) return false;
    if (belongs_to(w, t)) return false;
    // A popup open now was opened by the window that takes input (a completer's list, which
    // Qt opens without a parent): it takes input too, and hands the keys on to its field.
    if (w->window()->windowType() == Qt::Popup) return false;
    return !(mouse && is_through(w));
  }

  // The window on top comes back to the front.
  void bring_top_back() {
    QTimer::singleShot(0, this, [this] {
      if (QWidget* t = top(); t && t->isVisible()) {
        t->raise();
        t->activateWindow();
      }
    });
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (stack.empty()) return false;
    bool mouse = false;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        mouse = true;
        break;
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
      case QEvent::DragEnter:
      case QEvent::Drop:
        break;
      case QEvent::Shortcut:
        if (auto* s = qobject_cast<QShortcut*>(o)) return blocks(qobject_cast<QWidget*>(s->parent()), false);
        return false;
      case QEvent::Close:
        // The window manager's close of a window below; the program's own closes go on.
        if (!e->spontaneous()) return false;
        break;
      default:
        return false;
    }
    if (!o->isWidgetType()) return false;
    if (!blocks(static_cast<QWidget*>(o), mouse)) return false;
    // A click on a window below brings the one on top back to the front.
    if (e->type() == QEvent::MouseButtonPress) bring_top_back();
    e->ignore();
    return true;
  }
};

InputBlock& input_block() {
  static InputBlock* block = [] {
    auto* b = new InputBlock;
    // Lives as long as the application: its filter is taken away with it.
    b->setParent(qApp);
    qApp->installEventFilter(b);
    return b;
  }();
  return *block;
}

// Ends the dialog's loop when it hides, however it was hidden (answered, closed, taken away).
class HideWatch : public QObject {
 public:
  explicit HideWatch(QEventLoop& loop) : loop_(loop) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) loop_.quit();
    return false;
  }

 private:
  QEventLoop& loop_;
};

}  // namespace

namespace blocking {

int run(QDialog& dialog, OnUrgent on_urgent) {
  InputBlock& block = input_block();
  dialog.setWindowModality(Qt::NonModal);
  dialog.setResult(0);
  QPointer<QDialog> open(&dialog);
  block.stack.push_back(Blocker{open, on_urgent});
  QEventLoop loop;
  HideWatch watch(loop);
  dialog.installEventFilter(&watch);
  QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  if (open && dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
  if (open) dialog.removeEventFilter(&watch);
  // Taken off wherever it stands: a window below may close before the one above it.
  std::erase_if(block.stack, [&](const Blocker& b) {
    return b.window.isNull() || (open && b.window.data() == open.data());
  });
  return open ? open->result() : QDialog::Rejected;
}

void let_through(QWidget* control) { input_block().through = control; }

QWidget* top() { return input_block().top(); }

bool urgent_cancels_top() {
  const Blocker* b = input_block().top_entry();
  return b && b->on_urgent == OnUrgent::cancels;
}

bool cancel_top_for_urgent() {
  if (!urgent_cancels_top()) return false;
  input_block().top_entry()->window->reject();
  return true;
}

bool blocked(const QWidget* widget) { return input_block().blocks(widget, true); }

}  // namespace blocking
