// Every way a command that may change the implant can end, through the real program against the
// simulated interface, whose own image of the implant is the oracle: the simulator acts on each
// request before it spoils, delays or drops the answer, or closes its device, as a real interface
// does when only the answer is lost. Checked: the boxes shown, the command log, the commands
// offered, and what the window claims against what the implant holds.

#include <QLoggingCategory>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <functional>
#include <map>

#include "app_on_sim.h"
#include "link/exchange_gate.h"
#include "link/implant_requests.h"
#include "link/ui/message_box_window.h"
#include "stats/stat_commands.h"
#include "stats/ui/fstat_window.h"
#include "threshold/ui/threshold_window.h"
#include "tools/implant_clock.h"
#include "tools/implant_record.h"
#include "tools/ui/temp_pacing_window.h"

namespace {

using e2e::AppOnSim;
using e2e::count_of;

const QString kNotConfirmed = QStringLiteral("values not confirmed");
const char kLinkLost[] = "Interface connection lost, please check connection";
// What each command's box says the implant may have done, and the sentence every such box ends
// with.
const std::map<QString, QString> kMayHave = {
    {"program", "No whole answer came back: the pacemaker may hold the new values."},
    {"urgent", "No whole answer came back: the pacemaker may hold the urgent programming values."},
    {"reset", "No whole answer came back: the pacemaker may have been reset."},
    {"stats reset",
     "No whole answer came back: the pacemaker's statistics counters may have been reset."},
    {"clock set", "No whole answer came back: the pacemaker's clock may have been set."},
    {"record write",
     "No whole answer came back: the patient record may have been written into the pacemaker."}};
const char kInterrogateToRead[] = "\nInterrogate to read what it holds.";

// A scripted box that can also act before it answers: the first hook whose text the box's text
// contains runs once (for example a fault injected just before a confirmation goes out).
class HookedBox : public e2e::AnsweringBox {
 public:
  int ask(const MessageRequest& r) override {
    for (auto it = hooks_.begin(); it != hooks_.end(); ++it)
      if (r.text.find(it->first) != std::string::npos) {
        const std::function<void()> hook = it->second;
        hooks_.erase(it);
        hook();
        break;
      }
    return AnsweringBox::ask(r);
  }
  void before(const std::string& text, std::function<void()> hook) {
    hooks_.emplace_back(text, std::move(hook));
  }

 private:
  std::vector<std::pair<std::string, std::function<void()>>> hooks_;
};

struct Session : AppOnSim {
  Session(int family, int serial, bool real_boxes = false) : AppOnSim(family, serial, real_boxes) {
    // Scripted answers, or the window's own boxes, answered as a person would.
    if (!real_boxes) set_message_box(&hooked);
    app().link().set_receive_handler([this](std::span<const std::uint8_t> bytes) {
      ++deliveries;
      app().receive_event().on_receive(bytes);
    });
  }
  QStringList rows() { return app().logs().list.all_rows(); }
  QString last_row() {
    const QStringList r = rows();
    return r.isEmpty() ? QString() : r.last();
  }
  bool program_offered() { return panel()[Ctl::program_button].enabled; }
  bool interrogate_offered() { return panel()[Ctl::interrogate_button].enabled; }
  bool urgent_offered() { return w().view().cmds[CommandStates::toolbar(12)].enabled; }
  bool cancel_offered() { return panel()[Ctl::cancel_button].enabled; }
  bool marked_unconfirmed() { return w().windowTitle().contains(kNotConfirmed); }
  std::vector<int> image() { return e2e::sim_image(sim()); }
  bool control(const std::string& line) { return e2e::control(sim(), line); }
  // A pending edit of the basic rate.
  void edit_rate() {
    st().par.rate_idx += st().par.rate_idx > 5 ? -1 : 1;
    w().update_screen();
  }
  int asked_of(const std::string& part) {
    int n = 0;
    for (const MessageRequest& r : hooked.asked) n += r.text.find(part) != std::string::npos;
    return n;
  }

  HookedBox hooked;
  int deliveries = 0;
};

// Counts the link's waits that ran their whole bound with no answer (the link says so on
// pm.link at info level) while it lives.
class BoundWatch {
 public:
  BoundWatch() {
    count_ = 0;
    QLoggingCategory::setFilterRules(QStringLiteral("pm.link.info=true"));
    previous_ = qInstallMessageHandler(&BoundWatch::take);
  }
  ~BoundWatch() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  BoundWatch(const BoundWatch&) = delete;
  BoundWatch& operator=(const BoundWatch&) = delete;
  int ran_out() const { return count_; }

 private:
  static void take(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("no answer within"))) ++count_;
    if (previous_) previous_(type, context, message);
  }
  static inline int count_ = 0;
  static inline QtMessageHandler previous_ = nullptr;
};

// Once an interrogation has read the implant, the image the window holds as the implant's is
// the simulator's, and the window offers its commands again.
bool window_matches_implant(Session& s) {
  if (!QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs)) return false;
  s.w().handlers().interrogate();
  if (s.st().implant_unconfirmed || !s.program_offered() || s.marked_unconfirmed() ||
      !s.last_row().startsWith(QStringLiteral("Interrogation OK")))
    return false;
  const std::vector<int> image = s.image();
  const int count = interrogation_op(s.st().model_id, 0).count;
  if (count <= 0 || int(image.size()) < count) return false;
  for (int k = 0; k < count; ++k)
    if (s.st().param_buf[std::size_t(19 + k)] != image[std::size_t(k)]) return false;
  return true;
}

}  // namespace

