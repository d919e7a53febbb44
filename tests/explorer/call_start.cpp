#include "call_start.h"

namespace explorer {

bool call_starts_by_itself(const CallNow& now) {
  if (!(now.urgent_waits || now.wand_key_command_waits) || now.command_running) return false;
  return !now.box_or_dialog_open;
}

}  // namespace explorer
