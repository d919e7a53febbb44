// Urgent programming entries against the urgent sets the simulator counted: an entry in an
// implant's log stands for a set that implant took, or for another's set only on evidence (the
// read right after it named this implant, or the clinician's Yes to a box naming it); a set with no
// entry of its own is owed on disk or told by another log on that evidence.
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
  int own, unidentified, other;
};

TEST(ExplorerUrgentEntries, EntriesAfterTheNoteAreTheUnidentifiedSets) {
  const CountCase cases[] = {
      {"none", {kRead, QStringLiteral("Programming OK")}, 0, 0, 0},
      {"own only", {kOk, kRead, kOk, kError}, 2, 0, 1},
      // As the read files them: its own entry, the note, what waited (the seed-413 log).
      {"a read filed three", {kOk, kOk, kOk, kRead, kNote, kOk, kError, kOk}, 3, 2, 1},
      // An outcome unknown after the note claims the set as much as an OK does.
      {"the run ends at another entry", {kRead, kNote, kUnknown, kOk, kRead, kOk}, 1, 2, 0},
      {"two filings", {kNote, kOk, QStringLiteral("Programming OK"), kOk, kNote, kError, kOk}, 1, 2, 1},
      {"a note with nothing OK after it", {kNote, kError, kRead, kOk}, 1, 0, 1},
      {"an entry that only starts like the note", {kNote + QStringLiteral(" again"), kOk}, 1, 0, 0},
  };
  for (const CountCase& c : cases) {
    const UrgentEntries n = explorer::count_urgent_ok(c.texts);
    EXPECT_EQ(n.own, c.own) << c.name;
    EXPECT_EQ(n.unidentified, c.unidentified) << c.name;
    EXPECT_EQ(n.other, c.other) << c.name;
  }
}

struct ExcessCase {
  const char* name;
  std::map<Identity, int> taken;
  std::map<Identity, UrgentEntries> logged;
  explorer::Allowance allowed;
  std::vector<std::string> breaks;
};

TEST(ExplorerUrgentEntries, AnEntryStandsForASetItsImplantTookOrOneOnEvidence) {
  const Identity a{21, 100}, b{7, 100}, c{25, 1234};
  const ExcessCase cases[] = {
      {"one each", {{a, 2}, {b, 1}}, {{a, {2, 0}}, {b, {1, 0}}}, {}, {}},
      {"an entry lost is not this check's", {{a, 2}}, {{a, {1, 0}}}, {}, {}},
      {"an own entry too many", {{a, 1}}, {{a, {2, 0}}}, {},
       {"21/100: 2 'Urgent Programming OK' entries, the implant took 1 urgent sets"}},
      {"an entry under an implant that took nothing", {}, {{c, {1, 0}}}, {},
       {"25/1234: 1 'Urgent Programming OK' entries, the implant took 0 urgent sets"}},
      {"filed under the implant that took it", {{a, 2}}, {{a, {1, 1}}}, {}, {}},
      // 7/100 took a set; the read right after it named 21/100 (the wand moved in between).
      {"another's set, the read right after named this one", {{a, 3}, {b, 1}}, {{a, {3, 1}}}, {{a, 1}}, {}},
      // Seed 413: the read after 7/100's set got no answer; the wand moved and the next read of
      // 21/100 filed it there: a guess.
      {"another's set filed by the next read", {{a, 4}, {b, 3}}, {{a, {3, 2}}, {b, {2, 0}}}, {},
       {"21/100: 5 urgent entries (2 filed after the note of a set not identified when sent), the implant took "
        "4 urgent sets and no read right after another's set named it: filed by a guess"}},
      {"the clinician's Yes to a box naming it", {{b, 1}}, {{a, {0, 1}}}, {{a, 1}}, {}},
      {"one unidentified set filed twice", {{a, 1}, {b, 1}}, {{a, {1, 1}}, {b, {0, 1}}}, {},
       {"21/100: 2 urgent entries (1 filed after the note of a set not identified when sent), the implant took "
        "1 urgent sets and no read right after another's set named it: filed by a guess"}},
      {"an own entry too many is not made up by another's free set", {{a, 1}, {b, 1}}, {{a, {2, 0}}}, {},
       {"21/100: 2 'Urgent Programming OK' entries, the implant took 1 urgent sets"}},
  };
  for (const ExcessCase& e : cases)
    EXPECT_EQ(explorer::urgent_entry_excess(e.taken, e.logged, e.allowed), e.breaks) << e.name;
}

struct ShortfallCase {
  const char* name;
  std::map<Identity, int> taken;
  std::map<Identity, UrgentEntries> logged;
  std::map<Identity, int> slack;
  explorer::Allowance allowed;
  int owed;
  std::vector<std::string> breaks;
};

