// The interrogation's entry text: every note a family screen leaves (magnet switch, noise on a
// channel) stays whole beside the longest date and time, for every combination of notes on every
// family group.
#include "link/interrogation_entry.h"

#include <gtest/gtest.h>

#include "common/program_state.h"
#include "link/entry_room.h"

namespace {

struct NotesCase {
  const char* group;
  int family;
  const char* notes;  // as the family's screen leaves them
  const char* entry;  // the whole message the entry stores
};

// Written out by hand: the screens' notes for each status (in each screen's order) and the
// message each must give. 38 characters beside an older family's stamp, 41 beside a plus one.
const NotesCase kCases[] = {
    {"single chamber", 2, "", "Interrogation OK"},
    {"single chamber", 2, "(Noise)", "Interrogation OK(Noise)"},
    {"single chamber", 9, "(Magnet Switch On)", "Interrogation OK(Magnet Switch On)"},
    {"single chamber", 11, "(Noise)(Magnet Switch On)", "Interrogation OK(Noise)(Magnet On)"},
    {"single rate responsive", 25, "(Magnet Switch On)", "Interrogation OK(Magnet Switch On)"},
    {"single rate responsive", 25, "(Noise)", "Interrogation OK(Noise)"},
    {"single rate responsive", 13, "(Magnet Switch On)(Noise)", "Interrogation OK(Magnet On)(Noise)"},
    {"dual 5, 10", 5, "(A Noise)", "Interrogation OK(A Noise)"},
    {"dual 5, 10", 5, "(V Noise)", "Interrogation OK(V Noise)"},
    {"dual 5, 10", 10, "(A Noise)(V Noise)", "Interrogation OK(A Noise)(V Noise)"},
    {"dual 5, 10", 5, "(Magnet Switch On)", "Interrogation OK(Magnet Switch On)"},
    {"dual 5, 10", 5, "(Magnet Switch On)(A Noise)", "Interrogation OK(Magnet On)(A Noise)"},
    {"dual 5, 10", 10, "(Magnet Switch On)(V Noise)", "Interrogation OK(Magnet On)(V Noise)"},
    {"dual 5, 10", 5, "(Magnet Switch On)(A Noise)(V Noise)", "Interrogation OK(Magnet On)(A+V Noise)"},
    {"dual 6, 7, 8", 7, "(V Noise)(A Noise)", "Interrogation OK(V Noise)(A Noise)"},
    {"dual 6, 7, 8", 8, "(Magnet Switch On)(A Noise)", "Interrogation OK(Magnet On)(A Noise)"},
    {"dual 6, 7, 8", 6, "(Magnet Switch On)(V Noise)(A Noise)", "Interrogation OK(Magnet On)(V+A Noise)"},
    {"dual rate responsive", 12, "(Magnet Switch On)(V Noise)", "Interrogation OK(Magnet On)(V Noise)"},
    {"dual rate responsive", 24, "(Magnet Switch On)(V Noise)(A Noise)", "Interrogation OK(Magnet On)(V+A Noise)"},
    {"plus single", 16, "( Noise)", "Interrogation OK( Noise)"},
    {"plus single", 16, "( Noise)( Noise)", "Interrogation OK( Noise)( Noise)"},
    {"plus single", 19, "(Magnet Switch On)", "Interrogation OK(Magnet Switch On)"},
    {"plus single", 19, "(Magnet Switch On)( Noise)", "Interrogation OK(Magnet On)( Noise)"},
    {"plus single", 16, "(Magnet Switch On)( Noise)( Noise)", "Interrogation OK(Magnet On)(Noise)(Noise)"},
    {"plus dual", 28, "(V Noise)(A Noise)", "Interrogation OK(V Noise)(A Noise)"},
    {"plus dual", 28, "(Magnet Switch On)(A Noise)", "Interrogation OK(Magnet On)(A Noise)"},
    {"plus dual", 21, "(Magnet Switch On)(V Noise)", "Interrogation OK(Magnet On)(V Noise)"},
    {"plus dual", 21, "(Magnet Switch On)(V Noise)(A Noise)", "Interrogation OK(Magnet On)(V+A Noise)"},
};

TEST(InterrogationEntry, EveryNoteStaysWholeBesideTheLongestStamp) {
  ProgramState st;
  for (const NotesCase& c : kCases) {
    SCOPED_TRACE(std::string(c.group) + " " + c.notes);
    const int room = entry_message_room(c.family);
    const QString entry = interrogation_entry(st, QString::fromLatin1(c.notes), room);
    EXPECT_EQ(entry.toStdString(), c.entry);
    EXPECT_LE(entry.size(), room);
  }
}

// Notes of another form, or too long to shorten, are kept as they stand (the writer keeps the
// stamp whole); a room that holds the whole wording changes nothing.
TEST(InterrogationEntry, OtherTextsAreKeptAsTheyStand) {
  ProgramState st;
  EXPECT_EQ(interrogation_entry(st, "(Magnet Switch On)(V Noise)(A Noise)", 60).toStdString(),
            "Interrogation OK(Magnet Switch On)(V Noise)(A Noise)");
  EXPECT_EQ(interrogation_entry(st, " and a text of some length that is no note", 38).toStdString(),
            "Interrogation OK and a text of some length that is no note");
  EXPECT_EQ(interrogation_entry(st, "(Magnet Switch On)(V Noise", 38).toStdString(),
            "Interrogation OK(Magnet Switch On)(V Noise");
}

}  // namespace
