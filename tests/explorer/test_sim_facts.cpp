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

// The program's end of the interface's test is known by its control byte, refused or not (a
// refused end was taken for no end at all: a false break of 18).
TEST(ExplorerSimFacts, AnEndOfTheInterfacesTestIsKnownRefusedOrNot) {
  SimFacts f;
  f.take(std::string(kStart) +
         "08:00:01.000 rx 06 03 0D 10 00 77 06 : refused on request\n"
         "08:00:02.000 rx 06 03 0C 00 00 34 32 : threshold: ready for the next step\n"
         "08:00:03.000 rx 06 03 0D 10 00 77 06 : threshold test ended\n"
         "08:00:04.000 rx 07 03 0D 10 00 77 06 : statistics page 13\n");
  ASSERT_EQ(f.received.size(), 4u);
  EXPECT_TRUE(f.received[0].ends_test()) << "refused, still the program's end";
  EXPECT_FALSE(f.received[1].ends_test()) << "a next step";
  EXPECT_TRUE(f.received[2].ends_test());
  EXPECT_FALSE(f.received[3].ends_test()) << "another request's data";
}

// An urgent set 28/4660 took, the wand moved to 12/100 before its reply went out, and a read.
const std::string kSetThenAnotherUnderTheWand =
    "08:00:01.000 rx 0B 1E 10 : urgent programming (unaddressed): power-on set\n"
    "08:00:01.000 control: swap-kept 12 100\n"
    "08:00:01.000 now family 12 model_id 12 serial 100 image 05\n"
    "08:00:01.000 reply 04 01 0B AA BB FF\n"
    "08:00:01.050 reply to request 0B on the wire\n"
    "08:00:02.000 rx 01 27 : interrogation\n";

// A reply paired with its request, whole or not, and the line that says it went out.
TEST(ExplorerSimFacts, EveryRequestKeepsWhatBecameOfItsReply) {
  SimFacts f;
  f.take(std::string(kStart) + kSetThenAnotherUnderTheWand +
         "08:00:02.000 reply 04 02 01 AA BB FF (CRC spoiled on request)\n"
         "08:00:02.050 reply to request 01 on the wire\n"
         "08:00:03.000 rx 04 1E 27 : programming: 16 bytes stored\n"
         "08:00:03.000 reply 04 01 04 AA BB FF dropped on request\n"
         "08:00:04.000 rx 1B 05 : threshold test started with 25 bytes\n"
         "08:00:04.000 reply 04 01 1B AA BB FF delayed 4000 ms, once\n");
  ASSERT_EQ(f.received.size(), 4u);
  EXPECT_EQ(f.received[0].who, explorer::Identity(28, 4660)) << "the implant that took it";
  EXPECT_TRUE(f.received[0].urgent());
  EXPECT_TRUE(f.received[0].out && f.received[0].whole);
  EXPECT_FALSE(f.received[1].whole);
  EXPECT_TRUE(f.received[1].out);
  EXPECT_TRUE(f.received[2].dropped);
  EXPECT_FALSE(f.received[2].out);
  EXPECT_TRUE(f.received[3].late);
  EXPECT_FALSE(f.received[3].out);
}

