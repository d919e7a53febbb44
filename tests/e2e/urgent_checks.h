#pragma once
// How the urgent tests click (as the window system delivers a click), and what they read back by
// their own readers: the frames the simulator received (its "rx" log lines), the command-log
// entries of the whole log tree by the implant each file's header names, and the whole text of
// every message box the window showed.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app_on_sim.h"
#include "command_log_entries.h"
#include "command_log_file.h"
#include "link/ui/message_box_window.h"
#include "log_tree.h"
#include "owed_files.h"
#include "mainwin/main_window.h"
#include "mainwin/param_panel.h"

namespace e2e {

// A mouse click on `w` as the window system delivers it: to its window, at its place. (The
// widget overload of QTest::mouseClick hands the event to the widget itself, past the checks a
// blocking or modal window makes on the way, so it would reach a control no clinician could
// click.)
inline void click(QWidget* w, QPoint at = {}) {
  QWidget* top = w->window();
  if (at.isNull()) at = w->rect().center();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at));
}

// The main window's toolbar button `index` (12: Urgent).
inline QToolButton* toolbar_button(MainWindow& w, int index) {
  auto* bar = w.findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
  return bar ? qobject_cast<QToolButton*>(bar->widgetForAction(w.action(CommandStates::toolbar(index))))
             : nullptr;
}

// Every named control and every action of the main window with whether it is enabled (widgets
// of other windows, such as a box parented to it, and Qt's own inner parts left out).
inline QStringList enabled_states(MainWindow& w) {
  QStringList out;
  for (QWidget* c : w.findChildren<QWidget*>())
    if (c->window() == &w && !c->objectName().isEmpty() && !c->objectName().startsWith(u"qt_"))
      out << QStringLiteral("%1 %2 %3")
                 .arg(QString::fromLatin1(c->metaObject()->className()), c->objectName())
                 .arg(c->isEnabled());
  for (QAction* a : w.findChildren<QAction*>())
    out << QStringLiteral("action %1 %2").arg(a->text()).arg(a->isEnabled());
  return out;
}

// The value pickers on screen, by name.
inline QStringList open_pickers() {
  QStringList out;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->inherits("pickers::PickerWindow")) out << top->objectName();
  return out;
}

// Clicks on controls of the main window other than Urgent: the toolbar's Interrogate, the
// Interrogate button, a parameter button of the panel.
inline void click_other_controls(MainWindow& w) {
  click(toolbar_button(w, 2));
  click(w.command_button(Ctl::interrogate_button));
  click(w.panel()->button(Ctl::rate_bpm_button), QPoint(5, 5));
}

// The frames the simulator received, in order, as byte lists (its "rx" log lines); a control
// line is kept as an empty frame with its text in `controls`, but for the lines that only mark a
// point in the log (kMarkLine).
struct Received {
  std::vector<std::vector<int>> frames;
  std::vector<std::string> controls;
};
inline Received received(const std::string& log) {
  Received out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t rx = line.find("rx ");
    const std::size_t control = line.find("control: ");
    if (control != std::string::npos) {
      if (line.compare(control + 9, std::string::npos, kMarkLine) == 0) continue;
      out.frames.emplace_back();
      out.controls.push_back(line.substr(control + 9));
      continue;
    }
    if (rx == std::string::npos) continue;
    std::istringstream bytes(line.substr(rx + 3, line.find(" : ", rx) - rx - 3));
    std::vector<int> frame;
    std::string b;
    while (bytes >> b) frame.push_back(std::stoi(b, nullptr, 16));
    out.frames.push_back(frame);
    out.controls.emplace_back();
  }
  return out;
}

// Every command-log entry of the log tree whose text `matches`, by the implant its file's header
// names ("id/serial").
inline std::map<QString, int> entries_by_implant_where(const std::function<bool(const QString&)>& matches) {
  std::map<QString, int> out;
  for (const auto& [name, bytes] : log_tree()) {
    if (!name.endsWith(QStringLiteral(".iex"))) continue;
    const StoredLog log = read_stored_log(log_root() + name);
    for (const QString& t : read_command_log(log_root() + name, log.entry_len).texts)
      if (matches(t)) ++out[QString::number(log.id_byte) + "/" + QString::number(log.serial)];
  }
  return out;
}
// Those whose text is `text`.
inline std::map<QString, int> entries_by_implant(const QString& text) {
  return entries_by_implant_where([&text](const QString& t) { return t == text; });
}

// What got through to the main window while `blocker` stood, since the simulator had received
// `frames_before` frames and `pickers_before` were open: a frame sent, the blocker gone, a picker
// opened. Empty: nothing.
inline QString what_got_through(const std::string& sim_log, std::size_t frames_before,
                                const QWidget* blocker, const QStringList& pickers_before) {
  QString out;
  if (received(sim_log).frames.size() != frames_before) out += "a frame went out; ";
  if (!blocker || !blocker->isVisible()) out += "the box went; ";
  if (open_pickers() != pickers_before) out += "a picker opened; ";
  return out;
}

// Whether exactly one "Urgent Programming OK" entry is filed, in the log of the implant
// `under` ("id/serial"); empty when it is, else what was filed.
inline QString one_urgent_entry_for(const QString& under) {
  const std::map<QString, int> entries = entries_by_implant(QStringLiteral("Urgent Programming OK"));
  if (entries.size() == 1 && entries.begin()->first == under && entries.begin()->second == 1) return {};
  QStringList filed;
  for (const auto& [who, n] : entries) filed << QStringLiteral("%1 x%2").arg(who).arg(n);
  return QStringLiteral("urgent entries: %1").arg(filed.join(QStringLiteral(", ")));
}

