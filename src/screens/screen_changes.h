#pragma once
// Working values a family screen changes itself: a mode, a sensor rate or a feature that does
// not allow them switches them off (or, for VSP, on). Program sends them like the clinician's
// own edits, so each one is pending at once and named the way a clinician reads it ("ARC off:
// not available in DDD"), beside the window title's pending mark and on Program's tool tip.

#include <QString>

#include "common/program_state.h"

namespace screens {

// After a screen run: `before` is the working set as the screen found it, `mode` the mode's
// caption the screen wrote. Adds what the screen changed and what now differs from the
// implant's value; drops the notes of values chosen otherwise since or back at the implant's.
// Sets params_changed while any note remains.
void note_screen_changes(ProgramState& st, const ParamSet& before, const QString& mode);

}  // namespace screens
