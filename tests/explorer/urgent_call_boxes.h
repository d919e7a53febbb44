#pragma once
// The boxes the clinician's own urgent call opened. A press on Urgent while that call waits on
// one of them ends it as Cancel and asks for the call again (the set may not stand): the one
// question an Urgent press may take away. Told apart from the window's reports and the
// interface's log alone: a box is the call's own when it first stood after the press, above
// every box that stood at the press, once the interface had received an urgent set since the
// press, with a command holding the program at every report in between and no box below the
// call's closed meanwhile (the call had then ended, whatever holds the program now).

#include <set>
#include <string>
#include <vector>

namespace explorer {

// What one event showed, as far as the urgent call's boxes go.
struct BoxesAround {
  std::vector<int> before;  // the boxes standing before the event, by number, the top one last
  std::vector<int> after;   // and after it
  bool urgent_press = false;     // the event pressed the window's Urgent
  bool set_since_press = false;  // the interface has received an urgent set since the last press
  bool command_runs = false;     // after the event a command holds the program
  bool restarted = false;        // the program was started again (its boxes are numbered anew)
};

class UrgentCallBoxes {
 public:
  // Whether `box`, gone after this event, was the urgent call's own box on top, which this
  // event's press on Urgent ended.
  bool ended_by_press(int box, const BoxesAround& e) const;
  // Whether the box on top that this event's press on Urgent ended asked whether the implant read
  // took a set no read confirmed (`text`): the question of the read an urgent call runs, the
  // clinician's or the one after the interface's own set, which a press ends as No (the set stays
  // owed, and the new call's read asks again). Invariant 3 still judges where the set is filed.
  static bool taker_question_ended_by_press(const std::string& text, int box, const BoxesAround& e);
  // What the event showed; after the checks of the event.
  void take(const BoxesAround& e);

 private:
  void forget();
  bool open_ = false;      // a press's call may still run
  std::set<int> at_press_;  // the boxes standing at the press: the call stacked above them
  std::set<int> own_;
};

}  // namespace explorer
