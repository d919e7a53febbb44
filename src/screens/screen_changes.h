#pragma once
// Working values a family screen changes itself: a mode, a sensor rate or a feature the
// clinician chose that does not allow them switches them off (or, for VSP, on). Program sends
// them like the clinician's own edits, so each one is pending at once and named the way a
// clinician reads it ("ARC off: not available in DDD"), beside the window title's pending mark
// and on Program's tool tip. A read switches none of the night-rate and feature switches.

#include <QString>

#include "common/program_state.h"

namespace screens {

// After a screen run: `before` is the working set as the screen found it, `mode` the mode's
// caption the screen wrote. Adds what the screen changed and what now differs from the
// implant's value; drops the notes of values chosen otherwise since or back at the implant's.
// Sets params_changed while any note remains.
void note_screen_changes(ProgramState& st, const ParamSet& before, const QString& mode);

// Names every standing change by why it stands now. `again` is the working set a screen run
// left when each noted value started from the implant's value: a note whose value the screen
// set again is named by what forbids the implant's value now (the mode, feature or model in
// hand); one the screen would now leave alone stands only because nobody changed it back, and
// is named by its cause then ("ARC off: was not available in VVI").
void rename_screen_changes(ProgramState& st, const ParamSet& again, const QString& mode);

// A night-rate or feature switch still as read stays as read where the screen changes it of the
// implant's own values too, for the same reason: a screen hides what its mode or group does not
// use, it does not switch it off unasked. `held` is the implant's values in working encoding,
// `from_implant` the state a screen run left from them and `read_mode` the mode caption it
// wrote; `before` and `mode` the same of the run just made over `st`. A change an edit of the
// clinician's brings about stands, named.
// Whether a screen run that made `now` of `before` changed one of the switches keep_as_read
// looks at (nothing to put back otherwise).
bool switched_a_kept_value(const ParamSet& now, const ParamSet& before);

void keep_as_read(ProgramState& st, const ParamSet& before, const QString& mode, const ParamSet& held,
                  const ProgramState& from_implant, const QString& read_mode);

// The working set with each noted value back at the implant's value, in working encoding.
ParamSet with_noted_at_implant(const ProgramState& st);

}  // namespace screens
