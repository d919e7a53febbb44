// Which box a press on Urgent may take away: only a box the clinician's own urgent call opened,
// on top, while that call still runs. Every other question closed by a press stays a break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "urgent_call_boxes.h"

namespace {

using explorer::BoxesAround;

// One event: the boxes before and after it, whether it pressed Urgent, whether an urgent set has
// reached the interface since the last press, whether a command holds the program after it.
BoxesAround ev(std::vector<int> before, std::vector<int> after, bool press, bool set, bool busy,
               bool restarted = false) {
  BoxesAround a;
  a.before = std::move(before);
  a.after = std::move(after);
  a.urgent_press = press;
  a.set_since_press = set;
  a.command_runs = busy;
  a.restarted = restarted;
  return a;
}

struct Case {
  const char* name;
  std::vector<BoxesAround> earlier;
  BoxesAround last;  // the event that closed `box`
  int box;
  bool may_end;
};

TEST(ExplorerUrgentCallBoxes, APressEndsOnlyItsOwnCallsBoxOnTop) {
  const Case cases[] = {
      {"the call's own question, pressed again",
       {ev({}, {2}, true, true, true)}, ev({2}, {}, true, true, true), 2, true},
      {"a question its read asked after Yes to its own",
       {ev({}, {2}, true, true, true), ev({2}, {3}, false, true, true)}, ev({3}, {}, true, true, true), 3, true},
      {"the call's own box, an OK answered, then its question",
       {ev({1}, {1, 2}, true, true, true), ev({1, 2}, {1, 4}, false, true, true)}, ev({1, 4}, {1}, true, true, true), 4,
       true},
      // Must still break.
      {"a question standing at the press (the call stacked above it)",
       {ev({1}, {1}, true, true, true)}, ev({1}, {}, true, true, true), 1, false},
      {"a question that came before any urgent set",
       {ev({}, {2}, true, false, true)}, ev({2}, {}, true, false, true), 2, false},
      {"a question after the call had ended",
       {ev({}, {}, true, true, false), ev({}, {3}, false, true, true)}, ev({3}, {}, true, true, true), 3, false},
      {"the call's own question closed by another event",
       {ev({}, {2}, true, true, true)}, ev({2}, {}, false, true, true), 2, false},
      {"the call's own question, not the box on top",
       {ev({}, {2}, true, true, true), ev({2}, {2, 3}, false, true, true)}, ev({2, 3}, {}, true, true, true), 2, false},
      {"a question after the box below the call's was answered",
       {ev({1}, {1, 2}, true, true, true), ev({1, 2}, {1}, false, true, true), ev({1}, {4}, false, true, true)},
       ev({4}, {}, true, true, true), 4, false},
      {"a box of the same number after the program started again",
       {ev({}, {2}, true, true, true), ev({2}, {2}, false, true, true, true)}, ev({2}, {}, true, true, true), 2, false},
  };
  for (const Case& c : cases) {
    explorer::UrgentCallBoxes boxes;
    for (const BoxesAround& e : c.earlier) boxes.take(e);
    EXPECT_EQ(boxes.ended_by_press(c.box, c.last), c.may_end) << c.name;
  }
}

// The question whether the implant read took a set no read confirmed: a press ends it as No
// whichever urgent call's read asked it (the one after the interface's own set included).
TEST(ExplorerUrgentCallBoxes, APressEndsTheTakerQuestionOnTop) {
  const std::string taker = "No read has confirmed which pacemaker took what was sent here:\n- Urgent Programming OK";
  const std::string reset = "Please confirm to reset internal counters!!";
  EXPECT_TRUE(explorer::UrgentCallBoxes::taker_question_ended_by_press(taker, 3, ev({3}, {4}, true, false, true)));
  EXPECT_FALSE(explorer::UrgentCallBoxes::taker_question_ended_by_press(taker, 3, ev({3}, {}, false, false, true)));
  EXPECT_FALSE(explorer::UrgentCallBoxes::taker_question_ended_by_press(taker, 3, ev({3, 5}, {}, true, false, true)));
  EXPECT_FALSE(explorer::UrgentCallBoxes::taker_question_ended_by_press(reset, 3, ev({3}, {}, true, false, true)));
}

}  // namespace
