// Who last set each bit of an implant's image: an End may give back only what the test changed,
// never a value the clinician programmed since; an implant holds test values from a step until an
// End, a programming or an urgent set.
#include <gtest/gtest.h>

#include "implant_ledger.h"

namespace {

using explorer::Identity;
using explorer::ImplantLedger;
using explorer::Writer;

struct Write {
  Writer by;  // Writer::none: an urgent set (the power-on values)
  std::vector<std::uint8_t> image;
};

struct LedgerCase {
  const char* name;
  std::vector<Write> writes;  // from the image {0x65, 0x55} on
  bool breaks;                // the last write takes back a value the clinician programmed
  bool tested;                // the implant holds test values after them
};

TEST(ExplorerImplantLedger, AnEndGivesBackOnlyWhatTheTestChanged) {
  const LedgerCase cases[] = {
      {"a step, then its End", {{Writer::step, {0x65, 0x51}}, {Writer::end, {0x65, 0x55}}}, false, false},
      {"a step stays owed", {{Writer::step, {0x65, 0x51}}}, false, true},
      // At the test's limit the End goes out in the same press as the last step.
      {"the last step and its End in one press", {{Writer::step, {0x65, 0x51}}, {Writer::step, {0x65, 0x55}}}, false,
       false},
      {"a step and its End, the image unchanged", {{Writer::step, {0x65, 0x55}}}, false, false},
      {"the clinician programmed before the test",
       {{Writer::clinician, {0x65, 0x33}}, {Writer::step, {0x65, 0x31}}, {Writer::end, {0x65, 0x33}}}, false, false},
      {"the clinician programmed the tested channel since",
       {{Writer::step, {0x65, 0x51}}, {Writer::clinician, {0x65, 0x5F}}, {Writer::end, {0x65, 0x55}}}, true, false},
      {"an urgent set since, the End gives the old values back",
       {{Writer::clinician, {0x65, 0x31}}, {Writer::step, {0x65, 0x30}}, {Writer::none, {0x65, 0x55}},
        {Writer::end, {0x65, 0x31}}}, true, false},
      {"another bit of the same byte programmed since, the End keeps it",
       {{Writer::step, {0x65, 0x51}}, {Writer::clinician, {0x65, 0xD1}}, {Writer::end, {0x65, 0xD5}}}, false, false},
      {"the clinician's programming ends what is owed",
       {{Writer::step, {0x65, 0x51}}, {Writer::clinician, {0x66, 0x51}}}, false, false},
      {"an urgent set ends what is owed", {{Writer::step, {0x65, 0x51}}, {Writer::none, {0x65, 0x55}}}, false, false},
  };
  const Identity id{7, 1234};
  for (const LedgerCase& c : cases) {
    ImplantLedger ledger;
    std::vector<std::uint8_t> image{0x65, 0x55};
    std::string last;
    for (const Write& w : c.writes) {
      if (w.by == Writer::none) ledger.power_on_set(id, w.image.size());
      else last = ledger.programmed(id, image, w.image, w.by);
      image = w.image;
    }
    EXPECT_EQ(!last.empty(), c.breaks) << c.name << ": " << last;
    EXPECT_EQ(ledger.tested().count(id) == 1, c.tested) << c.name;
  }
}

struct LeftCase {
  const char* name;
  std::vector<Write> writes;  // from the image {0x65, 0x55} on
  const char* left;           // what the implant still holds of the test ("": nothing)
};

// After an End, nothing a step set may be left where no one has set it since: the test's rate
// beside its pulse width too.
TEST(ExplorerImplantLedger, AfterAnEndNothingOfTheTestIsLeft) {
  const LeftCase cases[] = {
      {"a step, then its End", {{Writer::step, {0x60, 0x51}}, {Writer::end, {0x65, 0x55}}}, ""},
      {"the End gives back the pulse width, not the rate",
       {{Writer::step, {0x60, 0x51}}, {Writer::end, {0x60, 0x55}}},
       "7/1234: element 19 holds 96, before the test 101 (bits 5 a test step set, no one since)"},
      {"the rate programmed since", {{Writer::step, {0x60, 0x51}}, {Writer::clinician, {0x61, 0x51}},
                                     {Writer::end, {0x61, 0x55}}}, ""},
      {"a step set back by a later step", {{Writer::step, {0x60, 0x51}}, {Writer::step, {0x65, 0x53}},
                                           {Writer::end, {0x65, 0x55}}}, ""},
      {"an urgent set since", {{Writer::step, {0x60, 0x51}}, {Writer::none, {0x10, 0x20}}}, ""},
      {"a second test after a whole End",
       {{Writer::step, {0x60, 0x51}}, {Writer::end, {0x65, 0x55}}, {Writer::clinician, {0x66, 0x55}},
        {Writer::step, {0x66, 0x54}}, {Writer::end, {0x66, 0x55}}}, ""},
      {"a second test, its End gives back the first's image",
       {{Writer::step, {0x60, 0x51}}, {Writer::end, {0x65, 0x55}}, {Writer::clinician, {0x66, 0x55}},
        {Writer::step, {0x66, 0x54}}, {Writer::end, {0x65, 0x55}}}, ""},
  };
  const Identity id{7, 1234};
  for (const LeftCase& c : cases) {
    ImplantLedger ledger;
    std::vector<std::uint8_t> image{0x65, 0x55};
    for (const Write& w : c.writes) {
      if (w.by == Writer::none) ledger.power_on_set(id, w.image.size());
      else ledger.programmed(id, image, w.image, w.by);
      image = w.image;
    }
    EXPECT_EQ(ledger.left_on_test(id, image), c.left) << c.name;
  }
}

// An image set by no programming (the simulator's element set) over a byte a step set: that
// value is no longer the test's (a read settles the End owed, leaving it alone); over another
// byte, the test's value is still held.
TEST(ExplorerImplantLedger, AnImageSetOutsideOverATestValueEndsIt) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> outside;
    const char* left;
    bool tested;
  } cases[] = {
      {"the tested byte set", {0x65, 0x00}, "", false},
      {"the tested byte set back as before", {0x65, 0x55}, "", false},
      {"another byte set", {0x10, 0x51}, "7/1234: element 20 holds 81, before the test 85 (bits 4 a test step set, no one since)",
       true},
  };
  const Identity id{7, 1234};
  for (const auto& c : cases) {
    ImplantLedger ledger;
    ledger.programmed(id, {0x65, 0x55}, {0x65, 0x51}, Writer::step);
    ledger.programmed(id, {0x65, 0x51}, c.outside, Writer::none);
    EXPECT_EQ(ledger.left_on_test(id, c.outside), c.left) << c.name;
    EXPECT_EQ(ledger.tested().count(id) == 1, c.tested) << c.name;
  }
}

