#pragma once
// The battery label of the families whose screen writes it.

#include "screens/screen_context.h"

namespace screens {

// No implant read yet: both serial bytes 255.
bool no_implant(const ProgramState& st);

// Volts as the label shows them: green " V", blue " ERI" at 2.52 V and below, red " EOL" at
// 2.32 V and below. Sets batt_volts.
void show_battery_volts(Screen& s, double volts);

// Families 12, 24, 16, 19, 21, 28: Round(313.65 / (255 - raw), 2) volts, a raw byte of 255 or
// more taken as 254 (and stored back into batt_raw).
double battery_volts_dr(int& batt_raw);

// Families 6, 7, 8: Round(312.32 / (K - count), 2) with the family's K.
double battery_volts_count(int model_code, int count);

}  // namespace screens
