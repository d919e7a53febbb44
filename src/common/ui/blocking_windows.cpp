#include "common/ui/blocking_windows.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace {

struct Blocker {
  QPointer<QDialog> window;
  blocking::OnUrgent on_urgent;
};

struct Deferred {
  QPointer<QObject> context;
  std::function<void()> task;
};

class InputBlock : public QObject {
 public:
  std::vector<Blocker> stack;  // the blocking windows, the last one on top
  QPointer<QWidget> through;
  // The dialogs whose loop runs now, innermost last (one taken away stays until its loop ends);
  // `box`: a box or dialog, not a window the clinician works in.
  struct Looping {
    QPointer<QDialog> dialog;
    bool box;
  };
  std::vector<Looping> looping;

  bool box_loops() const {
    return std::any_of(looping.begin(), looping.end(),
                       [](const Looping& l) { return l.box && !l.dialog.isNull(); });
  }
  // Windows whose deletion waits for the loops running in them.
  std::vector<QPointer<QObject>> held_deletes;
  std::deque<Deferred> deferred;
  bool task_running = false;
  bool flush_posted = false;

  // Whether a loop runs in `window`: the loop of a dialog inside it, or one nested in the
  // window's own loop (a box opened over it, whoever owns the box). With `own`, the window's own
  // loop and those of the windows the clinician works in count too; without, only boxes and
  // dialogs do (such a window ends with the one it stands over).
  bool loop_runs_in(const QObject* window, bool own) const {
    if (!window || !window->isWidgetType()) return false;
    const auto* w = static_cast<const QWidget*>(window);
    for (std::size_t i = 0; i < looping.size(); ++i) {
      const QDialog* d = looping[i].dialog.data();
      if (!d) continue;
      if (d == w) {
        if (own) return true;
        for (std::size_t j = i + 1; j < looping.size(); ++j)
          if (looping[j].dialog && looping[j].box) return true;
        continue;
      }
      if ((own || looping[i].box) && belongs_to(d, w)) return true;
    }
    return false;
  }

  struct WhenFree {
    QPointer<QWidget> window;
    std::function<void()> task;
  };
  std::vector<WhenFree> waiting_free;

  void run_when_free(QWidget* window, std::function<void()> task) {
    if (!loop_runs_in(window, false)) {
      task();
      return;
    }
    waiting_free.push_back(WhenFree{QPointer<QWidget>(window), std::move(task)});
  }

  void post_flush() {
    if (flush_posted) return;
    flush_posted = true;
    QTimer::singleShot(0, this, [this] {
      flush_posted = false;
      flush();
    });
  }

  // One deferred task, from the event loop, when no box loop runs and no task before it runs.
  void flush() {
    if (box_loops() || task_running) return;  // the loop's return or the task's end posts again
    while (!deferred.empty() && deferred.front().context.isNull()) deferred.pop_front();
    if (deferred.empty()) return;
    Deferred next = std::move(deferred.front());
    deferred.pop_front();
    struct Running {
      InputBlock& b;
      ~Running() {
        b.task_running = false;
        if (!b.deferred.empty()) b.post_flush();
      }
    } running{*this};
    task_running = true;
    next.task();
  }

  // A loop has returned: the deletions it held back go ahead once no loop runs in their window
  // (from the event loop that posted them, so never under a method of the window still running).
  void loop_returned() {
    std::erase_if(looping, [](const Looping& l) { return l.dialog.isNull(); });
    std::vector<WhenFree> free_now;
    std::erase_if(waiting_free, [&](WhenFree& f) {
      if (!f.window) return true;
      if (loop_runs_in(f.window.data(), false)) return false;
      free_now.push_back(std::move(f));
      return true;
    });
    // From the event loop, once the code that ran the loop has gone on; looked at again then.
    for (WhenFree& f : free_now)
      QTimer::singleShot(0, f.window.data(), [this, w = f.window, task = std::move(f.task)] {
        if (w) run_when_free(w.data(), task);
      });
    std::vector<QPointer<QObject>> still;
    for (QPointer<QObject>& o : held_deletes) {
      if (!o) continue;
      if (loop_runs_in(o.data(), true)) {
        still.push_back(o);
        continue;
      }
      // Events already posted to it go first, so that the new deletion is not merged into the
      // one held back.
      QCoreApplication::sendPostedEvents(o.data(), 0);
      if (o) o->deleteLater();
    }
    held_deletes = std::move(still);
    if (!box_loops() && !deferred.empty()) post_flush();
  }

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

