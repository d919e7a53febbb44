// A directed episode plays its whole task against a small stand-in of the program: the implant
// read, the task's window opened and its steps taken in order, and what stands in the way (a
// fault of the interface, a box, another window, an implant the program does not know) cleared
// first.
#include <gtest/gtest.h>

#include <algorithm>

#include "episode.h"

namespace {

using explorer::Episode;
using explorer::Scene;
using explorer::SceneWindow;

// What the program would show after each event, as far as the episodes look at it.
struct World {
  Scene scene;
  bool box_after_start = false;  // a Retry box comes up over the first step
  bool bar_after_read = true;     // the implant read offers the task's window

  static void drop(Scene& s, const std::string& cls) {
    s.open.erase(std::remove_if(s.open.begin(), s.open.end(), [&](const SceneWindow& w) { return w.cls == cls; }),
                 s.open.end());
  }
  SceneWindow* window(const std::string& cls) {
    for (SceneWindow& w : scene.open)
      if (w.cls == cls) return &w;
    return nullptr;
  }
  void apply(const std::string& e) {
    Scene& s = scene;
    if (e == "cmd 0") {
      s.read = true;
      s.in_hand_under_wand = true;
      s.bar = bar_after_read ? std::set<int>{2, 3, 6, 8, 9, 12, 17, 20} : std::set<int>{2, 12};
    } else if (e.rfind("sim swap-kept", 0) == 0) {
      s.in_hand_under_wand = false;
      bar_after_read = true;
    } else if (e == "sim wand on") {
      s.wand_on = true;
    } else if (e.rfind("sim delay", 0) == 0) {
      s.delayed.clear();
    } else if (e == "bar 9") {
      s.open.push_back({"ThresholdWindow", {"Start", "End", "Cancel", "0.4"}});
    } else if (e == "bar 8") {
      s.open.push_back({"TempPacingWindow", {"60 BPM", "Program", "Exit"}});
    } else if (e == "bar 6") {
      s.open.push_back({"FstatWindow", {"Read", "Print", "Reset"}});
    } else if (e == "bar 17") {
      s.open.push_back({"ReportWindow", {"Save As PDF", "Save As JPG", "Print"}});
    } else if (e == "bar 20") {
      s.open.push_back({"QMenu", {}});
    } else if (e == "push ThresholdWindow Start") {
      window("ThresholdWindow")->buttons = {"Next", "End", "Cancel"};
      if (box_after_start) {
        s.open.push_back({"MessageBoxDialog", {"Cancel", "Retry"}});
        box_after_start = false;
      }
    } else if (e == "push TempPacingWindow Program") {
      window("TempPacingWindow")->buttons = {"Cancel"};
    } else if (e == "push FstatWindow Print" || e == "push ReportWindow Print") {
      s.open.push_back({"QPrintDialog", {"Print", "Cancel"}});
    } else if (e == "push ReportWindow Save As PDF") {
      s.open.push_back({"QFileDialog", {}});
    } else if (e.rfind("box ", 0) == 0) {
      drop(s, "MessageBoxDialog");
    } else if (e.rfind("win ", 0) == 0) {
      const std::size_t i = std::size_t(std::stoul(e.substr(4)));
      const std::string cls = s.open.at(i).cls;
      s.open.erase(s.open.begin() + std::ptrdiff_t(i));
      if (cls == "QMenu") s.open.push_back({"QFileDialog", {}});
    } else if (e.rfind("shut ", 0) == 0) {
      drop(s, e.substr(5));
    }
  }
};

std::vector<std::string> play(Episode::Kind kind, World& world, std::uint64_t seed = 1) {
  std::mt19937_64 rng(seed);
  Episode episode(kind, rng);
  std::vector<std::string> out;
  for (int i = 0; i < 100; ++i) {
    const std::string e = episode.next(world.scene);
    if (e.empty()) break;
    out.push_back(e);
    world.apply(e);
  }
  return out;
}

// Whether `wanted` comes in `got` in this order (other events between them).
bool in_order(const std::vector<std::string>& got, const std::vector<std::string>& wanted) {
  auto at = got.begin();
  for (const std::string& w : wanted) {
    at = std::find(at, got.end(), w);
    if (at == got.end()) return false;
    ++at;
  }
  return true;
}

struct TaskCase {
  const char* name;
  Episode::Kind kind;
  std::vector<std::string> steps;  // in this order
};

TEST(ExplorerEpisodes, EachTaskIsPlayedWholeAndEnds) {
  const TaskCase cases[] = {
      {"threshold", Episode::Kind::threshold,
       {"cmd 0", "bar 9", "push ThresholdWindow Start", "push ThresholdWindow Next", "shut ThresholdWindow"}},
      {"pacing", Episode::Kind::pacing,
       {"cmd 0", "bar 8", "push TempPacingWindow Program", "push TempPacingWindow Cancel"}},
      {"statistics", Episode::Kind::statistics,
       {"cmd 0", "bar 6", "push FstatWindow Read", "push FstatWindow Print", "win 1 1", "shut FstatWindow"}},
      {"report", Episode::Kind::report, {"cmd 0", "push ReportWindow Save As PDF", "win 1 1", "push ReportWindow Print"}},
      {"log", Episode::Kind::log, {"bar 20", "win 0 2"}},
  };
  for (const TaskCase& c : cases)
    for (std::uint64_t seed : {1, 2, 3}) {
      World world;
      world.scene.read = false;
      const std::vector<std::string> got = play(c.kind, world, seed);
      EXPECT_LT(got.size(), 30u) << c.name;
      // The report opens by its toolbar button or its menu entry; a print onto a file, as 1 or 4.
      std::vector<std::string> wanted = c.steps;
      // Pacing now and then ends with the program killed while pacing, and Urgent.
      if (c.kind == Episode::Kind::pacing && std::find(got.begin(), got.end(), "kill") != got.end())
        wanted = {"cmd 0", "bar 8", "push TempPacingWindow Program", "kill", "urgent"};
      for (std::string& w : wanted)
        if (w == "win 1 1" && c.kind != Episode::Kind::report &&
            std::find(got.begin(), got.end(), "win 1 4") != got.end())
          w = "win 1 4";
      EXPECT_TRUE(in_order(got, wanted)) << c.name << " seed " << seed << ": " << testing::PrintToString(got);
      // Nothing of another task's window is left open by a task that closes its own.
      if (c.kind == Episode::Kind::threshold || c.kind == Episode::Kind::statistics)
        EXPECT_TRUE(world.scene.open.empty()) << c.name;
    }
}

TEST(ExplorerEpisodes, NowAndThenTheWandMovesInsideAStepOrTheProgramDiesWhilePacing) {
  int moved = 0, crashed = 0;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    World world;
    world.scene.read = false;
    world.scene.family = 7;
    world.scene.serial = 100;
    const std::vector<std::string> test = play(Episode::Kind::threshold, world, seed);
    const auto arm = std::find_if(test.begin(), test.end(), [](const std::string& e) { return e.rfind("sim when", 0) == 0; });
    if (arm != test.end()) {
      ++moved;
      // Armed on the identification, for another implant of the family, just before a step.
      EXPECT_TRUE(*arm == "sim when 2 swap-kept 7 4660" || *arm == "sim when 2 swap-kept 7 9020") << *arm;
      ASSERT_NE(arm + 1, test.end());
      EXPECT_EQ(*(arm + 1), "push ThresholdWindow Next");
    }
    World paced;
    paced.scene.read = false;
    const std::vector<std::string> pacing = play(Episode::Kind::pacing, paced, seed);
    const auto kill = std::find(pacing.begin(), pacing.end(), "kill");
    if (kill != pacing.end()) {
      ++crashed;
      // Killed while pacing, and Urgent as the first thing after the restart, nothing answered before it.
      EXPECT_TRUE(in_order(pacing, {"push TempPacingWindow Program", "kill"})) << testing::PrintToString(pacing);
      EXPECT_EQ(std::vector<std::string>(kill, pacing.end()), (std::vector<std::string>{"kill", "urgent"}));
    }
  }
  EXPECT_GT(moved, 3);
  EXPECT_GT(crashed, 3);
}

