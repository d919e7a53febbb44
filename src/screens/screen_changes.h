#pragma once
// Working values a family screen changes itself: a mode, a sensor rate or a feature the
// clinician chose that does not allow them switches them off (or, for VSP, on). Program sends
// them like the clinician's own edits, so each one is pending at once and named the way a
// clinician reads it ("ARC off: not available in DDD"), beside the window title's pending mark
// and on Program's tool tip. A read switches none of the night-rate and feature switches.

#include <QString>
#include <functional>
#include <vector>

#include "common/program_state.h"

namespace screens {

// After a screen run: `before` is the working set as the screen found it, `mode` the mode's
// caption the screen wrote. Adds what the screen changed and what now differs from the
// implant's value; drops the notes of values chosen otherwise since or back at the implant's.
// Sets params_changed while any note remains.
void note_screen_changes(ProgramState& st, const ParamSet& before, const QString& mode);

// A screen run over a copy of the working set with one value back at the implant's: the state
// it leaves.
using WithImplantValue = std::function<ProgramState(int ParamSet::*)>;

// Names every standing change by why it stands now. `again` runs the screen with the noted
// value back at the implant's: a note whose value the screen sets again is named by what
// forbids the implant's value now (the mode, feature or model in hand); one the screen would
// now leave alone stands only because nobody changed it back, and is named by its cause then
// ("ARC off: was not available in VVI").
void rename_screen_changes(ProgramState& st, const WithImplantValue& again, const QString& mode);

// A night-rate or feature switch still as read stays as read where the screen changes it of the
// implant's own values too, for the same reason: a screen hides what its mode or group does not
// use, it does not switch it off unasked. `held` is the implant's values in working encoding,
// `from_implant` the state a screen run left from them and `read_mode` the mode caption it
// wrote; `before` and `mode` the same of the run just made over `st`. A change an edit of the
// clinician's brings about stands, named.
// A switch an earlier run switched itself (noted when this run began, not the clinician's
// choice) is judged from the implant's value by `with_implant_value`: given back as read where the
// mode in hand holds it as the implant's own mode does, not held off by a later mode for the
// reason an earlier one had.
struct KeptRun {
  const ParamSet& before;
  const QString& mode;
  const std::vector<ScreenChange>& notes_before;
};
void keep_as_read(ProgramState& st, const KeptRun& run, const ParamSet& held, const ProgramState& from_implant,
                  const QString& read_mode, const WithImplantValue& with_implant_value);

// Whether a screen run that made `now` of `before` changed one of the switches keep_as_read
// looks at, or one of them stood as a note (nothing to put back otherwise).
bool switched_a_kept_value(const ParamSet& now, const ParamSet& before, const std::vector<ScreenChange>& notes);

// The working set with each noted value back at the implant's value, in working encoding.
ParamSet with_noted_at_implant(const ProgramState& st);
// The working set with `field` back at the implant's value.
ParamSet with_one_at_implant(const ProgramState& st, int ParamSet::*field);

}  // namespace screens
