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
#include "document_owner.h"
#include "event_source.h"
#include "history_rules.h"
#include "implant_ledger.h"
#include "programming_writer.h"
#include "reference_read.h"
#include "sim_facts.h"
#include "sim_process.h"
#include "stored_logs.h"
#include "urgent_after_link.h"
#include "urgent_call_boxes.h"
#include "value_checks.h"

namespace explorer {

// The text of a PDF as pdftotext gives it; empty when it cannot be read.
QString pdf_text(const QString& path);

struct Break {
  int invariant = 0;  // 1..30 as the tool's help lists them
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
  // The report the last event began from.
  const QJsonObject& report_before_last() const { return report_before_; }
  // What the run reached so far.
  Coverage coverage() const;
  void count(const QString& what) { coverage_.add(what); }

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
    std::set<Identity> end_owed_before;  // implants whose Owed file held an End
    std::size_t first_line = 0;          // the simulator log's first line of this event
    EventLines lines;                    // ... and the lines no check judged before it
    bool program_runs = false;           // an earlier event's Program press still ran as this began
    std::set<Identity> tested_before;    // implants holding a step's values, as the ledger had it
  };
  bool perform(const std::string& event, QJsonObject& after, QString& why);
  void sim_line(const std::string& line);
  bool perform_during(const std::string& event, QJsonObject& after, QString& why);
  bool perform_while_down(const std::string& line, QJsonObject& after, QString& why);
  // "restart-old V": the program killed, its Owed files rewritten in layout V, started again.
  bool perform_old_layout_start(int version, QJsonObject& after, QString& why);
  // Kills the program; what it could not have known of becomes the checks' slack.
  void kill_program();
  // The bookkeeping of what the implants took in this event (the ledger, steps and Ends, the
  // coverage); the breaks it finds (a value the clinician programmed taken back).
  void account(const Moment& m, const QJsonObject& before, const QJsonObject& after, std::vector<Break>& out);
  WriterVerdict writer_of(const Moment& m, const QJsonObject& before) const;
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
  // Notes the implants that took the interface's urgent key no program heard (unheard_in_hand_).
  void note_unheard_keys(const Moment& m, const QJsonObject& after);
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
  // The new invariants (13 on), session_invariants.cpp.
  void check_left_on_test(const Moment& m, std::vector<Break>& out);
  void check_confirmations(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                           std::vector<Break>& out);
  void check_documents(const Moment& m, const QJsonObject& before, std::vector<Break>& out);
  void check_typed_data(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                        std::vector<Break>& out);
  void check_recordings(const QJsonObject& before, const QJsonObject& after, std::vector<Break>& out);
  void check_urgent_ends_tests(const Moment& m, const QJsonObject& after, std::vector<Break>& out);
  void check_reply_not_lost(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                            std::vector<Break>& out);
  void check_values_after_set(const QJsonObject& after, std::vector<Break>& out);
  void check_unread_paired(const Moment& m, const QJsonObject& before, std::vector<Break>& out);
  void check_cancel_during_program(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                                   std::vector<Break>& out);
  void note_urgent_yes(const Moment& m, const QJsonObject& before, const QJsonObject& after);
  // One history per implant (22 on), session_history.cpp.
  std::vector<TakenSet> later_sets() const;
  void check_answers_after_sets(const Moment& m, const QJsonObject& after, std::vector<Break>& out);
  void check_reset_records(std::vector<Break>& out);
  void check_patient_data(const Moment& m, const QJsonObject& before, const QJsonObject& after, std::vector<Break>& out);
  int document_invariant(const QJsonObject& before, const Identity& id) const;
  int changes_of(const Identity& id) const;
  void note_documents_open(const QJsonObject& after);
  QStringList documents_saved_in(const Moment& m) const;
  bool telling_may_follow(const QJsonValue& box, const QJsonObject& after);
  void check_told_later(const QJsonObject& after, std::vector<Break>& out);
  // What a value shown, chosen or measured is (26 on), session_values.cpp.
  void check_shown_values(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                          std::vector<Break>& out);
  void check_rows_after_step(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                             std::vector<Break>& out);
  void check_unread_kept(const Moment& m, const QJsonObject& before, std::vector<Break>& out);
  void check_colours(const QJsonObject& after, std::vector<Break>& out);
  void check_picker_marks(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                          std::vector<Break>& out);
  void check_impedance(const Moment& m, const QJsonObject& before, const QJsonObject& after,
                       std::vector<Break>& out);
  // The implant in hand and its panel as a fresh read holds them; none unless the panel shows the
  // values of the implant in hand as known (idle, no box, no log view, no test).
  std::optional<ReadPanel> held_panel(const QJsonObject& after);
  // The panel control that opened each picker (by its number) and the picker's title then, while
  // it shows that list.
  PickerOpeners picker_opener_;
  std::set<Identity> ends_owed() const;
  int owed_urgent_entries() const;
  std::map<QString, qint64> recording_sizes() const;

