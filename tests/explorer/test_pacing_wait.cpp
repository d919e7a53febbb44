// Temporary pacing as the idle report judges it: waiting for the clinician only while no event
// the interface sent lies unread in the link's input. The bytes are the simulator's own frames
// (its encoder and its heart's stream pair), not the program's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pacing_wait.h"
#include "sim/frame.h"
#include "sim/heart.h"

namespace {

using sim::Bytes;

// The pair the interface streams every 100 ms while pacing, and the pacing report it sends
// behind it (status 3: the pacing runs).
Bytes pacing_pair() {
  sim::Heart heart;
  Bytes b = heart.pair(0.0, 100.0, 0, true, sim::MarkerGroup::Single);
  const Bytes report = sim::encode_frame(3, {25, 1});
  b.insert(b.end(), report.begin(), report.end());
  return b;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// The interface's urgent result (taken) and its Program key, as it sends them.
const Bytes kUrgentResult = sim::encode_frame(8, {75, 16});
const Bytes kProgramKey = sim::encode_frame(8, {12});

Bytes without_terminator(Bytes b) {
  b.pop_back();
  return b;
}

struct PacingInputCase {
  std::string name;
  Bytes input;
  bool waits;  // the pacing counts as waiting for the clinician
};

TEST(ExplorerPacingWait, AnEventUnreadInTheInputIsNotWaitingForTheClinician) {
  const Bytes pair = pacing_pair();
  const PacingInputCase cases[] = {
      {"nothing unread", {}, true},
      {"a stream pair and its pacing report", pair, true},
      {"two pairs", join({pair, pair}), true},
      {"half a pair still arriving", Bytes(pair.begin(), pair.begin() + long(pair.size() / 2)), true},
      // The break this mends: the result came behind a pair's pacing report, unread until the next.
      {"the urgent result behind a pacing report", join({pair, kUrgentResult}), false},
      {"the urgent result alone", kUrgentResult, false},
      {"the urgent result, then a pair", join({kUrgentResult, pair}), false},
      {"a wand key behind a pacing report", join({pair, kProgramKey}), false},
      {"the urgent result after a frame's tail", join({Bytes(pair.begin() + 5, pair.end()), kUrgentResult}), false},
      // Not yet an event anyone acts on: still arriving, or spoilt.
      {"the urgent result still arriving", join({pair, without_terminator(kUrgentResult)}), true},
      {"the urgent result with a bad CRC", join({pair, sim::encode_frame(8, {75, 16}, true)}), true},
      // The result's bytes inside another frame are no event.
      {"the result's bytes inside a stream frame",
       sim::encode_frame(6, join({Bytes{8, 2, 75, 16}, Bytes(30, 128)})), true},
  };
  for (const PacingInputCase& c : cases) {
    explorer::PacingNow now;
    now.until_cancel = true;
    const bool waits = explorer::pacing_waits_for_clinician(now, [&] { return c.input; });
    EXPECT_EQ(waits, c.waits) << c.name << ": " << sim::hex(c.input);
  }
}

struct PacingStateCase {
  const char* name;
  explorer::PacingNow now;
  bool waits;
};

// Whatever else ends the wait, the input is not peeked: a peek pulls the port.
TEST(ExplorerPacingWait, OnlyAPacingRunWaitingForCancelWithNothingOwedWaits) {
  const PacingStateCase cases[] = {
      {"until cancel, nothing owed", {true, false, false}, true},
      {"not until cancel", {false, false, false}, false},
      {"an urgent call owed", {true, true, false}, false},
      {"a wand key's command owed", {true, false, true}, false},
  };
  for (const PacingStateCase& c : cases) {
    int peeks = 0;
    const bool waits = explorer::pacing_waits_for_clinician(c.now, [&] {
      ++peeks;
      return pacing_pair();
    });
    EXPECT_EQ(waits, c.waits) << c.name;
    EXPECT_EQ(peeks, c.waits ? 1 : 0) << c.name;
  }
}

}  // namespace
