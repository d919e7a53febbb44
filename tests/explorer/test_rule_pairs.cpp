// Which panel controls a rule of the family's rule set judges together.
#include <gtest/gtest.h>

#include "rule_pairs.h"

#include <map>
#include <utility>
#include <vector>

namespace {

struct PairCase {
  int family;
  const char* a;
  const char* b;
  bool paired;
};

TEST(ExplorerRulePairs, ARuleJudgesItsControlsTogether) {
  const PairCase cases[] = {
      {7, "rate_bpm_button", "upper_rate_button", true},         // basic rate below upper rate
      {7, "dynamic_av_delay(0)", "paced_av_delay_button", true},  // the AV delays' order
      {7, "sensor_rate_button", "rate_bpm_button", false},        // no rate response on 7
      {28, "sensor_rate_button", "refractory_button", true},
      {25, "sensor_rate_button", "rate_ms_button", true},
      {2, "upper_rate_button", "refractory_button", true},
      {2, "pvarp_button", "rate_bpm_button", false},
      {12, "rate_bpm_button", "rate_bpm_button", false},  // a control is not its own pair
      {99, "rate_bpm_button", "upper_rate_button", false},
      // The amplitude-energy rule, in every family: a chamber's amplitude with its pulse width.
      {7, "ventricular_amplitude_button", "ventricular_pulse_width_button", true},
      {28, "pulse_width_button", "amplitude_button", true},
      {6, "lv_amplitude_button", "lv_pulse_width_button", true},
      {7, "amplitude_button", "ventricular_pulse_width_button", false},
  };
  for (const PairCase& c : cases)
    EXPECT_EQ(explorer::paired_by_a_rule(c.family, c.a, c.b), c.paired) << c.family << " " << c.a << " " << c.b;
}

struct ModeCase {
  int family;
  const char* mode;  // the mode button's caption
  const char* a;
  const char* b;
  bool paired;
};

// The basic rate against a refractory period holds only in the modes pacing that one chamber: a
// rate chosen with the refractory period shown "---" in another mode is judged by no rule that
// pairs them (seed 97016: family 24 in DDD, the atrial refractory period unread).
TEST(ExplorerRulePairs, ARuleHeldInSomeModesPairsOnlyThere) {
  const ModeCase cases[] = {
      {24, "DDD", "refractory_button", "rate_bpm_button", false},
      {24, "DDD", "refractory_button", "rate_ms_button", false},
      {24, "AAIR", "refractory_button", "rate_bpm_button", true},
      {24, "VVI", "refractory_button", "rate_bpm_button", false},
      {24, "VVI", "ventricular_refractory_button", "rate_bpm_button", true},
      {28, "DDDR", "ventricular_refractory_button", "rate_ms_button", true},  // a rule with the AV delay too
      {24, "DDD", "refractory_button", "pvarp_button", true},                 // a rule of every mode
      {27, "VOOR", "refractory_button", "rate_bpm_button", false},
      {27, "VVTR", "refractory_button", "rate_bpm_button", true},
      {27, "AAI", "refractory_button", "rate_ms_button", true},
      {2, "VOO", "refractory_button", "rate_bpm_button", false},
      {2, "VVT", "refractory_button", "rate_bpm_button", true},
      // A mode not read may be any: every rule holds.
      {24, "---", "refractory_button", "rate_bpm_button", true},
      {27, "", "refractory_button", "rate_bpm_button", true},
  };
  for (const ModeCase& c : cases)
    EXPECT_EQ(explorer::paired_by_a_rule(c.family, c.a, c.b, c.mode), c.paired)
        << c.family << " " << c.mode << " " << c.a << " " << c.b;
}

struct ShownCase {
  int family;
  const char* mode;         // the mode button's caption
  const char* dynamic_av;   // the dynamic AV delay switch's caption
  const char* upper_mode;   // the upper-rate behaviour's caption
  const char* a;
  const char* b;
  bool paired;
};

// The dynamic AV delay's rules on the dual-chamber families hold in DDD and VDD while it is on, the
// dynamic rates' only with an upper-rate behaviour as well: with dynamic AV delay OFF no rule pairs
// the basic rate with the upper-rate behaviour (seed 97034: family 7 in DDD, the rate unread, a
// new upper-rate behaviour sent with no question, rightly).
TEST(ExplorerRulePairs, ARuleSwitchedOffPairsNothing) {
  const ShownCase cases[] = {
      {7, "DDD", "OFF", "2:1 Block", "rate_bpm_button", "upper_rate_mode_button", false},
      {7, "DDD", "OFF", "2:1 Block", "rate_ms_button", "upper_rate_mode_button", false},
      {7, "DDD", "ON", "2:1 Block", "rate_bpm_button", "upper_rate_mode_button", true},
      {7, "VDD", "ON", "Wenkebk", "rate_ms_button", "upper_rate_mode_button", true},
      {7, "DDD", "ON", "OFF", "rate_bpm_button", "upper_rate_mode_button", false},
      {7, "DDI", "ON", "2:1 Block", "rate_bpm_button", "upper_rate_mode_button", false},
      {8, "DDD", "ON", "2:1 Block", "dynamic_rate2_button", "upper_rate_button", true},
      {8, "DDD", "OFF", "2:1 Block", "dynamic_rate2_button", "upper_rate_button", false},
      {8, "DDD", "OFF", "OFF", "dynamic_av_delay(0)", "paced_av_delay_button", false},
      {8, "DDD", "ON", "OFF", "dynamic_av_delay(0)", "paced_av_delay_button", true},
      {5, "VVI", "ON", "2:1 Block", "dynamic_av_delay(1)", "dynamic_av_delay(2)", false},
      // With dynamic AV delay off its other rule pairs the upper-rate behaviour, not the rate.
      {7, "DDD", "OFF", "2:1 Block", "upper_rate_mode_button", "sensed_av_delay_button", true},
      // A switch or mode not read may be on: the rule holds.
      {7, "DDD", "---", "2:1 Block", "rate_bpm_button", "upper_rate_mode_button", true},
      {7, "---", "ON", "---", "rate_bpm_button", "upper_rate_mode_button", true},
      {7, "", "", "", "rate_bpm_button", "upper_rate_mode_button", true},
  };
  for (const ShownCase& c : cases) {
    std::map<QString, QString> shows;
    if (*c.mode) shows[QStringLiteral("mode_button")] = QString::fromLatin1(c.mode);
    if (*c.dynamic_av) shows[QStringLiteral("dynamic_av_delay_button")] = QString::fromLatin1(c.dynamic_av);
    if (*c.upper_mode) shows[QStringLiteral("upper_rate_mode_button")] = QString::fromLatin1(c.upper_mode);
    EXPECT_EQ(explorer::paired_by_a_rule(c.family, c.a, c.b, shows), c.paired)
        << c.family << " " << c.mode << " " << c.dynamic_av << " " << c.upper_mode << " " << c.a << " " << c.b;
  }
}

struct PanelCase {
  int family;
  std::vector<std::pair<const char*, const char*>> shows;  // control, caption
  const char* a;
  const char* b;
  bool paired;
};

// Every rule pairs its controls only in the modes it is judged in and under the switches it
// needs: a value unread in a mode where no rule joins it with the new one leaves nothing
// unchecked, so a Program sent at once is right there; where the rule is judged, it still pairs.
TEST(ExplorerRulePairs, EveryRulePairsOnlyWhereItIsJudged) {
  const PanelCase cases[] = {
      // Dual chamber: the refractory periods against the upper rate in DDD and VDD (and the
      // triggered mode of that chamber) only.
      {7, {{"mode_button", "DDI"}}, "upper_rate_button", "refractory_button", false},
      {7, {{"mode_button", "DDD"}}, "upper_rate_button", "refractory_button", true},
      {7, {{"mode_button", "AAT"}}, "upper_rate_button", "refractory_button", true},
      {7, {{"mode_button", "VVT"}}, "upper_rate_button", "refractory_button", false},
      {7, {{"mode_button", "VVT"}}, "upper_rate_button", "ventricular_refractory_button", true},
      {7, {{"mode_button", "VVI"}}, "rate_bpm_button", "upper_rate_button", false},
      {7, {{"mode_button", "VVT"}}, "rate_bpm_button", "upper_rate_button", true},
      {5, {{"mode_button", "VVI"}}, "pvarp_button", "refractory_button", false},
      {5, {{"mode_button", "OAO"}}, "pvarp_button", "refractory_button", true},
      {7, {{"mode_button", "VDD"}}, "paced_av_delay_button", "pvarp_button", false},
      {7, {{"mode_button", "DDD"}}, "paced_av_delay_button", "pvarp_button", true},
      {7, {{"mode_button", "VDD"}}, "sensed_av_delay_button", "pvarp_button", true},
      {7, {{"mode_button", "VVI"}}, "paced_av_delay_button", "rate_ms_button", false},
      {7, {{"mode_button", "DOO"}}, "paced_av_delay_button", "rate_ms_button", true},
      {7, {{"mode_button", "VDD"}}, "blanking_button", "paced_av_delay_button", false},
      {7, {{"mode_button", "DDI"}}, "blanking_button", "paced_av_delay_button", true},
      // The sensed AV delay against the upper rate only while dynamic AV delay is off.
      {7, {{"mode_button", "DDD"}, {"dynamic_av_delay_button", "ON"}}, "upper_rate_mode_button",
       "sensed_av_delay_button", false},
      // The A-LV delay's rules only with the biventricular button showing "ON".
      {6, {{"mode_button", "DDD"}, {"bivent_button", "OFF"}}, "a_lv_delay_button", "pvarp_button", false},
      {6, {{"mode_button", "DDD"}, {"bivent_button", "ON"}}, "a_lv_delay_button", "pvarp_button", true},
      {6, {{"mode_button", "VDD"}, {"bivent_button", "ON"}}, "a_lv_delay_button", "pvarp_button", false},
      {6, {{"mode_button", "VDD"}, {"bivent_button", "ON"}}, "a_lv_delay_button", "rate_bpm_button", true},
      {6, {{"mode_button", "DDD"}, {"bivent_button", "---"}}, "a_lv_delay_button", "blanking_button", true},
      // Dual chamber rate-responsive: the target upper rate against the refractory periods in
      // its own modes only; the anti-tachy rates and ARC while ticked.
      {24, {{"mode_button", "DDD"}}, "sensor_rate_button", "refractory_button", false},
      {24, {{"mode_button", "DDIR"}}, "sensor_rate_button", "refractory_button", true},
      {12, {{"mode_button", "AAIR"}}, "sensor_rate_button", "refractory_button", true},
      {12, {{"mode_button", "VVI"}}, "sensor_rate_button", "pvarp_button", false},
      {12, {{"mode_button", "AAI"}}, "upper_rate_button", "rate_bpm_button", false},
      {12, {{"mode_button", "AATR"}}, "upper_rate_button", "rate_bpm_button", true},
      {12, {{"mode_button", "DDI"}}, "upper_rate_button", "sensed_av_delay_button", false},
      {12, {{"mode_button", "VDDR"}}, "upper_rate_button", "sensed_av_delay_button", true},
      {24, {{"mode_button", "DDDR"}, {"antitachy_box", "Enable=off"}}, "at_rate_button", "upper_rate_button", false},
      {24, {{"mode_button", "DDDR"}, {"antitachy_box", "Enable=on"}}, "at_rate_button", "upper_rate_button", true},
      {24, {{"mode_button", "DDIR"}, {"antitachy_box", "Enable=on"}}, "at_rate_button", "upper_rate_button", false},
      {12, {{"mode_button", "DDDR"}, {"arc_box", " ARC=off"}}, "arc_box", "paced_av_delay_button", false},
      {12, {{"mode_button", "DVIR"}, {"arc_box", " ARC=on"}}, "arc_box", "paced_av_delay_button", true},
      // Plus families: the blanking against the AV delay where the AV delay paces; night rate and
      // rate drop while ticked; the VV delay with biventricular pacing.
      {28, {{"mode_button", "VVI"}}, "blanking_button", "paced_av_delay_button", false},
      {28, {{"mode_button", "DVI"}}, "blanking_button", "paced_av_delay_button", true},
      {16, {{"mode_button", "AAI"}}, "ventricular_refractory_button", "upper_rate_button", false},
      {16, {{"mode_button", "VVT"}}, "ventricular_refractory_button", "upper_rate_button", true},
      {28, {{"mode_button", "DDD"}, {"night_box", "Night=off"}}, "night_rate_button", "rate_bpm_button", false},
      {28, {{"mode_button", "DDD"}, {"night_box", "Night=on"}}, "night_rate_button", "rate_bpm_button", true},
      {21, {{"mode_button", "VVI"}, {"rate_drop_box", "Rate Drop=off"}}, "rate_drop_upper_button",
       "rate_drop_lower_button", false},
      {21, {{"mode_button", "VVI"}, {"rate_drop_box", "Rate Drop=on"}}, "rate_drop_upper_button",
       "rate_drop_lower_button", true},
      {28, {{"mode_button", "DDD"}, {"bivent_box", "BiV=off"}}, "auto_measure_button", "dynamic_av_delay_button",
       false},
      {28, {{"mode_button", "DDD"}, {"bivent_box", "BiV=on"}}, "auto_measure_button", "dynamic_av_delay_button",
       true},
      // Single chamber rate-responsive and single chamber: the upper rate in the triggered modes.
      {27, {{"mode_button", "VVIR"}}, "upper_rate_button", "refractory_button", false},
      {27, {{"mode_button", "VVTR"}}, "upper_rate_button", "refractory_button", true},
      {13, {{"mode_button", "VVI"}}, "sensor_rate_button", "rate_ms_button", false},
      {13, {{"mode_button", "VOOR"}}, "sensor_rate_button", "rate_ms_button", true},
      {2, {{"mode_button", "AAI"}}, "upper_rate_button", "refractory_button", false},
      {2, {{"mode_button", "AAT"}}, "upper_rate_button", "refractory_button", true},
      {2, {{"mode_button", "VOO"}}, "hysteresis_button", "rate_bpm_button", false},
      {2, {{"mode_button", "VVI"}}, "hysteresis_button", "rate_bpm_button", true},
      // The single-chamber rate drop: family 9 only, with its switch not "OFF".
      {2, {{"mode_button", "VVI"}}, "rate_drop_upper_button", "rate_drop_lower_button", false},
      {9, {{"mode_button", "VVI"}, {"rate_drop_button", "ON"}}, "rate_drop_upper_button", "rate_drop_lower_button",
       true},
      {9, {{"mode_button", "VVI"}, {"rate_drop_button", "OFF"}}, "rate_drop_upper_button", "rate_drop_lower_button",
       false},
      // A mode not read may be any.
      {7, {{"mode_button", "---"}}, "upper_rate_button", "refractory_button", true},
      {24, {}, "sensor_rate_button", "refractory_button", true},
  };
  for (const PanelCase& c : cases) {
    std::map<QString, QString> shows;
    QString seen;
    for (const auto& [control, caption] : c.shows) {
      shows[QString::fromLatin1(control)] = QString::fromLatin1(caption);
      seen += QStringLiteral(" %1='%2'").arg(control, caption);
    }
    EXPECT_EQ(explorer::paired_by_a_rule(c.family, c.a, c.b, shows), c.paired)
        << c.family << seen.toStdString() << " " << c.a << " " << c.b;
  }
}

}  // namespace
