#include "urgent_after_link.h"

namespace explorer {

bool urgent_set_in_log(const std::string& log, std::size_t from) {
  return log.find(" rx 0B ", from) != std::string::npos;
}

bool ends_program(const std::string& event, bool exited) {
  const auto starts = [&](const char* p) { return event.rfind(p, 0) == 0; };
  if (exited || event == "kill" || starts("down ") || starts("restart-old ")) return true;
  // "during CODE A | kill [held]": killed inside A's command and started again.
  const std::size_t bar = event.find(" | ");
  if (!starts("during ") || bar == std::string::npos) return false;
  const std::string second = event.substr(bar + 3);
  return second == "kill" || second == "kill held";
}

bool UrgentAfterLink::set_due(const LinkRetryEvent& e, const std::string& log) {
  // The press died with the program; whatever the program started again shows is its own.
  if (e.ended_program) {
    settle();
    return false;
  }
  if (e.urgent_press && e.retry_box_after && !urgent_set_in_log(log, e.log_mark) && !waiting_)
    waiting_ = e.log_mark + 1;
  if (!waiting_) return false;
  if (urgent_set_in_log(log, since())) {
    settle();
    return false;
  }
  // Answered otherwise (Cancel): what it then says is not read here.
  if (e.retry_box_before && !e.retry_box_after && !e.pressed_retry) {
    settle();
    return false;
  }
  // Retry did not find the interface, and the program says the press was not made: told, not
  // lost. Told so while it holds the interface again would still be a break.
  if (e.pressed_retry && !e.retry_box_after && e.told_not_made && !e.link_after) {
    settle();
    return false;
  }
  return e.pressed_retry && !e.retry_box_after && e.link_after && e.idle_after && !e.boxes_after;
}

}  // namespace explorer
