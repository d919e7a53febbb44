#pragma once
// Where a box comes from, for the box service to decide whether it may open now. A box opened
// while an exchange waits for its reply runs its loop inside that wait: the reply would be left
// unread until the box is answered (and the receive event would take it as stream). So a box
// asked from an event handled inside the wait does not open there:
// - a clinician's choice (a panel button, a picker's value, a dialog's OK) runs inside a Choice;
//   a box it asks is answered as closed (a box closed without its OK undoes the whole choice),
//   and the choice is made again from the top once the exchange has ended;
// - a display update (which ends every change) runs inside a DisplayUpdate; its boxes only
//   report what is shown (a rule's report, a screen's notice) and wait until the exchange has
//   ended.

#include <functional>

namespace box_origin {

class Choice {
 public:
  // `again` makes the same choice once more, from the top.
  explicit Choice(std::function<void()> again);
  ~Choice();
  Choice(const Choice&) = delete;
  Choice& operator=(const Choice&) = delete;

 private:
  friend std::function<void()> put_off_choice();
  Choice* outer_;
  std::function<void()> again_;
  bool put_off_ = false;
};

class DisplayUpdate {
 public:
  DisplayUpdate();
  ~DisplayUpdate();
  DisplayUpdate(const DisplayUpdate&) = delete;
  DisplayUpdate& operator=(const DisplayUpdate&) = delete;
};

// Whether a display update runs now (one nested in a choice counts).
bool in_display_update();
// Whether a choice runs now.
bool in_choice();
// The choice that runs now is put off: what makes it again, once (an empty function when it was
// put off before, or when no choice runs).
std::function<void()> put_off_choice();

}  // namespace box_origin
