#pragma once
// An end that a threshold test owes belongs to the implant it was owed to: kept by its
// identification byte and serial number (on disk too, common/owed_store.h), taken up again when
// that implant is read, and asked of no other implant.

#include "common/program_state.h"

// The end owed to the implant in hand, if any.
const OwedThresholdEnd* owed_threshold_end(const ProgramState& st);

// The implant in hand may be on test values: it owes an end, which gives it back `start` (its
// values as the test began). An end it already owed keeps the start values of that first test.
void owe_threshold_end(ProgramState& st, const OwedThresholdEnd& start);

// The implant in hand took an end: it owes none.
void settle_threshold_end(ProgramState& st);
// The implant `model_id`, `serial_no` owes no end any more (an urgent set replaced its test
// values): true when it owed one.
bool settle_threshold_end_of(ProgramState& st, int model_id, int serial_no);
// Whether that implant owes an end.
bool owes_threshold_end(const ProgramState& st, int model_id, int serial_no);

// A reply has named the implant in hand: its own owed end, or none, is what the threshold test
// and the main window act on from here. Returns true when it owes one.
bool take_up_owed_threshold_end(ProgramState& st);

// Another implant than the one in hand (`o` names it) took a step of the test: it owes an end too.
void owe_threshold_end_to(ProgramState& st, const OwedThresholdEnd& o);
