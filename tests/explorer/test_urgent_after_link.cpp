// An urgent press that met a lost link is owed on the wire once Retry finds the interface again;
// only what ends the press itself lets it go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "urgent_after_link.h"

namespace {

using explorer::LinkRetryEvent;

enum LinkStep { press_lost, retry_still_gone_told, retry_found, cancel, restart, close_program, set_on_wire,
            retry_found_told_not_made, other_retry_box, answer_ok };

// One event of the clinician's, as the window reports showed it.
LinkRetryEvent link_event(LinkStep k) {
  LinkRetryEvent e;
  switch (k) {
    case press_lost:  // Urgent, the link gone: "Interface connection lost" with Retry
      e.urgent_press = true;
      e.retry_box_after = true;
      break;
    case retry_still_gone_told:  // Retry, the interface still gone: told as not sent
      e.pressed_retry = e.retry_box_before = true;
      e.told_not_made = e.boxes_after = true;
      break;
    case retry_found:  // Retry found the interface: idle, nothing open
      e.pressed_retry = e.retry_box_before = true;
      e.link_after = e.idle_after = true;
      break;
    case cancel:
      e.retry_box_before = true;
      e.link_after = e.idle_after = true;
      break;
    case restart:  // killed and started again on a missing interface: its own Retry box
      e.ended_program = e.retry_box_after = true;
      e.boxes_after = true;
      break;
    case close_program:
      e.ended_program = true;
      break;
    case set_on_wire:
      e.link_after = e.idle_after = true;
      break;
    case retry_found_told_not_made:  // Retry found the interface, yet told as not sent
      e.pressed_retry = e.retry_box_before = true;
      e.told_not_made = e.boxes_after = e.link_after = true;
      break;
    case answer_ok:  // OK on the box standing: nothing open after
      e.link_after = e.idle_after = true;
      break;
    case other_retry_box:  // another command met the lost link
      e.retry_box_after = e.boxes_after = true;
      break;
  }
  return e;
}

struct LinkCase {
  const char* name;
  std::vector<LinkStep> events;
  bool set_due_at_last;
};

TEST(ExplorerUrgentAfterLink, RetryFindingTheInterfaceOwesTheSetUntilThePressEnds) {
  const LinkCase cases[] = {
      {"Retry found the interface", {press_lost, retry_found}, true},
      {"told as not sent though Retry found the interface, then answered",
       {press_lost, retry_found_told_not_made, answer_ok, other_retry_box, retry_found}, true},
      // Settled: must not break.
      {"the set went out", {press_lost, set_on_wire, other_retry_box, retry_found}, false},
      {"Cancel", {press_lost, cancel, other_retry_box, retry_found}, false},
      {"Retry with the interface still gone, told as not sent, then another command's Retry found it",
       {press_lost, retry_still_gone_told, answer_ok, other_retry_box, retry_found}, false},
      {"the program killed and started again, its own Retry found the interface",
       {press_lost, restart, retry_found}, false},
      {"the program closed, started again, its own Retry found the interface",
       {press_lost, close_program, restart, retry_found}, false},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    explorer::UrgentAfterLink t;
    std::string log = "05:00:00.000 control: vanish\n";
    bool due = false;
    for (LinkStep k : c.events) {
      LinkRetryEvent e = link_event(k);
      e.log_mark = log.size();
      if (k == set_on_wire) log += "05:00:01.000 rx 0B 01 0C 3D 2A : urgent\n";
      log += "05:00:01.500 control: image\n";
      due = t.set_due(e, log);
      if (due) t.settle();
    }
    EXPECT_EQ(due, c.set_due_at_last);
  }
}

// Which events end the program the press was made in: a kill inside a command ends it as a
// kill alone does, and the program started again shows its own Retry box, not the press's.
TEST(ExplorerUrgentAfterLink, EventsEndingTheProgramEndThePress) {
  struct EndCase {
    const char* event;
    bool exited;
    bool ends;
  };
  const EndCase cases[] = {
      {"kill", false, true},
      {"down sim key urgent", false, true},
      {"restart-old 1", false, true},
      {"close-main", true, true},
      {"during 4 urgent | kill held", false, true},
      {"during 7 push ThresholdWindow Next | kill", false, true},
      {"during 2 sim key interrogate | kill", false, true},
      // The program runs on.
      {"urgent", false, false},
      {"close-main", false, false},
      {"during 4 urgent | box 0", false, false},
      {"during 11 urgent | sim vanish", false, false},
      {"during 4 urgent", false, false},
      {"push * Kill", false, false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.event);
    EXPECT_EQ(explorer::ends_program(c.event, c.exited), c.ends);
  }
}

}  // namespace
