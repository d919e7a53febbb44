#pragma once
// Whether a call the program owes (the clinician's Urgent, the read after the interface's own
// urgent set, a wand key's command) starts by itself on one of the event loop's next turns, as the
// idle report judges it (driver.cpp's IdleReporter): while it does, what the window shows is about
// to be replaced, and the report waits for it.

namespace explorer {

// What stands around the owed call just now.
struct CallNow {
  bool urgent_waits = false;            // an urgent call is owed
  bool wand_key_command_waits = false;  // a wand key's command is owed
  bool command_running = false;         // an exchange holds the gate (the call follows its end)
  bool box_or_dialog_open = false;      // a box's or dialog's loop runs, or a modal window is up
  bool top_ends_for_urgent = false;     // the window on top is one an urgent call ends as Cancel
  bool box_waits_for_clinician = false; // the box on screen tells that an answer was void
};

bool call_starts_by_itself(const CallNow& now);

}  // namespace explorer
