// The chains around found faults: every family that homes one draws one, each plays to its end
// as event lines the explorer performs, and the lines chosen from what is open pick it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "chains.h"

namespace {

using explorer::Chain;
using explorer::Scene;
using explorer::SceneWindow;

bool performable(const std::string& e) {
  for (const char* p : {"cmd ", "bar ", "urgent", "act ", "sim ", "during ", "kill", "close-main", "look", "panel ", "logrow ",
                        "win ", "box ", "key ", "push ", "shut ", "type ", "ctl ", "restart-old ", "down "})
    if (e.rfind(p, 0) == 0) return true;
  return false;
}

TEST(ExplorerChains, EveryChainPlaysToItsEndAsEventLines) {
  std::set<std::string> families;
  for (const auto& [name, homes] : Chain::catalogue()) families.insert(homes.begin(), homes.end());
  std::set<std::string> played;
  for (std::uint64_t seed = 0; seed < 200; ++seed)
    for (const std::string& f : families) {
      std::mt19937_64 rng(seed);
      Scene s;
      s.family = seed % 2 ? 7 : 28;
      s.serial = 4660;
      Chain c(rng, f, s);
      ASSERT_FALSE(c.empty()) << f;
      played.insert(c.name());
      int n = 0;
      for (std::string e = c.next(s); !e.empty(); e = c.next(s), ++n) {
        EXPECT_TRUE(performable(e)) << c.name() << ": " << e;
        ASSERT_LT(n, 40) << c.name();
      }
      EXPECT_GT(n, 1) << c.name();
    }
  EXPECT_EQ(played.size(), Chain::catalogue().size()) << "every chain is drawn by some family";
}

TEST(ExplorerChains, LinesChosenFromWhatIsOpen) {
  std::mt19937_64 rng(3);
  Scene s;
  s.family = 7;
  // Find the chain that asks for a reset and Urgent, then Yes.
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    std::mt19937_64 r(seed);
    Chain c(r, "stats", s);
    if (c.name() != "a reset confirmed after another implant came") continue;
    std::vector<std::string> lines;
    Scene open = s;
    open.boxes = 1;
    open.open = {SceneWindow{"FstatNWindow", {"Print", "Read", "Reset", "Close"}},
                 SceneWindow{"MessageBoxDialog", {"Yes", "No"}}};
    for (std::string e = c.next(open); !e.empty(); e = c.next(open)) lines.push_back(e);
    // The box standing is answered first where the line asks for a clear way ("!cmd 0"), and
    // "@yes" answers the question with its Yes.
    EXPECT_EQ(lines.front(), "box 0");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "box 0"), lines.end());
    return;
  }
  FAIL() << "no seed drew the reset chain";
}

// The log browser is the menu of toolbar button 20, not of the menu bar: the viewed-log chain
// opens it and takes its first entry by the menu's place (it asked the menu bar for "Open Command
// Log" and never reached a viewed log).
TEST(ExplorerChains, TheViewedLogChainOpensTheLogBrowsersMenu) {
  for (std::uint64_t seed = 0; seed < 400; ++seed) {
    std::mt19937_64 r(seed);
    Scene s;
    s.family = 24;
    s.serial = 1234;
    Chain c(r, "stats", s);
    if (c.name() != "a viewed log's rows opened") continue;
    Scene menu = s;
    menu.open = {SceneWindow{"Billboard", {}}, SceneWindow{"QMenu", {}}};
    std::vector<std::string> lines;
    for (std::string e = c.next(menu); !e.empty(); e = c.next(menu)) lines.push_back(e);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "bar 20"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "win 1 0"), lines.end());
    for (const std::string& e : lines) EXPECT_NE(e.rfind("act ", 0), 0u) << e;
    return;
  }
  FAIL() << "no seed drew the viewed-log chain";
}

// A box the read raised (a test not ended, an unknown model) stands before the report is opened:
// the chains that need the report answer it first, or the report never opens and the chain is
// spent on lines with nothing to act on.
TEST(ExplorerChains, TheReportChainsClearTheReadsBoxBeforeOpeningTheReport) {
  for (const char* wanted : {"typed data, Escape, the close", "the report saved, then urgent, then the close"}) {
    bool drawn = false;
    for (std::uint64_t seed = 0; seed < 400 && !drawn; ++seed) {
      std::mt19937_64 r(seed);
      Scene s;
      Chain c(r, "docs", s);
      if (c.name() != wanted) continue;
      drawn = true;
      Scene box = s;
      box.boxes = 1;
      box.open = {SceneWindow{"MessageBoxDialog", {"OK"}}};
      // Its read first, with nothing in the way; then the box the read raised.
      EXPECT_EQ(c.next(s), "cmd 0") << wanted;
      EXPECT_EQ(c.next(box), "box 0") << wanted;
      EXPECT_EQ(c.next(s), "bar 17") << wanted;
    }
    EXPECT_TRUE(drawn) << "no seed drew " << wanted;
  }
}