class UnknownOutcome : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // The commands that may change the implant, against the faults that leave their outcome
  // unknown, and the clear refusal that does not.
  void commandsThatMayChangeTheImplant_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fault");    // simulator control line, given before the command
    QTest::addColumn<QString>("box");      // the first box starts so ("" none)
    QTest::addColumn<QString>("row");      // the command log's newest row starts so
    QTest::addColumn<bool>("unknown");     // the outcome is unknown: values not confirmed
    QTest::addColumn<bool>("changed");     // the implant acted on the request
    QTest::addColumn<bool>("link_kept");   // the port stays open

    const QString prog = QStringLiteral("Programming Error\nNo whole answer came back");
    const QString urg = QStringLiteral("Urgent Programming Error\nNo whole answer came back");
    const QString rst = QStringLiteral("Pacemaker Reset Error\nNo whole answer came back");
    QTest::newRow("programming, reply lost") << "program" << "drop-reply" << prog
                                             << "Programming outcome unknown" << true << true << true;
    QTest::newRow("programming, reply damaged") << "program" << "bad-crc" << prog
                                                << "Programming outcome unknown" << true << true << true;
    QTest::newRow("programming, reply long") << "program" << "long-reply 2" << prog
                                             << "Programming outcome unknown" << true << true << true;
    QTest::newRow("programming, reply late") << "program" << "delay 4 2600" << prog
                                             << "Programming outcome unknown" << true << true << true;
    QTest::newRow("programming, port closed") << "program" << "vanish-after 4" << kLinkLost
                                              << "Programming outcome unknown" << true << true << false;
    QTest::newRow("programming, refused") << "program" << "refuse-next 4 77" << "Programming Error"
                                          << "Programming Error" << false << false << true;
    // Urgent first asks which implant is under the wand: its entry goes under the implant named,
    // and an unknown outcome is told as programming's is (the values are not confirmed until a
    // read). With the link gone nothing after the set names its taker: its entry is in no log,
    // owed until a read the clinician confirms.
    // The identification's reply goes out whole; the fault falls on the set's.
    QTest::newRow("urgent, reply lost") << "urgent" << "drop-reply-after 1" << urg
                                        << "Urgent Programming outcome unknown" << true << true << true;
    QTest::newRow("urgent, reply damaged") << "urgent" << "bad-crc-after 1" << urg
                                           << "Urgent Programming outcome unknown" << true << true << true;
    QTest::newRow("urgent, port closed") << "urgent" << "vanish-after 11" << kLinkLost << QString() << true
                                         << true << false;
    QTest::newRow("urgent, refused") << "urgent" << "refuse-next 11 77" << "Urgent Programming Error"
                                     << "Urgent Programming Error" << false << false << true;
    // The reset request changes nothing; the fault meets its confirmation.
    QTest::newRow("reset confirmation, reply lost") << "reset" << "drop-reply" << rst
                                                    << "Pacemaker Reset outcome unknown" << true << true << true;
    QTest::newRow("reset confirmation, reply damaged") << "reset" << "bad-crc" << rst
                                                       << "Pacemaker Reset outcome unknown" << true << true << true;
    QTest::newRow("reset confirmation, reply late") << "reset" << "delay 9 2600" << rst
                                                    << "Pacemaker Reset outcome unknown" << true << true << true;
    QTest::newRow("urgent, reply late") << "urgent" << "delay 11 2600" << urg
                                        << "Urgent Programming outcome unknown" << true << true << true;
    QTest::newRow("reset confirmation, port closed") << "reset" << "vanish-after 9" << kLinkLost
                                                     << "Pacemaker Reset outcome unknown" << true << true << false;
    QTest::newRow("reset confirmation, refused") << "reset" << "refuse-next 9 77" << "Pacemaker Reset Error"
                                                 << "Pacemaker Reset Error" << false << false << true;
  }

  void commandsThatMayChangeTheImplant() {
    QFETCH(QString, command);
    QFETCH(QString, fault);
    QFETCH(QString, box);
    QFETCH(QString, row);
    QFETCH(bool, unknown);
    QFETCH(bool, changed);
    QFETCH(bool, link_kept);

    Session s(25, 1234);
    QVERIFY(s.started());
    QVERIFY(s.interrogate(25, 1234));
    // The implant first holds a programmed set, so that urgent programming and reset (both back
    // to the power-on values) change it.
    s.edit_rate();
    s.program();
    QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running && s.program_offered(); }, kLoadedWaitMs));
    QVERIFY(s.last_row().startsWith(QStringLiteral("Programming OK")));
    const std::vector<int> before = s.image();
    const ParamSet shown_before = s.st().pm;

    s.hooked.asked.clear();
    s.hooked.answers = {2, 2, 2};  // Cancel (or No) to whatever else asks
    if (command == "reset") {
      // Ok to the confirmation question, the fault set just before the confirmation goes out.
      s.hooked.answer("confirm pacemaker reset", {1});
      s.hooked.before("confirm pacemaker reset", [&] { QVERIFY(s.control(fault.toStdString())); });
    } else {
      QVERIFY(s.control(fault.toStdString()));
    }
    if (command == "program") {
      s.edit_rate();
      s.program();
    } else if (command == "urgent") {
      s.toolbar(12);
    } else {
      s.w().handlers().reset();
    }
    QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));

    const QByteArray trace = QTest::currentDataTag();
    QVERIFY2(!s.hooked.asked.empty(), trace);
    // The reset's own question comes first; what follows it is the ending.
    const QStringList texts = [&] {
      QStringList t;
      for (const MessageRequest& r : s.hooked.asked)
        if (r.text.find("confirm pacemaker reset") == std::string::npos)
          t << QString::fromStdString(r.text);
      return t;
    }();
    QVERIFY2(!texts.isEmpty(), trace);
    QVERIFY2(texts.first().startsWith(box), qPrintable(texts.join(" | ")));
    if (unknown && link_kept)
      QVERIFY2(texts.first().endsWith(kMayHave.at(command) + kInterrogateToRead),
               qPrintable(texts.first()));
    // The link gone is said once, and nothing else is said for it.
    QCOMPARE(int(texts.filter(kLinkLost).size()), link_kept ? 0 : 1);
    QVERIFY2(!texts.join("|").contains("Port write failed"), qPrintable(texts.join(" | ")));
    QVERIFY2(!s.rows().join("|").contains("Telemetry Error"), trace);
    // The entry names the command; an unknown outcome is an error entry that says so.
    if (row.isEmpty())
      QVERIFY2(!s.rows().join("|").contains("outcome unknown"), qPrintable(s.rows().join(" | ")));
    else
      QVERIFY2(s.rows().join("|").contains(row), qPrintable(s.rows().join(" | ")));
    QCOMPARE(s.app().link().is_open(), link_kept);

    // What the implant holds, and what the window claims about it.
    QCOMPARE(s.image() != before, changed);
    QCOMPARE(s.st().implant_unconfirmed, unknown);
    QCOMPARE(s.marked_unconfirmed(), unknown);
    if (unknown) {
      // Nothing more is offered than reading the implant or making it safe.
      QVERIFY(!s.program_offered());
      QVERIFY(!s.cancel_offered());
      QVERIFY(s.urgent_offered());
      QVERIFY(s.interrogate_offered());
      QVERIFY(!s.w().view().cmds[CommandStates::toolbar(6)].enabled);  // statistics
      // Cancel does not put back the values read before as the implant's.
      const ParamSet shown = s.st().par;
      s.w().handlers().cancel();
      QVERIFY(s.st().par == shown);
    } else if (changed) {
      // Read after the box: the window shows what the implant now holds.
      QVERIFY(s.program_offered());
      QVERIFY2(window_matches_implant(s), trace);
    } else {
      QVERIFY(s.program_offered());
      QVERIFY(s.st().pm == shown_before);  // a refusal leaves the implant's values as they were
    }

    // Reading the implant again makes its values the window's, also after a late answer that
    // lands in the interrogation's wait.
    if (!link_kept) {
      QVERIFY(s.control("vanish-after 255"));  // nothing pending any more
      return;  // the device has gone; what was logged and shown is what counts here
    }
    QVERIFY(s.control("delay 4 0"));
    QVERIFY2(window_matches_implant(s), trace);
    QVERIFY(!s.marked_unconfirmed());
  }

  // The commands that only read, against the faults that spoil their answer: the failure is
  // named in a box and in an error entry (a failed interrogation's in none: no reply identified
  // the implant), nothing from the spoiled answer is shown as the
  // implant's, and the implant holds what it held. A late answer lands in the wait of the
  // interrogation that follows and is not taken for its answer.
  void readsLeaveTheImplantAsItWas_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("box");       // the first box is this text
    QTest::addColumn<QString>("row");       // the command log's newest row starts so ("": none added)
    QTest::addColumn<bool>("program");      // Program is offered afterwards
    const QString tel = QStringLiteral("Telemetry Error");
    const QString ie = QStringLiteral("Interrogation Error");
    // A failed read identified no implant (the wand may be over another): no entry blames one.
    const QString none;
    QTest::newRow("interrogation, reply lost") << 25 << "interrogate" << "drop-reply" << tel << none << false;
    QTest::newRow("interrogation, reply damaged") << 25 << "interrogate" << "bad-crc" << ie << none << false;
    QTest::newRow("interrogation, reply short") << 25 << "interrogate" << "short-reply 1" << ie << none << false;
    QTest::newRow("interrogation, reply long") << 28 << "interrogate" << "long-reply 2" << ie << none << false;
    QTest::newRow("interrogation, reply late") << 25 << "interrogate" << "delay 1 5400" << tel << none << false;
    const QString ver = QStringLiteral("Interface Version Error");
    QTest::newRow("version query, reply lost") << 25 << "version" << "drop-reply" << ver << ver << true;
    QTest::newRow("version query, reply damaged") << 25 << "version" << "bad-crc" << ver << ver << true;
    const QString st = QStringLiteral("Reading Statistics Error");
    QTest::newRow("statistics read, frame damaged") << 25 << "statistics" << "stat-frame 1 damage" << st << st << true;
    QTest::newRow("statistics read, reply short") << 25 << "statistics" << "short-reply 1" << st << st << true;
    QTest::newRow("statistics read, reply lost") << 25 << "statistics" << "drop-reply" << st << st << true;
    QTest::newRow("statistics read, reply late") << 25 << "statistics" << "delay 7 2600" << st << st << true;
    const QString imp = QStringLiteral("Impedance Error");
    QTest::newRow("impedance, reply lost") << 28 << "impedance" << "drop-reply" << imp << imp << true;
    QTest::newRow("impedance, reply short") << 28 << "impedance" << "short-reply 1" << imp << imp << true;
    QTest::newRow("impedance, reply damaged") << 28 << "impedance" << "bad-crc" << imp << imp << true;
    QTest::newRow("impedance, reply late") << 28 << "impedance" << "delay 100 2600" << imp << imp << true;
    const QString clk = QStringLiteral("Date & Time Read Error");
    QTest::newRow("clock read, reply lost") << 28 << "clock read" << "drop-reply" << clk << clk << true;
    QTest::newRow("clock read, reply damaged") << 28 << "clock read" << "bad-crc" << clk << clk << true;
    QTest::newRow("clock read, reply short") << 28 << "clock read" << "short-reply 2" << clk << clk << true;
    QTest::newRow("clock read, reply long") << 28 << "clock read" << "long-reply 1" << clk << clk << true;
    // A failed record read offers only Interrogate until the implant is read again.
    const QString rec = QStringLiteral("Reading Info Error");
    QTest::newRow("record read, reply short") << 25 << "record read" << "short-reply 3" << rec << rec << false;
    QTest::newRow("record read, reply lost") << 25 << "record read" << "drop-reply" << rec << rec << false;
    QTest::newRow("record read, reply damaged") << 25 << "record read" << "bad-crc" << rec << rec << false;
  }
  void readsLeaveTheImplantAsItWas() {
    QFETCH(int, family);
    QFETCH(QString, command);
    QFETCH(QString, fault);
    QFETCH(QString, box);
    QFETCH(QString, row);
    QFETCH(bool, program);
    const int serial = family == 28 ? 4660 : 1234;
    Session s(family, serial);
    QVERIFY(s.started());
    QVERIFY(s.interrogate(family, serial));
    const std::vector<int> before = s.image();
    const ParamSet twins_before = s.st().pm;
    const int rows_before = int(s.rows().size());
    s.hooked.asked.clear();
    s.hooked.answers = {2, 2, 2};  // Cancel to whatever asks
    QVERIFY(s.control(fault.toStdString()));
    if (command == "interrogate") {
      s.w().handlers().interrogate();
    } else if (command == "version") {
      s.w().handlers().interface_version();
    } else if (command == "statistics") {
      // The statistics window's Read, as the clinician clicks it.
      QVERIFY(s.toolbar(6));
      QVERIFY(QTest::qWaitFor([&] { return s.app().stats_window_open(); }, kLoadedWaitMs));
      auto* stats = qobject_cast<FstatWindow*>(s.app().stats_window());
      QVERIFY(stats);
      stats->read();
    } else if (command == "impedance") {
      s.w().handlers().impedance();
    } else if (command == "clock read") {
      QString clock;
      QCOMPARE(int(tools::read_implant_clock(s.st(), s.app().link(), s.app().tool_effects(),
                                             s.app().logs().writer, clock)),
               int(tools::ClockOutcome::Failed));
      QVERIFY(clock.isEmpty());
    } else {
      tools::ImplantPatientRecord record{};
      tools::PatientRecordFields fields;
      fields.patient_name = QStringLiteral("unchanged");
      QVERIFY(!tools::read_implant_record(s.st(), s.app().link(), s.app().tool_effects(),
                                          s.app().logs().writer, record, fields));
      QCOMPARE(fields.patient_name, QStringLiteral("unchanged"));
    }
    QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));

    QStringList texts;
    for (const MessageRequest& r : s.hooked.asked) texts << QString::fromStdString(r.text);
    QVERIFY2(!texts.isEmpty() && texts.first() == box, qPrintable(texts.join(" | ")));
    QVERIFY2(!texts.join("|").contains("Port write failed"), qPrintable(texts.join(" | ")));
    // One error entry names the failure (none for a failed read); none claims a read.
    const QStringList added = s.rows().mid(rows_before);
    if (row.isEmpty())
      QVERIFY2(added.isEmpty(), qPrintable(added.join(" | ")));
    else
      QVERIFY2(added.size() == 1 && added.first().startsWith(row), qPrintable(added.join(" | ")));
    QVERIFY(s.app().link().is_open());
    QVERIFY(!s.st().implant_unconfirmed);
    QVERIFY(!s.marked_unconfirmed());
    QVERIFY(s.st().pm == twins_before);
    QCOMPARE(s.image(), before);
    QCOMPARE(s.program_offered(), program);
    QVERIFY(s.interrogate_offered());
    // The interrogation that follows reads the implant whole, a late answer in its wait or not.
    if (fault.startsWith("delay "))
      QVERIFY(s.control(fault.section(' ', 0, 1).toStdString() + " 0"));
    QVERIFY(window_matches_implant(s));
  }

  // Read-only commands when the port goes away: one link-lost box, no entry blaming the implant,
  // no internal text.
  void portClosingDuringAReadIsTheLostLink_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fault");
    QTest::newRow("interrogation") << "interrogate" << "vanish-after 1";
    QTest::newRow("activity") << "activity" << "vanish-after 101";
    QTest::newRow("statistics read") << "statistics" << "vanish-after 7";
    QTest::newRow("impedance") << "impedance" << "vanish-after 100";
    QTest::newRow("version query") << "version" << "vanish-after 14";
  }
  void portClosingDuringAReadIsTheLostLink() {
    QFETCH(QString, command);
    QFETCH(QString, fault);
    Session s(25, 1234);
    QVERIFY(s.started());
    QVERIFY(s.interrogate(25, 1234));
    const int rows = int(s.rows().size());
    s.hooked.asked.clear();
    s.hooked.answers = {2, 2};
    QVERIFY(s.control(fault.toStdString()));
    const BoundWatch waits;
    if (command == "interrogate") {
      s.w().handlers().interrogate();
    } else if (command == "activity") {
      s.w().handlers().activity();
    } else if (command == "statistics") {
      CommandContext ctx{s.st(), s.app().link(), s.app().command_effects(), s.app().logs().writer};
      read_statistics(ctx);
    } else if (command == "impedance") {
      s.w().handlers().impedance();
    } else {
      s.w().handlers().interface_version();
    }
    QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));
    // The wait ended with the port, not at its bound.
    QCOMPARE(waits.ran_out(), 0);
    QCOMPARE(int(s.hooked.asked.size()), 1);
    QCOMPARE(s.hooked.asked[0].text, std::string(kLinkLost));
    QCOMPARE(int(s.rows().size()), rows);
    QVERIFY(!s.app().link().is_open());
    QVERIFY(s.interrogate_offered());
    QVERIFY(!s.program_offered());
  }

  // A confirmation that erases or resets what the implant holds is answered by a click only: the
  // wand's interrogate key and Enter leave it open or answer No, while the stream runs on for
  // seconds; a click on its first button confirms it.
  void confirmationsAreAnsweredByAClickOnly_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("request");  // the confirmed request in the simulator's log
    QTest::newRow("pacemaker reset") << "reset" << "Press OK to confirm pacemaker reset"
                                     << "rx 09 1C";
    QTest::newRow("statistics reset") << "statistics reset"
                                      << "Please confirm to reset internal counters!!" << "rx 08 ";
  }
  void confirmationsAreAnsweredByAClickOnly() {
    QFETCH(QString, command);
    QFETCH(QString, question);
    QFETCH(QString, request);
    Session s(25, 1234, true);
    QVERIFY(s.started());
    QVERIFY(s.interrogate(25, 1234));
    MessageBoxWindow& box = s.app().message_box_window();
    auto asking = [&] {
      return box.visible() && box.current()->text_label()->text() == question;
    };
    const int sent_before = count_of(s.sim().log_text(), request.toStdString());
    int delivered = 0;
    bool default_is_safe = false;
    bool after_key = false;
    bool after_enter_answer = false;
    int step = 0;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      switch (step) {
        case 0:
          if (!asking()) return;
          default_is_safe = box.current()->second_button()->isDefault() &&
                            !box.current()->first_button()->isDefault();
          delivered = s.deliveries;
          s.sim().command("key interrogate");
          step = 1;
          return;
        case 1:
          // Seconds later the box is still open and the stream has gone on being read.
          if (s.deliveries < delivered + 30) return;
          after_key = asking() && s.app().link().is_open();
          QTest::keyClick(box.current(), Qt::Key_Return);
          step = 2;
          return;
        case 2:
          if (box.visible()) return;
          after_enter_answer = true;
          step = 3;
          return;
        default:
          return;
      }
    });
    driver.start();
    if (command == "reset") {
      s.w().handlers().reset();
    } else {
      CommandContext ctx{s.st(), s.app().link(), s.app().command_effects(), s.app().logs().writer};
      reset_statistics(ctx);
    }
    QVERIFY(QTest::qWaitFor([&] { return step == 3 && !s.st().command_running; }, kLoadedWaitMs));
    QVERIFY(default_is_safe);
    QVERIFY(after_key);
    QVERIFY(after_enter_answer);
    QCOMPARE(count_of(s.sim().log_text(), request.toStdString()), sent_before);

    // A click on the first button confirms.
    step = 10;
    QTimer clicker;
    clicker.setInterval(20);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
      if (asking()) {
        QTest::mouseClick(box.current()->first_button(), Qt::LeftButton);
      } else if (box.visible()) {
        // The result box that follows ("pacemaker reset OK" needs none; any other is closed).
        QTest::mouseClick(box.current()->first_button(), Qt::LeftButton);
      }
    });
    clicker.start();
    if (command == "reset") {
      s.w().handlers().reset();
    } else {
      CommandContext ctx{s.st(), s.app().link(), s.app().command_effects(), s.app().logs().writer};
      reset_statistics(ctx);
    }
    QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));
    clicker.stop();
    QVERIFY(count_of(s.sim().log_text(), request.toStdString()) > sent_before);
  }

  // The tools and the statistics reset: the same rule, each with its own box and entry.
  void toolsThatMayChangeTheImplant_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("unknown");
    QTest::addColumn<bool>("link_kept");
    const QString more = QStringLiteral("\nNo whole answer came back");
    QTest::newRow("statistics reset, reply lost") << "stats reset" << "drop-reply"
        << "Statistics Reset Error" + more << "Statistics Reset outcome unknown" << true << true;
    QTest::newRow("statistics reset, reply damaged") << "stats reset" << "bad-crc"
        << "Statistics Reset Error" + more << "Statistics Reset outcome unknown" << true << true;
    QTest::newRow("statistics reset, port closed") << "stats reset" << "vanish-after 8"
        << kLinkLost << "Statistics Reset outcome unknown" << true << false;
    QTest::newRow("clock set, reply lost") << "clock set" << "drop-reply"
        << "Setting Date and Time Error" + more << "Date & Time Set outcome unknown" << true << true;
    QTest::newRow("clock set, reply long") << "clock set" << "long-reply 1"
        << "Setting Date and Time Error" + more << "Date & Time Set outcome unknown" << true << true;
    QTest::newRow("clock set, reply damaged") << "clock set" << "bad-crc"
        << "Setting Date and Time Error" + more << "Date & Time Set outcome unknown" << true << true;
    QTest::newRow("clock set, reply late") << "clock set" << "delay 97 2600"
        << "Setting Date and Time Error" + more << "Date & Time Set outcome unknown" << true << true;
    QTest::newRow("clock set, port closed") << "clock set" << "vanish-after 97" << kLinkLost
        << "Date & Time Set outcome unknown" << true << false;
    // A refusal is an error entry, flagged as one, and leaves the implant as it was.
    QTest::newRow("clock set, refused") << "clock set" << "refuse-next 97 77"
        << "Setting Date and Time Error" << "Setting Date and Time Error" << false << true;
    QTest::newRow("record write, reply damaged") << "record write" << "bad-crc"
        << "Writing Info Error" + more << "Writing Info outcome unknown" << true << true;
    QTest::newRow("record write, reply lost") << "record write" << "drop-reply"
        << "Writing Info Error" + more << "Writing Info outcome unknown" << true << true;
    QTest::newRow("record write, reply late") << "record write" << "delay 4 2600"
        << "Writing Info Error" + more << "Writing Info outcome unknown" << true << true;
    QTest::newRow("statistics reset, reply late") << "stats reset" << "delay 8 2600"
        << "Statistics Reset Error" + more << "Statistics Reset outcome unknown" << true << true;
    QTest::newRow("record write, port closed") << "record write" << "vanish-after 4"
        << kLinkLost << "Writing Info outcome unknown" << true << false;
    QTest::newRow("record write, refused") << "record write" << "refuse-next 4 77"
        << "Writing Info Error" << "Writing Info Error" << false << true;
  }
  void toolsThatMayChangeTheImplant() {
    QFETCH(QString, command);
    QFETCH(QString, fault);
    QFETCH(QString, box);
    QFETCH(QString, row);
    QFETCH(bool, unknown);
    QFETCH(bool, link_kept);
    Session s(28, 4660);
    QVERIFY(s.started());
    QVERIFY(s.interrogate(28, 4660));
    s.hooked.asked.clear();
    s.hooked.answer("confirm to reset internal counters", {1});
    s.hooked.answers = {2, 2, 2};
    QVERIFY(s.control(fault.toStdString()));
    if (command == "stats reset") {
      CommandContext ctx{s.st(), s.app().link(), s.app().command_effects(), s.app().logs().writer};
      reset_statistics(ctx);
    } else if (command == "clock set") {
      tools::set_implant_clock(s.st(), s.app().link(), s.app().tool_effects(), s.app().logs().writer,
                               [] { return QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)); });
    } else {
      tools::PatientRecordFields fields;
      fields.patient_name = QStringLiteral("Ann");
      fields.age = QStringLiteral("62");
      fields.implant_date = QStringLiteral("5/3/24");
      tools::write_implant_record(s.st(), s.app().link(), s.app().tool_effects(),
                                  s.app().logs().writer, fields);
    }
    QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));
    QStringList texts;
    for (const MessageRequest& r : s.hooked.asked)
      if (r.text.find("confirm to reset") == std::string::npos) texts << QString::fromStdString(r.text);
    QVERIFY2(!texts.isEmpty() && texts.first().startsWith(box), qPrintable(texts.join(" | ")));
    // The box names what the implant may have done, in the command's own words.
    if (unknown && link_kept)
      QVERIFY2(texts.first().endsWith(kMayHave.at(command) + kInterrogateToRead),
               qPrintable(texts.first()));
    QCOMPARE(int(texts.filter(kLinkLost).size()), link_kept ? 0 : 1);
    // Every failure is an error entry that names it.
    const QStringList rows = s.rows();
    QVERIFY2(rows.join("|").contains(row), qPrintable(rows.join(" | ")));
    QCOMPARE(s.st().implant_unconfirmed, unknown);
    QCOMPARE(s.marked_unconfirmed(), unknown);
    QCOMPARE(s.program_offered(), !unknown && link_kept);
    QCOMPARE(s.app().link().is_open(), link_kept);
    if (unknown && link_kept) {
      QVERIFY(s.urgent_offered());
      QVERIFY(window_matches_implant(s));
    }
  }

  // The test modes: a threshold step and temporary pacing's start and end, against the faults
  // that leave the implant's state unknown. The interface acts on each request before its answer
  // is spoiled, so the implant may be on test values or pacing: the user is told so, the window
  // claims nothing it has not read back, and the way out (End, Cancel, Interrogate) stays open.
  void testModesAgainstReplyFaults_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("boxes");  // the boxes shown, in turn, each starts so
    QTest::addColumn<QString>("row");        // an entry of this text was added
    QTest::addColumn<bool>("unknown");       // the window marks its values as not confirmed
    QTest::addColumn<bool>("link_kept");
    const QString thr = QStringLiteral("Threshold Error\nNo whole answer came back");
    const QString thr_row = QStringLiteral("Threshold Test outcome unknown");
    QTest::newRow("threshold step, reply lost") << "threshold step" << "drop-reply"
        << QStringList{thr} << thr_row << true << true;
    QTest::newRow("threshold step, reply damaged") << "threshold step" << "bad-crc"
        << QStringList{thr} << thr_row << true << true;
    QTest::newRow("threshold step, port closed") << "threshold step" << "vanish-after 27"
        << QStringList{QStringLiteral("The threshold test could not be ended"), kLinkLost} << thr_row
        << true << false;
    // The end's lost reply: aLostTestEndLeavesTheWayToEndItOpen below.
    QTest::newRow("threshold end, reply damaged") << "threshold end" << "bad-crc"
        << QStringList{thr, QStringLiteral("The threshold test could not be ended")} << thr_row
        << true << true;
    QTest::newRow("threshold end, port closed") << "threshold end" << "vanish-after 6"
        << QStringList{QStringLiteral("The threshold test could not be ended"), kLinkLost} << thr_row
        << true << false;
    const QString tmp = QStringLiteral("Temporary programming Error");
    const QString kept = QStringLiteral("Temporary pacing could not be ended");
    const QString tmp_row = QStringLiteral("Temporary Pacing outcome unknown");
    // The stream shows the pacing the start began: it is known, and Cancel ends it.
    const QString tmp_end = QStringLiteral("Temporary Programming End");
    QTest::newRow("pacing start, reply lost") << "pacing start" << "drop-reply"
        << QStringList{} << tmp_end << false << true;
    QTest::newRow("pacing start, reply damaged") << "pacing start" << "bad-crc"
        << QStringList{} << tmp_end << false << true;
    QTest::newRow("pacing start, port closed") << "pacing start" << "vanish-after 25"
        << QStringList{kept, kLinkLost} << tmp_row << true << false;
    QTest::newRow("pacing end, reply lost") << "pacing end" << "drop-reply"
        << QStringList{tmp, kept} << tmp_row << true << true;
    QTest::newRow("pacing end, reply damaged") << "pacing end" << "bad-crc"
        << QStringList{tmp, kept} << tmp_row << true << true;
    QTest::newRow("pacing end, port closed") << "pacing end" << "vanish-after 26"
        << QStringList{kept, kLinkLost} << tmp_row << true << false;
  }
  void testModesAgainstReplyFaults() {
    QFETCH(QString, command);
    QFETCH(QString, fault);
    QFETCH(QStringList, boxes);
    QFETCH(QString, row);
    QFETCH(bool, unknown);
    QFETCH(bool, link_kept);
    Session s(25, 1234);
    QVERIFY(s.started());
    QVERIFY(s.interrogate(25, 1234));
    const std::vector<int> programmed = s.image();
    const int rows_before = int(s.rows().size());
    s.hooked.answer("save parameters", {2});
    s.hooked.answers = {2, 2, 2, 2};
    auto said = [&] {
      QStringList t;
      for (const MessageRequest& r : s.hooked.asked)
        if (r.text.find("save parameters") == std::string::npos) t << QString::fromStdString(r.text);
      return t;
    };

    if (command == "threshold step") {
      QVERIFY(s.toolbar(9));
      ThresholdWindow* t = s.app().threshold_window();
      QVERIFY(t);
      QVERIFY(s.control(fault.toStdString()));
      t->push(ThrCtl::start_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));
      // The interface took the first step: the implant runs the test.
      QVERIFY(e2e::in_threshold_test(s.sim()));
    } else if (command == "threshold end") {
      QVERIFY(s.toolbar(9));
      ThresholdWindow* t = s.app().threshold_window();
      QVERIFY(t);
      t->push(ThrCtl::start_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));
      QVERIFY(e2e::in_threshold_test(s.sim()));
      QVERIFY(s.hooked.asked.empty());
      // A reply fault falls on the end's own reply, after the implant under the wand was named.
      const bool reply_fault = fault == u"bad-crc" || fault == u"drop-reply";
      QVERIFY(reply_fault ? e2e::fault_on_next_step(s.sim(), fault.toStdString(), true)
                          : s.control(fault.toStdString()));
      t->push(ThrCtl::end_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));
      // The interface took the end; only its answer was spoiled.
      QVERIFY(!e2e::in_threshold_test(s.sim()));
    } else {
      QVERIFY(s.toolbar(8));
      TempPacingWindow* t = s.app().temp_pacing_window();
      QVERIFY(t);
      auto pacing_shown = [&] {
        return t->end_pacing_button->text() == "Cancel" && t->end_pacing_button->isEnabled();
      };
      // The clinician's clicks while the start runs: the fault and Cancel once pacing shows.
      bool cancelled = false;
      QTimer clicks;
      clicks.setInterval(20);
      QObject::connect(&clicks, &QTimer::timeout, [&] {
        if (cancelled || !pacing_shown()) return;
        cancelled = true;
        if (command == "pacing end") s.sim().command(fault.toStdString());
        t->end_pacing_button->click();
      });
      clicks.start();
      if (command == "pacing start") QVERIFY(s.control(fault.toStdString()));
      t->start_pacing_button->click();
      QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));
      clicks.stop();
    }
    const QStringList texts = said();
    QVERIFY2(texts.size() == boxes.size(), qPrintable(texts.join(" | ")));
    for (int i = 0; i < boxes.size(); ++i)
      QVERIFY2(texts[i].startsWith(boxes[i]), qPrintable(texts.join(" | ")));
    if (unknown && link_kept) QVERIFY2(texts.join("|").contains("may"), qPrintable(texts.join(" | ")));
    const QStringList added = s.rows().mid(rows_before);
    if (!row.isEmpty()) QVERIFY2(added.join("|").contains(row), qPrintable(added.join(" | ")));
    QVERIFY2(!added.join("|").contains("Telemetry Error"), qPrintable(added.join(" | ")));
    QCOMPARE(s.app().link().is_open(), link_kept);
    QCOMPARE(s.st().implant_unconfirmed, unknown);
    QCOMPARE(s.marked_unconfirmed(), unknown);
    if (unknown) {
      QVERIFY(!s.program_offered());
      QVERIFY(s.urgent_offered());
      QVERIFY(s.interrogate_offered());
    }
    if (!link_kept) {
      QVERIFY(s.control("vanish-after 255"));
      return;
    }
    // The way out the message names is offered and works: the implant is back on its programmed
    // values, and the window reads them.
    if (command.startsWith("threshold")) {
      QVERIFY(s.w().view().cmds[CommandStates::toolbar(9)].enabled);
      ThresholdWindow* t = s.app().threshold_window();
      if (!t) {
        QVERIFY(s.toolbar(9));
        t = s.app().threshold_window();
      }
      QVERIFY(t);
      t->push(ThrCtl::end_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !s.app().threshold_window() && !s.st().command_running; },
                              kLoadedWaitMs));
      QVERIFY(!e2e::in_threshold_test(s.sim()));
    }
    QVERIFY(!e2e::temp_pacing(s.sim()));
    QCOMPARE(s.image(), programmed);
    QVERIFY(window_matches_implant(s));
  }

  // The end of a threshold test whose answer is lost: the implant may still be on test values.
  // The message says to open the test and press End; the window offers exactly that, and the
  // end accepted there confirms the values again.
  void aLostTestEndLeavesTheWayToEndItOpen() {
    Session s(25, 1234);
    QVERIFY(s.started());
    QVERIFY(s.interrogate(25, 1234));
    const std::vector<int> programmed = s.image();
    s.hooked.answer("save parameters", {2});
    s.hooked.answers = {2, 2, 2};
    s.toolbar(9);
    ThresholdWindow* t = s.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::start_button)->click();
    QVERIFY(e2e::in_threshold_test(s.sim()));
    QVERIFY(e2e::fault_on_next_step(s.sim(), "drop-reply", true));
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !s.app().threshold_window() && !s.st().command_running; },
                            kLoadedWaitMs));
    QVERIFY(s.last_row().startsWith("Threshold Test outcome unknown"));
    QCOMPARE(s.asked_of("Threshold Error\nNo whole answer came back"), 1);
    QCOMPARE(s.asked_of("open the threshold test and press End"), 1);
    QVERIFY(s.st().implant_unconfirmed);
    QVERIFY(!s.program_offered());
    // The message names the threshold test's End: the window offers the test.
    QVERIFY(s.w().view().cmds[CommandStates::toolbar(9)].enabled);
    // The interface took the end; only its answer was lost, so the program cannot know that.
    QVERIFY(!e2e::in_threshold_test(s.sim()));
    QVERIFY(s.st().thr_end_outstanding);
    s.toolbar(9);
    t = s.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !s.app().threshold_window() && !s.st().command_running; },
                            kLoadedWaitMs));
    QVERIFY(!e2e::in_threshold_test(s.sim()));
    QCOMPARE(s.image(), programmed);
    QVERIFY(!s.st().implant_unconfirmed);
    QVERIFY(!s.marked_unconfirmed());
    QVERIFY(s.program_offered());
  }

  // A lost answer to the marker or gain switch: the controls show what the program holds and the
  // user is told the interface may differ.
  void interfaceControlsShowWhatWasConfirmed() {
    Session s(25, 1234);
    QVERIFY(s.started());
    QVERIFY(s.interrogate(25, 1234));
    s.hooked.asked.clear();
    s.hooked.answers = {2, 2};
    QVERIFY(s.control("drop-reply"));
    s.toolbar(5);  // Marker on
    QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));
    QVERIFY(!s.st().marker_on);
    QVERIFY(!s.w().view().cmds[CommandStates::toolbar(5)].pressed);
    QVERIFY(!s.w().action(CommandStates::toolbar(5))->isChecked());
    QCOMPARE(s.asked_of("Marker Mode Error\nNo whole answer came back: the interface may"), 1);
    QVERIFY(s.last_row().startsWith("Marker Mode Error"));

    auto* slider = s.w().findChild<QSlider*>(QStringLiteral("ecgGain"));
    QVERIFY(slider);
    const int gain = s.st().ecg_gain;
    const int at = slider->value();
    const int to = at < slider->maximum() ? at + 1 : at - 1;
    s.hooked.asked.clear();
    QVERIFY(s.control("drop-reply"));
    slider->setValue(to);
    QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running && !s.hooked.asked.empty(); }, kLoadedWaitMs));
    QVERIFY(s.hooked.asked[0].text.rfind("ECG Gain Error\nNo whole answer came back", 0) == 0);
    QVERIFY(s.last_row().startsWith("ECG Gain Error"));
    // Label, slider and program agree on the gain last confirmed.
    QCOMPARE(s.st().ecg_gain, gain);
    QCOMPARE(slider->value(), at);
    QCOMPARE(s.st().gain_slider_pos, at);
  }

  // The marker and gain switches against the faults that spoil their answer: the control shows
  // the state last confirmed, the box says the interface may differ, an error entry names it,
  // and the next switch gets through.
  void interfaceControlsAgainstReplyFaults_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("fault");
    QTest::newRow("marker toggle, reply damaged") << "marker" << "bad-crc";
    QTest::newRow("marker toggle, reply late") << "marker" << "delay 17 2600";
    QTest::newRow("gain step, reply damaged") << "gain" << "bad-crc";
    QTest::newRow("gain step, reply short") << "gain" << "short-reply 1";
    QTest::newRow("gain step, reply long") << "gain" << "long-reply 1";
  }
  void interfaceControlsAgainstReplyFaults() {
    QFETCH(QString, control);
    QFETCH(QString, fault);
    Session s(25, 1234);
    QVERIFY(s.started());
    QVERIFY(s.interrogate(25, 1234));
    auto* slider = s.w().findChild<QSlider*>(QStringLiteral("ecgGain"));
    QVERIFY(slider);
    const int gain = s.st().ecg_gain;
    const int at = slider->value();
    const int to = at < slider->maximum() ? at + 1 : at - 1;
    const int rows_before = int(s.rows().size());
    s.hooked.asked.clear();
    s.hooked.answers = {2, 2};
    QVERIFY(s.control(fault.toStdString()));
    if (control == "marker") s.toolbar(5);
    else slider->setValue(to);
    QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running && !s.hooked.asked.empty(); }, kLoadedWaitMs));
    const QString error = control == "marker" ? QStringLiteral("Marker Mode Error")
                                              : QStringLiteral("ECG Gain Error");
    const QString said = QString::fromStdString(s.hooked.asked[0].text);
    QVERIFY2(said.startsWith(error + "\nNo whole answer came back: the interface may"), qPrintable(said));
    const QStringList added = s.rows().mid(rows_before);
    QVERIFY2(added.size() == 1 && added.first().startsWith(error), qPrintable(added.join(" | ")));
    // The controls show what the program holds, not what was asked for.
    QVERIFY(!s.st().marker_on);
    QVERIFY(!s.w().view().cmds[CommandStates::toolbar(5)].pressed);
    QVERIFY(!s.w().action(CommandStates::toolbar(5))->isChecked());
    QCOMPARE(s.st().ecg_gain, gain);
    QCOMPARE(slider->value(), at);
    QCOMPARE(s.st().gain_slider_pos, at);
    // The implant is untouched and the window still offers its commands.
    QVERIFY(!s.st().implant_unconfirmed);
    QVERIFY(s.program_offered());
    if (fault.startsWith("delay "))
      QVERIFY(s.control(fault.section(' ', 0, 1).toStdString() + " 0"));
    // A switch after the fault is answered and shown.
    s.hooked.asked.clear();
    QVERIFY(s.marker(true));
    QVERIFY(s.w().view().cmds[CommandStates::toolbar(5)].pressed);
    QVERIFY2(s.hooked.asked.empty(), qPrintable(QString::fromStdString(s.hooked.asked[0].text)));
    QVERIFY(s.marker(false));
    QVERIFY(!s.w().view().cmds[CommandStates::toolbar(5)].pressed);
    QVERIFY(window_matches_implant(s));
  }

  // The automatic threshold test's result box is left open for seconds: the stream goes on being
  // read, drawn and watched, and the link stays up.
  void aResultBoxLeftOpenKeepsTheLink() {
    Session s(25, 1234, true);
    QVERIFY(s.started());
    QVERIFY(s.interrogate(25, 1234));
    QVERIFY(s.control("rate 150"));
    QVERIFY(s.control("threshold-sensed-from 3"));
    s.toolbar(9);
    ThresholdWindow* t = s.app().threshold_window();
    QVERIFY(t);
    t->option(ThrOption::Sensitivity)->click();
    QVERIFY(t->automatic()->isVisible());
    t->automatic()->click();
    MessageBoxWindow& box = s.app().message_box_window();
    auto found_open = [&] {
      return box.visible() && box.current()->text_label()->text().startsWith("Threshold Found(");
    };
    int delivered = -1;
    bool kept = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      if (!found_open()) {
        // Any other question (keep the test's values?) is answered No, as a clinician would.
        if (box.visible()) {
          QPushButton* no = box.current()->second_button();
          QTest::mouseClick(no->isVisible() ? no : box.current()->first_button(), Qt::LeftButton);
        }
        return;
      }
      if (delivered < 0) delivered = s.deliveries;
      // About eight seconds of stream, well past the watchdog's 4.5 s.
      if (s.deliveries < delivered + 80) return;
      kept = s.app().link().is_open() && found_open();
      QTest::mouseClick(box.current()->first_button(), Qt::LeftButton);
    });
    driver.start();
    t->push(ThrCtl::start_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return kept && !box.visible() && !s.st().command_running; },
                            kLoadedWaitMs));
    QVERIFY(s.app().link().is_open());
    QVERIFY(s.interrogate_offered());
    QVERIFY(!s.rows().join("|").contains("Communication Lost"));
  }

  // The recovery timer armed when an interrogation meets another implant belongs to that
  // interrogation: a tool's result box open more than ten seconds later is not answered by it.
  void theRecoveryTimerEndsWithItsInterrogation() {
    Session s(25, 1234);
    QVERIFY(s.started());
    QVERIFY(s.interrogate(25, 1234));
    QVERIFY(e2e::put_implant(s.sim(), 28, 4660));
    QVERIFY(s.interrogate(28, 4660));  // the identification sequence arms the timer
    bool timeout_said = false;
    s.hooked.before("ohms", [&] {
      // The result box stays open past the timer's ten seconds.
      timeout_said = QTest::qWaitFor([&] { return s.asked_of("Timeout") > 0; }, kLoadedWaitMs);
    });
    s.hooked.answers = {2, 2, 2, 2};
    s.w().handlers().impedance();
    QVERIFY(QTest::qWaitFor([&] { return !s.st().command_running; }, kLoadedWaitMs));
    QVERIFY(!timeout_said);
    QCOMPARE(s.asked_of("Timeout"), 0);
    QVERIFY(!s.rows().join("|").contains("Timeout"));
  }

  // With no window-backed box installed, a question is answered as a box closed unanswered.
  void theDefaultBoxAnswersAsAClosedBox() {
    set_message_box(nullptr);
    MessageRequest r;
    r.text = "Retry?";
    r.button1 = "Retry";
    r.button2 = "Cancel";
    QCOMPARE(message_box().ask(r), 0);
  }
};

QTEST_MAIN(UnknownOutcome)
#include "qtest_unknown_outcome_sim.moc"
