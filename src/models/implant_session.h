#pragma once
// One implant in hand: everything that belongs to it lives in one session keyed by the identity
// a reply confirmed, and the session ends, and the next starts clean, in one place: where that
// identity changes (a read's reply naming another implant, the Models menu), whichever command
// started the read. A log or recording viewed is no change.
//
// What the program state holds of the implant (statistics counts, measured impedances, the
// record paths, threshold texts) ends here at once; what has windows is ended by the
// application once the exchange that changed the identity has ended (session_end_owed).

#include "common/program_state.h"

// A reply has named the implant in hand (st's identification byte, serial number and family).
// When it is not the session's implant, the session ends and one of this implant starts.
// Returns whether it did.
bool confirm_implant_in_hand(ProgramState& st);

// No implant is in hand any more (the Models menu): the session ends, and none starts until a
// read names an implant.
void leave_implant_in_hand(ProgramState& st);