TEST(ExplorerUrgentEntries, EverySetTakenHasItsEntry) {
  const Identity a{21, 100}, b{7, 100};
  const ShortfallCase cases[] = {
      {"one each", {{a, 2}, {b, 1}}, {{a, {2, 0, 0}}, {b, {1, 0, 0}}}, {}, {}, 0, {}},
      {"an error entry counts as its entry", {{a, 2}}, {{a, {1, 0, 1}}}, {}, {}, 0, {}},
      {"a set taken while the program could not know", {{a, 2}}, {{a, {1, 0, 0}}}, {{a, 1}}, {}, 0, {}},
      {"owed on disk as unconfirmed", {{a, 1}, {b, 1}}, {{a, {1, 0, 0}}}, {}, {}, 1, {}},
      {"in another's log on evidence", {{a, 1}, {b, 1}}, {{a, {1, 1, 0}}}, {}, {{a, 1}}, 0, {}},
      {"in another's log by a guess", {{a, 1}, {b, 1}}, {{a, {1, 1, 0}}}, {}, {}, 0,
       {"7/100: took 1 urgent sets, 1 of them have no entry (0 entries owed on disk, 0 in another implant's log on "
        "evidence, stand for all the implants)"}},
      {"a set with no entry anywhere", {{a, 2}}, {{a, {1, 0, 0}}}, {}, {}, 0,
       {"21/100: took 2 urgent sets, 1 of them have no entry (0 entries owed on disk, 0 in another implant's log on "
        "evidence, stand for all the implants)"}},
      // Seed 92004: 21/100 took the program's set (its entry) and the interface's key while the link
      // was lost (no entry: nobody heard it); 7/100's set of unknown outcome was filed in 21/100's
      // log by the clinician's Yes. The key's free place does not swallow that entry.
      {"an entry on evidence beside a set no program heard", {{a, 2}, {b, 1}},
       {{a, {1, 0, 1}}, {b, {0, 0, 0}}}, {{a, 1}}, {{a, 1}}, 0, {}},
      {"more missing than is owed", {{a, 2}, {b, 2}}, {{a, {1, 0, 0}}, {b, {1, 0, 0}}}, {}, {}, 1,
       {"7/100: took 2 urgent sets, 1 of them have no entry (1 entries owed on disk, 0 in another implant's log on "
        "evidence, stand for all the implants)",
        "21/100: took 2 urgent sets, 1 of them have no entry (1 entries owed on disk, 0 in another implant's log on "
        "evidence, stand for all the implants)"}},
  };
  for (const ShortfallCase& c : cases)
    EXPECT_EQ(explorer::urgent_entry_shortfall(c.taken, c.logged, c.slack, c.allowed, c.owed), c.breaks) << c.name;
}

}  // namespace

namespace {

// The box a read asks after urgent sets no read confirmed the taker of, as the window shows it.
const QString kTakerQuestion = QStringLiteral(
    "No read has confirmed which pacemaker took what was sent here:\n"
    "- Urgent Programming OK, 17/12/2026 05:46:48, sent with no pacemaker named under the wand\n"
    "- Urgent Programming OK, 17/12/2026 05:47:15, sent while serial number 4660 was named under the wand\n"
    "- Urgent Programming OK, 17/12/2026 05:47:30, sent with no pacemaker named under the wand\n"
    "Did this pacemaker (serial number 100) take it? Yes stores it in this pacemaker's log; No keeps it "
    "owed until the pacemaker that took it is read.");
const QString kPressedDuring = QStringLiteral(
    "Urgent Programming OK: the pacemaker changed while the set went out (serial number 4660 before, 9020 now).");

struct YesCase {
  const char* name;
  QString answered;
  QStringList closed;
  std::map<int, int> allowed;
};

TEST(ExplorerUrgentEntries, TheCliniciansYesLetsTheImplantItNamesHoldEverySetTheBoxListed) {
  const YesCase cases[] = {
      // Seed 97012: Yes to the question about 19/100 filed the three sets it listed there.
      {"the taker question answered", kTakerQuestion, {}, {{100, 3}}},
      {"the taker question closed beside the answer", QString(), {kTakerQuestion}, {}},
      {"another box about a set", kPressedDuring, {}, {{4660, 1}, {9020, 1}}},
      {"a box about no urgent set", QStringLiteral("Do you want to save parameters ? 100"), {}, {}},
  };
  for (const YesCase& c : cases) {
    std::map<int, int> got = explorer::allowance_of_yes(c.answered, c.closed);
    // Dates give numbers too; only the serials asked about matter here.
    for (auto it = got.begin(); it != got.end();)
      it = (it->first == 100 || it->first == 4660 || it->first == 9020) ? std::next(it) : got.erase(it);
    EXPECT_EQ(got, c.allowed) << c.name;
  }
  // The seed's break: 19/100 took 2 sets itself; the Yes filed 8/9020's, 12/100's and 30/100's there.
  const Identity own{19, 100}, s8{8, 9020}, s12{12, 100}, s30{30, 100};
  const std::map<Identity, int> taken{{own, 2}, {s8, 1}, {s12, 1}, {s30, 1}};
  const std::map<Identity, UrgentEntries> logged{{own, {5, 0, 0}}};
  const explorer::Allowance allowed{{own, explorer::allowance_of_yes(kTakerQuestion, {})[100]}};
  EXPECT_EQ(explorer::urgent_entry_excess(taken, logged, allowed), std::vector<std::string>{});
  EXPECT_EQ(explorer::urgent_entry_shortfall(taken, logged, {}, allowed, 0), std::vector<std::string>{});
}

}  // namespace
