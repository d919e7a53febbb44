#include "driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <functional>
#include <span>
#include <unistd.h>

#include "app/wiring/programmer_app.h"
#include "call_start.h"
#include "common/lang_strings.h"
#include "common/ui/blocking_windows.h"
#include "link/exchange_gate.h"
#include "pacing_wait.h"
#include "window_actions.h"
#include "window_order.h"
#include "window_probe.h"

namespace explorer {

namespace {

// As the program's own main: an error no handler reported still reaches the user and the log.
class DrivenApplication : public QApplication {
 public:
  using QApplication::QApplication;
  std::function<void(const QString&)> on_error;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      if (on_error) on_error(QString::fromUtf8(e.what()));
    }
    return false;
  }
};

// The property that tells at which event-loop level a window was last shown.
constexpr const char* kShownAtLevel = "explorer_shown_at_level";

// Notes on every window as it shows the loop level of the code that showed it: a box an exchange
// opened shows at the level where the exchange took the gate, or deeper.
class ShownAtLevel : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
      o->setProperty(kShownAtLevel, QThread::currentThread()->loopLevel());
    return false;
  }
};

void say(const QJsonObject& o) {
  const QByteArray line = "R " + QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n";
  ssize_t ignored = ::write(1, line.constData(), size_t(line.size()));
  (void)ignored;
}

// The action about to be made, on a line of its own before it is made: a kill inside the command it
// starts leaves no report, and the parent then has this line to tell what was pressed.
void announce(QString did) {
  const QByteArray line = "A " + did.replace('\n', ' ').toUtf8() + "\n";
  ssize_t ignored = ::write(1, line.constData(), size_t(line.size()));
  (void)ignored;
}

