#pragma once
// One implant in hand: everything that belongs to it lives in one session keyed by the identity
// a reply confirmed, and the session ends, and the next starts clean, in one place: where that
// identity changes (a read's reply naming another implant, the Models menu), whichever command
// started the read. A log or recording viewed is no change.
//
// What the program state holds of the implant (statistics counts, measured impedances, the
// record paths, threshold texts) ends here at once; what has windows (and an ECG recording,
// which is the implant's file) is ended by the application once the exchange that changed the
// identity has ended (session_end_owed). A marker stream a command paused comes back only for
// an implant a read confirmed.

#include "common/program_state.h"

// A reply has named the implant in hand (st's identification byte, serial number and family).
// When it is not the session's implant, the session ends and one of this implant starts.
// Returns whether it did.
bool confirm_implant_in_hand(ProgramState& st);

// No implant is in hand any more (the Models menu): the session ends, and none starts until a
// read names an implant.
void leave_implant_in_hand(ProgramState& st);

// The interface has named another implant than the one in hand and it was not read (the read
// failed by any path after the naming): the session of the one before ends as at any change of
// implant, and none starts, since no reply read the one named. Until a read confirms an implant,
// what the panel shows of the one before is a view (st.in_hand_ended_by).
void end_implant_in_hand_unread(ProgramState& st, const NamedImplant& named);

// The interface has named `named` under the wand, another implant than the one whose values the
// panel shows, and nothing has read it yet: who it is is kept for an entry of what it does before
// it is read, and the implant before is out of hand (end_implant_in_hand_unread).
void implant_named_not_read(ProgramState& st, const NamedImplant& named);

// The panel's notice while no implant is in hand after such a naming; empty otherwise.
QString unread_implant_notice(const ProgramState& st);
