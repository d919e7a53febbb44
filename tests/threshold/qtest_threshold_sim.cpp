// The threshold test end to end: SerialLink on the simulated interface's pseudo-terminal.

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "../link/command_recorders.h"
#include "fake_host.h"
#include "link/interrogation.h"
#include "link/serial_link.h"
#include "models/nominal_sets.h"
#include "sim/background.h"
#include "threshold/step_frame.h"

namespace {

// Simulator, link, state and run for one test. The run is built on references to the members above
// it, so it is declared last and destroyed first. Hooks capture this, so a Bench must stay where
// it was built.
struct Bench {
  QTemporaryDir data;
  sim::BackgroundSimulator sim;
  std::unique_ptr<SerialLink> port;
  ProgramState st;
  RecordingEffects fx;
  RecordingLog log;
  QueueBox box;
  FakeHost host;
  ThresholdWindowModel w;
  std::unique_ptr<CommandContext> ctx;
  std::unique_ptr<ThresholdRun> run;

  // Brings the bench up in the order the parts depend on each other: simulator, link, message box,
  // interrogation, then the run. It returns false at the first step that fails, and the destructor
  // still cleans up behind it.
  bool start(int family, int serial) {
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    sim::Options o;
    o.family = family;
    o.serial = serial;
    o.latency_min_ms = 10;
    o.latency_max_ms = 20;
    std::string error;
    if (!sim.start(o, error)) return false;
    port = std::make_unique<SerialLink>();
    if (!port->open(QString::fromStdString(sim.device()))) return false;
    // Waits up to two seconds for the simulator's first bytes, so the interrogation does not start
    // before the other end is talking.
    if (!port->wait_until([&] { return port->input_count() > 0; }, 2000)) return false;
    set_message_box(&box);
    // A box asked again and again (Retry answered by default) is a failure: Cancel from then on.
    box.during = [this] {
      if (box.asked.size() > 20) box.answers.assign(4, 2);
    };
    POR_qorR(st);
    ctx = std::make_unique<CommandContext>(CommandContext{st, *port, fx, log});
    if (on_interrogate_clicked(*ctx) != CommandEnd::Done) return false;
    // The hook is set only after the interrogation, so captions() is called once by hand to catch
    // up with the values just read.
    fx.on_update_screen = [this] { captions(); };
    captions();
    run = std::make_unique<ThresholdRun>(st, *port, fx, log, host, w);
    // Lets FakeHost::close_window() reach the run: without an on_close it calls query_unload() and
    // then unload().
    host.run = run.get();
    st.thr_test_open = true;
    run->load();
    return true;
  }
  ~Bench() {
    // The box is a member of this bench, so the global pointer to it has to be cleared before it
    // goes.
    set_message_box(nullptr);
    sim.stop();
  }
  // Stands in for the main window's buttons with the bare index of each working value, not its
  // unit text.
  void captions() {
    const ParamSet& p = st.par;
    host.captions["amplitude_button"] = QString::number(p.amp_a_idx);
    host.captions["pulse_width_button"] = QString::number(p.pw_a_idx);
    host.captions["sensitivity_button"] = QString::number(p.sens_a_idx);
    host.captions["ventricular_amplitude_button"] = QString::number(p.amp_v_idx);
    host.captions["ventricular_pulse_width_button"] = QString::number(p.pw_v_idx);
    host.captions["ventricular_sensitivity_button"] = QString::number(p.sens_v_idx);
  }
  // Takes one printed line for each command. Going round this function leaves a line unread, and
  // the next caller would get the wrong answer.
  std::string control(const std::string& line) {
    sim.command(line);
    return sim.printed_line(2000);
  }
  std::string threshold() { return control("threshold"); }
  std::string image() { return control("image"); }
};

}  // namespace

class ThresholdAgainstSimulator : public QObject {
  Q_OBJECT

 private slots:
  // The first click only starts the test: the simulator reports one step with register 0 and value
  // 0. The second lowers the amplitude index by one. Closing the window must stop the test and put
  // the index back.
  void singleChamberRunStepsAndEnds() {
    Bench b;
    QVERIFY(b.start(2, 1234));
    const int amp = b.st.par.amp_a_idx;
    QCOMPARE(int(b.run->on_start_step_clicked()), int(StepEnd::Accepted));
    QCOMPARE(b.threshold(), std::string("threshold running steps 1 register 0 value 0"));
    QCOMPARE(int(b.run->on_start_step_clicked()), int(StepEnd::Accepted));
    QCOMPARE(b.st.par.amp_a_idx, amp - 1);
    // rfind(text, 0) == 0 means "starts with"; the value behind register 45 is left open.
    QCOMPARE(b.threshold().rfind("threshold running steps 2 register 45", 0), std::size_t(0));
    QCOMPARE(b.log.entries.back().text, std::string("Pace(Amplitude) Threshold  OK"));
    b.host.close_window();
    QCOMPARE(b.threshold().rfind("threshold idle steps 2", 0), std::size_t(0));
    QCOMPARE(b.st.par.amp_a_idx, amp);
    QVERIFY(b.box.asked.empty());
  }

