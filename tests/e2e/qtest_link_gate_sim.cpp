// The whole application offscreen against the simulated interface: one exchange at a time while
// the slider, the toolbar, the menus and the wand keys are used during a slow reply; replies
// that are short, long, split, noisy or damaged, and what the user sees, what is logged and
// what the implant holds afterwards; the wand keys answering the boxes of the commands they
// start; an error inside a command; the splash closing after an interrogation.

#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "app_on_sim.h"
#include "link/exchange_gate.h"
#include "mainwin/flat_button.h"
#include "stats/stat_commands.h"
#include "tools/implant_clock.h"
#include "tools/implant_record.h"

namespace {

using e2e::AppOnSim;
using e2e::count_of;

// The request lines of the simulator's log, by the request's first bytes.
const std::string kInterrogationRx = "rx 01 0D ";
const std::string kProgrammingRx = "rx 04 ";
const std::string kGainRx[] = {"rx 14 02 2C F1", "rx 15 02 2C F2"};
const std::string kVersionRx = "rx 0E 01 0B";
const std::string kMarkerOnRx = "rx 11 ";

// The application on the simulator, with what these tests look at: the stream pairs handed to
// the receive event, the command log's rows, the simulator's log and image.
struct Session : AppOnSim {
  Session(int family, int serial, bool real_boxes = false) : AppOnSim(family, serial, real_boxes) {
    app().link().set_receive_handler([this](std::span<const std::uint8_t> bytes) {
      ++deliveries;
      app().receive_event().on_receive(bytes);
    });
  }
  MainWindow& window() { return w(); }
  bool program_enabled() { return panel()[Ctl::program_button].enabled; }
  QString last_row() {
    const QStringList rows = app().logs().list.all_rows();
    return rows.isEmpty() ? QString() : rows.last();
  }
  int rows() { return int(app().logs().list.all_rows().size()); }
  std::string log() { return sim().log_text(); }
  std::vector<int> image() { return e2e::sim_image(sim()); }
  bool control(const std::string& line) { return e2e::control(sim(), line); }
  CommandContext context() {
    return CommandContext{st(), app().link(), app().command_effects(), app().logs().writer};
  }
  // The Interrogate handler, run to its end.
  bool interrogate() {
    window().handlers().interrogate();
    return program_enabled() && last_row().startsWith(QStringLiteral("Interrogation OK"));
  }
  // A pending edit of the basic rate, to be programmed.
  double edit_rate() {
    st().par.rate_idx += st().par.rate_idx > 5 ? -1 : 1;
    window().update_screen();
    return st().par.rate_idx;
  }

  int deliveries = 0;
};

// Runs `action` once, from inside the event loop, as soon as the simulator has the request
// (`request_rx` in its log) and the application still waits for the reply.
class WhileWaiting {
 public:
  WhileWaiting(Session& s, std::string request_rx, std::function<void()> action)
      : s_(s), rx_(std::move(request_rx)), action_(std::move(action)) {
    before_ = count_of(s_.log(), rx_);
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (done_ || count_of(s_.log(), rx_) <= before_) return;
      done_ = true;
      poll_.stop();
      was_waiting_ = exchange_waiting(s_.st());
      action_();
    });
    poll_.start();
  }
  bool ran_while_waiting() const { return done_ && was_waiting_; }

 private:
  Session& s_;
  std::string rx_;
  std::function<void()> action_;
  QTimer poll_;
  int before_ = 0;
  bool done_ = false;
  bool was_waiting_ = false;
};

// Steps that run from inside whatever event loop is running (a box, a reply wait): each one's
// action runs once its condition holds, in order.
class Script {
 public:
  struct Step {
    std::function<bool()> when;
    std::function<void()> then;
  };
  explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (busy_ || done()) return;
      if (!steps_[next_].when()) return;
      busy_ = true;  // an action may open a nested loop of its own
      const std::size_t k = next_++;
      steps_[k].then();
      busy_ = false;
    });
    poll_.start();
  }
  bool done() const { return next_ >= steps_.size(); }
  int step() const { return int(next_); }

 private:
  std::vector<Step> steps_;
  QTimer poll_;
  std::size_t next_ = 0;
  bool busy_ = false;
};

}  // namespace

