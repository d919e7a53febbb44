// Which window a "win" event reached. The windows open can change between the report before an
// event and the event itself (the billboard closes itself a second after its result, whatever
// the explorer does): the window the driver names as the one it acted on is the one answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_answered.h"

namespace {

struct AnsweredCase {
  const char* name;
  std::string event;
  const char* did;
  std::vector<int> open_before;
  int answered;
};

TEST(ExplorerWindowAnswered, TheWindowTheDriverNamed) {
  const AnsweredCase cases[] = {
      {"the windows as the report left them: the box counted third", "win 2 0",
       "win 2 0: clicked QPushButton Cretry 'Yes' [window 6]", {3, 5, 6}, 6},
      {"the billboard closed itself after the report: the box, not the dialog below it", "win 2 0",
       "win 2 0: clicked QPushButton Cretry 'Yes' [window 6]", {1, 3, 5, 6}, 6},
      {"a box shown after the report", "win 1 1", "win 1 1: clicked QPushButton Cretry 'OK' [window 7]",
       {3, 5}, 7},
      {"out of reach: the dialog below the box, which stays unanswered", "win 2 0",
       "win 2 0: out of reach: MessageBoxDialog stands above QPrintDialog [window 5]", {1, 3, 5, 6}, 5},
      {"told before the click returned (a question held it)", "win 1 4",
       "win 1 4: clicked QPushButton  '&Print' onto /w/home/printed0.pdf [window 5] ...", {3, 5}, 5},
      {"no window named (no report of what it did): counted as the report before it stood, from the top "
       "when negative",
       "win -1 0", "", {3, 5, 6}, 6},
      {"nothing open", "win 2 0", "win 2 0: no other window", {}, -1},
  };
  for (const AnsweredCase& c : cases)
    EXPECT_EQ(explorer::window_answered(c.event, QString::fromUtf8(c.did), c.open_before), c.answered) << c.name;
}

}  // namespace
