#pragma once
// The threshold test run: the window's set-up, each step (Start, Next, an automatic step, a
// restart after link trouble) with its exchange, the automatic stepping on marker events and the
// end of the test, which gives the implant back its initial values.

#include <functional>
#include <optional>
#include <utility>

#include "common/reentry.h"
#include "link/command_cycle.h"
#include "link/set_aside_edits.h"
#include "threshold/edits_during_test.h"
#include "threshold/threshold_host.h"
#include "threshold/threshold_window_model.h"
#include "common/owed_threshold_end.h"

// How a step ended (for callers and tests).
enum class StepEnd {
  Accepted,      // a step was accepted: the test runs
  Refused,       // 172 or 173: nothing sent
  Failed,        // refused, damaged or unanswered, and the user cancelled; or no decision
  EndOfLimit,    // the tested value was at the bottom of its list: the test ended
  Interrogated,  // the implant was not interrogated; it was, and the window closed
  Busy,          // another command runs
  LocalError,    // a value outside its list: reported, nothing sent
  LinkLost,      // the link-lost exit ran
};

class ThresholdRun {
 public:
  ThresholdRun(ProgramState& st, PortIo& port, CommandEffects& fx, CommandLog& log,
               ThresholdHost& host, ThresholdWindowModel& w);

  ThresholdWindowModel& window() { return w_; }

  // Fthr.Load, the captions of Fthr.Resize, then Form_update.
  void load();
  // Form_update: initial state, saved values, row.
  void Form_update();
  // update_test_rows on this window's row (a picker opened from the row has closed, or a value
  // was picked: then `screen_current`, the display update has just shown it).
  void update_test_rows(bool screen_current = false);

  // The window's clicks. The choices are ignored while an exchange runs.
  void option_clicked(ThrOption o);
  void chamber_clicked(int index);
  void auto_clicked(bool checked);
  StepEnd on_start_step_clicked();
  void on_end_test_clicked();

  // Fthr.QueryUnload and Fthr.Unload.
  void query_unload();
  void unload();

  // True while a step or the end exchanges with the interface (or any of this run's handlers is
  // on the stack): the window must not close, nor be deleted, then.
  bool busy() const { return reentry_.busy(); }
  // Runs `action` once no handler of this run is on the stack any more (at once when none is).
  void when_idle(std::function<void()> action) { reentry_.when_idle(std::move(action)); }

  // The receive event after it drew a packet: runs the next automatic step when the strip has
  // counted its events down (ReceiveEffects::feed_threshold_test).
  void feed_automatic();
  // Link trouble, Retry: a new first step.
  StepEnd restart_after_link_trouble();

  // Disables the row and the test choices (after the first reply).
  void disable_buttons();

  // The main window's Cancel has just put the working set back to the implant's values: the
  // clinician's edits are gone, and the end of the test does not bring them back. The values
  // the test itself set stay in the working set.
  void edits_cancelled();

  // The end that follows (the window closed by a command that must not send the clinician's edits
  // set aside at the start: Program sends what the panel showed) leaves them out of the working
  // set and hands them to `to`, to be given back by that command. nullptr: the end gives them
  // back, as it does by itself.
  void hold_edits_aside_for(std::optional<SetAsideEdits>* to) { edits_aside_to_ = to; }

  // The link-lost exit is about to unload the window: the end gets one attempt while the port is
  // still open, without a Retry; if the interface does not take it the user is told that the
  // implant may still hold test values and what to do.
  void link_gone() { last_try_ = true; }

  // The program is closing with an end owed by the implant in hand: the window was opened only
  // to give it. One attempt, the implant under the wand asked for first, no Retry and no box of
  // its own; the close says what became of it (ended_at_close, implant_met_at_close).
  void end_at_close() {
    last_try_ = true;
    at_close_ = true;
    another_seen_ = true;
  }
  // Another implant (identification byte, serial number) that the end at close met under the wand.
  std::optional<std::pair<int, int>> implant_met_at_close() const { return met_at_close_; }

  // An urgent programming is about to go out (or the interface has put its urgent set in): the
  // test ends without giving the implant its values from before the test, which would go out
  // over the urgent set. On the families whose test the interface runs its end goes out first,
  // once, to the implant in hand under the wand; taken, it is logged and the billboard says that
  // the urgent set replaces the test. On 5..8 and 10 the End stays owed until the urgent call
  // knows its set reached the implant. Runs while no exchange holds the gate.
  void end_for_urgent();