// Seed 40001: a byte set outside during the test (a rate no list holds), then the test's last
// step and its End in one press give back what the steps changed: nothing of the test is held.
TEST(ExplorerImplantLedger, TheLastStepAndItsEndBesideAByteSetOutside) {
  const Identity id{26, 1234};
  ImplantLedger ledger;
  ledger.programmed(id, {0x65, 0x55}, {0x65, 0x51}, Writer::step);
  ledger.programmed(id, {0x65, 0x51}, {0x6F, 0x51}, Writer::none);
  EXPECT_TRUE(ledger.tested().count(id));
  ledger.programmed(id, {0x6F, 0x51}, {0x6F, 0x55}, Writer::step);
  EXPECT_FALSE(ledger.tested().count(id));
  EXPECT_EQ(ledger.left_on_test(id, {0x6F, 0x55}), "");
}

// Seed 40201: the upper rate set outside during a test (no read since); the next step sends the
// program's own upper rate over it with the lowered pulse width; the last step and its End give
// the pulse width back. The upper rate the step wrote is the program's, not the test's.
TEST(ExplorerImplantLedger, AStepOverAByteSetOutsideWritesNoTestValueThere) {
  const Identity id{8, 1234};
  for (const bool told : {false, true}) {
    ImplantLedger ledger;
    ledger.programmed(id, {0x9F, 0x33}, {0x9F, 0x33}, Writer::step);
    ledger.programmed(id, {0x9F, 0x33}, {0x94, 0x33}, Writer::none);
    ledger.programmed(id, {0x94, 0x33}, {0x9F, 0x32}, Writer::step);
    if (told) ledger.not_the_tests(id, {0}, {0x9F, 0x32});
    ledger.programmed(id, {0x9F, 0x32}, {0x9F, 0x33}, Writer::step);
    EXPECT_EQ(ledger.left_on_test(id, {0x9F, 0x33}).empty(), told);
    EXPECT_EQ(ledger.tested().count(id) == 0, told);
  }
}