class LinkGateSim : public QObject {
  Q_OBJECT

  e2e::DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // While an interrogation or a programming waits about 1.5 s for its reply, each control that
  // would start an exchange of its own is refused: nothing else reaches the interface, the
  // waiting command ends as it would have, and the next command is accepted.
  void controlsUsedWhileAnExchangeWaits_data() {
    QTest::addColumn<bool>("programming");
    QTest::addColumn<QString>("control");
    for (bool programming : {false, true})
      for (const char* control :
           {"gain slider", "marker button", "version menu", "interrogate button", "wand interrogate",
            "wand program"})
        QTest::addRow("%s, %s", programming ? "programming" : "interrogation", control)
            << programming << QString::fromLatin1(control);
  }

  void controlsUsedWhileAnExchangeWaits() {
    QFETCH(bool, programming);
    QFETCH(QString, control);
    Session s(28, 4660);
    QVERIFY(s.started());
    QVERIFY(s.interrogate());
    QCOMPARE(s.st().model_code, 28);

    const std::string before = s.log();
    const int gain_requests = count_of(before, kGainRx[0]) + count_of(before, kGainRx[1]);
    const int version_requests = count_of(before, kVersionRx);
    const int marker_requests = count_of(before, kMarkerOnRx);
    const int interrogations = count_of(before, kInterrogationRx);
    const int programmings = count_of(before, kProgrammingRx);
    const int gain_shown = s.st().ecg_gain;
    const std::vector<int> image_before = s.image();

    // The reply held back while the control comes: as long as the command's own bound allows
    // (2 s for programming, 5 s for an interrogation), so that a loaded machine still gets the
    // control in while the exchange waits.
    QVERIFY(s.control(programming ? "delay 4 1500" : "delay 1 4000"));
    QSlider* slider = s.window().findChild<QSlider*>(QStringLiteral("ecgGain"));
    QVERIFY(slider);
    const int slider_at = slider->value();
    WhileWaiting during(s, programming ? kProgrammingRx : kInterrogationRx, [&] {
      if (control == u"gain slider")
        slider->setValue(slider_at == 2 ? 0 : 2);
      else if (control == u"marker button")
        s.window().action(CommandStates::toolbar(5))->trigger();
      else if (control == u"version menu")
        s.window().action(QStringLiteral("iv"))->trigger();
      else if (control == u"interrogate button")
        s.window().handlers().interrogate();
      else if (control == u"wand interrogate")
        s.sim().command("key interrogate");
      else
        s.sim().command("key program");
    });

    double programmed = 0;
    if (programming) {
      programmed = s.edit_rate();
      s.window().handlers().program();
    } else {
      s.window().handlers().interrogate();
    }
    QVERIFY2(during.ran_while_waiting(), "the control came while the exchange waited");
    QVERIFY(!s.st().command_running);  // the next command is accepted

    // The waiting command ended as it would have.
    QVERIFY(s.box.asked.empty());
    QVERIFY(s.last_row().startsWith(programming ? QStringLiteral("Programming OK")
                                                : QStringLiteral("Interrogation OK")));
    QVERIFY(s.program_enabled());
    QVERIFY(s.app().link().is_open());
    if (programming) {
      QCOMPARE(s.st().pm.rate_idx, programmed);
      QCOMPARE(s.st().params_changed, 0);
      QVERIFY(s.image() != image_before);  // the implant holds the programmed set
    } else {
      QCOMPARE(s.image(), image_before);
    }

    // Nothing else went to the interface while it waited, nor afterwards for the refused
    // control: the wand keys were read with the reply and dropped.
    QVERIFY(s.control(programming ? "delay 4 0" : "delay 1 0"));
    const std::string after = s.log();
    QCOMPARE(count_of(after, kGainRx[0]) + count_of(after, kGainRx[1]), gain_requests);
    QCOMPARE(count_of(after, kVersionRx), version_requests);
    QCOMPARE(count_of(after, kMarkerOnRx), marker_requests);
    QCOMPARE(count_of(after, kInterrogationRx), interrogations + (programming ? 0 : 1));
    QCOMPARE(count_of(after, kProgrammingRx), programmings + (programming ? 1 : 0));
    QCOMPARE(s.st().ecg_gain, gain_shown);
    QCOMPARE(slider->value(), slider_at);
    QVERIFY(!s.st().marker_on);
  }