  SessionConfig config_;
  SimProcess sim_;
  std::unique_ptr<AppProcess> app_;
  std::unique_ptr<ReferenceRead> reference_;
  SimFacts facts_;
  QJsonObject report_;
  QJsonObject report_before_;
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
  // Implants read in hand by this start of the program, and those whose report was saved since
  // (with the urgent sets and resets the implant had taken then, and its image: one since that
  // changed the image makes it unsaved).
  std::set<Identity> read_now_;
  std::map<Identity, SavedReport> saved_for_;
  // Each implant's image as its last urgent set or reset left it.
  std::map<Identity, std::string> left_by_change_;
  // Where the simulator's log stood when this event began, and whether the last report was idle.
  std::size_t event_start_line_ = 0;
  std::size_t checked_to_ = 0;  // the log's last line the checks after an event judged
  std::vector<std::size_t> event_starts_;  // every event's first line, in order
  bool idle_before_ = true;
  // A confirmation question standing (its box number) and the implant in hand when it came; the
  // implant of the last one answered, until the change it confirmed is taken.
  std::map<int, Identity> confirmation_for_;
  Identity confirmed_for_{0, 0};
  AnswerSends answer_sends_;
  // The clinician's Yes to a box about an urgent set naming a serial number.
  std::map<int, int> urgent_yes_by_serial_;
  // Typed patient data not saved, by the implant its window was opened for.
  std::map<Identity, int> typed_unsaved_;
  // After a request the implant under the wand refused as another implant's: the sizes of the
  // recording files then (none while no such refusal stands).
  std::map<QString, qint64> recording_sizes_at_refusal_;
  RecordingWatcher recording_watch_;
  // Implants whose image an event set as no programming did, by the log line: until a read of
  // them comes back whole, the program cannot know their values.
  std::map<Identity, std::size_t> changed_outside_;
  // Implants that took the interface's urgent key with no program to hear it while the program
  // still held its link: it cannot know until it finds the link lost (then its own rule holds) or
  // reads them.
  std::set<Identity> unheard_in_hand_;
  // The image bytes (from element 19) set so since the implant's last read: a step writes over them
  // the program's own values, which are not the test's.
  std::map<Identity, std::set<std::size_t>> outside_since_read_;
  bool known_to_program(const Identity& id) const;
  // The boxes seen since the last close of the main window was asked for.
  QStringList boxes_since_close_;
  // The implants an End programming reached in this event.
  std::set<Identity> ended_now_;
  // An urgent press that met a lost link, until it is on the wire or ended.
  UrgentAfterLink urgent_after_link_;
  // The implant the last addressed urgent set went to, until a read in hand ({0, 0}: none).
  Identity last_urgent_to_{0, 0};
  // What the open test last sent (a step or its End): a Retry of its box sends it again.
  Writer last_test_action_ = Writer::step;
  // Who sent the last programming request (a Retry of its box sends it again).
  Writer last_sender_ = Writer::clinician;
  // The wand's Program key held (under a dialog, say): the event that lets it go sends the
  // clinician's values, whatever else it closes.
  bool program_key_held_ = false;
  // A Program press whose command still ran after the last event (a box of the test's End it sent
  // first standing): the answer to that box lets the clinician's values go out.
  bool program_runs_ = false;
  int panel_checks_ = 0;
  // The boxes the clinician's own urgent call opened, and the log's length at the last press.
  UrgentCallBoxes urgent_boxes_;
  std::size_t urgent_press_mark_ = 0;
  // "during CODE A | B": whether the simulator received the request CODE before B.
  bool during_request_came_ = false;
  // One history per implant: the questions standing and the log line by which each stood; the
  // log lines where the program was killed or ended; the program's own urgent requests a kill
  // forgave (each was owed on disk before it went out); patient data typed, by implant; what each
  // open document's implant had taken when its window opened (by window); the bound questions
  // ended whose telling is still to come.
  std::map<int, AskedQuestion> questions_;
  std::vector<std::size_t> restart_lines_;
  std::map<Identity, int> urgent_request_slack_;
  TypedPatientData typed_data_;
  // Pages printed and files saved, each judged at the event that wrote it.
  WrittenFiles written_;
  // Saved documents, each held to its implant's values at the event that wrote it.
  WrittenFiles documents_written_;
  std::map<int, int> changes_at_open_;
  EndedQuestions ended_questions_;
};

}  // namespace explorer
