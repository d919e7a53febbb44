#pragma once
// Urgent programming: puts a safe parameter set into the implant at once. The dual-chamber, VDD,
// CRT and dual-chamber rate-responsive families get their nominal set, addressed; every other
// family gets the fixed unaddressed request. On acceptance the implant is interrogated again.

#include "link/command_cycle.h"

// on_urgent_program_clicked. Refused (Busy) while another command runs. When the implant refuses or does not
// answer and the user gives up, the working set, the twins and the parameter image are put back
// as they were before the command, and the box said so.
// The implant in hand owed a threshold test's End and the urgent call settled nothing of it (the
// set went elsewhere, was refused, or its answer was lost; on the families whose test the
// interface runs, the interface's end was not taken), the box tells it once the call has ended:
// urgent_left_test_text with its serial number.
CommandEnd on_urgent_program_clicked(CommandContext& c);
QString urgent_left_test_text(int serial, bool programmed_test);

// Before the read that follows the interface's own urgent result. The interface has put its set
// into the implant under the wand and goes on with a threshold test it runs: when the implant
// under the wand (asked, with the short bound) owes the End of such a test, the interface's end
// goes out now, as Urgent's own set ends it, and settles that End; nothing of the values before
// the test is given back over the set. Sends nothing when no such End is owed.
CommandEnd end_interface_test_after_urgent_result(CommandContext& c);