  // Faulty replies, one command after another on one implant: what the user sees, what the
  // command log says and what the implant holds afterwards. A reply that is not whole is never
  // used; noise or a pause inside a reply does not hide it.
  void replyFaultsEndInKnownStates() {
    Session s(25, 1234);
    QVERIFY(s.started());
    QVERIFY(s.interrogate());

    enum class Cmd { Interrogate, Program, Version, Activity, Statistics, Impedance, Record };
    struct Case {
      const char* name;
      Cmd command;
      const char* fault;
      const char* box;  // the first box shown; "" for none
      const char* row;  // the command log's last row starts so
      bool implant_changed;
    };
    const Case cases[] = {
        // No whole reply identified the implant: the failure goes into no log.
        {"interrogation one byte short", Cmd::Interrogate, "short-reply 1", "Interrogation Error",
         "", false},
        {"interrogation without its image", Cmd::Interrogate, "short-reply 14",
         "Interrogation Error", "", false},
        {"interrogation two bytes long", Cmd::Interrogate, "long-reply 2", "Interrogation Error",
         "", false},
        {"interrogation after noise", Cmd::Interrogate, "noise 11 22 5C", "", "Interrogation OK",
         false},
        {"interrogation split", Cmd::Interrogate, "split-reply 300", "", "Interrogation OK", false},
        {"interrogation after a partial frame", Cmd::Interrogate, "noise 04 13 01 19 04", "",
         "Interrogation OK", false},
        {"programming after noise", Cmd::Program, "noise 07 02 35", "", "Programming OK", true},
        {"programming split", Cmd::Program, "split-reply 300", "", "Programming OK", true},
        // The implant took the set; only its answer was spoiled.
        {"programming damaged", Cmd::Program, "bad-crc",
         "Programming Error\nNo whole answer came back: the pacemaker may hold the new values."
         "\nInterrogate to read what it holds.",
         "Programming outcome unknown", true},
        {"version one byte short", Cmd::Version, "short-reply 1", "Interface Version Error",
         "Interface Version Error", false},
        {"version after noise", Cmd::Version, "noise 33", "Interface Model=3\rVersion=12,Serial No.1234",
         "Model=3\rVersion=12,Serial No.1234:", false},
        {"activity without its value", Cmd::Activity, "short-reply 1", "Activity Read Error", "",
         false},
        {"statistics second frame damaged", Cmd::Statistics, "stat-frame 2 damage",
         "Reading Statistics Error", "Reading Statistics Error", false},
        {"statistics third frame damaged", Cmd::Statistics, "stat-frame 3 damage",
         "Reading Statistics Error", "Reading Statistics Error", false},
        {"statistics second frame left out", Cmd::Statistics, "stat-frame 2 drop",
         "Reading Statistics Error", "Reading Statistics Error", false},
        {"impedance one channel short", Cmd::Impedance, "short-reply 1", "Impedance Error",
         "Impedance Error", false},
        {"record block short", Cmd::Record, "short-reply 3", "Reading Info Error",
         "Reading Info Error", false},
    };
    for (const Case& c : cases) {
      const QByteArray trace = c.name;
      if (!s.program_enabled()) QVERIFY2(s.interrogate(), trace);
      const std::vector<int> image_before = s.image();
      const ParamSet twins_before = s.st().pm;
      const int stat_rows = s.rows();
      s.box.asked.clear();
      s.box.answers = {2, 2, 2};  // Cancel (or OK) to whatever asks
      QVERIFY2(s.control(c.fault), trace);
      double programmed = 0;
      switch (c.command) {
        case Cmd::Interrogate: s.window().handlers().interrogate(); break;
        case Cmd::Program:
          programmed = s.edit_rate();
          s.window().handlers().program();
          break;
        case Cmd::Version: s.window().action(QStringLiteral("iv"))->trigger(); break;
        case Cmd::Activity: s.window().handlers().activity(); break;
        case Cmd::Statistics: {
          CommandContext ctx = s.context();
          QCOMPARE(int(read_statistics(ctx)), int(StatResult::NotDone));
          break;
        }
        case Cmd::Impedance: s.window().handlers().impedance(); break;
        case Cmd::Record: {
          tools::ImplantPatientRecord record{};
          tools::PatientRecordFields fields;
          fields.patient_name = QStringLiteral("unchanged");
          QVERIFY2(!tools::read_implant_record(s.st(), s.app().link(), s.app().tool_effects(),
                                        s.app().logs().writer, record, fields),
                   trace);
          QCOMPARE(fields.patient_name, QStringLiteral("unchanged"));
          break;
        }
      }
      QVERIFY2(!s.st().command_running, trace);
      QVERIFY2(s.app().link().is_open(), trace);
      if (*c.box) {
        QVERIFY2(!s.box.asked.empty(), trace);
        QCOMPARE(QString::fromStdString(s.box.asked[0].text), QString::fromLatin1(c.box));
      } else {
        QVERIFY2(s.box.asked.empty(), trace);
      }
      if (*c.row)
        QVERIFY2(s.last_row().startsWith(QString::fromLatin1(c.row)),
                 trace + " / " + s.last_row().toUtf8());
      else
        QVERIFY2(s.rows() == stat_rows, trace + " / " + s.last_row().toUtf8());
      QVERIFY2((s.image() != image_before) == c.implant_changed, trace);
      if (c.command == Cmd::Program && c.implant_changed && !*c.box) {
        QCOMPARE(s.st().pm.rate_idx, programmed);
      } else if (c.command != Cmd::Program) {
        // Nothing from a reply that failed reached the implant twins.
        if (!QString::fromLatin1(c.row).endsWith(u"OK")) QVERIFY2(s.st().pm == twins_before, trace);
        else QVERIFY2(s.box.asked.empty(), trace);
      }
      if (c.command == Cmd::Statistics)
        QVERIFY2(!s.app().logs().list.all_rows().mid(stat_rows).join(u'|').contains(
                     QStringLiteral("Statistics Read OK")),
                 trace);
      // What the simulator holds now is what the next case starts from.
      s.window().handlers().cancel();
    }
  }

