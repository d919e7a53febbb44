#pragma once
// An urgent press that met a lost link, followed until it is settled: on the wire once a Retry
// has found the interface again. It is settled otherwise only by what ends the press itself: its
// box answered another way (Cancel), the program telling it as not made after a Retry that did
// not find the interface, or the program ending (a kill or a close: the press dies with it, and
// a Retry in the program started again answers that program's own boxes, not the press).

#include <cstddef>
#include <string>

#include "sim_facts.h"

namespace explorer {

// What one event showed, as far as such a press goes.
struct LinkRetryEvent {
  std::size_t log_mark = 0;     // the interface's log length when the event began
  bool urgent_press = false;    // the event pressed Urgent
  bool ended_program = false;   // the program was killed, started again or closed with this event
  bool pressed_retry = false;   // the event pressed Retry
  bool retry_box_before = false;
  bool retry_box_after = false;
  bool told_not_made = false;   // a box after the event tells the urgent press as not sent
  bool link_after = false;      // the program holds the interface after the event
  bool idle_after = false;
  bool boxes_after = false;     // a box stands after the event
};

class UrgentAfterLink {
 public:
  // Takes one event; true when its Retry found the interface with the press still unsettled and
  // no urgent set in the log since the press: the set must now follow within a bound, looked for
  // from since() on. The caller then settles().
  bool set_due(const LinkRetryEvent& e, const std::string& log);
  std::size_t since() const { return waiting_ ? waiting_ - 1 : 0; }
  void settle() { waiting_ = 0; }

 private:
  std::size_t waiting_ = 0;  // the log's length at the press, plus one (0: none waits)
};

// An urgent request in the interface's log from `from` on.
bool urgent_set_in_log(const std::string& log, std::size_t from);

// The event ended the program the press was made in (`exited`: its report says it closed).
bool ends_program(const std::string& event, bool exited);

// What an urgent set (the program's, or the interface's own whose result went to a client) left
// running that the program has neither ended nor tried to end: temporary pacing, the interface's
// threshold test, each started before the set with no end sent since its start. When the device
// went after the set the program could send nothing: asked only once it is back in touch, the
// device there again, opened by the program since it went and its link shown (`link_shown`),
// and only where the program had heard the set (it sent it, or asked something after it before
// the device went).
struct RunOnUnended {
  bool pacing = false;
  bool test = false;
};
RunOnUnended run_on_unended(const SimFacts& facts, bool link_shown);

}  // namespace explorer
