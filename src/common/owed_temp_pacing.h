#pragma once
// Temporary pacing that may still run belongs to the implant it was started on: kept by its
// identification byte and serial number (on disk too, common/owed_store.h) until an end is
// taken, and taken up again when that implant is read.

#include "common/program_state.h"

// A start of temporary pacing went out to the implant in hand: it may pace until it is told to
// stop.
void owe_temp_pacing(ProgramState& st);
// The implant in hand's pacing has ended (an accepted end, or the interface's own stop).
void settle_temp_pacing(ProgramState& st);
// That implant's pacing has ended: true when it was owed.
bool settle_temp_pacing_of(ProgramState& st, int model_id, int serial_no);
// Whether that implant may still pace.
bool owes_temp_pacing(const ProgramState& st, int model_id, int serial_no);
// A read has named the implant in hand: whether it may still pace is what the temporary pacing
// window and the main window act on from here. Returns true when it may.
bool take_up_owed_temp_pacing(ProgramState& st);

// The box when an implant that may still pace (serial number `serial`) is read; Yes ends it.
QString owed_temp_pacing_read_text(int serial);

// What the main window adds to its caption while any implant may still pace at the temporary rate.
QString owed_pacing_caption_mark();
