/*
 * Turns a battery reading into label text and colour, storing its volts in the state, and gives
 * the no-value label while no implant is read.
 */
#include "screens/battery_label.h"

namespace screens {

bool no_implant(const ProgramState& st) { return st.sn_hi == 255 && st.sn_lo == 255; }

void show_battery(Screen& s, const BatteryReading& r) {
  s.st.batt_volts = r.plausible ? r.volts : 0;
  if (!r.plausible) {
    s.battery(kNoValue, std::nullopt);
  } else if (r.volts == 0) {
    s.battery(QString::fromLatin1(status_word(r.status)), r.colour);
  } else {
    // Indexed by the status value, so its enumerators must keep this order from 0.
    static const char* const kWord[] = {" V", " ERI", " EOL"};
    s.battery(T(r.volts) + QString::fromLatin1(kWord[static_cast<int>(r.status)]), r.colour);
  }
}

void decoder_battery(Screen& s) {
  if (no_implant(s.st)) s.battery(kNoValue, std::nullopt);
}

}  // namespace screens
