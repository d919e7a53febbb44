#pragma once
// The whole application offscreen against the simulated interface, driven as a user drives it:
// the command buttons, the toolbar and the menus of the real main window, the real file and
// input dialogs answered as a person would, and the simulator's own image of the implant as the
// oracle of what the implant holds.

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "../sim/sim_fixture.h"
#include "../wait_bound.h"
#include "app/wiring/programmer_app.h"
#include "common/ui/blocking_windows.h"
#include "common/message_box.h"
#include "logs/log_paths.h"
#include "mainwin/flat_button.h"
#include "mainwin/param_panel.h"

namespace e2e {

inline int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A control line for the simulator, waited for until the simulator has taken it.
inline bool control(RunningSim& sim, const std::string& line) {
  const std::string logged = "control: " + line;
  const int before = count_of(sim.log_text(), logged);
  sim.command(line);
  return QTest::qWaitFor([&] { return count_of(sim.log_text(), logged) > before; }, kLoadedWaitMs);
}

// A control line that changes nothing: it marks a point in the simulator's log.
inline const std::string kMarkLine = "delay 255 0";

// Returns once the simulator has read whatever the program wrote to it before the call: two
// control lines that change nothing, each waited for in its log. The simulator reads its control
// input and then its port in one turn of its loop, so the second line is logged only after a turn
// that began when the program's bytes were long in the port.
inline bool sim_caught_up(RunningSim& sim) {
  return control(sim, kMarkLine) && control(sim, kMarkLine);
}

// Returns once the event loop has taken `turns` turns, each a call posted behind whatever the
// program had posted before it (a deferred close or deletion, a queued box): for a program with no
// stream coming in, whose port is closed.
inline bool loop_turns(int turns = 3) {
  for (int i = 0; i < turns; ++i) {
    bool ran = false;
    QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
    if (!QTest::qWaitFor([&ran] { return ran; }, kLoadedWaitMs)) return false;
  }
  return true;
}

// The simulator's image of the implant, elements 19 on; empty when it printed none.
inline std::vector<int> sim_image(RunningSim& sim) {
  sim.command("image");
  const std::string line = sim.printed_line(kLoadedWaitMs);
  const std::size_t at = line.find(" image ");
  std::vector<int> image;
  if (at == std::string::npos) return image;
  std::istringstream in(line.substr(at + 7));
  std::string byte;
  while (in >> byte) image.push_back(std::stoi(byte, nullptr, 16));
  return image;
}

inline int element(const std::vector<int>& image, int e) {
  const std::size_t i = std::size_t(e - 19);
  return i < image.size() ? image[i] : -1;
}

// The elements at which two images differ.
inline QList<int> differing(const std::vector<int>& a, const std::vector<int>& b) {
  QList<int> out;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) out << int(19 + i);
  return out;
}

inline void set_element(std::vector<int>& image, int e, int v) { image[std::size_t(e - 19)] = v & 0xFF; }

// Where `now` differs from `want`, element by element; empty when they agree.
inline QString image_differs(const std::vector<int>& want, const std::vector<int>& now) {
  if (want.size() != now.size() || want.empty()) return QStringLiteral("image sizes differ");
  QStringList d;
  for (int k = 19; k < 19 + int(want.size()); ++k)
    if (element(now, k) != element(want, k))
      d << QStringLiteral("element %1 is %2, wanted %3").arg(k).arg(element(now, k)).arg(element(want, k));
  return d.join(u'\n');
}

// Puts the implant `family`, `serial` under the wand with image element e := (value And keep)
// Or set, for each {e, keep, set}.
struct Bits {
  int element, keep, set;
};
// A control line the simulator took: false when it was refused (logged as not understood), as
// a swap to a serial number that does not identify the family is, the implant staying as it was.
inline bool control_taken(RunningSim& sim, const std::string& line) {
  const std::string refused = "control: " + line + " : not understood";
  const int before = count_of(sim.log_text(), refused);
  return control(sim, line) && count_of(sim.log_text(), refused) == before;
}

