// The implant commands end to end: SerialLink on the simulated interface's pseudo-terminal.

#include <QTest>
#include <memory>

#include "command_recorders.h"
#include "link/interrogation.h"
#include "link/programming.h"
#include "link/reset_activity.h"
#include "link/urgent_programming.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"
#include "link/serial_link.h"
#include "sim/background.h"

namespace {

// A simulator with one implant, the port on its device, and the command layer around them.
struct Bench {
  sim::BackgroundSimulator sim;
  std::unique_ptr<SerialLink> port;
  ProgramState st;
  RecordingEffects fx;
  RecordingLog log;
  QueueBox box;
  std::unique_ptr<CommandContext> ctx;

  bool start(int family, int serial) {
    sim::Options o;
    o.family = family;
    o.serial = serial;
    o.latency_min_ms = 10;
    o.latency_max_ms = 20;
    std::string error;
    if (!sim.start(o, error)) return false;
    port = std::make_unique<SerialLink>();
    if (!port->open(QString::fromStdString(sim.device()))) return false;
    // the simulator answers once it has seen its client: wait for the first stream bytes
    if (!port->wait_until([&] { return port->input_count() > 0; }, 2000)) return false;
    set_message_box(&box);
    POR_qorR(st);  // start-up: family 25 in force
    ctx = std::make_unique<CommandContext>(CommandContext{st, *port, fx, log});
    return true;
  }
  ~Bench() {
    set_message_box(nullptr);
    sim.stop();
  }
  // A control command, done once the simulator has printed the implant after it.
  std::string control(const std::string& line) {
    if (!line.empty()) sim.command(line);
    sim.command("image");
    return sim.printed_line(2000);
  }
  std::string image() { return control(""); }
  std::vector<std::string> texts() const { return box.texts(); }
};

}  // namespace

class CommandsAgainstSimulator : public QObject {
  Q_OBJECT

 private slots:
  void family28FoundFromModelId25() {
    Bench b;
    QVERIFY(b.start(28, 4660));
    QCOMPARE(int(on_interrogate_clicked(*b.ctx)), int(CommandEnd::Done));
    QCOMPARE(b.st.model_code, 28);
    QCOMPARE(b.st.model_id, 28);
    QCOMPARE(b.st.serial_no, 4660);
    QVERIFY(b.fx.called("main hidden"));
    QVERIFY(b.fx.main_visible);
    QCOMPARE(b.log.entries.size(), std::size_t(1));
    QCOMPARE(b.log.entries[0].text, std::string("Interrogation OK"));
    QVERIFY(b.log.entries[0].plus);
    QVERIFY(b.texts().empty());
    QVERIFY(program_allowed(b.st));
  }

  void programmingWithoutEditsLeavesTheImage() {
    Bench b;
    QVERIFY(b.start(25, 500));
    QCOMPARE(int(on_interrogate_clicked(*b.ctx)), int(CommandEnd::Done));
    const std::string before = b.image();
    QCOMPARE(int(on_program_clicked(*b.ctx)), int(CommandEnd::Done));
    QCOMPARE(b.image(), before);
    QCOMPARE(b.log.entries.back().text, std::string("Programming OK"));
  }

  void editIsProgrammedAndReadBack() {
    Bench b;
    QVERIFY(b.start(28, 4660));
    QCOMPARE(int(on_interrogate_clicked(*b.ctx)), int(CommandEnd::Done));
    const std::string before = b.image();
    const double rate = b.st.par.rate_idx;
    b.st.par.rate_idx = rate + 1;
    QCOMPARE(int(on_program_clicked(*b.ctx)), int(CommandEnd::Done));
    QVERIFY(b.image() != before);
    b.st.par.rate_idx = rate;
    save_para(b.st);  // forget locally: the value must come back from the implant
    QCOMPARE(int(on_interrogate_clicked(*b.ctx)), int(CommandEnd::Done));
    QCOMPARE(b.st.par.rate_idx, rate + 1);
    QCOMPARE(b.st.pm.rate_idx, rate + 1);
  }