  // The plus family's tools: a one-channel impedance reply to a two-channel request, a clock
  // read without its six fields.
  void plusToolRepliesAreCheckedWhole() {
    Session s(28, 4660);
    QVERIFY(s.started());
    QVERIFY(s.interrogate());
    const double atrial_before = s.st().imp_a_val;
    s.box.answers = {2, 2};
    QVERIFY(s.control("short-reply 1"));
    s.window().handlers().impedance();
    QVERIFY(!s.box.asked.empty());
    QCOMPARE(QString::fromStdString(s.box.asked[0].text), QStringLiteral("Impedance Error"));
    QCOMPARE(s.st().imp_a_val, atrial_before);
    QVERIFY(s.last_row().startsWith(QStringLiteral("Impedance Error")));

    s.box.asked.clear();
    s.box.answers = {2};
    QVERIFY(s.control("short-reply 2"));
    QString clock;
    QCOMPARE(int(tools::read_implant_clock(s.st(), s.app().link(), s.app().tool_effects(),
                                           s.app().logs().writer, clock)),
             int(tools::ClockOutcome::Failed));
    QVERIFY(clock.isEmpty());
    QCOMPARE(QString::fromStdString(s.box.asked.at(0).text), QStringLiteral("Date & Time Read Error"));
    QVERIFY(!s.last_row().contains(QStringLiteral("OK(")));
    // A whole reply afterwards reads the clock.
    s.box.asked.clear();
    QCOMPARE(int(tools::read_implant_clock(s.st(), s.app().link(), s.app().tool_effects(),
                                           s.app().logs().writer, clock)),
             int(tools::ClockOutcome::Done));
    QCOMPARE(clock, QStringLiteral(" 1/ 1/ 26-- 12: 0: 0"));
  }

