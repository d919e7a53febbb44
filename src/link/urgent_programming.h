#pragma once
// Urgent programming: puts a safe parameter set into the implant at once. The dual-chamber, VDD,
// CRT and dual-chamber rate-responsive families get their nominal set, addressed; every other
// family gets the fixed unaddressed request. On acceptance the implant is interrogated again.

#include "link/command_cycle.h"

// on_urgent_program_clicked. Refused (Busy) while another command runs. When the implant refuses or does not
// answer and the user gives up, the working set, the twins and the parameter image are put back
// as they were before the command, and the box said so.
// When the implant in hand owed a threshold test's End and the urgent call settled nothing of it
// (the set went elsewhere, was refused, or its answer was lost; on the families whose test the
// interface runs, the interface's end was not taken), a box tells it once the call has ended
// (UrgentLeftTest).
// A press that meets a lost link goes out again once the link-lost exit's Retry has found the
// interface; otherwise the user is told that it was not made (urgent_not_made_text).
CommandEnd on_urgent_program_clicked(CommandContext& c);

// The implant in hand as an urgent set goes out (Urgent, or the read after the interface's own
// set), when it owes a threshold test's End. Once that has ended, tell_if_still_owed() says in a
// box (urgent_left_test_text) that its test was not ended if the End is still owed, unless a read
// of that implant has just said so itself.
class UrgentLeftTest {
 public:
  explicit UrgentLeftTest(const ProgramState& st);
  void tell_if_still_owed(const ProgramState& st) const;

 private:
  bool owed_ = false;
  int id_ = 0, serial_ = 0, family_ = 0;
  int identified_ = 0;  // st.replies_identified as the set went out
};
QString urgent_left_test_text(int serial, bool programmed_test);

// The box of an urgent press the link-lost exit left without the interface: not sent, or
// (`set_sent`) sent with no answer before the link went.
QString urgent_not_made_text(bool set_sent);

// Before the read that follows the interface's own urgent result. The interface has put its set
// into the implant under the wand and goes on with a threshold test it runs: when the implant
// under the wand (asked, with the short bound) owes the End of such a test, the interface's end
// goes out now, as Urgent's own set ends it, and settles that End; nothing of the values before
// the test is given back over the set. Sends nothing when no such End is owed. The link lost on
// the question or on the end (not written, or the port closed before its answer) runs the
// link-lost exit and returns LinkLost: the end stays owed for when the interface is found again.
CommandEnd end_interface_test_after_urgent_result(CommandContext& c);

// Some implant owes the End of a threshold test the interface runs: the interface may still run it.
bool interface_test_may_run(const ProgramState& st);

// After an accepted urgent set another implant (serial number `after`) was named or read than the
// one named just before the set (`named`), and the clinician has not said which took it: the set
// stays owed as not confirmed.
QString urgent_wand_moved_text(int named, int after);
