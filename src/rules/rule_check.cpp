#include "rules/rule_check.h"

#include "common/families.h"
#include "common/message_box.h"
#include "models/model_family.h"
#include "rules/rule_sets.h"

namespace rules {

void apply_command_states(CommandStates states, CommandStateSink& sink) {
  switch (states) {
    case CommandStates::Unchanged:
      return;
    case CommandStates::PanelAndInterrogate:
      sink.but_stat(false, true);
      return;
    case CommandStates::All:
      sink.but_stat(true, true);
      return;
  }
}

namespace {

RuleCheckResult end_decision(const ProgramState& st, bool threshold_running, RuleReport& report) {
  RuleCheckResult r;
  r.rule_msgs = report.rule_msgs;
  r.unchecked = report.unchecked;
  if (!r.rule_msgs.empty()) {
    MessageRequest box;
    box.text = r.rule_msgs;
    box.button1 = "OK";
    box.button2 = "";
    box.icon = "info";
    message_box().ask(box);
    r.states = CommandStates::PanelAndInterrogate;
    return r;
  }
  // Only an implant a read put in hand can take the commands: the serial number tells, not the
  // serial label (" 65535" at start-up, "-----" after the Models menu). Without a known family
  // there is no encoder to program with: the panel may be shown, but Program stays off.
  if (st.no_implant() || find_family(st.model_code) == nullptr) {
    r.states = CommandStates::PanelAndInterrogate;
    return r;
  }
  r.states = threshold_running ? CommandStates::Unchanged : CommandStates::All;
  return r;
}

}  // namespace

RuleCheckResult check_rules(const ProgramState& st, PanelModel& panel, bool threshold_running) {
  if (is_plus_family(st.model_code)) return check_plus_rules(st, panel, threshold_running);
  RuleReport report(st, panel);
  amplitude_energy_rule(report);
  switch (family_group(st.model_code)) {
    case FamilyGroup::Dual: dual_chamber_rules(report); break;
    case FamilyGroup::DualRR: dual_chamber_rr_rules(report); break;
    case FamilyGroup::SingleRR: single_chamber_rr_rules(report); break;
    case FamilyGroup::Single:
    case FamilyGroup::SingleM: single_chamber_rules(report); break;
    case FamilyGroup::Plus: break;
    case FamilyGroup::None:
      // No family (0: no implant) still gets the single-chamber rules.
      if (st.model_code <= 0) single_chamber_rules(report);
      break;
  }
  return end_decision(st, threshold_running, report);
}

RuleCheckResult check_rules(const ProgramState& st, PanelModel& panel, bool threshold_running,
                        CommandStateSink& sink) {
  RuleCheckResult r = check_rules(st, panel, threshold_running);
  apply_command_states(r.states, sink);
  return r;
}

RuleCheckResult check_plus_rules(const ProgramState& st, PanelModel& panel, bool threshold_running) {
  RuleReport report(st, panel);
  amplitude_energy_rule(report);
  plus_rules(report);
  return end_decision(st, threshold_running, report);
}

}  // namespace rules
