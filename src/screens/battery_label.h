#pragma once
// The battery label of the families whose screen writes it.

#include "models/codecs.h"
#include "screens/screen_context.h"

namespace screens {

// No implant read yet: both serial bytes 255.
bool no_implant(const ProgramState& st);

// A reading as the screens of 5..8, 10, 12, 24 and the plus families show it: the volts, then
// " V" in green, " ERI" in blue or " EOL" in red; the state word alone where there are no volts
// (5, 10); "---" without a status colour for a reading no cell gives. Sets batt_volts (0 for
// no reading).
void show_battery(Screen& s, const BatteryReading& r);

// Families 2, 3, 4, 9, 11 and 13, 25, 27, 29, 30, whose decoder works the label out from the
// implant's image: "---" without a colour while no implant has been read, not an earlier one's.
void decoder_battery(Screen& s);

}  // namespace screens