// A reply is gone out when the interface says so, and it is the one it made first among those
// still queued: the interface sends them in order, and drops those queued when the client closes
// its end or the device goes (a program killed before its reply left). A reply that never went
// out earlier must not take a later one's line: a step taken and answered was counted as never
// answered, the implant's change as unknown to the program.
TEST(ExplorerSimFacts, AReplyGoneOutIsTheOneItAnswers) {
  const auto step = [](const char* at) {
    return std::string(at) + " rx 04 1E 27 : programming: 11 bytes stored\n" + at + " reply 04 01 04 AA BB FF\n";
  };
  const auto wire = [](const char* at, const char* code) {
    return std::string(at) + " reply to request " + code + " on the wire\n";
  };
  const std::string killed = "08:00:01.500 the client closed the device\n08:00:02.000 a client opened the device\n";
  const std::string read = "08:00:03.000 rx 01 27 : interrogation\n08:00:03.000 reply 04 02 01 AA BB FF\n";
  struct Case {
    const char* name;
    std::string log;        // after the start line
    std::vector<bool> out;  // of every request, in order
  };
  const Case cases[] = {
      {"killed before the reply left, a later step answered",
       step("08:00:01.000") + killed + step("08:00:04.000") + wire("08:00:04.050", "04"), {false, true}},
      {"the interface gone before it left, then back",
       step("08:00:01.000") + "08:00:01.500 device closed: the interface is gone\n"
           "08:00:02.000 device /dev/pts/10 is back, family 28 model_id 28 serial 4660 image 01 02\n" +
           step("08:00:04.000") + wire("08:00:04.050", "04"),
       {false, true}},
      // Two kills, then a connection with three steps all answered: before the mend its last two
      // stayed unanswered, the first two lines taken by the replies the kills had dropped.
      {"every reply inside one connection after kills",
       step("08:00:01.000") + killed + step("08:00:02.100") + killed + step("08:00:04.000") +
           wire("08:00:04.050", "04") + step("08:00:05.000") + wire("08:00:05.050", "04") + step("08:00:06.000") +
           wire("08:00:06.050", "04"),
       {false, false, true, true, true}},
      {"in the order made, other codes between",
       step("08:00:01.000") + read + wire("08:00:03.050", "04") + wire("08:00:03.060", "01"), {true, true}},
      {"a dropped reply never goes out",
       "08:00:01.000 rx 04 1E 27 : programming: 11 bytes stored\n"
       "08:00:01.000 reply 04 01 04 AA BB FF dropped on request\n" +
           step("08:00:02.000") + wire("08:00:02.050", "04"),
       {false, true}},
  };
  for (const Case& c : cases) {
    SimFacts f;
    f.take(kStart + c.log);
    ASSERT_EQ(f.received.size(), c.out.size()) << c.name;
    for (std::size_t i = 0; i < c.out.size(); ++i)
      EXPECT_EQ(f.received[i].out, c.out[i]) << c.name << ", request " << i;
  }
}

struct KillCase {
  const char* name;
  std::string log;      // after the start line
  bool idle_before;     // the report before the event was idle
  std::size_t event_start;  // the event's first line (the start line is line 1)
  int urgent, programming, steps;  // of 28/4660 the program could not have known of
};

// A kill forgives only what the program could not have known: a change whose reply had not gone
// out whole, or had gone out with no later request of the program to show it was read.
TEST(ExplorerSimFacts, AKillForgivesOnlyWhatTheProgramCouldNotHaveKnown) {
  const std::string set = "08:00:01.000 rx 0B 1E 10 : urgent programming (unaddressed): power-on set\n";
  const std::string made = "08:00:01.000 reply 04 01 0B AA BB FF\n";
  const std::string out = "08:00:01.050 reply to request 0B on the wire\n";
  const std::string read = "08:00:02.000 rx 01 27 : interrogation\n";
  const KillCase cases[] = {
      {"the set's reply not yet out", set + made, true, 2, 1, 0, 0},
      {"its reply held back", set + "08:00:01.000 reply 04 01 0B AA BB FF delayed 4000 ms, once\n", true, 2, 1, 0, 0},
      {"out, and the read after it asked for", set + made + out + read, true, 2, 0, 0, 0},
      {"out, nothing asked since, in this event", set + made + out, true, 2, 1, 0, 0},
      {"out before this event, the program idle", set + made + out, true, 5, 0, 0, 0},
      {"out before this event, the program busy", set + made + out, false, 5, 1, 0, 0},
      {"its reply spoiled", set + "08:00:01.000 reply 04 01 0B AA BB FF (CRC spoiled on request)\n" + out + read, true,
       2, 1, 0, 0},
      {"a programming and a step", "08:00:03.000 rx 04 1E 27 : programming: 25 bytes stored\n"
                                   "08:00:04.000 rx 1B 05 : threshold test started with 25 bytes\n",
       true, 2, 0, 1, 1},
      {"the interface's key, the read after it asked for",
       "08:00:01.000 event 08 02 4B 10 (after the next stream pair)\n08:00:01.000 control: urgent-key\n" + read, true, 2,
       0, 0, 0},
      {"the interface's key, heard by no one yet",
       "08:00:01.000 event 08 02 4B 10 (after the next stream pair)\n08:00:01.000 control: urgent-key\n", true, 2, 1, 0,
       0},
  };
  const explorer::Identity id{28, 4660};
  for (const KillCase& c : cases) {
    SimFacts f;
    f.take(kStart + c.log);
    const explorer::UnknownToProgram u = f.unknown_at_kill(c.event_start, c.idle_before, f.lines);
    const auto of = [&](const std::map<explorer::Identity, int>& m) { return m.count(id) ? m.at(id) : 0; };
    EXPECT_EQ(of(u.urgent), c.urgent) << c.name;
    EXPECT_EQ(of(u.programming), c.programming) << c.name;
    EXPECT_EQ(of(u.steps), c.steps) << c.name;
    // Counted once: a second kill forgives nothing of it again.
    EXPECT_TRUE(f.unknown_at_kill(c.event_start, c.idle_before, f.lines).urgent.empty()) << c.name;
  }
}

