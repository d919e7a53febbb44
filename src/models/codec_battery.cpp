// Battery arithmetic: cell voltage from the implant's count and the status shown with it.

#include "common/numbers.h"
#include "models/codecs.h"

namespace {

BatteryColour colour_of(BatteryStatus s) {
  switch (s) {
    case BatteryStatus::ERI: return BatteryColour::Blue;
    case BatteryStatus::EOL: return BatteryColour::Red;
    default: return BatteryColour::Green;
  }
}

BatteryReading make(double volts, BatteryStatus s) {
  BatteryReading r;
  r.volts = volts;
  r.status = s;
  r.colour = colour_of(s);
  r.caption = num::str(volts) + " V " + status_word(s);
  return r;
}

int clamp_raw(int raw) { return raw >= 255 ? 254 : (raw < 0 ? 0 : raw); }

}  // namespace

const char* status_word(BatteryStatus s) {
  switch (s) {
    case BatteryStatus::ERI: return "ERI";
    case BatteryStatus::EOL: return "EOL";
    default: return "OK";
  }
}

BatteryReading battery_single(int model_code, int batt_raw) {
  const double k = model_code == 11 ? 314.34 : 312.34;
  const int x = batt_raw & 63;  // a 6-bit count: the divisor stays 101..164
  const double v = num::Round(k / (164 - x), 2);
  BatteryStatus s = BatteryStatus::OK;
  if (v < 2.32)
    s = BatteryStatus::EOL;
  else if (v < 2.51)
    s = BatteryStatus::ERI;
  return make(v, s);
}

BatteryReading battery_rr(int batt_raw, int status_byte) {
  const double v = num::Round(312.32 / (255 - clamp_raw(batt_raw)), 2);
  BatteryStatus s = BatteryStatus::OK;
  if (status_byte & 2)
    s = BatteryStatus::EOL;
  else if (status_byte & 4)
    s = BatteryStatus::ERI;
  return make(v, s);
}

BatteryReading battery_dual(int model_code, int element30) {
  if (model_code == 5 || model_code == 10) {
    const int bits = element30 & 192;
    BatteryStatus s = BatteryStatus::EOL;
    if (bits == 128)
      s = BatteryStatus::OK;
    else if (bits == 192)
      s = BatteryStatus::ERI;
    BatteryReading r = make(0, s);
    r.caption = status_word(s);
    return r;
  }
  const int x = element30 & 63;
  double k = 167.3;
  if (model_code == 6) k = x > 36 ? 165.5 : 166.5;
  const double v = num::Round(312.32 / (k - x), 2);
  BatteryStatus s = BatteryStatus::OK;
  if (v <= 2.32)
    s = BatteryStatus::EOL;
  else if (v <= 2.52)
    s = BatteryStatus::ERI;
  return make(v, s);
}

BatteryReading battery_dr(int batt_raw) {
  const double v = num::Round(313.65 / (255 - clamp_raw(batt_raw)), 2);
  BatteryStatus s = BatteryStatus::OK;
  if (v <= 2.32)
    s = BatteryStatus::EOL;
  else if (v <= 2.52)
    s = BatteryStatus::ERI;
  return make(v, s);
}
