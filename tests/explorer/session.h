#pragma once
// One run of a sequence: its own data folder, one simulator for the whole run, the program as a
// child process started again after a close or a kill, and the invariants checked after every
// event against the simulator, the data folder (read by our own reader) and the window's report.

#include <QJsonObject>
#include <QString>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app_process.h"
#include "coverage.h"
#include "event_source.h"
#include "implant_ledger.h"
#include "reference_read.h"
#include "sim_facts.h"
#include "sim_process.h"
#include "stored_logs.h"
#include "urgent_call_boxes.h"

namespace explorer {

struct Break {
  int invariant = 0;  // 1..12 as the tool's help lists them
  QString what;
};

struct SessionConfig {
  QString bin;     // the folder of clinic-explorer and interface-sim
  QString folder;  // this run's own folder (made anew)
  int family = 28;
  int serial = 4660;
  bool verbose = false;
};

class Session {
 public:
  explicit Session(SessionConfig config);
  ~Session();
  // Starts the simulator and the program; false with `why` when the run cannot start at all.
  bool open(QString& why);
  // Performs one event and checks every invariant after it; the breaks found.
  std::vector<Break> step(const std::string& event);
  Scene scene() const;
  const QJsonObject& last_report() const { return report_; }
  // What the run reached so far.
  Coverage coverage() const;

 private:
  // What the event did beyond the window's report, for the checks after it.
  struct Moment {
    std::string event;
    QString did;
    qint64 started_ms = 0;  // since the epoch
    std::size_t log_mark = 0;
    SimImplant wand_before;
    int wand_changes_before = 0;
    std::map<Identity, Accepted> accepted_before;
    std::map<int, int> requests_before;
    std::set<QString> owed_before;
  };
  bool perform(const std::string& event, QJsonObject& after, QString& why);
  void sim_line(const std::string& line);
  bool perform_during(const std::string& event, QJsonObject& after, QString& why);
  bool perform_while_down(const std::string& line, QJsonObject& after, QString& why);
  // The bookkeeping of what the implants took in this event (the ledger, steps and Ends, the
  // coverage); the breaks it finds (a value the clinician programmed taken back).
  void account(const Moment& m, const QJsonObject& before, const QJsonObject& after, std::vector<Break>& out);
  Writer writer_of(const Moment& m, const QJsonObject& before) const;
  static bool program_press(const Moment& m);
  QString owed_folder() const;
  std::set<QString> owed_files() const;
  bool owes(const Identity& id) const;
  int requests_since(const Moment& m, int code) const;
  void check_prints(const Moment& m, const QJsonObject& before, std::vector<Break>& out);
  void check_program_press(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                           std::vector<Break>& out);
  void check_closing(const Moment& m, const QJsonObject& before, const QJsonObject& after, std::vector<Break>& out);
  void check_options_ok(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                        std::vector<Break>& out);
  void check_urgent_after_link(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                               std::vector<Break>& out);
  bool start_program(QJsonObject& report, QString& why);
  QProcessEnvironment program_env() const;
  void refresh_image();
  std::vector<Break> check(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                           const Accepted& before_accepted);
  void check_alive(std::vector<Break>& out);
  void check_panel(const QJsonObject& before, const QJsonObject& after, bool programmed, std::vector<Break>& out);
  void check_entries(std::vector<Break>& out);
  void check_test_entries(const LogTree& tree, std::vector<Break>& out);
  BoxesAround boxes_around(const Moment& m, const QJsonObject& before, const QJsonObject& after);
  void check_boxes(const std::string& event, const QJsonObject& before, const QJsonObject& after,
                   const BoxesAround& around, std::vector<Break>& out);
  void check_pickers(const QJsonObject& after, std::vector<Break>& out);
  void check_tests(const QJsonObject& after, std::vector<Break>& out);
  void check_urgent(const QJsonObject& before, std::size_t log_mark, std::vector<Break>& out);
  bool urgent_may_be_held(const QJsonObject& before) const;

  SessionConfig config_;
  SimProcess sim_;
  std::unique_ptr<AppProcess> app_;
  std::unique_ptr<ReferenceRead> reference_;
  SimFacts facts_;
  QJsonObject report_;
  bool program_ended_ = false;  // it closed itself: started again before the next event
  int programs_ = 0;
  std::map<Identity, int> slack_;  // programmings in flight when the program was killed
  std::vector<std::string> recent_;  // the last events, newest last
  std::set<int> delayed_codes_;
  bool streaming_ = true;
  std::size_t err_checked_ = 0;
  ImplantLedger ledger_;
  Coverage coverage_;
  // Programmings an implant took as a test's steps or End (logged as the test's, not as
  // "Programming OK"); urgent sets taken while the program was down (no entry can be written).
  std::map<Identity, int> step_programmings_, end_programmings_, urgent_slack_;
  // Implants read in hand by this start of the program, and those whose report was saved since.
  std::set<Identity> read_now_, saved_for_;
  // An urgent press that met a lost link: the log's length at the press (0: none waits).
  std::size_t urgent_waiting_link_ = 0;
  // The implant the last addressed urgent set went to, until a read in hand ({0, 0}: none).
  Identity last_urgent_to_{0, 0};
  // What the open test last sent (a step or its End): a Retry of its box sends it again.
  Writer last_test_action_ = Writer::step;
  // Who sent the last programming request (a Retry of its box sends it again).
  Writer last_sender_ = Writer::clinician;
  // The wand's Program key held (under a dialog, say): the event that lets it go sends the
  // clinician's values, whatever else it closes.
  bool program_key_held_ = false;
  int panel_checks_ = 0;
  // The boxes the clinician's own urgent call opened, and the log's length at the last press.
  UrgentCallBoxes urgent_boxes_;
  std::size_t urgent_press_mark_ = 0;
};

}  // namespace explorer
