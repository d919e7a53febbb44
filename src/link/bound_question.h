#pragma once
// A question asked for the implant in hand belongs to that implant: what its Yes sends is built
// and addressed before it is asked (so another implant under the wand refuses it), and once
// another implant is in hand (a read above the question: Urgent, its own read) the question ends
// as No, nothing is sent, and a box names the implant it was asked for. So it does once a set
// reached an implant while it stood (Urgent above it, the interface's own urgent key): the answer
// was asked over values the implant may no longer hold (link/implant_history.h).

#include <QString>

#include "common/message_box.h"
#include "common/program_state.h"

// The implant in hand as a question names it: its session and its serial number as the main
// window shows it ("K 4660").
struct AskedFor {
  int session = 0;
  QString serial;
};
AskedFor implant_asked_for(const ProgramState& st);

// Whether the implant the question was asked for is still the one in hand.
bool still_in_hand(const ProgramState& st, const AskedFor& asked);

enum class BoundAnswer {
  first,      // the first button, for the implant it was asked for
  other,      // the second button, or the box closed without an answer
  not_in_hand,  // another implant came in hand while it stood: nothing may be sent
  set_came_between  // a set reached an implant while it stood: nothing may be sent
};

// Asks `q` for the implant in hand. While it stands, a display update that finds another implant
// in hand, or a set sent or heard since it was asked, ends it (the message box service's
// `stands`); an answer given after that is no answer either. On not_in_hand the box of
// question_ended_text has been shown, on set_came_between the box of set_came_between_text.
BoundAnswer ask_for_implant_in_hand(ProgramState& st, MessageRequest q, const QString& what);

// "<what> not sent: it was asked for the pacemaker with serial number K 4660, and that pacemaker
// is no longer the one in hand."
QString question_ended_text(const QString& what, const QString& serial);