// Waits, on the event loop, until the program is idle, then reports. Idle: no exchange waits
// for a reply (one waiting on a box waits for the clinician), no urgent call is owed with nothing
// to hold it back, and two more stream pairs have arrived since, so what the interface sent
// meanwhile (a key, an event) has been taken. Where nothing streams (the stream stopped, the port
// closed) it is quiet for 0.8 s.
class IdleReporter : public QObject {
 public:
  IdleReporter(ProgrammerApp& app, int bound_ms) : app_(app), bound_ms_(bound_ms) {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { look(); });
    // Frames that arrive, by their terminators (a stuffed 0xFF is preceded by 0x5C).
    app_.link().set_arrival_observer([this](std::span<const std::uint8_t> bytes) {
      for (std::uint8_t b : bytes) {
        if (b == 0xFF && !escaped_) ++frames_;
        escaped_ = !escaped_ && b == 0x5C;
      }
    });
  }
  // `ready`: what else must hold before the report (the start: the interface found).
  void start(const QString& done, std::function<bool()> ready = {}) {
    done_ = done;
    ready_ = std::move(ready);
    started_.start();
    quiet_.invalidate();
    stalled_ = false;
    timer_.start();
  }
  bool running() const { return timer_.isActive(); }
  void finish(bool idle) {
    timer_.stop();
    QJsonObject r = probe_window(app_);
    r["idle"] = idle;
    r["did"] = done_;
    say(r);
  }
  QString done_;

 private:
  static bool box_or_dialog_open() {
    return blocking::loops_running() > 0 || QApplication::activeModalWidget();
  }
  bool quiet() {
    if (ready_ && !ready_()) return false;
    const CommandState& st = app_.state();
    if (call_due(st)) return false;
    // The read after the interface's own set waits behind a box, but the end of pacing still owed
    // does not: it goes out on the dispatch's next turn, and the report follows it.
    if (pacing_end_due()) return false;
    if (!exchange_waiting(st)) return true;
    if (box_ends_for_urgent(st)) return false;
    // An urgent call runs above a holder's question, the gate lent to it: the question (one box
    // per holder below) is not what the call waits on; a box of the call's own above it is.
    if (st.holder_below > 0) return blocking::loops_running() > st.holder_below;
    // An exchange that waits on a box or a dialog waits for the clinician. A window the
    // clinician works in (the report, the sheet) open over the main window does not: the
    // exchange under it (an urgent call above the report) still waits for its reply.
    return waits_on_window_on_top(st) || pacing_until_cancel(st);
  }
  // An urgent call owed (the read after the interface's own set, say) while the holder waits on a
  // box that asks nothing (a read's notice that the implant owes a threshold test's End): the
  // urgent dispatch ends that box as its Cancel would on its next turn, and the call follows. The
  // frames that carried the result may already count for idle, so a report now would come before
  // the call that the result asks for.
  bool box_ends_for_urgent(const CommandState& st) {
    if (!st.urgent_waits) return false;
    MessageBoxWindow& box = app_.message_box_window();
    return box.visible() && !box.about_closing() && !box.question_open();
  }
  // The box or dialog on top was opened inside the exchange that holds the gate (at the loop
  // level where it took the gate, or deeper): the exchange waits on it. One opened before the
  // exchange began (a question no exchange asks, such as the close's "Do you want to save
  // parameters ?" or the print dialog's about an existing file, which an urgent call stacks
  // above) is not what the exchange waits on: it still waits for its reply.
  static bool waits_on_window_on_top(const CommandState& st) {
    if (!box_or_dialog_open()) return false;
    QWidget* top = blocking::top();
    if (!top) top = QApplication::activeModalWidget();
    const QVariant level = top ? top->property(kShownAtLevel) : QVariant();
    return !level.isValid() || level.toInt() >= st.holder_loop_level;
  }
  // Temporary pacing the interface has taken holds the gate until the clinician ends it (see
  // pacing_wait.h); the input is peeked only when the rest holds.
  bool pacing_until_cancel(const CommandState& st) const {
    const TempPacingWindow* t = app_.temp_pacing_window();
    PacingNow now;
    now.until_cancel = t && t->model().pacing_until_cancel();
    now.urgent_waits = st.urgent_waits;
    now.wand_key_command_waits = app_.wand_key_command_waits();
    return pacing_waits_for_clinician(now, [this] { return app_.link().peek_input(); });
  }
  // The interface's urgent result taken (or the clinician's Urgent asked), or a wand key's
  // command, with the gate free and no box or dialog to wait for (an urgent call ends one that
  // Urgent ends: call_start.h): the call starts on one of the next turns of the event loop, and
  // what the window shows now is about to be replaced by its read. The frames that carried the event may already count for idle, so a report now would
  // show the values from before the call beside an image that holds what it did. A call that does
  // not start within the bound is reported as it stands, so that a call never made is still seen.
  bool call_due(const CommandState& st) {
    CallNow now;
    now.urgent_waits = st.urgent_waits;
    now.wand_key_command_waits = app_.wand_key_command_waits();
    now.command_running = st.command_running;
    now.box_or_dialog_open = box_or_dialog_open();
    now.top_ends_for_urgent = blocking::urgent_cancels_top();
    now.box_waits_for_clinician = app_.message_box_window().waits_for_clinician();
    if (!call_starts_by_itself(now)) {
      call_due_since_.invalidate();
      return false;
    }
    if (!call_due_since_.isValid()) call_due_since_.start();
    return call_due_since_.elapsed() < kCallStartMs;
  }
  // Bounded as call_due: an end never tried is reported as it stands.
  bool pacing_end_due() {
    if (!app_.owed_pacing_end_due()) {
      pacing_end_due_since_.invalidate();
      return false;
    }
    if (!pacing_end_due_since_.isValid()) pacing_end_due_since_.start();
    return pacing_end_due_since_.elapsed() < kCallStartMs;
  }
  void look() {
    if (!quiet()) {
      quiet_.invalidate();
    } else {
      if (!quiet_.isValid()) {
        quiet_.start();
        frames_at_quiet_ = frames_;
        stall_once();
      }
      if (frames_ >= frames_at_quiet_ + 4 || quiet_.elapsed() >= 800) return finish(true);
    }
    if (started_.elapsed() > bound_ms_) finish(false);
  }
  // With EXPLORER_STALL_ONCE_QUIET_MS set, the event loop stalls that long the first time the
  // program looks quiet after an interface line ("look") or a click on Urgent, as a loaded machine
  // stalls it: the frames the interface sent meanwhile are then taken together, and this look
  // falls due with them.
  void stall_once() {
    static const int stall_ms = qEnvironmentVariableIntValue("EXPLORER_STALL_ONCE_QUIET_MS");
    const bool stalls = done_.startsWith(QLatin1String("look")) || done_.contains(QLatin1String("'Urgent'"));
    if (stall_ms <= 0 || stalled_ || !stalls) return;
    stalled_ = true;
    ::usleep(useconds_t(stall_ms) * 1000);
  }
  ProgrammerApp& app_;
  int bound_ms_;
  bool stalled_ = false;
  QTimer timer_;
  QElapsedTimer started_;
  std::function<bool()> ready_;
  QElapsedTimer quiet_;
  // Since when an urgent call is owed with nothing to hold it back (invalid: none is).
  QElapsedTimer call_due_since_;
  QElapsedTimer pacing_end_due_since_;
  static constexpr qint64 kCallStartMs = 5000;
  std::uint64_t frames_ = 0;
  std::uint64_t frames_at_quiet_ = 0;
  bool escaped_ = false;
};

}  // namespace