// A line inside a command may answer the box standing: "during 8 @yes | kill held" kills the
// program once the reset the Yes sent has reached the implant.
TEST(ExplorerChains, ALineInsideACommandAnswersTheBoxStanding) {
  for (std::uint64_t seed = 0; seed < 400; ++seed) {
    std::mt19937_64 r(seed);
    Scene s;
    Chain c(r, "stats", s);
    if (c.name() != "killed inside a reset") continue;
    Scene asked = s;
    asked.boxes = 1;
    asked.open = {SceneWindow{"FstatNWindow", {"Print", "Read", "Reset", "Close"}},
                  SceneWindow{"MessageBoxDialog", {"Yes", "NO"}}};
    for (std::string e = c.next(s); !e.empty(); e = c.next(asked))
      if (e.rfind("during ", 0) == 0) {
        EXPECT_TRUE(e == "during 8 box 0 | kill held" || e == "during 8 box 0 | kill" ||
                    e == "during 9 box 0 | kill held" || e == "during 9 box 0 | kill")
            << e;
        return;
      }
    FAIL() << "the chain drew no line inside a command";
  }
  FAIL() << "no seed drew the chain of a kill inside a reset";
}

// A rare race is weighted: the chain of the wand moved right after a set is drawn more often than
// one of weight 1 homed in the same family.
TEST(ExplorerChains, ARareRaceIsDrawnMoreOften) {
  int moved = 0, lost = 0;
  for (std::uint64_t seed = 0; seed < 2000; ++seed) {
    std::mt19937_64 r(seed);
    Chain c(r, "wand", Scene{});
    moved += c.name() == "urgent, the wand moved right after its set";
    lost += c.name() == "urgent, the wand moved, its read lost";
  }
  EXPECT_GT(moved, 2 * lost);
}

// The owed End's fault of a timing value (the rate, an AV delay, the upper rate: values no test
// lowers) needs its row changed: the chain that aims at it picks such a row only, and is drawn
// more often than a chain of weight one beside it.
TEST(ExplorerChains, ATimingRowIsChosenByItsCaptionAndItsChainWeighsMore) {
  const SceneWindow threshold{"ThresholdWindow",
                              {" 60 BPM", "DDD", "0.4 ms", "5.0 V", "1.8 mV", "141 ms", " 131 ms", "119 BPM", "Start",
                               "End", "Pulse Width", "Sensitivity"}};
  const std::set<std::string> timing{"push ThresholdWindow  60 BPM", "push ThresholdWindow 141 ms",
                                     "push ThresholdWindow  131 ms", "push ThresholdWindow 119 BPM"};
  int timing_drawn = 0, kill_drawn = 0, rows_seen = 0;
  for (std::uint64_t seed = 0; seed < 600; ++seed) {
    std::mt19937_64 r(seed);
    Scene s;
    s.family = 7;
    Chain c(r, "tests", s);
    kill_drawn += c.name() == "killed inside a threshold step";
    if (c.name() != "a test's timing row, its End refused, a read") continue;
    ++timing_drawn;
    Scene open = s;
    open.open = {threshold, SceneWindow{"pickers::PickerWindow", {"50", "60", "70"}}};
    for (std::string e = c.next(open); !e.empty(); e = c.next(open))
      if (e.rfind("push ThresholdWindow ", 0) == 0 && e.find("Start") == std::string::npos &&
          e.find("Next") == std::string::npos && e.find("End") == std::string::npos) {
        EXPECT_TRUE(timing.count(e)) << e;
        ++rows_seen;
      }
  }
  EXPECT_GT(rows_seen, 0);
  EXPECT_GT(timing_drawn, 2 * kill_drawn);
}

// The options dialog's place stands in for "@ow": a tick and its OK reach the dialog open.
TEST(ExplorerChains, AnOptionsDialogIsReachedByItsPlace) {
  for (std::uint64_t seed = 0; seed < 400; ++seed) {
    std::mt19937_64 r(seed);
    Scene s;
    s.family = 24;
    Chain c(r, "pickers", s);
    if (c.name() != "a value programmed, then its picker again") continue;
    Scene open = s;
    open.open = {SceneWindow{"Billboard", {}}, SceneWindow{"pickers::OptionsWindow", {"V AM ON", "OK", "Cancel"}}};
    std::vector<std::string> lines;
    for (std::string e = c.next(open); !e.empty(); e = c.next(open)) lines.push_back(e);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& e) { return e.rfind("win 1 ", 0) == 0; }));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "push pickers::OptionsWindow OK"), lines.end());
    return;
  }
  FAIL() << "no seed drew the chain";
}

}  // namespace
