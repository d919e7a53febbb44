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
#include "event_source.h"
#include "reference_read.h"
#include "sim_facts.h"
#include "sim_process.h"

namespace explorer {

struct Break {
  int invariant = 0;  // 1..7 as the tool's help lists them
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

 private:
  bool start_program(QJsonObject& report, QString& why);
  QProcessEnvironment program_env() const;
  void refresh_image();
  std::vector<Break> check(const std::string& event, const QJsonObject& before, const QJsonObject& after,
                           const Accepted& before_accepted, std::size_t log_mark);
  void check_alive(std::vector<Break>& out);
  void check_panel(const QJsonObject& before, const QJsonObject& after, bool programmed, std::vector<Break>& out);
  void check_entries(std::vector<Break>& out);
  void check_boxes(const std::string& event, const QJsonObject& before, const QJsonObject& after,
                   std::vector<Break>& out);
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
};

}  // namespace explorer
