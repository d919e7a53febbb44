#include "urgent_after_link.h"

#include <algorithm>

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

RunOnUnended run_on_unended(const SimFacts& facts, bool link_shown) {
  std::size_t urgent = 0, pacing = 0, test = 0, pacing_end = 0, test_end = 0;
  bool own_set = false;
  for (const SimRequest& r : facts.received) {
    if (r.urgent()) {
      urgent = r.line;
      own_set = true;
    }
    if (r.note.rfind("temporary pacing on", 0) == 0) pacing = r.line;
    if (r.note.rfind("threshold test started", 0) == 0) test = r.line;
    if (r.code == 26 || r.code == 29) pacing_end = r.line;
    // An end the interface refused is the program's try all the same.
    if (r.ends_test() || r.note == "threshold test ended" || r.note == "threshold end, no test running")
      test_end = r.line;
  }
  for (const SimUrgentEvent& e : facts.urgent_events)
    if (e.sent && e.line > urgent) {
      urgent = e.line;
      own_set = false;
    }
  RunOnUnended out;
  out.pacing = pacing && urgent > pacing && pacing_end < pacing;
  out.test = test && urgent > test && test_end < test;
  const std::size_t gone = facts.device_gone_line;
  if (!(out.pacing || out.test) || gone <= urgent) return out;
  // The device went after the set.
  const bool heard = own_set || std::any_of(facts.received.begin(), facts.received.end(), [&](const SimRequest& r) {
                       return r.line > urgent && r.line < gone;
                     });
  const bool back_in_touch = facts.device && facts.client_opened_line > gone && link_shown;
  if (!heard || !back_in_touch) return {};
  return out;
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
