#pragma once
// The whole application offscreen against the simulated interface over its pseudo-terminal, with
// an interrogated implant of one family, its log folder in a temporary directory, and a message
// box that answers by the question's text. The simulator's own report of the implant (its image,
// whether a threshold test or temporary pacing runs) is the oracle of what the implant holds.

#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "../sim/sim_fixture.h"
#include "app/wiring/programmer_app.h"
#include "common/message_box.h"

// Records every box; answers the first rule whose text the box's text contains, else 1.
class AnsweringBox : public MessageBoxService {
 public:
  int ask(const MessageRequest& r) override {
    asked.push_back(r);
    for (auto it = answers.begin(); it != answers.end(); ++it)
      if (r.text.find(it->first) != std::string::npos) {
        const int a = it->second.front();
        if (it->second.size() > 1) it->second.erase(it->second.begin());
        return a;
      }
    return 1;
  }
  // Answers for a text, in turn; the last one stays.
  void answer(const std::string& text, std::vector<int> in_turn) { answers[text] = in_turn; }
  bool was_asked(const std::string& text) const {
    for (const MessageRequest& r : asked)
      if (r.text.find(text) != std::string::npos) return true;
    return false;
  }
  int count(const std::string& text) const {
    int n = 0;
    for (const MessageRequest& r : asked)
      if (r.text.find(text) != std::string::npos) ++n;
    return n;
  }
  std::vector<MessageRequest> asked;
  std::map<std::string, std::vector<int>> answers;
};

class AppOnSim {
 public:
  explicit AppOnSim(int family, int serial = -1) : family_(family), sim_(options_for(family, serial), false) {
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    if (sim_.opened()) qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(sim_.device()));
    // "NO" to the save question of a close; Cancel to any Retry not scripted otherwise.
    box.answer("save parameters", {2});
  }
  ~AppOnSim() {
    app_.reset();
    set_message_box(nullptr);
    qunsetenv("PROGRAMMER_PORT");
  }

  // Starts the program, finds the interface and interrogates the implant: true once the implant's
  // family is in hand and Program is offered.
  bool start() {
    if (!sim_.opened()) return false;
    app_ = std::make_unique<ProgrammerApp>([] { return std::vector<PortEntry>{}; });
    set_message_box(&box);
    app_->start();
    MainWindow& w = app_->window();
    if (!wait([&] { return app_->state().link_seen; }, 8000)) return fail("no interface found");
    if (!wait([&] { return w.command_button(Ctl::tbLvint)->isEnabled(); }, 5000))
      return fail("Interrogate not offered");
    QTest::mouseClick(w.command_button(Ctl::tbLvint), Qt::LeftButton);
    if (!wait([&] { return app_->state().model_code == family_ && app_->state().serial_no != 65535; },
              10000))
      return fail("family " + std::to_string(app_->state().model_code) + " serial " +
                  std::to_string(app_->state().serial_no));
    if (!wait([&] { return w.command_button(Ctl::tbLvprg)->isEnabled(); }, 5000))
      return fail("Program not offered");
    return true;
  }
  // Why start() failed.
  std::string failure;

  ProgrammerApp& app() { return *app_; }
  ProgramState& st() { return app_->state(); }
  MainWindow& w() { return app_->window(); }
  RunningSim& sim() { return sim_; }
  // Closing the program destroys it; the simulator stays for the checks.
  void drop_app() { app_.reset(); }

  // A control line whose answer the simulator prints.
  std::string sim_says(const std::string& line) {
    sim_.command(line);
    return sim_.printed_line(3000);
  }
  // The implant's image as the simulator holds it.
  std::string image() {
    const std::string s = sim_says("image");
    const auto at = s.find(" image ");
    return at == std::string::npos ? s : s.substr(at + 7);
  }
  bool in_threshold_test() { return sim_says("threshold").rfind("threshold running", 0) == 0; }
  int threshold_steps() {
    const std::string s = sim_says("threshold");
    const auto at = s.find(" steps ");
    return at == std::string::npos ? -1 : std::stoi(s.substr(at + 7));
  }
  bool temp_pacing() { return sim_says("temp").rfind("temp-pacing on", 0) == 0; }
  // A control line that prints nothing, once the simulator has taken it.
  bool sim_do(const std::string& line) {
    const std::string mark = "control: " + line + "\n";
    const int before = occurrences(mark);
    sim_.command(line);
    return wait([&] { return occurrences(mark) > before; }, 3000);
  }
  int occurrences(const std::string& text) const {
    const std::string log = sim_.log_text();
    int n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  bool fail(const std::string& why) {
    failure = why;
    for (const MessageRequest& r : box.asked) failure += "; box: " + r.text;
    return false;
  }

  static bool wait(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QTest::qWait(5);
    }
    return true;
  }

  AnsweringBox box;

 private:
  int family_;
  QTemporaryDir data_;
  RunningSim sim_;
  std::unique_ptr<ProgrammerApp> app_;
};

// Asserts a bench's check of how a path left the implant (bench.check(why) true); the path named.
#define ENDED_WELL(bench, path)                                                 \
  do {                                                                          \
    QString why;                                                                \
    QVERIFY2((bench).check(why), qPrintable(QStringLiteral(path ": ") + why));  \
  } while (0)
