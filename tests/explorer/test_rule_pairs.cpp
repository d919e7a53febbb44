// Which panel controls a rule of the family's rule set judges together.
#include <gtest/gtest.h>

#include "rule_pairs.h"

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

}  // namespace
