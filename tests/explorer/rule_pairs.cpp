#include "rule_pairs.h"

#include <initializer_list>
#include <set>
#include <vector>

namespace explorer {

namespace {

// What puts a rule in force besides the mode, as the panel shows it.
enum class Switch {
  DynamicAvOn,         // the dynamic AV delay button shows "ON"
  DynamicAvOff,        // ... shows "OFF"
  UpperBehaviour,      // the upper-rate behaviour is not "OFF"
  BiventricularShown,  // the biventricular button shows "ON" (its rules read the caption)
  BiventricularBox,    // the biventricular check box is ticked
  Arc,                 // the ARC check box is ticked
  Antitachy,           // the anti-tachy therapy check box is ticked
  NightRate,           // the night-rate check box is ticked
  RateDropBox,         // the rate-drop check box is ticked
  RateDropButton,      // the rate-drop switch shows "ON"
};

// One rule: the panel controls it paints (named as the panel names them, an element of a control
// array with its index), the modes it is judged in (by the mode button's caption; none: every
// mode), the switches it needs, and the families of its set it holds for (none: all of them).
struct Rule {
  std::set<QString> controls;
  std::set<QString> modes;
  std::vector<Switch> switches = {};
  std::set<int> families = {};
};

std::set<QString> names(std::initializer_list<const char*> list) {
  std::set<QString> out;
  for (const char* n : list) out.insert(QString::fromLatin1(n));
  return out;
}

const QString kBpm = QStringLiteral("rate_bpm_button");
const QString kMs = QStringLiteral("rate_ms_button");

// The basic rate is painted on both its buttons: a rule naming it names both.
std::set<QString> with_rate(std::initializer_list<const char*> list) {
  std::set<QString> out = names(list);
  out.insert(kBpm);
  out.insert(kMs);
  return out;
}

const std::set<QString> kEveryMode{};

// The dual-chamber, VDD and CRT families (5, 6, 7, 8, 10).
const std::vector<Rule> kDual{
    {with_rate({"paced_av_delay_button"}), names({"DOO"})},
    {with_rate({"upper_rate_button"}), names({"DDD", "VDD"})},
    {names({"upper_rate_button", "upper_rate_mode_button", "sensed_av_delay_button", "paced_av_delay_button",
            "refractory_button"}),
     names({"DDD", "VDD"}),
     {Switch::DynamicAvOff}},
    {names({"refractory_button", "pvarp_button"}), names({"OAO", "DDD", "VDD", "DDI"})},
    {with_rate({"sensed_av_delay_button", "pvarp_button"}), names({"VDD"})},
    {with_rate({"paced_av_delay_button", "pvarp_button"}), names({"OAO", "DDD", "DDI"})},
    {with_rate({"a_lv_delay_button", "pvarp_button"}), names({"OAO", "DDD", "DDI"}), {Switch::BiventricularShown}},
    {with_rate({"paced_av_delay_button", "ventricular_refractory_button"}), names({"OAO", "DDD", "VDD", "DDI"})},
    {with_rate({"a_lv_delay_button", "ventricular_refractory_button"}), names({"OAO", "DDD", "VDD", "DDI"}),
     {Switch::BiventricularShown}},
    {names({"blanking_button", "paced_av_delay_button"}), names({"DDD", "DDI"})},
    {names({"blanking_button", "a_lv_delay_button"}), names({"DDD", "DDI"}), {Switch::BiventricularShown}},
    {names({"upper_rate_button", "ventricular_refractory_button"}), names({"DDD", "VDD"})},
    {names({"upper_rate_button", "refractory_button"}), names({"DDD", "VDD"})},
    {names({"dynamic_av_delay(0)", "paced_av_delay_button"}), names({"DDD", "VDD"}), {Switch::DynamicAvOn}},
    {names({"dynamic_av_delay(0)", "dynamic_av_delay(1)"}), names({"DDD", "VDD"}), {Switch::DynamicAvOn}},
    {names({"dynamic_av_delay(1)", "dynamic_av_delay(2)"}), names({"DDD", "VDD"}), {Switch::DynamicAvOn}},
    // The dynamic rates' rules read the upper-rate behaviour: it decides whether they hold.
    {with_rate({"dynamic_rate1_button", "upper_rate_mode_button"}), names({"DDD", "VDD"}),
     {Switch::DynamicAvOn, Switch::UpperBehaviour}},
    {names({"dynamic_rate1_button", "dynamic_rate2_button", "upper_rate_mode_button"}), names({"DDD", "VDD"}),
     {Switch::DynamicAvOn, Switch::UpperBehaviour}},
    {names({"dynamic_rate2_button", "upper_rate_button", "upper_rate_mode_button"}), names({"DDD", "VDD"}),
     {Switch::DynamicAvOn, Switch::UpperBehaviour}},
    {with_rate({"upper_rate_button"}), names({"VVT", "AAT"})},
    {names({"upper_rate_button", "ventricular_refractory_button"}), names({"VVT"})},
    {names({"upper_rate_button", "refractory_button"}), names({"AAT"})},
};

// The rules the dual-chamber rate-responsive (12, 24) and the plus families (16, 19, 21, 28)
// share, with the same modes in both.
const std::vector<Rule> kRateResponsiveDual{
    {names({"pvarp_button", "hysteresis_button", "sensor_rate_button", "paced_av_delay_button",
            "sensed_av_delay_button"}),
     names({"DDDR", "VDDR", "DDIR"})},
    {names({"ventricular_refractory_button", "hysteresis_button", "sensor_rate_button", "paced_av_delay_button",
            "sensed_av_delay_button"}),
     names({"DDDR", "VDDR", "DDIR", "DVIR"})},
    {names({"hysteresis_button", "sensor_rate_button", "paced_av_delay_button", "sensed_av_delay_button", "arc_box"}),
     names({"DDDR", "VDDR", "DDIR", "DVIR"}),
     {Switch::Arc}},
    {with_rate({"hysteresis_button"}), kEveryMode},
    {with_rate({"refractory_button"}), names({"AAI", "AAT", "AAIR", "AATR"})},
    {with_rate({"ventricular_refractory_button"}), names({"VVI", "VVT", "VVIR", "VVTR"})},
    {with_rate({"upper_rate_button"}), names({"VVT", "AAT", "DDD", "VDD", "DDDR", "VDDR", "VVTR", "AATR"})},
    {with_rate({"sensor_rate_button"}),
     names({"DDDR", "VDDR", "VVTR", "AATR", "DOOR", "DDIR", "DVIR", "VVIR", "VOOR", "AAIR", "AOOR"})},
    {with_rate({"pvarp_button", "paced_av_delay_button"}), names({"DDD", "DDI", "DDDR", "DDIR"})},
    {names({"refractory_button", "pvarp_button"}), names({"DDD", "DDI", "DDDR", "DDIR", "VDD", "VDDR"})},
    {with_rate({"ventricular_refractory_button", "paced_av_delay_button"}),
     names({"DDD", "DDI", "DVI", "DDDR", "DDIR", "DVIR"})},
    {names({"paced_av_delay_button", "blanking_button"}), names({"DDD", "DDI", "DVI", "DDDR", "DDIR", "DVIR"})},
    {with_rate({"pvarp_button"}), names({"VDD", "VDDR"})},
    {with_rate({"sensed_av_delay_button", "ventricular_refractory_button"}), names({"VDD", "VDDR"})},
    {with_rate({"paced_av_delay_button"}), names({"DOO", "DOOR"})},
    {names({"sensor_rate_button", "paced_av_delay_button"}), names({"DOOR"})},
    {names({"upper_rate_button", "refractory_button"}), names({"AAT", "AATR"})},
    {names({"upper_rate_button", "ventricular_refractory_button"}), names({"VVT", "VVTR", "DDD", "VDD", "DDDR", "VDDR"})},
    {names({"upper_rate_button", "paced_av_delay_button", "sensed_av_delay_button", "pvarp_button"}),
     names({"DDD", "VDD", "DDDR", "VDDR"})},
    {names({"upper_rate_button", "paced_av_delay_button", "sensed_av_delay_button", "ventricular_refractory_button"}),
     names({"DDD", "VDD", "DDDR", "VDDR"})},
    {names({"sensor_rate_button", "ventricular_refractory_button"}),
     names({"DVIR", "VVIR", "VVTR", "DDDR", "VDDR", "DDIR"})},
    {names({"sensor_rate_button", "refractory_button"}), names({"AAIR", "AATR", "DDDR", "VDDR", "DDIR"})},
    {names({"sensor_rate_button", "pvarp_button"}), names({"DDDR", "VDDR", "DDIR"})},
    {with_rate({"at_rate_button"}), names({"DDD", "VDD"}), {Switch::Antitachy}},
    {names({"at_rate_button", "upper_rate_button"}), names({"DDD", "VDD", "DDDR", "VDDR"}), {Switch::Antitachy}},
    {names({"at_rate_button", "sensor_rate_button"}), names({"DDDR", "VDDR"}), {Switch::Antitachy}},
};
// The dual-chamber rate-responsive families' own: the sensed AV delay with the atrial refractory
// period against the upper rate.
const std::vector<Rule> kDualRateOnly{
    {names({"upper_rate_button", "sensed_av_delay_button", "refractory_button"}), names({"DDD", "VDD", "DDDR", "VDDR"})},
};
// The plus families' own (the same rule painting the paced AV delay too; rate drop, night rate,
// automatic measurement).
const std::vector<Rule> kPlusOnly{
    {names({"upper_rate_button", "paced_av_delay_button", "sensed_av_delay_button", "refractory_button"}),
     names({"DDD", "VDD", "DDDR", "VDDR"})},
    {with_rate({"night_rate_button"}), kEveryMode, {Switch::NightRate}},
    {names({"night_hour_button", "day_hour_button", "night_minute_button", "day_minute_button"}), kEveryMode,
     {Switch::NightRate}},
    {names({"night_rate_button", "hysteresis_button"}), kEveryMode, {Switch::NightRate}},
    {with_rate({"rate_drop_lower_button"}), kEveryMode, {Switch::RateDropBox}},
    {names({"rate_drop_upper_button", "rate_drop_lower_button"}), kEveryMode, {Switch::RateDropBox}},
    {names({"rate_drop_rate_button", "rate_drop_upper_button"}), kEveryMode, {Switch::RateDropBox}},
    {names({"rate_drop_detection1_button", "rate_drop_detection2_button"}), kEveryMode, {Switch::RateDropBox}},
    {names({"auto_measure_button", "blanking_button"}), kEveryMode},
    {names({"auto_measure_button", "paced_av_delay_button"}), kEveryMode},
    // Here the dynamic AV delay button shows the VV delay.
    {names({"auto_measure_button", "dynamic_av_delay_button"}), kEveryMode, {Switch::BiventricularBox}},
};

// The single-chamber rate-responsive families (13, 25, 27, 29, 30).
const std::vector<Rule> kSingleRate{
    {with_rate({"hysteresis_button"}), kEveryMode},
    {with_rate({"refractory_button"}), names({"VVI", "VVT", "VVIR", "VVTR", "AAI", "AAT", "AAIR", "AATR"})},
    {with_rate({"upper_rate_button"}), names({"VVT", "AAT", "VVTR", "AATR"})},
    {with_rate({"sensor_rate_button"}), names({"VVTR", "AATR", "VVIR", "VOOR", "AAIR", "AOOR"})},
    {names({"upper_rate_button", "refractory_button"}), names({"VVT", "VVTR", "AAT", "AATR"})},
    // With ARC off against the target upper rate, with it on against a floor: the two pair the
    // same controls in the same modes.
    {names({"sensor_rate_button", "refractory_button"}), names({"VVIR", "VVTR", "AAIR", "AATR"})},
};

// The single-chamber families (1, 2, 3, 4, 9, 11); the rate drop's rules on family 9 only.
const std::vector<Rule> kSingle{
    {names({"upper_rate_button", "refractory_button"}), names({"AAT", "VVT"})},
    {with_rate({"upper_rate_button"}), names({"AAT", "VVT"})},
    {with_rate({"hysteresis_button"}), names({"AAT", "AAI", "VVT", "VVI"})},
    {with_rate({"refractory_button"}), names({"AAT", "AAI", "VVT", "VVI"})},
    {with_rate({"rate_drop_lower_button"}), kEveryMode, {Switch::RateDropButton}, {9}},
    {names({"rate_drop_upper_button", "rate_drop_lower_button"}), kEveryMode, {Switch::RateDropButton}, {9}},
    {names({"rate_drop_rate_button", "rate_drop_upper_button"}), kEveryMode, {Switch::RateDropButton}, {9}},
    {names({"rate_drop_detection1_button", "rate_drop_detection2_button"}), kEveryMode, {Switch::RateDropButton},
     {9}},
};

// The amplitude-energy rule every family's check applies first, in every mode: a chamber's
// amplitude with its pulse width.
const std::vector<Rule> kEnergy{
    {names({"amplitude_button", "pulse_width_button"}), kEveryMode},
    {names({"ventricular_amplitude_button", "ventricular_pulse_width_button"}), kEveryMode},
    {names({"lv_amplitude_button", "lv_pulse_width_button"}), kEveryMode},
};

std::vector<Rule> joined(std::initializer_list<const std::vector<Rule>*> parts) {
  std::vector<Rule> out;
  for (const std::vector<Rule>* p : parts) out.insert(out.end(), p->begin(), p->end());
  return out;
}

const std::vector<Rule>& rules_of(int family) {
  static const std::vector<Rule> dual = joined({&kEnergy, &kDual});
  static const std::vector<Rule> dual_rate = joined({&kEnergy, &kRateResponsiveDual, &kDualRateOnly});
  static const std::vector<Rule> plus = joined({&kEnergy, &kRateResponsiveDual, &kPlusOnly});
  static const std::vector<Rule> single_rate = joined({&kEnergy, &kSingleRate});
  static const std::vector<Rule> single = joined({&kEnergy, &kSingle});
  switch (family) {
    case 5: case 6: case 7: case 8: case 10:
      return dual;
    case 12: case 24:
      return dual_rate;
    case 13: case 25: case 27: case 29: case 30:
      return single_rate;
    case 1: case 2: case 3: case 4: case 9: case 11:
      return single;
    case 16: case 19: case 21: case 28:
      return plus;
    default:
      return kEnergy;
  }
}

// A caption not read ("---") or a control not shown may stand for any state: only what the panel
// shows puts a rule out of force.
QString shown(const std::map<QString, QString>& shows, const QString& control) {
  const auto it = shows.find(control);
  return it == shows.end() ? QString() : it->second.trimmed();
}

bool unknown(const QString& caption) { return caption.isEmpty() || caption == QStringLiteral("---"); }

bool ticked_off(const QString& caption) { return caption.endsWith(QStringLiteral("=off")); }

bool out_of_force(Switch s, const std::map<QString, QString>& shows) {
  const auto at = [&shows](const char* control) { return shown(shows, QString::fromLatin1(control)); };
  switch (s) {
    case Switch::DynamicAvOn:
      return at("dynamic_av_delay_button") == QStringLiteral("OFF");
    case Switch::DynamicAvOff:
      return at("dynamic_av_delay_button") == QStringLiteral("ON");
    case Switch::UpperBehaviour:
      return at("upper_rate_mode_button") == QStringLiteral("OFF");
    case Switch::BiventricularShown: {
      const QString c = at("bivent_button");
      return !unknown(c) && c != QStringLiteral("ON");
    }
    case Switch::BiventricularBox:
      return ticked_off(at("bivent_box"));
    case Switch::Arc:
      return ticked_off(at("arc_box"));
    case Switch::Antitachy:
      return ticked_off(at("antitachy_box"));
    case Switch::NightRate:
      return ticked_off(at("night_box"));
    case Switch::RateDropBox:
      return ticked_off(at("rate_drop_box"));
    case Switch::RateDropButton:
      return at("rate_drop_button") == QStringLiteral("OFF");
  }
  return false;
}

bool in_force(int family, const Rule& r, const std::map<QString, QString>& shows) {
  if (!r.families.empty() && r.families.count(family) == 0) return false;
  const QString mode = shown(shows, QStringLiteral("mode_button"));
  if (!r.modes.empty() && !unknown(mode) && r.modes.count(mode) == 0) return false;
  for (Switch s : r.switches)
    if (out_of_force(s, shows)) return false;
  return true;
}

}  // namespace

bool paired_by_a_rule(int family, const QString& a, const QString& b, const QString& mode) {
  return paired_by_a_rule(family, a, b, std::map<QString, QString>{{QStringLiteral("mode_button"), mode}});
}

bool paired_by_a_rule(int family, const QString& a, const QString& b, const std::map<QString, QString>& shows) {
  if (a == b) return false;
  for (const Rule& r : rules_of(family))
    if (r.controls.count(a) && r.controls.count(b) && in_force(family, r, shows)) return true;
  return false;
}

}  // namespace explorer
