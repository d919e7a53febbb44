#pragma once
// The rule sets the check applies, each after the amplitude-energy rule.

#include "rules/rule_report.h"

namespace rules {

// Every family: amplitude x pulse width of each output pair.
void amplitude_energy_rule(RuleReport& report);

void dual_chamber_rules(RuleReport& report);     // 5, 6, 7, 8, 10
void dual_chamber_rr_rules(RuleReport& report);  // 12, 24
void single_chamber_rr_rules(RuleReport& report);  // 13, 25, 27, 29, 30
void single_chamber_rules(RuleReport& report);   // 0..4, 9, 11
void plus_rules(RuleReport& report);             // 16, 19, 21, 28

// The control is shown: it and every frame it sits in are visible.
bool shown(const PanelModel& panel, Ctl c);

}  // namespace rules
