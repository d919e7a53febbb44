#include "call_start.h"

namespace explorer {

bool call_starts_by_itself(const CallNow& now) {
  if (!(now.urgent_waits || now.wand_key_command_waits) || now.command_running) return false;
  if (!now.box_or_dialog_open) return true;
  // An urgent call owed ends the window on top as its Cancel when it is one that Urgent ends (one
  // a turn, from the top), and then runs: nothing waits for the clinician there. A box telling
  // that an answer was void holds the read after the interface's own set; a question, any call
  // but the clinician's Urgent; a wand key's command, any box.
  return now.urgent_waits && now.top_ends_for_urgent && !now.box_waits_for_clinician;
}

}  // namespace explorer