TEST(ExplorerImplantLedger, ABitEveryProgrammingWritesFromAnotherIsNoTestValue) {
  // Family 8's A polarity (bit 7 of element 24) goes out with the V polarity: set apart from it
  // outside, the first step clears it as any programming would, and no End gives it back.
  const Identity id{8, 9020};
  for (const bool told : {false, true}) {
    ImplantLedger ledger;
    ledger.programmed(id, {0x33, 0xF6, 0x30}, {0x33, 0xF6, 0xB0}, Writer::none);
    ledger.programmed(id, {0x33, 0xF6, 0xB0}, {0x33, 0xF6, 0x30}, Writer::step);
    if (told) ledger.written_with_others(id, 2, 0x80, {0x33, 0xF6, 0x30});
    EXPECT_EQ(ledger.tested().count(id) == 0, told);
    ledger.programmed(id, {0x33, 0xF6, 0x30}, {0x32, 0xF6, 0x30}, Writer::step);
    // The last step and its End in one press.
    ledger.programmed(id, {0x32, 0xF6, 0x30}, {0x33, 0xF6, 0x30}, Writer::step);
    EXPECT_EQ(ledger.left_on_test(id, {0x33, 0xF6, 0x30}).empty(), told);
    EXPECT_EQ(ledger.tested().count(id) == 0, told);
  }
}

TEST(ExplorerImplantLedger, AnImageAsTheSimulatorPrintsIt) {
  EXPECT_EQ(explorer::image_bytes("65 55 49 33 F6"), (std::vector<std::uint8_t>{0x65, 0x55, 0x49, 0x33, 0xF6}));
  EXPECT_TRUE(explorer::image_bytes("").empty());
}

}  // namespace

// Seed 99013: family 5's step sent its row's 5.0 V over a programmed 2.5 V, which left the image
// its urgent set writes byte for byte; the program was killed and started again. No read can tell
// that image from the urgent set the interface's own key may have written while no program
// listened, so the read after the restart leaves nothing of the test; an image that differs from
// the urgent set anywhere still holds the test's values, and so does one read with no restart
// between, or stepped again after the restart.
TEST(ExplorerImplantLedger, AReadAfterARestartFindingTheUrgentSetLeavesNoTestValue) {
  const Identity id{6, 9020};
  const std::vector<std::uint8_t> urgent{0x65, 0x20, 0x00};
  const std::vector<std::uint8_t> before{0x65, 0x60, 0x00};
  struct Case {
    const char* what;
    bool restarted;
    bool stepped_since;
    std::vector<std::uint8_t> read;
    bool left;
  };
  const Case cases[] = {
      {"the urgent set byte for byte after a restart", true, false, urgent, false},
      {"another byte than the urgent set's after a restart", true, false, {0x65, 0x20, 0x01}, true},
      {"the urgent set byte for byte, no restart", false, false, urgent, true},
      {"the urgent set byte for byte, stepped again since the restart", true, true, urgent, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImplantLedger ledger;
    ledger.programmed(id, before, c.read, Writer::step);
    ASSERT_TRUE(ledger.tested().count(id));
    if (c.restarted) ledger.restarted();
    if (c.stepped_since) ledger.programmed(id, c.read, c.read, Writer::step);
    ledger.read(id, c.read, urgent);
    EXPECT_EQ(!ledger.left_on_test(id, c.read).empty(), c.left);
    EXPECT_EQ(ledger.tested().count(id) == 1, c.left);
  }
}

// Seed 99024: family 6's test row's paced AV delay (element 19) taken by Start's step, the End
// owed; the program killed and its record rewritten in an earlier layout, which carries only the
// pulse widths and sensitivities (elements 22 and 23 here). What the step left in element 19 is no
// longer the test's: no End could give it back. A pulse width the step lowered still is.
TEST(ExplorerImplantLedger, AnEndRecordOfAnEarlierLayoutKeepsOnlyTheValuesItCarries) {
  const Identity id{26, 9020};
  const std::vector<std::pair<int, int>> carried{{22, 0xFF}, {23, 0x3F}};
  // Elements 19 .. 23.
  const std::vector<std::uint8_t> before{0x65, 0x10, 0x33, 0x44, 0x09};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> stepped;
    bool left;
  };
  const Case cases[] = {
      {"the paced AV delay the step took", {0xB5, 0x10, 0x33, 0x44, 0x09}, false},
      {"the V pulse width the step lowered", {0x65, 0x10, 0x33, 0x43, 0x09}, true},
      {"both", {0xB5, 0x10, 0x33, 0x43, 0x09}, true},
      {"the blanking beside the sensitivities", {0x65, 0x10, 0x33, 0x44, 0x49}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImplantLedger ledger;
    ledger.programmed(id, before, c.stepped, Writer::step);
    ASSERT_TRUE(ledger.tested().count(id));
    ledger.only_carried_is_the_tests(id, carried, c.stepped);
    EXPECT_EQ(!ledger.left_on_test(id, c.stepped).empty(), c.left) << ledger.left_on_test(id, c.stepped);
    EXPECT_EQ(ledger.tested().count(id) == 1, c.left);
  }
}
