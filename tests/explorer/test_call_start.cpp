// Whether an owed call starts by itself, as the idle report judges it. The rows follow what the
// program's urgent dispatch does with what stands on screen: it never waits on a window an urgent
// call ends as Cancel, and the read after the interface's own set waits on any other box.
#include <gtest/gtest.h>

#include "call_start.h"

namespace {

struct CallCase {
  const char* name;
  explorer::CallNow now;
  bool starts;
};

TEST(ExplorerCallStart, AnOwedCallStartsUnlessAnExchangeOrAWindowTheClinicianAnswersHoldsIt) {
  // urgent owed, key command owed, command running, box or dialog, top ends for urgent, box void
  const CallCase cases[] = {
      {"nothing owed", {false, false, false, false, false, false}, false},
      {"nothing owed, a dialog Urgent ends", {false, false, false, true, true, false}, false},
      {"urgent owed, nothing stands", {true, false, false, false, false, false}, true},
      {"wand key's command owed, nothing stands", {false, true, false, false, false, false}, true},
      {"urgent owed behind an exchange", {true, false, true, false, false, false}, false},
      {"urgent owed behind an exchange and its dialog", {true, false, true, true, true, false}, false},
      {"urgent owed under a question", {true, false, false, true, false, false}, false},
      // The dispatch ends such a window on its next turn (the next one below it on the turn
      // after), and the call follows: a report before then is played over by the next event.
      {"urgent owed under a dialog Urgent ends", {true, false, false, true, true, false}, true},
      {"urgent and a key's command owed under a dialog Urgent ends", {true, true, false, true, true, false}, true},
      {"wand key's command owed under a dialog", {false, true, false, true, true, false}, false},
      {"urgent owed under a box telling an answer void", {true, false, false, true, true, true}, false},
  };
  for (const CallCase& c : cases) EXPECT_EQ(explorer::call_starts_by_itself(c.now), c.starts) << c.name;
}

}  // namespace
