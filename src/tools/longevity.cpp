/*
 * Estimates how long the battery lasts from the programmed settings. The pulse current of each
 * chamber is combined according to mode, scaled by the paced percentage and added to a standing
 * current; capacity divided by that sum gives the years. load_longevity picks the cell's capacity
 * before it calls estimate_longevity, while longevity_layout separately decides from family and
 * mode which fields are shown.
 */
#include "tools/longevity.h"

#include <QStringList>
#include <cmath>

#include "common/families.h"
#include "common/numbers.h"

namespace tools {

namespace {

double val(const QString& s) { return num::val(s.toStdString()); }

enum class Band { Low, Mid, High, None };

// The bands leave gaps: 2.55 and 5.1 fall in none, and neither does anything below 0.2 or above
// 7.5. pulse_current treats those like Mid.
Band band(double u) {
  if (u >= 0.2 && u <= 2.5) return Band::Low;
  if (u >= 2.6 && u <= 5.0) return Band::Mid;
  if (u >= 5.2 && u <= 7.5) return Band::High;
  return Band::None;
}

// Compares whole strings, so VVI does not match VVIR; the mode lists below rely on that.
bool in(const QString& s, std::initializer_list<const char*> list) {
  for (const char* x : list)
    if (s == x) return true;
  return false;
}

bool dual_group(int c) { return is_dual_family(c) || is_dual_rr_or_plus_family(c); }

}  // namespace

// Takes volts, seconds and pulses per second and gives microamperes. The 2.8 cancels out: 5.0 V,
// 0.0005 s and 1 per second give 20 * 0.638 * 5.0 * 0.156, about 10.
double pulse_current(double u, double t, double f) {
  switch (band(u)) {
    case Band::Low: {
      const double e = std::exp(-t / (532 * 6e-6));
      return 20 * 2.8 * 1.147 * u * (15.0 / 25.0) * (1 - e) * f / 2.8;
    }
    case Band::High: {
      const double e = std::exp(-t / (520 * 5.66e-6));
      return 30 * 2.8 * 0.638 * u * (1 - e) * f / 2.8;
    }
    default: {
      const double e = std::exp(-t / (520 * 5.66e-6));
      return 20 * 2.8 * 0.638 * u * (1 - e) * f / 2.8;
    }
  }
}

// 14.38 years gives 14 Yrs, and the remaining 0.38 * 365 / 30 = 4.6 is cut to 4 Mon.
QString life_text(double years) {
  const long long y = num::Int(years);
  const QString ytext = QString::number(y);
  const long long m = num::Int((years - ytext.toDouble()) * 365 / 30);
  return ytext + " Yrs " + QString::number(m) + " Mon";
}

LongevityResult estimate_longevity(const LongevityInputs& in_) {
  const double p = val(in_.paced_percent);
  const double f = val(in_.rate) / 60.0;
  const double ua = val(in_.amp_a), uv = val(in_.amp_v), ulv = val(in_.amp_lv);
  const double ta = val(in_.pw_a) / 1000, tv = val(in_.pw_v) / 1000, tlv = val(in_.pw_lv) / 1000;
  const int c = in_.model_code;
  const QString& mode = in_.mode;
  // In the dual branch i starts as the ventricular current, and ia holds the atrial current plus
  // any left ventricular share.
  double i = 0, ia = 0;
  if (dual_group(c)) {
    if (!is_vdd_family(c)) ia = pulse_current(ua, ta, f);
    // 63.8 is 20 * 0.638 * 5.0, so this equals pulse_current at 5.0 V; the amplitude typed for
    // this lead is not used.
    if (is_dual_crt_family(c) && in_.biv_caption == "ON") ia += (1 - std::exp(-tlv / (520 * 5.66e-6))) * 63.8 * f;
    if (is_plus_crt_family(c) && in_.biv_ticked) ia += pulse_current(ulv, tlv, f);
    i = pulse_current(uv, tv, f);
    if (in(mode, {"VVI", "VOO", "VVT"})) {
    } else if (mode == "VDD") {
      i += 6.0;
    } else if (in(mode, {"AAI", "AOO", "AAT"})) {
      i = ia;
    } else if (in(mode, {"DDD", "DOO", "DDI", "DVI"})) {
      i += ia;
    } else if (in(mode, {"ODO", "OAO", "OVO"})) {
      i = 0;
    }
    // The rate-responsive modes match nothing in the chain above and arrive with i still the
    // ventricular current. Each gets 2.5 more than its plain mode, as with VDDR: 6.0 + 2.5 = 8.5.
    if (in(mode, {"VVIR", "VOOR", "VVTR"})) {
      i += 2.5;
    } else if (mode == "VDDR") {
      i += 8.5;
    } else if (in(mode, {"AAIR", "AOOR", "AATR"})) {
      i = ia + 2.5;
    } else if (in(mode, {"DDDR", "DOOR", "DDIR", "DVIR"})) {
      i = i + ia + 2.5;
    } else if (in(mode, {"ODO", "OAO", "OVO"})) {
      i = 0;
    }
    // Only the pulse part follows the paced percentage. With p = 50, i = 20 and f = 1 the sum is
    // 10 + 14.1 = 24.1.
    i = p * i / 100 + (2.1 * f + 12.0);
  } else {
    // The single-chamber branch reads the atrial boxes whichever chamber the mode names.
    i = pulse_current(ua, ta, f);
    const double s = band(ua) == Band::High ? 2.4 * f + 6.0 : 2.1 * f + 6.0;
    i = p * i / 100 + s;
    if (has_rate_sensor(c))
      i += in(mode, {"VVIR", "VOOR", "VVTR", "AAIR", "AOOR", "AATR"}) ? 4.5 : 1.5;
  }
  // The dual-chamber rate-responsive electronics (12, 24, 28) draw less than the formula gives.
  if ((is_dual_rr_family(c) || is_plus_dual_family(c)) && !is_crt_family(c) && i > 3.0) i -= 2.5;
  // Added for every family; with no negative input it also keeps i above zero for the divisions
  // below.
  i += 3.0;

  LongevityResult r;
  r.current_ua = i;
  const double cap = in_.batt_capacity;
  // Ampere-hours become microampere-hours, and 8760 is the hours in 365 days: 1.26 at 10
  // microamperes gives 1260000 / 87600 = 14.4 years.
  r.life_years = cap * 1000000 / (8760 * i);
  r.estimated = life_text(r.life_years);

  // Tested from the top down, so the first limit reached decides: 2.72 V leaves 35 percent off,
  // 1.26 becoming 0.819.
  const double v = in_.batt_volts;
  double rest;
  if (v >= 2.79)
    rest = cap;
  else if (v >= 2.75)
    rest = cap - 0.15 * cap;
  else if (v >= 2.70)
    rest = cap - 0.35 * cap;
  else if (v >= 2.65)
    rest = cap - 0.55 * cap;
  else if (v >= 2.60)
    rest = cap - 0.75 * cap;
  else if (v >= 2.55)
    rest = cap - 0.8 * cap;
  else if (v >= 2.50)
    rest = cap - 0.85 * cap;
  else if (v >= 2.45)
    rest = cap - 0.9 * cap;
  else if (v >= 2.40)
    rest = cap - 0.95 * cap;
  else
    rest = 0;
  QString remaining = life_text(rest * 1000000 / (8760 * i));
  if (is_dual_family(c)) remaining = "--";
  // An unknown battery comes first. A voltage of 0 counts as not measured and shows the full
  // estimate, even for the families whose remaining life is otherwise "--".
  if (in_.batt_unknown) {
    r.remaining = "--";
    r.voltage = "---";
  } else if (v != 0) {
    r.voltage = QString::fromStdString(num::str(v)) + " V";
    r.remaining = remaining;
  } else {
    r.remaining = r.estimated;
    r.voltage = "2.80 V";
  }
  return r;
}

double battery_capacity(int idx) {
  if (idx < 0 || idx > 18) return -1;
  if (idx == 0 || idx == 4 || idx == 13 || idx == 14) return 1.55;
  if (idx == 2) return 1.75;
  return 1.26;
}

int battery_index(int c) { return battery_cell(c); }

// batt_capacity is both input and output: a model without a cell index keeps the value the caller
// passed in.
LongevityResult load_longevity(double& batt_capacity, LongevityInputs in) {
  const int idx = battery_index(in.model_code);
  if (idx >= 0) batt_capacity = battery_capacity(idx);
  in.batt_capacity = batt_capacity;
  return estimate_longevity(in);
}

// A family in no group gets the default layout. In group 2 the atrial fields stay off, in line
// with estimate_longevity, which computes no atrial pulse for those families.
LongevityLayout longevity_layout(int c, const QString& mode, const QString& biv_caption,
                                 bool biv_ticked) {
  LongevityLayout l;
  int group = 0;
  if (is_dual_family(c) && !is_vdd_family(c) && !is_crt_family(c))
    group = 1;
  else if (is_vdd_family(c))
    group = 2;
  else if (is_dual_crt_family(c) || is_dual_rr_or_plus_family(c))
    group = 3;
  if (group == 0) return l;
  l.dual = true;
  bool both = false, v_only = false, a_only = false;
  if (group == 1) {
    both = in(mode, {"DDD", "DOO", "DDI"});
    v_only = in(mode, {"VVI", "VOO", "VVT", "VDD"});
    a_only = in(mode, {"AAI", "AOO", "AAT"});
  } else if (group == 2) {
    v_only = in(mode, {"VVI", "VOO", "VVT", "VDD"});
  } else {
    both = in(mode, {"DDD", "DOO", "DDI", "DVI", "DDDR", "DOOR", "DDIR", "DVIR"});
    v_only = in(mode, {"VVI", "VOO", "VVT", "VDD", "VVIR", "VOOR", "VVTR", "VDDR"});
    a_only = in(mode, {"AAI", "AOO", "AAT", "AAIR", "AOOR", "AATR"});
  }
  l.a_fields = both || a_only;
  l.v_fields = both || v_only;
  // Does not depend on the mode, so these fields can show while the other two sets are hidden.
  l.lv_fields = is_crt_family(c) && (biv_caption == "ON" || biv_ticked);
  return l;
}

}  // namespace tools