 private:
  // Refused: the interface said plainly that the step was not taken (the implant holds the
  // value of the last accepted step); Cancel: the user gave up a step whose outcome may be unknown.
  // AskAgain: the identification before the step is asked again, the step not yet sent.
  enum class Exchange { Accepted, NextAccepted, Retry, AskAgain, Cancel, Refused, Interrogated, LinkLost, NoDecision };
  StepEnd step();
  StepEnd end_of_limit();
  Exchange await_step_reply(std::uint8_t code);
  Exchange step_error(bool damaged);
  // The value the step lowers set to `value`, and shown on the screens, the row and the strip.
  void show_lowered(int value);
  // Before a box of a step that is on its way or answered: the screens, the strip and the drawn
  // test window show what the implant in hand holds as the box tells it: the step's values when
  // it took them or may have (`step_in_implant`), else those of the last step it took.
  void before_step_box(bool step_in_implant);
  // The implant under the wand as the interface names it, when that is another one than the
  // implant in hand; none when it is the implant in hand, or nothing says.
  struct OtherImplant {
    int id_byte = 0;
    int serial = 0;
  };
  std::optional<OtherImplant> other_implant_under_wand();
  // The same, told apart: the implant in hand is there, another one is, the interface refused
  // to say (the wand reaches no implant), no whole answer came (nothing is known: nothing that
  // depends on it may be sent), or the port has gone.
  struct UnderWand {
    enum class Is { InHand, Other, Refused, Unknown, PortGone } is = Is::Unknown;
    OtherImplant other;
  };
  UnderWand ask_under_wand();
  // No whole answer to the identification before a step or the end: nothing was sent. The user
  // is told, with Retry (ask again) and Cancel. True for Retry.
  bool unknown_under_wand_retry(bool for_end);
  // A refused step: the interface is asked which implant is under the wand. Another one than the
  // implant in hand refused it: the user learns that the test of the implant in hand was not
  // ended on it (its own log says so), and the main window's commands stay as during the test.
  // NoDecision when the implant in hand is there (or none says).
  Exchange refused_by_another_implant();
  // A follow-up step accepted while the interface names another implant under the wand than the
  // one asked before it: that implant took it. Its entry and its End are its own; the implant in
  // hand is told as after a refusal, with a box that names the other one.
  Exchange step_taken_by_another(const OtherImplant& other, const QString& entry);
  // Another implant is under the wand (asked before a step, or after a refusal): told, as above.
  Exchange another_implant_there(const OtherImplant& other);
  // The first log entry since the last accepted step that says that the test was not ended.
  void note_not_ended();
  // The step about to go out (or sent) may be in the implant: it owes an End.
  void owe_step();
  // A follow-up step was taken and no whole answer says which implant is under the wand after it:
  // its entry stays owed until evidence names the implant that took it; the user is told.
  void step_taker_unknown(const QString& entry);
  // The entry's name for a step whose outcome is unknown (the chamber's letter on 5..8, 10).
  QString unknown_step_name() const;
  void finish_step();
  QString plus_chamber_letter() const;
  void finish_test();
  // The end's last steps: the billboard closes, the commands and the port are given back, the
  // interval labels are cleared.
  void leave_test();
  // The log's record of how an automatic test ended: found, or not.
  void note_automatic_outcome();
  // "Threshold Test outcome unknown": the implant may be on test values.
  void note_unknown();
  void end_unreachable();
  // NotSent: the identification before it got no whole answer and the user gave up: the end did
  // not go out, and stays owed.
  // WaitsForRead: not sent, the implant may hold an urgent set no read has judged.
  enum class EndResult { Done, Retry, GaveUp, RefusedTold, OtherImplant, NotSent, LinkLost, WaitsForRead };
  EndResult end_exchange();
  // Another implant under the wand: the end is not for it. Told, and owed to the implant in hand.
  EndResult end_meets_another(const OtherImplant& other);
  EndResult end_failed(bool ask_retry);
  void warn_test_values_kept();
  void restore_saved_values();
  // The clinician's edits kept aside when the test began, back over the working set.
  void restore_pending_edits();
  // The working set as the test (and its window) last left it, noted after each handler.
  void test_wrote() { during_.test_wrote(st_); }
  struct Writes {
    explicit Writes(ThresholdRun& r) : r_(r) {}
    ~Writes() { r_.test_wrote(); }
    Writes(const Writes&) = delete;
    Writes& operator=(const Writes&) = delete;
    ThresholdRun& r_;
  };
  QString text(int n) const;