  void interrogationFaultsEndInTheirTexts() {
    struct Case { const char* control; const char* text; };
    const Case cases[] = {{"wand off", "Please Reposition Wand"},
                          {"bad-crc", "Interrogation Error"},
                          {"drop-reply", "Telemetry Error"}};
    for (const Case& c : cases) {
      Bench b;
      QVERIFY(b.start(25, 500));
      b.control(c.control);
      b.box.answers = {2};
      QCOMPARE(int(on_interrogate_clicked(*b.ctx)), int(CommandEnd::Failed));
      QCOMPARE(b.texts(), std::vector<std::string>{c.text});
      QCOMPARE(b.fx.but_stats().back(), std::string("but_stat 01"));
    }
  }

  void programmingFaults() {
    Bench b;
    QVERIFY(b.start(25, 500));
    QCOMPARE(int(on_interrogate_clicked(*b.ctx)), int(CommandEnd::Done));
    // A damaged acceptance may have been the implant's: the box says so; Retry goes through.
    const std::string unknown =
        "Programming Error\nNo whole answer came back: the pacemaker may hold the new values."
        "\nInterrogate to read what it holds.";
    b.control("bad-crc");
    b.box.answers = {1};  // Retry: the second attempt goes through
    QCOMPARE(int(on_program_clicked(*b.ctx)), int(CommandEnd::Done));
    QCOMPARE(b.texts(), std::vector<std::string>{unknown});
    QVERIFY(!b.st.implant_unconfirmed);

    b.control("swap 25 501");  // another implant: the request is addressed to the old one
    b.box.asked.clear();
    b.box.answers = {2};
    QCOMPARE(int(on_program_clicked(*b.ctx)), int(CommandEnd::Failed));
    QCOMPARE(b.texts(), std::vector<std::string>{"The pacemaker under the wand did not take the request for "
                                                 "the one shown (serial number 500): it may be another "
                                                 "pacemaker.\nPacemaker is not Interrogated, Interrogate?"});

    // No reply while the interface streams: the link is there, the implant may hold the values.
    b.control("drop-reply");
    b.box.asked.clear();
    b.box.answers = {2};
    QCOMPARE(int(on_program_clicked(*b.ctx)), int(CommandEnd::Failed));
    QCOMPARE(b.texts(), std::vector<std::string>{unknown});
    QCOMPARE(b.log.entries.back().text, std::string("Programming outcome unknown"));
    QVERIFY(b.log.entries.back().error);
    QVERIFY(b.st.implant_unconfirmed);
    QCOMPARE(b.fx.link_lost_count, 0);
    QCOMPARE(b.fx.but_stats().back(), std::string("but_stat 01"));
    QVERIFY(b.port->is_open());

    // Nothing at all from the interface: that link is gone.
    b.control("stream stop");
    b.control("drop-reply");
    QCOMPARE(int(on_program_clicked(*b.ctx)), int(CommandEnd::LinkLost));
    QCOMPARE(b.fx.link_lost_count, 1);
  }

  void urgentResetAndActivity() {
    Bench b;
    QVERIFY(b.start(28, 4660));
    QCOMPARE(int(on_interrogate_clicked(*b.ctx)), int(CommandEnd::Done));

    QCOMPARE(int(on_urgent_program_clicked(*b.ctx)), int(CommandEnd::Done));
    // The identifications before and after the set named the implant: its entry goes under it
    // at once, before the read that shows what it holds.
    QCOMPARE(b.log.entries[1].text, std::string("Urgent Programming OK"));
    QCOMPARE(b.log.entries[1].kind, 3);
    QCOMPARE(b.log.entries[2].text, std::string("Interrogation OK"));

    b.box.answers = {1};  // Ok to the reset confirmation
    QCOMPARE(int(on_reset_activity_clicked(*b.ctx)), int(CommandEnd::Done));
    QCOMPARE(b.log.entries[3].text, std::string("pacemaker reset OK"));
    QCOMPARE(b.log.entries[4].text, std::string("Interrogation OK"));

    b.control("activity 42");
    b.box.asked.clear();
    b.box.answers = {2};
    QCOMPARE(int(on_read_activity_clicked(*b.ctx)), int(CommandEnd::Done));
    QCOMPARE(b.log.entries.back().text, std::string("Activity =  42"));
    QCOMPARE(b.texts(), std::vector<std::string>{"         Activity =  42         "});
  }
};

QTEST_GUILESS_MAIN(CommandsAgainstSimulator)
#include "qtest_commands_sim.moc"