inline bool put_implant(RunningSim& sim, int family, int serial, std::vector<Bits> bits = {}) {
  if (!control_taken(sim, "swap " + std::to_string(family) + " " + std::to_string(serial))) return false;
  if (bits.empty()) return true;
  const std::vector<int> image = sim_image(sim);
  for (const Bits& b : bits) {
    const int v = (element(image, b.element) & b.keep) | b.set;
    if (!control(sim, "element " + std::to_string(b.element) + " " + std::to_string(v)))
      return false;
  }
  return true;
}

inline QByteArray file_bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the next modal dialog of type D with `answer` (run just before the action that opens
// it): a file dialog picks the path, an input box takes its default text. The answer is given
// again until the dialog has gone (a file dialog may still be reading its folder).
template <class D, class F>
void answer_next_dialog(F answer) {
  // Owned by the application, so a timer whose dialog came last in a test ends with it.
  auto* timer = new QTimer(qApp);
  timer->setInterval(20);
  // The dialog answered: once it has gone this timer answers no other one.
  auto answered = std::make_shared<QPointer<D>>();
  auto started = std::make_shared<bool>(false);
  QObject::connect(timer, &QTimer::timeout, [timer, answer, answered, started] {
    // A dialog of Qt's own modality, or a window of the program that blocks the rest by hand.
    QWidget* open = QApplication::activeModalWidget();
    auto* d = qobject_cast<D*>(open ? open : blocking::top());
    if (*started && (answered->isNull() || d != answered->data() || !d->isVisible())) {
      timer->stop();
      timer->deleteLater();
      return;
    }
    if (!d || !d->isVisible()) return;
    *started = true;
    *answered = d;
    answer(d);
  });
  timer->start();
}
inline void pick_in_next_file_dialog(const QString& path) {
  answer_next_dialog<QFileDialog>([path](QFileDialog* d) {
    d->selectFile(path);
    if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      name->setText(path);
    static_cast<QDialog*>(d)->accept();
  });
}
inline void accept_next_input_box() {
  answer_next_dialog<QInputDialog>([](QInputDialog* d) { d->accept(); });
}

// A scripted box that can also answer by the question: the first rule whose text the box's text
// contains answers (its answers in turn, the last one staying); any other box is answered from
// the queue.
class AnsweringBox : public ScriptedMessageBox {
 public:
  int ask(const MessageRequest& r) override {
    if (on_ask) on_ask(r);
    for (auto& [text, in_turn] : rules_)
      if (r.text.find(text) != std::string::npos) {
        asked.push_back(r);
        const int a = in_turn.front();
        if (in_turn.size() > 1) in_turn.erase(in_turn.begin());
        return a;
      }
    return ScriptedMessageBox::ask(r);
  }
  void answer(const std::string& text, std::vector<int> in_turn) { rules_[text] = std::move(in_turn); }
  // Called with each box as it is asked, before it is answered.
  std::function<void(const MessageRequest&)> on_ask;

 private:
  std::map<std::string, std::vector<int>> rules_;
};

// What the simulator prints for a control line.
inline std::string sim_says(RunningSim& sim, const std::string& line) {
  sim.command(line);
  return sim.printed_line(kLoadedWaitMs);
}
// Whether the interface runs a threshold test, and how many steps it has taken.
inline bool in_threshold_test(RunningSim& sim) {
  return sim_says(sim, "threshold").rfind("threshold running", 0) == 0;
}
// The number the simulator prints after `key` for a control line; -1 when it prints none.
inline int sim_number(RunningSim& sim, const std::string& line, const std::string& key) {
  const std::string s = sim_says(sim, line);
  const std::size_t at = s.find(key);
  return at == std::string::npos ? -1 : std::stoi(s.substr(at + key.size()));
}
inline int threshold_steps(RunningSim& sim) { return sim_number(sim, "threshold", " steps "); }
// Whether the interface paces at the temporary rate.
inline bool temp_pacing(RunningSim& sim) {
  return sim_says(sim, "temp").rfind("temp-pacing on", 0) == 0;
}
// The serial number of the implant under the wand.
inline int sim_serial(RunningSim& sim) { return sim_number(sim, "image", " serial "); }

// Asserts a bench's check of how a path left the implant (bench.check(why) true); the path named.
#define ENDED_WELL(bench, path)                                                \
  do {                                                                         \
    QString why;                                                               \
    QVERIFY2((bench).check(why), qPrintable(QStringLiteral(path ": ") + why)); \
  } while (0)

// The application on the simulator's pseudo-terminal, message boxes answered from a script
// unless `real_boxes` keeps the window's own boxes.
class AppOnSim {
 public:
  explicit AppOnSim(RunningSim& sim, bool real_boxes = false) : sim_(&sim) { load(real_boxes); }
  // With a simulator of its own: the implant `family`, `serial` under the wand.
  AppOnSim(int family, int serial, bool real_boxes = false)
      : own_sim_(std::make_unique<RunningSim>(options_for(family, serial), false)),
        sim_(own_sim_.get()) {
    load(real_boxes);
  }
  ~AppOnSim() {
    // The test's own hooks end with its body: what they capture may be gone by the close.
    box.on_ask = nullptr;
    *arrival_ = nullptr;
    set_message_box(&box);
    for (int i = 0; i < 10; ++i) box.answers.push_back(2);  // "NO" to the save question
    app_->window().close();
    app_.reset();
    set_message_box(nullptr);
    qunsetenv("PROGRAMMER_PORT");
  }
  AppOnSim(const AppOnSim&) = delete;
  AppOnSim& operator=(const AppOnSim&) = delete;

  // Start-up up to the moment Interrogate is offered (and, unless told otherwise, the splash
  // has gone).
  bool started(bool until_splash_gone = true) {
    if (!sim_->opened()) {
      qWarning("simulator not started: %s", sim_->error().c_str());
      return false;
    }
    app_->start();
    return QTest::qWaitFor(
        [this, until_splash_gone] {
          return app_->state().link_seen && w().command_button(Ctl::interrogate_button)->isEnabled() &&
                 (!until_splash_gone || !app_->splash()->isVisible());
        },
        kLoadedWaitMs);
  }
  // The Interrogate button; true when the implant `family`, `serial` is the one in hand after.
  bool interrogate(int family, int serial) {
    QTest::mouseClick(w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    return QTest::qWaitFor(
        [&] {
          return st().model_code == family && st().serial_no == serial && !st().command_running;
        },
        kLoadedWaitMs);
  }
  void program() { QTest::mouseClick(w().command_button(Ctl::program_button), Qt::LeftButton); }
  // A toolbar button or menu entry, clicked once it is enabled (a disabled action ignores the
  // click, so a test that went on would test nothing); false when it stays disabled.
  static bool trigger_when_enabled(QAction* action, int timeout_ms = kLoadedWaitMs) {
    if (!action || !QTest::qWaitFor([action] { return action->isEnabled(); }, timeout_ms))
      return false;
    action->trigger();
    return true;
  }
  bool toolbar(int index) { return trigger_when_enabled(w().action(CommandStates::toolbar(index))); }
  bool menu(const QString& name) { return trigger_when_enabled(w().action(name)); }
  bool models_menu(int entry) {
    return trigger_when_enabled(w().action(CommandStates::model_entry(entry)));
  }
  // Log Browser, "Open Command Log", the file picked in the dialog.
  void open_command_log(const QString& path) {
    pick_in_next_file_dialog(path);
    menu(QStringLiteral("openlog"));
  }
  // Start-up and an interrogation of the implant the simulator holds, whatever its serial.
  bool started_and_interrogated(int family) {
    return started() && interrogate(family, sim_serial(*sim_)) &&
           QTest::qWaitFor([&] { return w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs);
  }
  bool marker(bool on) {
    if (st().marker_on != on) toolbar(5);
    return QTest::qWaitFor([&] { return st().marker_on == on && !st().command_running; }, kLoadedWaitMs);
  }

  RunningSim& sim() { return *sim_; }
  ProgrammerApp& app() { return *app_; }
  MainWindow& w() { return app_->window(); }
  ProgramState& st() { return app_->state(); }
  PanelModel& panel() { return w().view().panel; }
  QString caption(Ctl c) { return w().panel()->button(c)->caption(); }
  // The box texts asked so far that contain `part`.
  int asked(const std::string& part) const {
    int n = 0;
    for (const MessageRequest& r : box.asked) n += r.text.find(part) != std::string::npos;
    return n;
  }

  // Where the bytes the program has taken off its port stand now (see frames_taken_since).
  std::size_t taken_mark() const { return taken_->size(); }
  // The frames the program has taken off its port since `mark` (each frame ends with the one
  // unescaped 0xFF of the link).
  int frames_taken_since(std::size_t mark) const {
    return int(std::count(taken_->begin() + std::ptrdiff_t(std::min(mark, taken_->size())), taken_->end(), '\xFF'));
  }
  // Waits until `frames` more frames (stream pairs are two each) have reached the program from
  // now on. The program reads and handles its port on the window's thread, one read at a time, so
  // what it took before them has been handled by then, and the work that left for the event
  // loop has had its turns. The stream must run.
  bool frames_taken(int frames = 6) {
    const std::size_t mark = taken_mark();
    return QTest::qWaitFor([&] { return frames_taken_since(mark) >= frames; }, kLoadedWaitMs);
  }
  // Waits until the program has taken, after `mark`, the frame that begins with `start` (its code
  // and length, e.g. the wand's Program key "\x08\x01\x0C") and then `then` frames more.
  bool took_frame(const QByteArray& start, std::size_t mark, int then = 4) {
    const QByteArray at_frame = '\xFF' + start;
    const auto done = [&] {
      const std::size_t from = std::min(mark, taken_->size());
      const std::size_t at = taken_->find(at_frame.toStdString(), from > 0 ? from - 1 : 0);
      return at != std::string::npos && frames_taken_since(at + 1) > then;
    };
    return QTest::qWaitFor(done, kLoadedWaitMs);
  }
  // A control line that makes the simulator send an event to the program (a wand key, the
  // interface's urgent result), waited for until the program has taken and handled the event
  // frame that begins with `start`, and the simulator has read whatever the program answered.
  // `via`: the simulator the program is on now, when not its first (an interface plugged in
  // again).
  bool event_handled(const std::string& line, const QByteArray& start, RunningSim* via = nullptr) {
    RunningSim& s = via ? *via : *sim_;
    const std::size_t mark = taken_mark();
    return control(s, line) && took_frame(start, mark) && sim_caught_up(s);
  }
  // The wand's key ("interrogate" or "program"), handled.
  bool key_handled(const std::string& key, RunningSim* via = nullptr) {
    return event_handled("key " + key,
                         key == "program" ? QByteArrayLiteral("\x08\x01\x0C") : QByteArrayLiteral("\x08\x01\x06"),
                         via);
  }
  // Waits until the program has taken `frames` more frames and the simulator has read whatever
  // the program wrote meanwhile: what a click or an event before the call would have sent has
  // reached the simulator's log by then.
  bool settled(int frames = 6, RunningSim* via = nullptr) {
    return frames_taken(frames) && sim_caught_up(via ? *via : *sim_);
  }

  AnsweringBox box;

  // Called with the bytes the program takes off its port, as it takes them, before it acts on them
  // (empty: nothing): a test acts on the link at that moment, as an interface unplugged right as
  // an answer of its arrives.
  void on_arrival(std::function<void(std::span<const std::uint8_t>)> f) { *arrival_ = std::move(f); }

 private:
  void load(bool real_boxes) {
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(sim_->device()));
    // A search that found no stream within its wait (a loaded machine can hold the simulator's
    // thread back past it) is tried again, as the clinician would; a test may answer otherwise.
    box.answer("Interface not Found", {1});
    app_ = std::make_unique<ProgrammerApp>([] { return std::vector<PortEntry>{}; });
    app_->link().set_arrival_observer([taken = taken_, arrival = arrival_](std::span<const std::uint8_t> bytes) {
      taken->append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (*arrival) (*arrival)(bytes);
    });
    if (!real_boxes) set_message_box(&box);
  }

  std::unique_ptr<RunningSim> own_sim_;  // declared first: it outlives the application
  RunningSim* sim_;
  std::unique_ptr<ProgrammerApp> app_;
  std::shared_ptr<std::string> taken_ = std::make_shared<std::string>();
  std::shared_ptr<std::function<void(std::span<const std::uint8_t>)>> arrival_ =
      std::make_shared<std::function<void(std::span<const std::uint8_t>)>>();
};

// AppOnSim::settled() for a test driven from a timer's ticks, which must not wait inside a tick:
// start() once, then done() at each tick until it is true.
class Settling {
 public:
  explicit Settling(AppOnSim& a) : a_(a) {}
  void start() {
    mark_ = a_.taken_mark();
    sent_ = 0;
  }
  bool done() {
    if (a_.frames_taken_since(mark_) < 6) return false;
    const int logged = count_of(a_.sim().log_text(), "control: " + kMarkLine);
    if (sent_ > 0 && logged < first_ + sent_) return false;
    if (sent_ == 2) return true;
    if (sent_ == 0) first_ = logged;
    a_.sim().command(kMarkLine);
    ++sent_;
    return false;
  }

 private:
  AppOnSim& a_;
  std::size_t mark_ = 0;
  int sent_ = 0;
  int first_ = 0;
};

// A fault ("bad-crc" or "drop-reply") on the reply to a threshold test's next Next or End. The
// families the interface steps (`asks_first`) first ask which implant is under the wand: that
// reply goes out whole, and the fault falls on the one after it.
inline bool fault_on_next_step(RunningSim& sim, const std::string& fault, bool asks_first) {
  return control(sim, asks_first ? fault + "-after 1" : fault);
}

// The texts of the boxes asked so far.
inline QStringList box_texts(const AppOnSim& a) {
  QStringList out;
  for (const MessageRequest& r : a.box.asked) out << QString::fromStdString(r.text);
  return out;
}

// The frames the simulator received since its log held `mark` characters, by their first bytes.
inline int received_since(RunningSim& sim, std::size_t mark, const std::string& start) {
  const std::string log = sim.log_text();
  return mark < log.size() ? count_of(log.substr(mark), "rx " + start) : 0;
}

// The log tree of a test: a temporary folder as the data location, for the whole test run.
class DataFolder {
 public:
  DataFolder() {
    if (dir_.isValid()) qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
  }
  bool valid() const { return dir_.isValid(); }

 private:
  QTemporaryDir dir_;
};

// A temporary folder as the data location for one test's scope, unset again at its end.
class ScopedDataFolder {
 public:
  ScopedDataFolder() {
    if (dir_.isValid()) qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
  }
  ~ScopedDataFolder() { qunsetenv("XDG_DATA_HOME"); }
  ScopedDataFolder(const ScopedDataFolder&) = delete;
  ScopedDataFolder& operator=(const ScopedDataFolder&) = delete;
  bool valid() const { return dir_.isValid(); }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

// Interrogate by the button or the wand's key; true once a request went out and the implant
// `family`, `serial` is in hand with the command ended.
inline bool read_by(AppOnSim& a, int family, int serial, bool by_key) {
  const auto requests = [&] { return count_of(a.sim().log_text(), "rx 01 "); };
  const int before = requests();
  if (by_key) {
    if (!control(a.sim(), "key interrogate")) return false;
  } else {
    QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
  }
  return QTest::qWaitFor(
      [&] {
        return requests() > before && a.st().model_code == family && a.st().serial_no == serial &&
               !a.st().command_running;
      },
      kLoadedWaitMs);
}

// Program by the button or the wand's key; true once a programming request went out and ended.
inline bool program_by(AppOnSim& a, bool by_key) {
  const int before = count_of(a.sim().log_text(), "rx 04 ");
  if (!QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs))
    return false;
  if (by_key) {
    if (!control(a.sim(), "key program")) return false;
  } else {
    a.program();
  }
  return QTest::qWaitFor([&] { return count_of(a.sim().log_text(), "rx 04 ") > before; }, kLoadedWaitMs) &&
         QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs);
}

// The first lines (at most 12) where two line lists differ, each as "fresh" and "after".
inline QString differences(const QStringList& fresh, const QStringList& after) {
  QStringList d;
  for (qsizetype i = 0; i < std::max(fresh.size(), after.size()); ++i) {
    const QString f = fresh.value(i), g = after.value(i);
    if (f != g) d << "  fresh: " + f + "\n  after: " + g;
    if (d.size() == 12) break;
  }
  return d.join('\n');
}

// A double-click on a row of the main window's log list, as the clinician opens an entry.
inline void double_click_row(AppOnSim& a, int row) {
  QTableView* grid = a.w().log_grid();
  QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() > row, kLoadedWaitMs);
  const QRect cell = grid->visualRect(grid->model()->index(row, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace e2e