  // Compares the implant's image before the test, after two steps and after the close. The middle
  // comparison matters: without it a test that never programmed anything would pass as well.
  void dualChamberEndProgramsTheInitialValuesBack() {
    Bench b;
    QVERIFY(b.start(7, 1234));
    const std::string before = b.image();
    b.run->option_clicked(ThrOption::PulseWidth);
    QCOMPARE(int(b.run->on_start_step_clicked()), int(StepEnd::Accepted));
    QCOMPARE(int(b.run->on_start_step_clicked()), int(StepEnd::Accepted));
    QVERIFY(b.image() != before);  // the implant runs on the lowered value
    b.host.close_window();
    QCOMPARE(b.image(), before);
    QVERIFY(b.box.asked.empty());
    QCOMPARE(b.fx.link_lost_count, 0);
  }

  // The same two clicks with pulse width on family 25, where the second step shows up in register
  // 23.
  void shortStepsOfARateResponsiveImplant() {
    Bench b;
    QVERIFY(b.start(25, 1500));
    b.run->option_clicked(ThrOption::PulseWidth);
    QCOMPARE(int(b.run->on_start_step_clicked()), int(StepEnd::Accepted));
    QCOMPARE(int(b.run->on_start_step_clicked()), int(StepEnd::Accepted));
    QCOMPARE(b.threshold().rfind("threshold running steps 2 register 23", 0), std::size_t(0));
    b.host.close_window();
    QCOMPARE(b.threshold().rfind("threshold idle", 0), std::size_t(0));
  }

  void damagedReplyRetriedAsAFirstStep() {
    Bench b;
    QVERIFY(b.start(12, 1234));
    QCOMPARE(int(b.run->on_start_step_clicked()), int(StepEnd::Accepted));
    // The reply to the question which implant is under the wand goes out whole.
    b.control("bad-crc-after 1");
    // A single answer, 1 for Retry, for the one box expected.
    b.box.answers = {1};
    // ThrNextRequest's reply is damaged: Retry sends the whole set again.
    QCOMPARE(int(b.run->on_start_step_clicked()), int(StepEnd::Accepted));
    // Whether the interface took the step is not known from a damaged answer: the box says so.
    QCOMPARE(b.box.texts(),
             std::vector<std::string>{"Threshold Error\nNo whole answer came back: the pacemaker "
                                      "may be on the test step's values.\nInterrogate to read "
                                      "what it holds."});
    // The count is 1 again, not 2: the retry went out as a new first step.
    QCOMPARE(b.threshold().rfind("threshold running steps 1", 0), std::size_t(0));
    b.host.close_window();
    QCOMPARE(b.threshold().rfind("threshold idle", 0), std::size_t(0));
  }

  // Another implant under the wand refuses the first step as addressed to an implant it is not:
  // the interface names it, and no interrogation of it is offered in the middle of this test.
  void anotherImplantIsNamedAndNotInterrogated() {
    Bench b;
    QVERIFY(b.start(2, 1234));
    // The swap comes after start(), so the state in hand still belongs to serial number 1234 while
    // 1300 answers.
    b.control("swap 2 1300");
    // 2 is Cancel, which ends the step as Failed.
    b.box.answers = {2};
    QCOMPARE(int(b.run->on_start_step_clicked()), int(StepEnd::Failed));
    const std::vector<std::string> told = b.box.texts();
    QCOMPARE(told.size(), std::size_t(1));
    // The text is checked only up to the identification byte, and from the serial number on, so
    // the byte's value is not pinned.
    QVERIFY2(told[0].rfind("The step was refused by another pacemaker under the wand (identification byte ", 0) == 0, told[0].c_str());
    QVERIFY2(told[0].find(", serial number 1300). No step of the threshold test of the pacemaker in hand "
                          "(serial number 1234) was taken: put the wand back over it to test it.") !=
                 std::string::npos,
             told[0].c_str());
    // The refused step must not have started a test on the other implant.
    QCOMPARE(b.threshold().rfind("threshold idle", 0), std::size_t(0));
    b.host.close_window();
  }
};

// QTEST_MAIN supplies main() and runs the private slots as tests. The class is declared in this
// .cpp, so its moc output has to be included below it or the link fails.
QTEST_MAIN(ThresholdAgainstSimulator)
#include "qtest_threshold_sim.moc"