// The whole text of every message box shown while it is installed on the application, and how
// each was answered when it went (1 first button, 2 second, 0 closed unanswered).
class BoxTexts : public QObject {
 public:
  QStringList texts;
  std::vector<int> answers;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (auto* d = qobject_cast<MessageBoxDialog*>(o)) {
      if (e->type() == QEvent::Show) texts << d->text_label()->text();
      if (e->type() == QEvent::Hide) answers.push_back(d->answer());
    }
    return false;
  }
};

// A test driven from a timer's ticks while the program's boxes stand (a test never waits inside a
// tick): every 50 ms `tick` runs while `phase` is below `answered`; once three loaded-machine
// bounds have passed before that, the box on top is closed unanswered and `phase` is set to
// `answered + 1` (gave up), so that the test ends and says where it stood.
class BoxWatch {
 public:
  BoxWatch(MessageBoxWindow& boxes, int& phase, int answered, std::function<void()> tick) {
    since_.start();
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this, &boxes, &phase, answered, tick = std::move(tick)] {
      if (phase < answered && since_.elapsed() > 3 * kLoadedWaitMs) {
        phase = answered + 1;
        boxes.close_unanswered();
        return;
      }
      tick();
    });
    timer_.start();
  }
  void stop() { timer_.stop(); }

 private:
  QElapsedTimer since_;
  QTimer timer_;
};

// The read's question whether the implant it read took a set no read confirmed the taker of.
inline bool is_taker_question(const QString& box_text) {
  return box_text.startsWith(QStringLiteral("No read has confirmed which pacemaker took what was sent here:"));
}
// The urgent entries the Owed folder keeps, by their texts.
inline QStringList owed_urgent_texts() {
  QStringList out;
  for (const auto& [name, file] : owed_folder()) out << file.urgent;
  return out;
}

// The index of the last urgent request (code 0B) or interface urgent key at or after `from`, 0
// when none; and whether any parameter set (04 or 0B) was received after it.
inline std::size_t last_urgent_at(const Received& got, std::size_t from) {
  std::size_t at = 0;
  for (std::size_t i = from; i < got.frames.size(); ++i) {
    const std::vector<int>& f = got.frames[i];
    if ((!f.empty() && f[0] == 0x0B) || got.controls[i] == "urgent-key") at = i;
  }
  return at;
}
inline QString set_after(const Received& got, std::size_t urgent_at) {
  for (std::size_t i = urgent_at + 1; i < got.frames.size(); ++i) {
    const std::vector<int>& f = got.frames[i];
    if (!f.empty() && (f[0] == 0x04 || f[0] == 0x0B))
      return QStringLiteral("frame %1 after the urgent set").arg(f[0], 2, 16, QChar('0'));
  }
  return {};
}

// Where the image (elements 19 on) differs from the urgent set the request `u` carried: the
// power-on set for the unaddressed request and the interface's key, the request's own bytes for
// the addressed one. Empty when the set stands.
inline QString urgent_set_differs(const std::vector<int>& image, const std::vector<int>& u,
                                  const std::vector<int>& power_on) {
  if (!u.empty() && u.size() > 3 && u[2] != 0x10) {
    const std::size_t n = std::size_t(u[1]) - 30;
    for (std::size_t i = 0; i < n; ++i)
      if (i >= image.size() || image[i] != u[2 + 15 + i]) return QStringLiteral("element %1").arg(19 + i);
    return {};
  }
  return image == power_on ? QString() : QStringLiteral("not the power-on set");
}

// Where the urgent set sent as frame `urgent_at` does not stand alone: no urgent request went out
// (0), a set was received after it, or the implant's image does not hold it. Empty: it stands.
inline QString urgent_set_stands(const Received& got, std::size_t urgent_at,
                                 const std::vector<int>& image, const std::vector<int>& power_on) {
  if (urgent_at == 0 || urgent_at >= got.frames.size()) return QStringLiteral("no urgent request went out");
  if (const QString after = set_after(got, urgent_at); !after.isEmpty()) return after;
  return urgent_set_differs(image, got.frames[urgent_at], power_on);
}

// The power-on image (elements 19 on) of a family, as a simulated implant of it holds it new:
// the safe set an urgent programming gives it.
inline std::vector<int> power_on_of(int family, int serial) {
  static std::map<int, std::vector<int>> seen;
  if (auto it = seen.find(family); it != seen.end()) return it->second;
  RunningSim fresh(options_for(family, serial), false);
  return seen[family] = sim_image(fresh);
}

// The frames received since `from`, in order, with their first bytes only (as many as `n`).
inline QStringList frames_since(const Received& got, std::size_t from, std::size_t n = 3) {
  QStringList out;
  for (std::size_t i = from; i < got.frames.size(); ++i) {
    if (got.frames[i].empty()) continue;  // a control line
    QStringList b;
    for (std::size_t k = 0; k < n && k < got.frames[i].size(); ++k)
      b << QStringLiteral("%1").arg(got.frames[i][k], 2, 16, QLatin1Char('0')).toUpper();
    out << b.join(' ');
  }
  return out;
}

}  // namespace e2e