  // The program's own message box: the wand's keys answer the boxes of the commands they start,
  // and the stream is read while a box is open. A box is a nested event loop, so the steps run
  // from a script inside it.
  void wandKeysAnswerTheBoxesOfTheCommandsTheyStart() {
    Session s(25, 1234, true);
    QVERIFY(s.started());
    MessageBoxWindow& box = s.app().message_box_window();
    auto box_says = [&](const char* text) {
      return box.visible() && box.current()->text_label()->text().startsWith(QLatin1String(text));
    };
    int delivered = 0;
    int interrogations = 0;
    double programmed = 0;
    QString after_interrogation;
    Script script({
        {[] { return true; },
         [&] {
           s.sim().command("wand off");
           s.sim().command("key interrogate");
         }},
        // The interrogation the key started is refused at the wand: its box is open and the
        // stream goes on being read.
        {[&] { return box_says("Please Reposition Wand"); }, [&] { delivered = s.deliveries; }},
        {[&] { return s.deliveries >= delivered + 3 && box_says("Please Reposition Wand"); },
         [&] {
           // The interrogate key presses Retry: the wand is back, the implant is read.
           s.sim().command("wand on");
           s.sim().command("key interrogate");
         }},
        {[&] { return s.program_enabled() && !box.visible() && !s.st().command_running; },
         [&] {
           after_interrogation = s.last_row();
           interrogations = count_of(s.log(), kInterrogationRx);
           // The program key starts a programming whose damaged reply asks Retry or Cancel.
           programmed = s.edit_rate();
           s.sim().command("bad-crc");
           s.sim().command("key program");
         }},
        {[&] { return box_says("Programming Error"); }, [&] { delivered = s.deliveries; }},
        // The same key closes that box unanswered, which ends the command.
        {[&] { return s.deliveries >= delivered + 3 && box_says("Programming Error"); },
         [&] { s.sim().command("key program"); }},
        {[&] { return !box.visible() && !s.st().command_running; }, [] {}},
    });
    QVERIFY2(QTest::qWaitFor([&] { return script.done(); }, kLoadedWaitMs),
             qPrintable(QStringLiteral("stopped before step %1").arg(script.step())));
    QVERIFY(after_interrogation.startsWith(QStringLiteral("Interrogation OK")));
    QCOMPARE(s.st().serial_no, 1234);
    // The implant took the set; its answer was damaged, so its outcome is unknown.
    QVERIFY(s.last_row().startsWith(QStringLiteral("Programming outcome unknown")));
    QCOMPARE(count_of(s.log(), kProgrammingRx), 1);  // Program did not run again
    QCOMPARE(count_of(s.log(), kInterrogationRx), interrogations);
    QCOMPARE(s.st().par.rate_idx, programmed);  // shown, not confirmed: the reply was not read
    QVERIFY(s.st().implant_unconfirmed);
    QVERIFY(!s.program_enabled());  // only Interrogate and Urgent until it is read
  }