// An unaddressed set another implant took is filed under an implant only on evidence: the
// identifications right before and right after it both named that implant, the one after in the
// same event, no restart between. An identification after a set says who is under the wand now,
// not who took it (it named 12/100 after 28/4660 took the set: no evidence for 12/100), and an
// addressed set is its addressee's alone.
TEST(ExplorerSimFacts, OnlyIdentificationsRightAroundAnUnaddressedSetAreEvidence) {
  const std::string ident_4660 =
      "08:00:00.500 rx 02 27 : identification\n"
      "08:00:00.500 reply 04 02 02 AA BB FF\n"
      "08:00:00.550 reply to request 02 on the wire\n";
  const std::string to_12 = "08:00:01.000 control: swap-kept 12 100\n"
                            "08:00:01.000 now family 12 model_id 12 serial 100 image 05\n";
  const std::string to_4660 = "08:00:01.000 control: swap-kept 28 4660\n"
                              "08:00:01.000 now family 28 model_id 28 serial 4660 image 01 02\n";
  const std::string ident_12 =
      "08:00:00.600 rx 02 27 : identification\n"
      "08:00:00.600 reply 04 02 02 AA BB FF\n"
      "08:00:00.650 reply to request 02 on the wire\n";
  const std::string set = "08:00:01.000 rx 0B 1E 10 : urgent programming (unaddressed): power-on set\n"
                          "08:00:01.000 reply 04 01 0B AA BB FF\n"
                          "08:00:01.050 reply to request 0B on the wire\n";
  const std::string addressed = "08:00:01.000 rx 0B 1E 10 : urgent programming: 25 bytes stored\n"
                                "08:00:01.000 reply 04 01 0B AA BB FF\n"
                                "08:00:01.050 reply to request 0B on the wire\n";
  const std::string key = "08:00:01.000 event 08 02 4B 10 (after the next stream pair)\n"
                          "08:00:01.000 control: urgent-key\n";
  const std::string read = "08:00:02.000 rx 01 27 : interrogation\n"
                           "08:00:02.000 reply 04 02 01 AA BB FF\n"
                           "08:00:02.050 reply to request 01 on the wire\n";
  const std::string lost_read = "08:00:02.000 rx 01 27 : interrogation\n"
                                "08:00:02.000 reply 04 02 01 AA BB FF dropped on request\n";
  struct Case {
    const char* name;
    std::string log;  // after the start line (line 1)
    std::vector<std::size_t> events, restarts;
    std::map<explorer::Identity, int> evidence;
  };
  const Case cases[] = {
      // 28/4660 named before, the wand moved to 12/100 and back unseen: the reads name 28/4660.
      {"named before and after, the taker away and back unseen",
       ident_4660 + to_12 + set + to_4660 + read, {1}, {}, {{{28, 4660}, 1}}},
      {"the interface's key, named before and after", ident_4660 + to_12 + key + to_4660 + read, {1}, {},
       {{{28, 4660}, 1}}},
      // The wand moved to 12/100 before the set, the set 12's own: 4660's read after it is a guess.
      {"named after only: the wand moved right after the set", ident_12 + to_4660 + set + read, {1}, {}, {}},
      {"named before, another named after", ident_4660 + to_12 + set + read, {1}, {}, {}},
      {"an addressed set is its addressee's", ident_4660 + to_12 + addressed + to_4660 + read, {1}, {}, {}},
      // The read in the event after the set's (a box answered between): no evidence.
      {"the read an event later", ident_4660 + to_12 + set + to_4660 + read, {1, 12}, {}, {}},
      {"a restart between", ident_4660 + to_12 + set + to_4660 + read, {1}, {11}, {}},
      {"the read after it lost", ident_4660 + to_12 + set + to_4660 + lost_read, {1}, {}, {}},
  };
  for (const Case& c : cases) {
    SimFacts f;
    f.take(kStart + c.log);
    EXPECT_EQ(f.identified_around_others_sets(c.events, c.restarts), c.evidence) << c.name;
  }
}

