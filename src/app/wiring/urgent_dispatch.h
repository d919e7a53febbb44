#pragma once
// Urgent comes first. The urgent programming the toolbar (or the Tools menu) asks for, and the
// read and filing the interface's own urgent result asks for, run at once when no exchange holds
// the gate. Otherwise they are owed: CommandState::urgent_waits makes the holder end (temporary
// pacing sends its end, a step of the threshold test is the last one, an older command's Retry
// is answered as Cancel) and a box the holder waits on goes as Cancel takes it; they run, in the
// order they came, as soon as the gate is free. The toolbar's Urgent also takes away a box no
// exchange waits on (a rule's, a tool's result) and a dialog open over the program (a file, print
// or text dialog), each as its Cancel takes it. Before each, what is open on the implant ends in
// the way that leaves the urgent set in force (the threshold test without its restore, temporary
// pacing with its end). Neither runs inside the loop of a box it may end: the urgent call stacks
// only above a question (which stays open for the clinician's own answer; when an exchange waits
// on it, the gate is lent to the urgent call, link/exchange_gate.h) and a window the clinician
// works in; the read after the interface's own set waits until no box or dialog loop runs, and
// never takes a question away, but temporary pacing still owed ends at once while it waits.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>

#include "common/state/command_state.h"
#include "link/frames.h"
#include "link/urgent_first.h"

class UrgentDispatch : public QObject {
 public:
  struct Hooks {
    // The urgent programming command, as the toolbar runs it.
    std::function<void()> urgent;
    // The interrogation after the interface's urgent result (the read files its entry).
    std::function<void()> interrogate;
    // A result frame a command read with its reply: its entry owed on disk as it is heard (the
    // command stood between the set and any read: not the next read's to file), and the receive
    // event, given its bytes once the gate is free, which owes nothing again and runs the read.
    std::function<void(const Frame&)> owe_result;
    std::function<void(std::span<const std::uint8_t>)> receive;
    // Ends the threshold test and temporary pacing for the urgent set.
    std::function<void()> end_open_tests;
    // Whether some implant may still pace at the temporary rate, and the end of that pacing on
    // the implant the interface names under the wand (with nobody named, the end of each owing
    // implant's kind): no box of its own.
    std::function<bool()> pacing_owed;
    std::function<void()> end_owed_pacing;
    // Whether the interface may still run a threshold test some implant owes the End of, and
    // the interface's end of it: no box of its own.
    std::function<bool()> interface_test_owed;
    std::function<void()> end_interface_test;
    // The program's message box on screen (not the question about closing), and its Cancel: the
    // box an exchange that holds the gate waits on.
    std::function<bool()> box_open;
    std::function<void()> close_box;
    // The box on screen is a question the clinician answers himself.
    std::function<bool()> question_open;
    // The box on screen tells the clinician an answer was void: only his OK or Urgent ends it.
    std::function<bool()> box_waits_for_clinician;
    // Whether a box's or dialog's loop runs now.
    std::function<bool()> box_loops_running;
    // The box on screen (none: nullptr).
    std::function<const void*()> box_on_top;
    // Whether the blocking window on top is one the clinician's Urgent ends as Cancel (a box, a
    // file, print or text dialog; not the report the clinician works in), and that end.
    std::function<bool()> top_ends_for_urgent;
    std::function<void()> end_top;
    // While on, a notice (a one-button box) of the tests ending does not stop the urgent set: it
    // is shown once the urgent call has run (show_held_notices).
    std::function<void(bool)> hold_notices;
    std::function<void()> show_held_notices;
  };
  UrgentDispatch(CommandState& st, Hooks hooks);

  // The toolbar's Urgent. One press, one urgent set: a press while the clinician's urgent call
  // is owed or on its way (the second click of a double click) is dropped; a press while an
  // urgent call (the clinician's, or the read after the interface's own set) waits on one of its
  // own boxes ends that box as Cancel and owes a new one. The clinician's calls go before the
  // reads the interface's results owe: Urgent never waits on a question an urgent call raised.
  void urgent_asked();
  // The receive event met the interface's urgent result (`entry`: the set it owes, 0 none): the
  // read after it. That read is right after the set only when it runs at once, nothing standing
  // or running before it (a box, a question, a command, another urgent call); otherwise the set
  // is no longer the next read's to file (read_not_right_after).
  void result_came(int entry = 0);
  // Bytes a command took off the port itself: an urgent result among them is owed at once, and
  // is the receive event's (its read) once the gate is free.
  void bytes_taken(std::span<const std::uint8_t> bytes);
  // The link went before what runs on over an interface's set heard (temporary pacing, the
  // interface's threshold test) had ended, and the interface is found again: that end is owed as
  // the read's would be, and goes out as soon as the gate is free (above a box, as for a read).
  void run_on_end_owed_again();
  // An urgent call (the clinician's, or the read after the interface's own set) runs now.
  bool call_running() const { return running_; }
  // A read after the interface's own set is owed, and something may still run on over the set
  // (run_on_over_waiting_reads): its end has not been tried for that read yet.
  bool run_on_end_due() const { return run_on_over_waiting_reads().any(); }

 private:
  struct Owed {
    std::function<void()> task;
    bool clicked = false;
    // The read after the interface's own set, and the set it may file (0 none, or no longer
    // right after it).
    bool result_read = false;
    // The interface's result, read with a command's reply and taken up once the gate is free: its
    // set is in already, and what runs on over it ends above boxes as for the read after it.
    bool result_with_reply = false;
    int entry = 0;
    // The clinician's urgent call, begun after this was owed, has read the implant since.
    bool read_since = false;
    // The read after the interface's own set has had the end of what runs on over the set sent
    // while it waited.
    bool run_on_end_tried = false;
    int number = 0;  // in the order owed
  };
  // `clicked`: the clinician's Urgent, which no box stands in front of, whoever asked it.
  void owe(Owed owed);
  void look();
  // The box on top tells the clinician an answer was void: the interface's read waits for it.
  bool waits_for_clinician() const;
  // What may still run on over the interface's set: temporary pacing some implant may still pace
  // at, and a threshold test the interface may still run (whichever implant is under the wand).
  struct RunOn {
    bool pacing = false;
    bool test = false;
    bool any() const { return pacing || test; }
  };
  // What runs on over the sets whose reads are owed and have not had its end tried (nothing when
  // no such read is owed).
  RunOn run_on_over_waiting_reads() const;
  // A read after the interface's own set waits behind a box: what runs on over the set ends now,
  // once for each such set. True when an end was tried.
  bool end_run_on_for_held_reads();
  // Runs the owed calls one after another (with `boxes`, only the clinician's own), the
  // clinician's first.
  void run_owed(bool boxes);
  // The reads owed after the interface's sets, but `running`, are no longer right after them.
  void reads_held(const Owed* running);
  CommandState& st_;
  Hooks hooks_;
  std::deque<Owed> owed_;
  int owed_count_ = 0;
  UrgentResultWatch watch_;
  QTimer look_;
  bool running_ = false;
  bool clicked_running_ = false;
  // The box on screen when the clinician's urgent call began (one it stacks above).
  const void* box_at_start_ = nullptr;
};