  // An error thrown inside a command that a wand key started reaches the box and the log; the
  // link and the next command are not harmed.
  void anErrorInsideAWandKeyCommandIsReported() {
    Session s(25, 1234);
    QVERIFY(s.started());
    auto& screen = s.window().services().family_screen;
    const auto real_screen = screen;
    screen = [](std::string_view) { throw std::runtime_error("screen fault"); };
    s.sim().command("key interrogate");
    QVERIFY(QTest::qWaitFor([&] { return !s.box.asked.empty(); }, kLoadedWaitMs));
    QCOMPARE(QString::fromStdString(s.box.asked[0].text),
             QStringLiteral("Interrogation Error: screen fault"));
    QCOMPARE(s.box.asked[0].icon, std::string("crit"));
    // Nothing read since start-up: the error blames no implant's log.
    QVERIFY(!s.app().logs().list.all_rows().join(u'|').contains(QStringLiteral("screen fault")));
    QVERIFY(!s.st().command_running);
    QVERIFY(!s.program_enabled());
    QVERIFY(s.window().command_button(Ctl::interrogate_button)->isEnabled());
    QVERIFY(s.app().link().is_open());
    QCOMPARE(s.app().link().receive_threshold(), 46);

    screen = real_screen;
    s.box.asked.clear();
    s.sim().command("key interrogate");
    QVERIFY(QTest::qWaitFor([&] { return s.program_enabled(); }, kLoadedWaitMs));
    QVERIFY(s.box.asked.empty());
  }

  // Interrogated while the splash still shows: its closing leaves the implant's commands on.
  void theSplashClosingKeepsTheCommandsOfAnInterrogatedImplant() {
    Session s(28, 4660);
    // The splash closes when the strip's picture first scrolls. The stream is kept from the
    // strip until the implant has been interrogated, so the splash is still up then, however
    // fast the machine; the search and the interrogation read the port themselves.
    bool hold_stream = true;
    s.app().link().set_receive_handler([&](std::span<const std::uint8_t> bytes) {
      ++s.deliveries;
      if (!hold_stream) s.app().receive_event().on_receive(bytes);
    });
    QVERIFY(s.started(false));
    QVERIFY(s.app().splash()->isVisible());
    QVERIFY(s.interrogate());
    QVERIFY(s.app().splash()->isVisible());
    hold_stream = false;
    QVERIFY(QTest::qWaitFor([&] { return !s.app().splash()->isVisible(); }, kLoadedWaitMs));
    QVERIFY(s.program_enabled());
    QVERIFY(s.window().action(CommandStates::toolbar(5))->isEnabled());
  }

  // An implant whose identification byte no family takes: nothing is decoded, only Interrogate
  // stays; the next implant under the wand is read as usual.
  void anImplantNoFamilyTakesThenAKnownOne() {
    Session s(25, 1234);
    QVERIFY(s.started());
    QVERIFY(s.interrogate());
    const ParamSet twins = s.st().pm;
    auto read_rows = [&] {
      return int(s.app().logs().list.all_rows().filter(QStringLiteral("Interrogation OK")).size());
    };
    const int read_before = read_rows();
    QVERIFY(s.control("id-byte 99"));
    s.window().handlers().interrogate();
    QCOMPARE(s.st().model_code, 0);
    QCOMPARE(s.st().model_id, 99);
    QVERIFY(!s.program_enabled());
    QVERIFY(s.window().command_button(Ctl::interrogate_button)->isEnabled());
    QVERIFY(s.st().pm == twins);
    // Nothing was read; the list of the implant before went with it, so nothing of that log
    // stands as this implant's.
    QVERIFY(read_before > 0);
    QCOMPARE(read_rows(), 0);

    QVERIFY(s.control("swap 28 4660"));
    QVERIFY(s.interrogate());
    QCOMPARE(s.st().model_code, 28);
    QCOMPARE(s.st().serial_no, 4660);
  }
};

QTEST_MAIN(LinkGateSim)
#include "qtest_link_gate_sim.moc"