// Invariant 19 judges the last request's whole, timely reply against a lost link the program
// tells: never once the program had closed its port after that reply and an earlier check saw it
// (its own lost-link exit with the stream stopped, then Interrogate pressed on the closed port).
// A port the program closed by itself after the last report, before the event, no check saw.
TEST(ExplorerSimFacts, AReplyIsJudgedForALostLinkOnlyOnThePortItCameOn) {
  const std::string read = "08:00:01.000 rx 01 0D 27 : interrogation\n"             // line 2
                           "08:00:01.000 reply 04 12 01 0D 00 64 FF\n"              // 3
                           "08:00:01.050 reply to request 01 on the wire\n";        // 4
  const std::string closed = "08:00:15.000 the client closed the device\n";
  const std::string search = "08:00:16.000 a client opened the device\n"
                             "08:00:17.000 the client closed the device\n";
  const std::string again = "08:00:20.000 rx 01 0D 27 : interrogation\n"
                            "08:00:20.000 reply 04 12 01 0D 00 64 FF\n"
                            "08:00:20.050 reply to request 01 on the wire\n";
  struct Case {
    const char* name;
    std::string log;         // after the start line (line 1)
    explorer::EventLines lines;  // judged from `from` on; the event's own from `first`
    int judged_line;             // the request judged (0: none)
  };
  const Case cases[] = {
      {"the reply, then a lost link in the next event", read, {5, 5}, 2},
      {"the port closed inside the event", read + closed, {5, 5}, 2},
      {"the port closed an event before, nothing sent since", read + closed, {6, 6}, 0},
      {"the port closed after the last report, before the event", read + closed, {5, 6}, 2},
      {"a failed search between", read + closed + search, {8, 8}, 0},
      {"a read sent on the port opened again", read + closed + search + again, {8, 8}, 8},
      {"the stream stopped after it", read + "08:00:02.000 control: stream stop\n", {6, 6}, 0},
      {"a spoiled reply", "08:00:01.000 rx 01 0D 27 : interrogation\n"
                          "08:00:01.000 reply 04 12 01 0D 00 64 FF (CRC spoiled on request)\n"
                          "08:00:01.050 reply to request 01 on the wire\n",
       {5, 5}, 0},
  };
  for (const Case& c : cases) {
    SimFacts f;
    const std::string log = kStart + c.log;
    f.take(log);
    const explorer::SimRequest* judged = f.reply_told_lost(log, c.lines);
    EXPECT_EQ(judged ? int(judged->line) : 0, c.judged_line) << c.name;
  }
}

