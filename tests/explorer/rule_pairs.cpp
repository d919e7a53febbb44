#include "rule_pairs.h"

#include <map>

namespace explorer {

namespace {

// By rule set, each rule as the panel controls it paints (named as the panel names them, an
// element of a control array with its index).
const std::vector<std::set<QString>> kDual{
    {QStringLiteral("paced_av_delay_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"), QStringLiteral("upper_rate_button")},
    {QStringLiteral("paced_av_delay_button"), QStringLiteral("refractory_button"),
     QStringLiteral("sensed_av_delay_button"), QStringLiteral("upper_rate_button"),
     QStringLiteral("upper_rate_mode_button")},
    {QStringLiteral("pvarp_button"), QStringLiteral("refractory_button")},
    {QStringLiteral("pvarp_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"),
     QStringLiteral("sensed_av_delay_button")},
    {QStringLiteral("paced_av_delay_button"), QStringLiteral("pvarp_button"), QStringLiteral("rate_bpm_button"),
     QStringLiteral("rate_ms_button")},
    {QStringLiteral("a_lv_delay_button"), QStringLiteral("pvarp_button"), QStringLiteral("rate_bpm_button"),
     QStringLiteral("rate_ms_button")},
    {QStringLiteral("paced_av_delay_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"),
     QStringLiteral("ventricular_refractory_button")},
    {QStringLiteral("a_lv_delay_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"),
     QStringLiteral("ventricular_refractory_button")},
    {QStringLiteral("blanking_button"), QStringLiteral("paced_av_delay_button")},
    {QStringLiteral("a_lv_delay_button"), QStringLiteral("blanking_button")},
    {QStringLiteral("upper_rate_button"), QStringLiteral("ventricular_refractory_button")},
    {QStringLiteral("refractory_button"), QStringLiteral("upper_rate_button")},
    {QStringLiteral("dynamic_av_delay(0)"), QStringLiteral("paced_av_delay_button")},
    {QStringLiteral("dynamic_av_delay(0)"), QStringLiteral("dynamic_av_delay(1)")},
    {QStringLiteral("dynamic_av_delay(1)"), QStringLiteral("dynamic_av_delay(2)")},
    // The dynamic rates' rules hold while the upper-rate behaviour is not off: it is read by them.
    {QStringLiteral("dynamic_rate1_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"),
     QStringLiteral("upper_rate_mode_button")},
    {QStringLiteral("dynamic_rate1_button"), QStringLiteral("dynamic_rate2_button"), QStringLiteral("upper_rate_mode_button")},
    {QStringLiteral("dynamic_rate2_button"), QStringLiteral("upper_rate_button"), QStringLiteral("upper_rate_mode_button")},
};
const std::vector<std::set<QString>> kSingleRate{
    {QStringLiteral("hysteresis_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"), QStringLiteral("refractory_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"), QStringLiteral("upper_rate_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"), QStringLiteral("sensor_rate_button")},
    {QStringLiteral("refractory_button"), QStringLiteral("upper_rate_button")},
    {QStringLiteral("refractory_button"), QStringLiteral("sensor_rate_button")},
};
const std::vector<std::set<QString>> kSingle{
    {QStringLiteral("refractory_button"), QStringLiteral("upper_rate_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"), QStringLiteral("upper_rate_button")},
    {QStringLiteral("hysteresis_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"), QStringLiteral("refractory_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_drop_lower_button"), QStringLiteral("rate_ms_button")},
    {QStringLiteral("rate_drop_lower_button"), QStringLiteral("rate_drop_upper_button")},
    {QStringLiteral("rate_drop_rate_button"), QStringLiteral("rate_drop_upper_button")},
    {QStringLiteral("rate_drop_detection1_button"), QStringLiteral("rate_drop_detection2_button")},
};
// The rules the dual-chamber rate-responsive and the plus families share.
const std::vector<std::set<QString>> kRateResponsiveDual{
    {QStringLiteral("hysteresis_button"), QStringLiteral("paced_av_delay_button"), QStringLiteral("pvarp_button"),
     QStringLiteral("sensed_av_delay_button"), QStringLiteral("sensor_rate_button")},
    {QStringLiteral("hysteresis_button"), QStringLiteral("paced_av_delay_button"),
     QStringLiteral("sensed_av_delay_button"), QStringLiteral("sensor_rate_button"),
     QStringLiteral("ventricular_refractory_button")},
    {QStringLiteral("arc_box"), QStringLiteral("hysteresis_button"), QStringLiteral("paced_av_delay_button"),
     QStringLiteral("sensed_av_delay_button"), QStringLiteral("sensor_rate_button")},
    {QStringLiteral("hysteresis_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"), QStringLiteral("refractory_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"),
     QStringLiteral("ventricular_refractory_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"), QStringLiteral("upper_rate_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"), QStringLiteral("sensor_rate_button")},
    {QStringLiteral("paced_av_delay_button"), QStringLiteral("pvarp_button"), QStringLiteral("rate_bpm_button"),
     QStringLiteral("rate_ms_button")},
    {QStringLiteral("pvarp_button"), QStringLiteral("refractory_button")},
    {QStringLiteral("paced_av_delay_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"),
     QStringLiteral("ventricular_refractory_button")},
    {QStringLiteral("blanking_button"), QStringLiteral("paced_av_delay_button")},
    {QStringLiteral("pvarp_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"), QStringLiteral("sensed_av_delay_button"),
     QStringLiteral("ventricular_refractory_button")},
    {QStringLiteral("paced_av_delay_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button")},
    {QStringLiteral("paced_av_delay_button"), QStringLiteral("sensor_rate_button")},
    {QStringLiteral("refractory_button"), QStringLiteral("upper_rate_button")},
    {QStringLiteral("upper_rate_button"), QStringLiteral("ventricular_refractory_button")},
    {QStringLiteral("paced_av_delay_button"), QStringLiteral("pvarp_button"), QStringLiteral("sensed_av_delay_button"),
     QStringLiteral("upper_rate_button")},
    {QStringLiteral("paced_av_delay_button"), QStringLiteral("sensed_av_delay_button"),
     QStringLiteral("upper_rate_button"), QStringLiteral("ventricular_refractory_button")},
    {QStringLiteral("sensor_rate_button"), QStringLiteral("ventricular_refractory_button")},
    {QStringLiteral("refractory_button"), QStringLiteral("sensor_rate_button")},
    {QStringLiteral("pvarp_button"), QStringLiteral("sensor_rate_button")},
    {QStringLiteral("at_rate_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button")},
    {QStringLiteral("at_rate_button"), QStringLiteral("upper_rate_button")},
    {QStringLiteral("at_rate_button"), QStringLiteral("sensor_rate_button")},
};
// The dual-chamber rate-responsive families' own.
const std::vector<std::set<QString>> kDualRateOnly{
    {QStringLiteral("refractory_button"), QStringLiteral("sensed_av_delay_button"),
     QStringLiteral("upper_rate_button")},
};
// The plus families' own (rate drop, night rate, automatic measurement).
const std::vector<std::set<QString>> kPlusOnly{
    {QStringLiteral("paced_av_delay_button"), QStringLiteral("refractory_button"),
     QStringLiteral("sensed_av_delay_button"), QStringLiteral("upper_rate_button")},
    {QStringLiteral("night_rate_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button")},
    {QStringLiteral("day_hour_button"), QStringLiteral("day_minute_button"), QStringLiteral("night_hour_button"),
     QStringLiteral("night_minute_button")},
    {QStringLiteral("hysteresis_button"), QStringLiteral("night_rate_button")},
    {QStringLiteral("rate_bpm_button"), QStringLiteral("rate_drop_lower_button"), QStringLiteral("rate_ms_button")},
    {QStringLiteral("rate_drop_lower_button"), QStringLiteral("rate_drop_upper_button")},
    {QStringLiteral("rate_drop_rate_button"), QStringLiteral("rate_drop_upper_button")},
    {QStringLiteral("rate_drop_detection1_button"), QStringLiteral("rate_drop_detection2_button")},
    {QStringLiteral("auto_measure_button"), QStringLiteral("blanking_button")},
    {QStringLiteral("auto_measure_button"), QStringLiteral("paced_av_delay_button")},
    {QStringLiteral("auto_measure_button"), QStringLiteral("dynamic_av_delay_button")},
};

std::vector<std::set<QString>> joined(const std::vector<std::set<QString>>& a,
                                      const std::vector<std::set<QString>>& b) {
  std::vector<std::set<QString>> out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}
// The amplitude-energy rule every family's check applies first: a chamber's amplitude with its
// pulse width.
const std::vector<std::set<QString>> kEnergy{
    {QStringLiteral("amplitude_button"), QStringLiteral("pulse_width_button")},
    {QStringLiteral("ventricular_amplitude_button"), QStringLiteral("ventricular_pulse_width_button")},
    {QStringLiteral("lv_amplitude_button"), QStringLiteral("lv_pulse_width_button")},
};
const std::vector<std::set<QString>> kDualAll = joined(kEnergy, kDual);
const std::vector<std::set<QString>> kSingleRateAll = joined(kEnergy, kSingleRate);
const std::vector<std::set<QString>> kSingleAll = joined(kEnergy, kSingle);
const std::vector<std::set<QString>> kDualRate = joined(kEnergy, joined(kRateResponsiveDual, kDualRateOnly));
const std::vector<std::set<QString>> kPlus = joined(kEnergy, joined(kRateResponsiveDual, kPlusOnly));

// Rules that hold in some pacing modes only, by the mode's caption (each rule as above, its
// controls); every other rule is taken to hold in every mode. The basic rate's period against a
// refractory period is judged only where that chamber alone is paced and sensed.
struct ModeBound {
  std::set<QString> rule;
  std::set<QString> modes;
};
const std::set<QString> kAtrialOnly{QStringLiteral("AAI"), QStringLiteral("AAT"), QStringLiteral("AAIR"),
                                    QStringLiteral("AATR")};
const std::set<QString> kVentricularOnly{QStringLiteral("VVI"), QStringLiteral("VVT"), QStringLiteral("VVIR"),
                                         QStringLiteral("VVTR")};
const std::set<QString> kRateWithRefractory{QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"),
                                            QStringLiteral("refractory_button")};
const std::set<QString> kRateWithVentricularRefractory{
    QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"), QStringLiteral("ventricular_refractory_button")};
const std::vector<ModeBound> kSingleModes{
    {kRateWithRefractory, {QStringLiteral("AAI"), QStringLiteral("AAT"), QStringLiteral("VVI"), QStringLiteral("VVT")}},
};
const std::vector<ModeBound> kSingleRateModes{
    {kRateWithRefractory, [] {
       std::set<QString> both = kAtrialOnly;
       both.insert(kVentricularOnly.begin(), kVentricularOnly.end());
       return both;
     }()},
};
// The dual-chamber rate-responsive and the plus families: the atrial refractory period in the
// atrial modes, the ventricular one in the ventricular modes.
const std::vector<ModeBound> kRateResponsiveDualModes{
    {kRateWithRefractory, kAtrialOnly},
    {kRateWithVentricularRefractory, kVentricularOnly},
};
const std::vector<ModeBound> kNoModeBound{};

// The rule set each family's check applies.
enum class RuleGroup { Energy, Dual, DualRate, SingleRate, Single, Plus };

RuleGroup group_of(int family) {
  switch (family) {
    case 5: case 6: case 7: case 8: case 10:
      return RuleGroup::Dual;
    case 12: case 24:
      return RuleGroup::DualRate;
    case 13: case 25: case 27: case 29: case 30:
      return RuleGroup::SingleRate;
    case 1: case 2: case 3: case 4: case 9: case 11:
      return RuleGroup::Single;
    case 16: case 19: case 21: case 28:
      return RuleGroup::Plus;
    default:
      return RuleGroup::Energy;
  }
}

const std::vector<ModeBound>& mode_bound_of_family(int family) {
  switch (group_of(family)) {
    case RuleGroup::DualRate:
    case RuleGroup::Plus:
      return kRateResponsiveDualModes;
    case RuleGroup::SingleRate:
      return kSingleRateModes;
    case RuleGroup::Single:
      return kSingleModes;
    default:
      return kNoModeBound;
  }
}

// Whether the rule holds in the mode the panel shows; a mode not known (none given, or shown
// "---") may be any, so every rule holds.
bool holds_in_mode(int family, const std::set<QString>& rule, const QString& mode) {
  const QString m = mode.trimmed();
  if (m.isEmpty() || m == QStringLiteral("---")) return true;
  for (const ModeBound& b : mode_bound_of_family(family))
    if (b.rule == rule) return b.modes.count(m) > 0;
  return true;
}

// The dual-chamber, VDD and CRT families' dynamic AV delay rules: the order of the sensing AV
// delays holds in DDD and VDD while dynamic AV delay is on, the dynamic rates' rules only while the
// upper-rate behaviour is not off as well. A switch showing "OFF" puts its rules out of force; one
// not shown or shown "---" may be on.
struct SwitchBound {
  std::set<QString> rule;
  std::set<QString> modes;
  std::vector<QString> switches;
};
const std::set<QString> kDualDynamicModes{QStringLiteral("DDD"), QStringLiteral("VDD")};
const std::vector<SwitchBound> kDualSwitched{
    {{QStringLiteral("dynamic_av_delay(0)"), QStringLiteral("paced_av_delay_button")},
     kDualDynamicModes,
     {QStringLiteral("dynamic_av_delay_button")}},
    {{QStringLiteral("dynamic_av_delay(0)"), QStringLiteral("dynamic_av_delay(1)")},
     kDualDynamicModes,
     {QStringLiteral("dynamic_av_delay_button")}},
    {{QStringLiteral("dynamic_av_delay(1)"), QStringLiteral("dynamic_av_delay(2)")},
     kDualDynamicModes,
     {QStringLiteral("dynamic_av_delay_button")}},
    {{QStringLiteral("dynamic_rate1_button"), QStringLiteral("rate_bpm_button"), QStringLiteral("rate_ms_button"),
      QStringLiteral("upper_rate_mode_button")},
     kDualDynamicModes,
     {QStringLiteral("dynamic_av_delay_button"), QStringLiteral("upper_rate_mode_button")}},
    {{QStringLiteral("dynamic_rate1_button"), QStringLiteral("dynamic_rate2_button"),
      QStringLiteral("upper_rate_mode_button")},
     kDualDynamicModes,
     {QStringLiteral("dynamic_av_delay_button"), QStringLiteral("upper_rate_mode_button")}},
    {{QStringLiteral("dynamic_rate2_button"), QStringLiteral("upper_rate_button"),
      QStringLiteral("upper_rate_mode_button")},
     kDualDynamicModes,
     {QStringLiteral("dynamic_av_delay_button"), QStringLiteral("upper_rate_mode_button")}},
};

bool holds_by_switches(int family, const std::set<QString>& rule, const std::map<QString, QString>& shows) {
  if (group_of(family) != RuleGroup::Dual) return true;
  const auto shown = [&shows](const QString& control) {
    const auto it = shows.find(control);
    return it == shows.end() ? QString() : it->second.trimmed();
  };
  for (const SwitchBound& b : kDualSwitched) {
    if (b.rule != rule) continue;
    const QString m = shown(QStringLiteral("mode_button"));
    if (!m.isEmpty() && m != QStringLiteral("---") && b.modes.count(m) == 0) return false;
    for (const QString& s : b.switches)
      if (shown(s) == QStringLiteral("OFF")) return false;
  }
  return true;
}

}  // namespace

const std::vector<std::set<QString>>& rules_of_family(int family) {
  switch (group_of(family)) {
    case RuleGroup::Dual:
      return kDualAll;
    case RuleGroup::DualRate:
      return kDualRate;
    case RuleGroup::SingleRate:
      return kSingleRateAll;
    case RuleGroup::Single:
      return kSingleAll;
    case RuleGroup::Plus:
      return kPlus;
    case RuleGroup::Energy:
      break;
  }
  return kEnergy;
}

bool paired_by_a_rule(int family, const QString& a, const QString& b, const QString& mode) {
  return paired_by_a_rule(family, a, b, std::map<QString, QString>{{QStringLiteral("mode_button"), mode}});
}

bool paired_by_a_rule(int family, const QString& a, const QString& b, const std::map<QString, QString>& shows) {
  const auto mode = shows.find(QStringLiteral("mode_button"));
  const QString m = mode == shows.end() ? QString() : mode->second;
  for (const std::set<QString>& r : rules_of_family(family))
    if (a != b && r.count(a) && r.count(b) && holds_in_mode(family, r, m) && holds_by_switches(family, r, shows))
      return true;
  return false;
}

}  // namespace explorer
