#pragma once
// The consistency check of the pending parameter set, the last step but one of the display
// update. It tests the amplitude-energy limit and the timing rules of the family group and the
// pacing mode, paints the controls of every broken rule red in the panel model, shows one
// message box with every broken rule, and tells which command states follow.
//
// The main window calls `check_rules` from update_screen, after the change marking and the family
// screen (whose captions the check reads back) and before the patient name, then applies the
// returned command states with but_stat (or passes its own CommandStateSink).

#include <string>
#include <vector>

#include "common/program_state.h"
#include "mainwin/core/panel_model.h"

namespace rules {

// The command states the check decides.
enum class CommandStates {
  Unchanged,            // no rule broken while a threshold test runs: leave them as they are
  PanelAndInterrogate,  // but_stat(false, true): general commands (Program) off
  All,                  // but_stat(true, true): every command on, Program included
};

struct RuleCheckResult {
  std::string rule_msgs;  // the report: empty when no rule is broken; lines start with '\r'
  // The pending choices a rule could not check against a value shown as "---" (RuleReport).
  std::vector<std::string> unchecked;
  CommandStates states = CommandStates::PanelAndInterrogate;
};

// The main window's command switch.
class CommandStateSink {
 public:
  virtual ~CommandStateSink() = default;
  virtual void but_stat(bool enable, bool enable_interrogate) = 0;
};

void apply_command_states(CommandStates states, CommandStateSink& sink);

// The check for the family of `st.model_code`; hands over to check_plus_rules on the plus families.
// `threshold_running`: thr_state element 0 is not 0. A broken rule shows the report in the
// message-box service ("OK", "info") before it returns.
RuleCheckResult check_rules(const ProgramState& st, PanelModel& panel, bool threshold_running);
// The same, applying the outcome through `sink`.
RuleCheckResult check_rules(const ProgramState& st, PanelModel& panel, bool threshold_running,
                        CommandStateSink& sink);

// The check of the four plus families (16, 19, 21, 28).
RuleCheckResult check_plus_rules(const ProgramState& st, PanelModel& panel, bool threshold_running);

}  // namespace rules