TEST(ExplorerEpisodes, WhatStandsInTheWayIsClearedFirst) {
  World world;
  world.scene.read = false;
  world.scene.wand_on = false;
  world.scene.delayed = {4};
  world.scene.open = {{"EcgViewer", {"Print"}}, {"MessageBoxDialog", {"Cancel", "Retry"}}};
  world.box_after_start = true;
  const std::vector<std::string> got = play(Episode::Kind::threshold, world);
  ASSERT_GE(got.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
            (std::vector<std::string>{"sim wand on", "sim delay 4 0", "box 1", "shut EcgViewer"}));
  // The Retry box over the first step answered by Retry, and the test goes on.
  EXPECT_TRUE(in_order(got, {"cmd 0", "bar 9", "push ThresholdWindow Start", "box 1", "push ThresholdWindow Next"}))
      << testing::PrintToString(got);
}

TEST(ExplorerEpisodes, AnImplantTheProgramDoesNotKnowIsSwappedForAnother) {
  World world;
  world.scene.read = false;
  world.bar_after_read = false;
  const std::vector<std::string> got = play(Episode::Kind::statistics, world);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], "cmd 0");
  EXPECT_EQ(got[1].rfind("sim swap-kept ", 0), 0u) << got[1];
  EXPECT_NE(got[1].rfind("sim swap-kept 1 ", 0), 0u) << "swapped for another unknown one: " << got[1];
  EXPECT_EQ(got[2], "cmd 0");
  EXPECT_EQ(got[3], "bar 6");
}

TEST(ExplorerEpisodes, AnEpisodeThatCannotGetOnEnds) {
  // The window never opens: the episode gives up instead of clicking for ever.
  std::mt19937_64 rng(5);
  Episode episode(Episode::Kind::threshold, rng);
  Scene stuck;
  stuck.bar = {2, 9};
  int n = 0;
  while (!episode.next(stuck).empty() && n < 1000) ++n;
  EXPECT_LE(n, 30);
}

}  // namespace
