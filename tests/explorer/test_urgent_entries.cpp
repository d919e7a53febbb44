// Urgent programming entries against the urgent sets the simulator counted: an implant's own
// entries by its own sets, entries filed after the note of an unidentified set by the sets that
// have no entry of their own, whoever took them.
#include <gtest/gtest.h>

#include "urgent_entries.h"

namespace {

using explorer::Identity;
using explorer::UrgentEntries;

const QString kNote = QStringLiteral("Urgent set not identified when sent");
const QString kOk = QStringLiteral("Urgent Programming OK");
const QString kError = QStringLiteral("Urgent Programming Error");
const QString kUnknown = QStringLiteral("Urgent Programming outcome unknown");
const QString kRead = QStringLiteral("Interrogation OK");

struct CountCase {
  const char* name;
  QStringList texts;
  int own, unidentified;
};

TEST(ExplorerUrgentEntries, EntriesAfterTheNoteAreTheUnidentifiedSets) {
  const CountCase cases[] = {
      {"none", {kRead, QStringLiteral("Programming OK")}, 0, 0},
      {"own only", {kOk, kRead, kOk, kError}, 2, 0},
      // As the read files them: its own entry, the note, what waited (the seed-413 log).
      {"a read filed three", {kOk, kOk, kOk, kRead, kNote, kOk, kError, kOk}, 3, 2},
      {"the run ends at another entry", {kRead, kNote, kUnknown, kOk, kRead, kOk}, 1, 1},
      {"two filings", {kNote, kOk, QStringLiteral("Programming OK"), kOk, kNote, kError, kOk}, 1, 2},
      {"a note with nothing OK after it", {kNote, kError, kRead, kOk}, 1, 0},
      {"an entry that only starts like the note", {kNote + QStringLiteral(" again"), kOk}, 1, 0},
  };
  for (const CountCase& c : cases) {
    const UrgentEntries n = explorer::count_urgent_ok(c.texts);
    EXPECT_EQ(n.own, c.own) << c.name;
    EXPECT_EQ(n.unidentified, c.unidentified) << c.name;
  }
}

struct ExcessCase {
  const char* name;
  std::map<Identity, int> taken;
  std::map<Identity, UrgentEntries> logged;
  std::vector<std::string> breaks;
};

TEST(ExplorerUrgentEntries, EverySetHasAtMostOneEntry) {
  const Identity a{21, 100}, b{7, 100}, c{25, 1234};
  const ExcessCase cases[] = {
      {"one each", {{a, 2}, {b, 1}}, {{a, {2, 0}}, {b, {1, 0}}}, {}},
      {"an entry lost is not this check's", {{a, 2}}, {{a, {1, 0}}}, {}},
      {"an own entry too many", {{a, 1}}, {{a, {2, 0}}},
       {"21/100: 2 'Urgent Programming OK' entries, the implant took 1 urgent sets"}},
      {"an entry under an implant that took nothing", {}, {{c, {1, 0}}},
       {"25/1234: 1 'Urgent Programming OK' entries, the implant took 0 urgent sets"}},
      // Seed 413: 7/100 took a set no reply identified; a read of 21/100 filed it after the note.
      {"the wand moved before the read", {{a, 4}, {b, 3}}, {{a, {3, 2}}, {b, {2, 0}}}, {}},
      {"filed under the implant that took it", {{a, 2}}, {{a, {1, 1}}}, {}},
      {"one unidentified set filed twice", {{a, 1}, {b, 1}}, {{a, {1, 1}}, {b, {0, 1}}},
       {"2 'Urgent Programming OK' entries of sets not identified when sent, only 1 urgent sets taken "
        "have no entry of their own"}},
      {"an unidentified entry with no set behind it", {{a, 1}}, {{a, {1, 1}}},
       {"1 'Urgent Programming OK' entries of sets not identified when sent, only 0 urgent sets taken "
        "have no entry of their own"}},
      {"an own entry too many is not made up by another's free set", {{a, 1}, {b, 1}}, {{a, {2, 0}}},
       {"21/100: 2 'Urgent Programming OK' entries, the implant took 1 urgent sets"}},
  };
  for (const ExcessCase& e : cases)
    EXPECT_EQ(explorer::urgent_entry_excess(e.taken, e.logged), e.breaks) << e.name;
}

struct ShortfallCase {
  const char* name;
  std::map<Identity, int> taken;
  std::map<Identity, UrgentEntries> logged;
  std::map<Identity, int> slack;
  std::vector<std::string> breaks;
};

TEST(ExplorerUrgentEntries, EverySetTakenHasItsEntry) {
  const Identity a{21, 100}, b{7, 100};
  const ShortfallCase cases[] = {
      {"one each", {{a, 2}, {b, 1}}, {{a, {2, 0, 0}}, {b, {1, 0, 0}}}, {}, {}},
      {"an error entry counts as its entry", {{a, 2}}, {{a, {1, 0, 1}}}, {}, {}},
      {"a set taken while the program was down", {{a, 2}}, {{a, {1, 0, 0}}}, {{a, 1}}, {}},
      {"filed under another implant after the note", {{a, 1}, {b, 1}}, {{a, {1, 1, 0}}}, {}, {}},
      {"a set with no entry anywhere", {{a, 2}}, {{a, {1, 0, 0}}}, {},
       {"21/100: took 2 urgent sets, 1 of them have no entry (and 0 entries of unidentified sets stand "
        "for all the implants)"}},
      {"more missing than the unidentified entries", {{a, 2}, {b, 2}}, {{a, {1, 1, 0}}, {b, {1, 0, 0}}}, {},
       {"7/100: took 2 urgent sets, 1 of them have no entry (and 1 entries of unidentified sets stand "
        "for all the implants)",
        "21/100: took 2 urgent sets, 1 of them have no entry (and 1 entries of unidentified sets stand "
        "for all the implants)"}},
  };
  for (const ShortfallCase& c : cases)
    EXPECT_EQ(explorer::urgent_entry_shortfall(c.taken, c.logged, c.slack), c.breaks) << c.name;
}

}  // namespace
