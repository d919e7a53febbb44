// The simulator's log as the explorer reads it: which implant took which request, and the
// interface's state, from log lines written as the simulator writes them.
#include <gtest/gtest.h>

#include "sim_facts.h"

namespace {

using explorer::SimFacts;

const char* kStart = "08:00:00.000 device /dev/pts/9, family 28 model_id 28 serial 4660 image 01 02\n";

struct FactsCase {
  const char* name;
  std::string log;  // after the start line
  int programming_4660, urgent_4660, steps_4660;
  int programming_other;  // of 12/100
};

TEST(ExplorerSimFacts, RequestsAreCountedForTheImplantThatTookThem) {
  const FactsCase cases[] = {
      {"programming", "08:00:01.000 rx 04 1E 27 : programming: 25 bytes stored\n", 1, 0, 0, 0},
      {"refused programming", "08:00:01.000 rx 04 1E 27 : programming addressed to another implant\n", 0, 0, 0, 0},
      {"urgent sets", "08:00:01.000 rx 0B 1E 10 : urgent programming (unaddressed): power-on set\n"
                      "08:00:02.000 rx 0B 1E 27 : urgent programming: 25 bytes stored\n"
                      "08:00:03.000 control: urgent-key\n",
       0, 3, 0, 0},
      {"threshold", "08:00:01.000 rx 1B 05 : threshold test started with 25 bytes\n"
                    "08:00:02.000 rx 1B 05 : threshold step 2: register 3 value 4\n"
                    "08:00:03.000 rx 1B 05 : threshold step without a running test\n",
       0, 0, 2, 0},
      {"after a swap", "08:00:01.000 rx 04 1E 27 : programming: 25 bytes stored\n"
                       "08:00:02.000 control: swap-kept 12 100\n"
                       "08:00:02.000 now family 12 model_id 12 serial 100 image 05\n"
                       "08:00:03.000 rx 04 1E 27 : programming: 16 bytes stored\n"
                       "08:00:04.000 rx 04 1E 27 : programming: 16 bytes stored\n",
       1, 0, 0, 2},
  };
  for (const FactsCase& c : cases) {
    SimFacts f;
    f.take(kStart + c.log);
    EXPECT_EQ(f.accepted[explorer::Identity(28, 4660)].programming, c.programming_4660) << c.name;
    EXPECT_EQ(f.accepted[explorer::Identity(28, 4660)].urgent, c.urgent_4660) << c.name;
    EXPECT_EQ(f.accepted[explorer::Identity(28, 4660)].steps, c.steps_4660) << c.name;
    EXPECT_EQ(f.accepted[explorer::Identity(12, 100)].programming, c.programming_other) << c.name;
  }
}

TEST(ExplorerSimFacts, ALineIsReadOnceAndOnlyWhole) {
  SimFacts f;
  std::string log = kStart;
  log += "08:00:01.000 rx 04 1E 27 : programming: 25 bytes stored\n08:00:02.000 rx 04 1E";
  f.take(log);
  f.take(log);
  EXPECT_EQ(f.accepted[explorer::Identity(28, 4660)].programming, 1);
  log += " 27 : programming: 25 bytes stored\n";
  f.take(log);
  EXPECT_EQ(f.accepted[explorer::Identity(28, 4660)].programming, 2);
}

TEST(ExplorerSimFacts, TheInterfaceStateFollowsTheControls) {
  SimFacts f;
  std::string log = kStart;
  log += "08:00:01.000 control: wand off\n08:00:01.000 control: implant off\n"
         "08:00:02.000 device closed: the interface is gone\n";
  f.take(log);
  EXPECT_FALSE(f.wand_on);
  EXPECT_FALSE(f.implant_on);
  EXPECT_FALSE(f.device);
  log += "08:00:03.000 device /dev/pts/10 is back, family 28 model_id 40 serial 4660 image 01 02\n"
         "08:00:03.000 control: wand on\n08:00:04.000 reply 04 01 06 AB 43 FF dropped on request\n";
  f.take(log);
  EXPECT_TRUE(f.device);
  EXPECT_TRUE(f.wand_on);
  EXPECT_EQ(f.under_wand.model_id, 40);
  EXPECT_EQ(f.implants.at(explorer::Identity(40, 4660)).image, "01 02");
  EXPECT_EQ(f.faults_fired, 1);
}

TEST(ExplorerSimFacts, TheImplantLineIsReadAsPrinted) {
  explorer::SimImplant im;
  ASSERT_TRUE(SimFacts::parse_implant("family 9 model_id 9 serial 9020 image 0A 0B 0C", im));
  EXPECT_EQ(im.family, 9);
  EXPECT_EQ(im.model_id, 9);
  EXPECT_EQ(im.serial, 9020);
  EXPECT_EQ(im.image, "0A 0B 0C");
  EXPECT_FALSE(SimFacts::parse_implant("threshold idle steps 0", im));
}

TEST(ExplorerSimFacts, WhatTheInterfaceDidIsCounted) {
  SimFacts f;
  f.take(std::string(kStart) +
         "08:00:01.000 rx 1B 05 : threshold test started with 25 bytes\n"
         "08:00:02.000 control: swap-kept 12 100\n"
         "08:00:02.000 left family 28 model_id 28 serial 4660 image 01 03\n"
         "08:00:02.000 now family 12 model_id 12 serial 100 image 05\n"
         "08:00:03.000 rx 06 03 : threshold test ended\n"
         "08:00:04.000 control: urgent-key\n"
         "08:00:04.000 event 08 02 4B 10 not sent: no client has the device open\n"
         "08:00:05.000 rx 07 0D : statistics page 2\n"
         "08:00:06.000 rx  : a frame too short\n");
  EXPECT_EQ(f.interface_test_of, explorer::Identity(28, 4660)) << "the test is the implant's that took its first step";
  EXPECT_FALSE(f.interface_test_running);
  EXPECT_EQ(f.tests_ended, 1);
  EXPECT_EQ(f.accepted[explorer::Identity(12, 100)].urgent, 1);
  EXPECT_EQ(f.accepted[explorer::Identity(12, 100)].unheard_urgent, 1) << "no program heard its result";
  EXPECT_EQ(f.stats_read, 1);
  EXPECT_EQ(f.requests[0x1B], 1);
  EXPECT_EQ(f.requests[7], 1);
  EXPECT_EQ(f.wand_changes, 2);
  EXPECT_EQ(f.implants.at(explorer::Identity(28, 4660)).image, "01 03") << "as it left the wand";
  EXPECT_EQ(f.under_wand.serial, 100);
}

}  // namespace