int run_driver(int argc, char** argv) {
  DrivenApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("pacemaker-programmer"));
  QApplication::setQuitOnLastWindowClosed(false);
  const QString scratch = qEnvironmentVariable("EXPLORER_SCRATCH", QStringLiteral("/tmp"));
  const int bound_ms = qEnvironmentVariableIntValue("EXPLORER_IDLE_BOUND_MS") > 0
                           ? qEnvironmentVariableIntValue("EXPLORER_IDLE_BOUND_MS")
                           : 20000;

  ProgrammerApp programmer;
  qapp.on_error = [&programmer](const QString& what) {
    programmer.report_error(load_lang_string(programmer.state(), 130), what, false);
  };
  bool exited = false;
  QObject::connect(&programmer.window(), &MainWindow::closed, &qapp, [&] {
    exited = true;
    QJsonObject r;
    r["exited"] = true;
    say(r);
    QCoreApplication::quit();
  });
  IdleReporter reporter(programmer, bound_ms);
  ShownAtLevel shown_at_level;
  qapp.installEventFilter(&shown_at_level);

  // Events one line at a time; each is performed from the event loop running when it comes, so
  // an answer to a box reaches the box whose loop is waiting for it.
  QSocketNotifier input(0, QSocketNotifier::Read);
  QByteArray pending;
  int events = 0;
  QObject::connect(&input, &QSocketNotifier::activated, &qapp, [&] {
    char buf[4096];
    const ssize_t n = ::read(0, buf, sizeof buf);
    if (n <= 0) {
      input.setEnabled(false);
      QCoreApplication::exit(0);
      return;
    }
    pending.append(buf, n);
    qsizetype nl;
    while ((nl = pending.indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
      pending.remove(0, nl + 1);
      if (line.isEmpty()) continue;
      if (reporter.running()) reporter.finish(false);  // the parent gave up on the last one
      reporter.start(line + ": ...");
      const int number = ++events;
      QTimer::singleShot(0, &qapp, [&, line, number] {
        if (exited) return;
        const QString did = perform(programmer, line, scratch, [&, line, number](const QString& what) {
          if (reporter.running() && number == events) reporter.done_ = line + ": " + what + " ...";
          announce(line + ": " + what);
        });
        // Told only while this event's report is still to come (a box may have held it).
        if (reporter.running() && number == events) reporter.done_ = line + ": " + did;
      });
    }
  });

  // The first report once the program has started (the interface found, or the bound reached).
  // Started before the program's start: that may open a box of its own loop before it returns (a
  // log entry owed from before the last end that cannot be written; work the splash's show runs
  // before the main loop does), and the report must still come from inside that box's loop.
  reporter.start(QStringLiteral("start"), [&programmer] {
    return programmer.state().link_seen && !(programmer.splash() && programmer.splash()->isVisible());
  });
  programmer.start();
  const int rc = qapp.exec();
  return exited ? 0 : rc;
}

}  // namespace explorer
