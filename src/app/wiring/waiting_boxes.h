#pragma once
// Boxes that may not open where they are asked (common/box_origin.h) wait here: a box asked from
// an event inside an exchange's wait would hold the wait until answered, and a display update's
// report inside an urgent call would hold the urgent set. A choice whose box was put off is made
// again from the top, and a held report is shown, once the gate is free, no urgent call is owed
// or runs, and no box or dialog loop runs; one at a time, in the order they came.
//
// What no longer stands goes instead: anything of an implant session that has ended (another
// implant in hand), a choice an urgent call came over or that was made while one ran (Urgent
// ends such a box as its Cancel does: the picker or dialog stays as the urgent call leaves it, to
// choose again), and a rule's report that a later rule check has replaced.
//
// An action that asked for a dialog while an urgent call ran (Print) waits here too, and is taken
// again once the call has ended: nothing it chose was over before the urgent set. It goes when its
// window has gone, or with its implant session.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

#include "common/message_box.h"

class WaitingBoxes : public QObject {
 public:
  struct Now {
    std::function<bool()> free;  // nothing holds them back any more
    std::function<int()> session;
    std::function<int()> urgent_calls;
    std::function<bool()> urgent_running;
    std::function<int()> rule_checks;
  };
  explicit WaitingBoxes(Now now, QObject* parent = nullptr);

  // A choice put off: `again` makes it once more.
  void put_off(std::function<void()> again);
  // An action of `context` (a window) that asks in a dialog, put off while an urgent call runs.
  void put_off_dialog(QObject* context, std::function<void()> again);
  // The close of `window`, which may ask about what was typed in it, put off while an urgent call
  // runs or is owed: the session it belonged to has ended already, so it goes only with the window.
  void put_off_close(QObject* window, std::function<void()> close);
  // A display update's report held; `rule_report`: the report of the rule check that runs now.
  void hold(const MessageRequest& request, bool rule_report);
  bool empty() const { return waiting_.empty(); }

 private:
  struct Waiting {
    std::function<void()> again;
    QPointer<QObject> context;  // of a dialog's action: it goes with its window
    bool dialog = false;
    bool close = false;  // a window's close: it outlives the session it ended
    std::optional<MessageRequest> report;
    bool rule_report = false;
    int session = 0;
    int urgent_calls = 0;
    bool under_urgent = false;  // put off while an urgent call ran
    int rule_checks = 0;
  };
  void add(Waiting w);
  void look();
  bool still_stands(const Waiting& w) const;

  Now now_;
  std::deque<Waiting> waiting_;
  QTimer look_;
};
