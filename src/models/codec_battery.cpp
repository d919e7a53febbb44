// Battery arithmetic: cell voltage from the implant's count and the status shown with it.

#include "common/numbers.h"
#include "common/families.h"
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
  r.plausible = volts >= kCellVoltsMin && volts <= kCellVoltsMax;
  r.colour = r.plausible ? colour_of(s) : BatteryColour::None;
  r.caption = r.plausible ? num::str(volts) + " V " + status_word(s) : "---";
  return r;
}

// Status by the voltage: ERI and EOL at or below their limits (`below`: strictly below).
BatteryStatus by_volts(double v, double eri, double eol, bool below) {
  if (below ? v < eol : v <= eol) return BatteryStatus::EOL;
  if (below ? v < eri : v <= eri) return BatteryStatus::ERI;
  return BatteryStatus::OK;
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
  const double k = is_single_m_family(model_code) ? 314.34 : 312.34;
  const int x = batt_raw & 63;  // a 6-bit count: the divisor stays 101..164
  const double v = num::Round(k / (164 - x), 2);
  return make(v, by_volts(v, 2.51, 2.32, true));
}

BatteryReading battery_rr(int batt_raw, int status_byte) {
  const double v = num::Round(312.32 / (255 - clamp_raw(batt_raw)), 2);
  BatteryStatus s = BatteryStatus::OK;
  if (status_byte & 2)
    s = BatteryStatus::EOL;
  else if (status_byte & 4)
    s = BatteryStatus::ERI;
  BatteryReading r = make(v, s);
  if (v < kCellVoltsMin) {
    // Below what the cell can still give: past its end of life, whether or not the implant's
    // own flag says so yet, and shown with its volts, never as no reading.
    r.status = BatteryStatus::EOL;
    r.plausible = true;
    r.colour = colour_of(r.status);
    r.caption = num::str(v) + " V " + status_word(r.status);
  } else if (!r.plausible && s != BatteryStatus::OK) {
    // The implant's own flag stands without a voltage.
    r.colour = colour_of(s);
    r.caption = status_word(s);
  }
  return r;
}

BatteryReading battery_dual(int model_code, int element30) {
  if (is_id6_dual_family(model_code)) {
    // The implant's own state bits, no voltage: 128 OK, 192 ERI, 64 EOL; neither bit is no
    // reading at all.
    BatteryReading r;
    const int bits = element30 & 192;
    r.status = bits == 192 ? BatteryStatus::ERI : bits == 64 ? BatteryStatus::EOL : BatteryStatus::OK;
    r.plausible = bits != 0;
    r.colour = r.plausible ? colour_of(r.status) : BatteryColour::None;
    r.caption = r.plausible ? status_word(r.status) : "---";
    return r;
  }
  const int x = element30 & 63;
  double k = 167.3;
  if (is_dual_crt_family(model_code)) k = x > 36 ? 165.5 : 166.5;
  const double v = num::Round(312.32 / (k - x), 2);
  return make(v, by_volts(v, 2.52, 2.32, false));
}

BatteryReading battery_dr(int batt_raw) {
  const double v = num::Round(313.65 / (255 - clamp_raw(batt_raw)), 2);
  BatteryReading r = make(v, by_volts(v, 2.52, 2.32, false));
  // A cell read below what it can still give is past its end of life: that reading is the one
  // not to miss, so it shows with EOL in red, never as no reading. Only a reading above what the
  // cell can hold (a byte of 255) is none.
  if (v < kCellVoltsMin) {
    r.plausible = true;
    r.colour = colour_of(BatteryStatus::EOL);
    r.caption = num::str(v) + " V " + status_word(BatteryStatus::EOL);
  }
  return r;
}
