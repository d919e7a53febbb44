#include "screens/battery_label.h"

#include "common/numbers.h"

namespace screens {

bool no_implant(const ProgramState& st) { return st.sn_hi == 255 && st.sn_lo == 255; }

void show_battery_volts(Screen& s, double volts) {
  s.st.batt_volts = volts;
  if (volts <= 2.32)
    s.battery(T(volts) + QStringLiteral(" EOL"), BatteryColour::Red);
  else if (volts <= 2.52)
    s.battery(T(volts) + QStringLiteral(" ERI"), BatteryColour::Blue);
  else
    s.battery(T(volts) + QStringLiteral(" V"), BatteryColour::Green);
}

double battery_volts_dr(int& batt_raw) {
  if (batt_raw >= 255) batt_raw = 254;
  return num::Round(313.65 / (255 - batt_raw), 2);
}

double battery_volts_count(int model_code, int count) {
  double k = 167.3;
  if (model_code == 6) k = count > 36 ? 165.5 : 166.5;
  return num::Round(312.32 / (k - count), 2);
}

}  // namespace screens