// What an implant holds after an event in which the wand moved: known from the log where it is
// under the wand or left it within the event (what it took is in its "left" line), unknown where
// it left before. A step that changed nothing, sent just before the wand moved, is then judged
// by the image it left with, not counted as leaving test values.
TEST(ExplorerSimFacts, TheImageAnImplantHoldsIsKnownWhereItLeftWithinTheEvent) {
  const char* kUnder = "08:00:00.000 device /dev/pts/9, family 6 model_id 26 serial 9020 image 65 65 49\n";
  struct Case {
    const char* name;
    std::string log;       // after the start line
    std::size_t from_line;  // the event's first line
    std::string image;     // what 26/9020 is known to hold ("": not known)
  };
  const Case cases[] = {
      {"stayed under the wand", "08:00:01.000 rx 04 1E 27 : programming: 11 bytes stored\n", 2, "65 65 49"},
      {"left within the event",
       "08:00:01.000 rx 04 1E 27 : programming: 11 bytes stored\n"
       "08:00:01.000 left family 6 model_id 26 serial 9020 image 65 65 4A\n"
       "08:00:01.000 control: swap-kept 19 4660\n"
       "08:00:01.000 now family 19 model_id 19 serial 4660 image 01 02 03\n",
       2, "65 65 4A"},
      {"left before the event",
       "08:00:01.000 left family 6 model_id 26 serial 9020 image 65 65 4A\n"
       "08:00:01.000 control: swap-kept 19 4660\n"
       "08:00:01.000 now family 19 model_id 19 serial 4660 image 01 02 03\n"
       "08:00:02.000 rx 04 1E 27 : programming: 11 bytes stored\n",
       5, ""},
      {"left and came back",
       "08:00:01.000 left family 6 model_id 26 serial 9020 image 65 65 4A\n"
       "08:00:01.000 control: swap-kept 19 4660\n"
       "08:00:01.000 now family 19 model_id 19 serial 4660 image 01 02 03\n"
       "08:00:02.000 left family 19 model_id 19 serial 4660 image 01 02 03\n"
       "08:00:02.000 control: swap-kept 6 9020\n"
       "08:00:02.000 now family 6 model_id 26 serial 9020 image 65 65 4B\n",
       2, "65 65 4B"},
      {"another identity in its place",
       "08:00:01.000 control: id-byte 40\n"
       "08:00:01.000 now family 6 model_id 40 serial 9020 image 65 65 49\n",
       2, ""},
  };
  for (const Case& c : cases) {
    SimFacts f;
    f.take(kUnder + c.log);
    EXPECT_EQ(f.image_now(explorer::Identity(26, 9020), c.from_line), c.image) << c.name;
  }
}

}  // namespace

// The interface's temporary pacing is owed an end under the name the program knew the implant
// by: an identification byte changed in place leaves the same implant under the wand, a name no
// read of the program has met, so the pacing stays its old name's, and an interface come back
// with that implant still under the wand names it no new way; another implant brought under the
// wand, or a pacing begun after the change, takes the name under the wand.
TEST(ExplorerSimFacts, PacingKeepsTheNameItWasStartedUnderAcrossAnIdentificationByteChange) {
  const char* kUnder = "08:00:00.000 device /dev/pts/9, family 6 model_id 26 serial 100 image 65 65 49\n";
  const std::string kPacing = "08:00:01.000 rx 19 2E 27 : temporary pacing on, ventricle, rate code 25\n";
  const std::string kIdByte =
      "08:00:02.000 control: id-byte 20\n"
      "08:00:02.000 now family 6 model_id 20 serial 100 image 65 65 49\n";
  struct Case {
    const char* name;
    std::string log;  // after the start line
    explorer::Identity paced;
  };
  const Case cases[] = {
      {"paced, nothing since", kPacing, {26, 100}},
      {"paced, then its identification byte changed", kPacing + kIdByte, {26, 100}},
      {"identification byte changed, then paced", kIdByte + kPacing, {20, 100}},
      {"paced, then another implant under the wand",
       kPacing +
           "08:00:02.000 left family 6 model_id 26 serial 100 image 65 65 49\n"
           "08:00:02.000 control: swap-kept 19 4660\n"
           "08:00:02.000 now family 19 model_id 19 serial 4660 image 01 02 03\n",
       {19, 4660}},
      {"paced, byte changed, then another implant under the wand",
       kPacing + kIdByte +
           "08:00:03.000 left family 6 model_id 20 serial 100 image 65 65 49\n"
           "08:00:03.000 control: swap-kept 19 4660\n"
           "08:00:03.000 now family 19 model_id 19 serial 4660 image 01 02 03\n",
       {19, 4660}},
      {"paced, byte changed, then the interface gone and back with it under the wand",
       kPacing + kIdByte +
           "08:00:03.000 device closed: the interface is gone\n"
           "08:00:04.000 device /dev/pts/9 is back, family 6 model_id 20 serial 100 image 65 65 49\n"
           "08:00:04.000 control: reappear\n",
       {26, 100}},
      {"paced, then the interface gone and back with another implant under the wand",
       kPacing +
           "08:00:02.000 device closed: the interface is gone\n"
           "08:00:03.000 device /dev/pts/9 is back, family 19 model_id 19 serial 4660 image 01 02 03\n"
           "08:00:03.000 control: reappear\n",
       {19, 4660}},
  };
  for (const Case& c : cases) {
    SimFacts f;
    f.take(kUnder + c.log);
    EXPECT_EQ(f.paced_as, c.paced) << c.name;
  }
}