  ProgramState& st_;
  PortIo& port_;
  CommandEffects& fx_;
  CommandLog& log_;
  CommandContext c_;
  ThresholdHost& host_;
  ThresholdWindowModel& w_;
  ReentryCount reentry_;
  bool ended_ = false;      // the window has unloaded: no further step
  bool link_lost_ = false;  // the port failed or the link-lost exit ran from inside this run
  bool last_try_ = false;   // the link-lost exit ends the test: one attempt, no Retry
  bool outcome_noted_ = false;            // an unknown outcome was logged since the last accepted step
  bool not_ended_noted_ = false;          // "not ended" was logged since the last accepted step
  // Another implant was found under the wand during this test: before the end goes out, the
  // implant under the wand is asked for (the interface's own end is not addressed).
  bool another_seen_ = false;
  bool end_refused_ = false;  // the last end the run tried was refused, not left unanswered
  bool end_went_out_ = false;  // the last end the run tried was sent (else it never went out)
  bool at_close_ = false;  // end_at_close: the close tells the outcome, not this run
  // end_for_urgent: another implant met under the wand leaves nothing in the log in hand.
  bool for_urgent_ = false;
  std::optional<std::pair<int, int>> met_at_close_;
  bool automatic_outcome_owed_ = false;   // an automatic step was accepted; its ending is not logged yet
  // The clinician's edits pending when the test began, kept aside while the test runs on the
  // implant's values, and the implant (twins, family, serial) the edits were made over.
  struct PendingEdits {
    WorkingEdits edits;
    WorkingEdits implants;  // the working set the test began with: the implant's values
    ParamSet twins;
    int model_code = 0;
    int serial_no = 0;
  };
  std::optional<PendingEdits> pending_edits_;
  // Where the end holds them out of the working set (hold_edits_aside_for), none: given back.
  std::optional<SetAsideEdits>* edits_aside_to_ = nullptr;
  // The clinician's choices while the window is open: they come back after the end too.
  EditsDuringTest during_;
  // The value the running step lowers (none on a first step), and the implant's value of it.
  int* lowered_ = nullptr;
  int last_accepted_ = 0;
  // The implant's whole set (its twins) as the test began.
  ParamSet start_;
  // What the implant in hand owed before the step on its way, put back when it is refused.
  std::optional<OwedEndBeforeStep> before_step_;
  // The set the last step encoded (what the implant holds if it took it).
  ParamSet step_sent_;
  // A step's request has gone out in this window: until then nothing of the test has reached the
  // implant, and what the clinician chose on the main window meanwhile is all an edit.
  bool step_went_out_ = false;
};

// The billboard of a test ended for an urgent programming (its log entry: ended_for_urgent_entry).
QString ended_for_urgent_text();

// What the user is told when the end of a test did not reach the implant (`refused`: the
// interface answered with a refusal).
QString test_values_kept_text(bool refused = false);

// An urgent set of unknown outcome may be in the implant and no read has said: the end of 5..8
// and 10 was not sent.
QString urgent_set_unread_text();

// The identification before a step (`for_end` false) or the end got no whole answer: nothing was
// sent.
QString under_wand_unknown_text(bool for_end);

// A step refused by another implant under the wand (its identification byte and serial number)
// than the one whose test runs (`serial_in_hand`); `test_values`: a step of the implant in hand
// was (or may have been) taken, so it may still hold test values.
QString step_refused_by_another_text(int id_byte, int serial, int serial_in_hand,
                                    bool test_values = true);

// A step taken by another implant (its identification byte and serial number) that the wand moved
// to after the question before the step; the test of the implant in hand (`serial_in_hand`).
QString step_taken_by_another_text(int id_byte, int serial, int serial_in_hand);

// A follow-up step taken when no whole answer said which implant is under the wand after it; the
// test of the implant in hand (`serial_in_hand`).
QString step_taker_unknown_text(int serial_in_hand);

// The end of the test of the implant in hand (`serial_in_hand`) not sent or refused because
// another implant (its identification byte and serial number) is under the wand.
QString end_meets_another_text(int id_byte, int serial, int serial_in_hand);

// The program was to close, and the end owed by the implant in hand (`implant`, `serial`) was
// not taken: refused or unanswered, or `other` (identification byte, serial number) was under
// the wand.
QString owed_end_not_taken_at_close_text(const QString& implant, int serial,
                                         std::optional<std::pair<int, int>> other);

// The wand's `key` ("Interrogate" or "Program") while the test of the implant shown as
// `serial_caption` runs.
QString key_not_taken_during_test_text(const QString& serial_caption,
                                       const QString& key = QStringLiteral("Interrogate"));
