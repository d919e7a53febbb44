#pragma once
// Whose a programming the implant took in one clinic event was: the clinician's (Program, the
// wand's Program key), a threshold test's step, or its End. Told from the event and the windows
// alone. Program pressed with the test open ends the test first, and a box that End raised (the
// end refused, another implant under the wand) holds the press's command across events: once it
// is answered the clinician's values go out, in that later event, and they are the clinician's.
// Program with the test window open over an implant that owes an End (a step left values the
// wand took away before the End) closes the window first, and the close sends that End: in such
// an event a programming may be the End's or the clinician's. The interface's link trouble box
// ("Communication Lost") over the test window: Retry runs a new first step, Cancel the End. The
// program's close sends an End owed first, the test window open or gone with the link.

#include <QString>

#include "implant_ledger.h"

namespace explorer {

struct WriterClues {
  bool test_open = false;         // the threshold window was open as the event began
  bool answers = false;           // the event answers the box on top (its button, a key, its close)
  QString box;                    // the text of the box on top as the event began ("" for none)
  QString box_default;            // the button Enter presses on that box ("" for none)
  QString did;                    // what the event did, as the window reported it
  bool program_press = false;     // Program pressed in this event (the window's, the wand's key)
  bool program_key_held = false;  // the wand's Program key held from an earlier event
  bool program_runs = false;      // an earlier event's Program press still ran as this one began
  bool closes_main = false;       // the event closes the program (its question may hold the close)
  bool end_owed = false;          // the implant under the wand as the event began owes an End
  Writer last_test_action = Writer::step;  // what the open test last sent: its box's Retry sends it again
  Writer last_sender = Writer::clinician;  // who sent the last programming: a box's Retry sends it again
};

struct WriterVerdict {
  Writer by = Writer::clinician;
  bool either = false;  // a programming may be the test's End or the clinician's, logged as either's
};

WriterVerdict programming_writer(const WriterClues& c);

// What the open test last sent, after an event the writer judged: only an event that put a
// programming request on the wire (taken or refused) changes it; a click in the test window under
// a box sends nothing, and the box's Retry sends again what went before it.
Writer next_test_action(Writer last, bool test_open, Writer by, int requests_sent);

// The wand's Program key and a Program press's command, carried from one event to the next.
struct PressState {
  bool key_held = false;  // the wand's Program key held under a box or dialog (or a command)
  bool runs = false;      // a Program press's command still runs (a box of the End it sent first)
};

struct PressEvent {
  bool pressed = false;          // Program pressed in this event (the window's, the wand's key)
  bool key_event = false;        // the event put the wand's Program key on the interface
  bool key_waits_after = false;  // a wand key's command is held after the event
  bool busy_after = false;       // a command holds the program after the event
};

// After an event: a press's command runs on while a command holds the program.
PressState next_press_state(PressState s, const PressEvent& e);

}  // namespace explorer