  // A dialog the toolkit runs modal by itself, opened from a dialog of ours (the print dialog's
  // page properties, a warning of the print or file dialog): the toolkit's modality would block
  // the toolbar's Urgent, and its loop would run what arrives meanwhile. Shown as ours instead:
  // modeless, blocking the rest by hand, on the stack and counted among the box loops until it
  // hides. A question it asks (two buttons or more) stays for the clinician's answer; any other
  // goes as its Cancel takes it.
  void enrol_toolkit_dialog(QWidget* w) {
    auto* d = qobject_cast<QDialog*>(w);
    if (!d || !d->isWindow() || !d->testAttribute(Qt::WA_ShowModal)) return;
    std::erase_if(enrolled, [](const QPointer<QDialog>& p) { return p.isNull(); });
    const bool ours = std::any_of(looping.begin(), looping.end(),
                                  [d](const Looping& l) { return l.dialog.data() == d; });
    const bool inside_ours = std::any_of(looping.begin(), looping.end(), [d](const Looping& l) {
      return l.dialog && l.dialog.data() != d && belongs_to(d, l.dialog.data());
    });
    if (ours || !inside_ours) return;
    // Before the window is shown: it appears modeless.
    d->setAttribute(Qt::WA_ShowModal, false);
    d->setWindowModality(Qt::NonModal);
    const auto* box = qobject_cast<QMessageBox*>(d);
    const bool asks = box && box->buttons().size() > 1;
    stack.push_back(Blocker{QPointer<QDialog>(d), asks ? blocking::OnUrgent::question
                                                       : blocking::OnUrgent::cancels});
    looping.push_back({QPointer<QDialog>(d), true});
    enrolled.emplace_back(d);
  }

  // An enrolled dialog has hidden: its loop ends with it.
  void toolkit_dialog_hidden(QObject* o) {
    const auto it = std::find_if(enrolled.begin(), enrolled.end(),
                                 [o](const QPointer<QDialog>& d) { return d.data() == o; });
    if (it == enrolled.end()) return;
    enrolled.erase(it);
    std::erase_if(stack, [o](const Blocker& b) { return b.window.isNull() || b.window.data() == o; });
    std::erase_if(looping, [o](const Looping& l) { return l.dialog.data() == o; });
    loop_returned();
  }
  std::vector<QPointer<QDialog>> enrolled;

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
      enrol_toolkit_dialog(static_cast<QWidget*>(o));
      return false;
    }
    if (e->type() == QEvent::Hide && !enrolled.empty()) {
      toolkit_dialog_hidden(o);
      return false;
    }
    if (e->type() == QEvent::DeferredDelete) {
      // A window is not destroyed while a loop runs in it: the loop's dialog (and the code that
      // runs it, on the stack) would go with it.
      if (!loop_runs_in(o, true)) return false;
      held_deletes.emplace_back(o);
      return true;
    }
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

blocking::DialogHold& dialog_hold() {
  static blocking::DialogHold hold;
  return hold;
}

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
  block.looping.push_back({open, on_urgent != OnUrgent::stays});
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
  const int result = open ? open->result() : QDialog::Rejected;
  // The innermost entry of this dialog (a dialog is not run twice at once).
  for (auto it = block.looping.rbegin(); it != block.looping.rend(); ++it)
    if (it->dialog.data() == open.data()) {
      block.looping.erase(std::next(it).base());
      break;
    }
  block.loop_returned();
  return result;
}

int loops_running() {
  InputBlock& block = input_block();
  return int(std::count_if(block.looping.begin(), block.looping.end(),
                           [](const InputBlock::Looping& l) { return l.box && !l.dialog.isNull(); }));
}

bool loop_runs_in(const QWidget* window) { return input_block().loop_runs_in(window, false); }

void defer(QObject* context, std::function<void()> task) {
  InputBlock& block = input_block();
  block.deferred.push_back(Deferred{QPointer<QObject>(context), std::move(task)});
  block.post_flush();
}

void when_free(QWidget* window, std::function<void()> task) {
  if (window) input_block().run_when_free(window, std::move(task));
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

void set_dialog_hold(DialogHold hold) { dialog_hold() = std::move(hold); }

bool put_off_for_urgent(QObject* context, std::function<void()> again) {
  const DialogHold& hold = dialog_hold();
  if (!hold.held || !hold.held() || !hold.put_off) return false;
  hold.put_off(context, std::move(again));
  return true;
}

bool dialog_held_for_urgent(const QString& what) {
  const DialogHold& hold = dialog_hold();
  if (!hold.held || !hold.held()) return false;
  if (hold.tell) hold.tell(dialog_refused_text(what));
  return true;
}

QString dialog_refused_text(const QString& what) {
  return QStringLiteral("%1 did not open: Urgent Programming was under way. Ask for it again.").arg(what);
}

}  // namespace blocking
