#pragma once
// After a family screen: every value button whose working value names no entry of its list
// (a field read but not understood, or an index the family's list does not store) shows "---",
// whatever the screen worked out from the value.

#include "screens/screen_context.h"

namespace screens {

void unread_captions(Screen& s);

// True when the working value `field` (a name of ParamSet) names an entry of its list on the
// family in hand.
bool value_named(const ProgramState& st, std::string_view field, double value);

}  // namespace screens
