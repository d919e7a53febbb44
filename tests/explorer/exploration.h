#pragma once
// A seeded exploration, the replay of a sequence file, and the shrinking of a sequence that
// breaks an invariant to a shorter one that still breaks it.

#include <QString>
#include <QStringList>
#include <set>
#include <string>
#include <vector>

#include "session.h"

namespace explorer {

struct Sequence {
  int family = 28;
  int serial = -1;  // below 0: the family's own
  std::vector<std::string> events;
  // A "pass-over N,..." line: breaks of these invariants are a fault not yet mended that this
  // sequence meets on its way (its own sequence in unsettled/), not the one it replays.
  std::set<int> passed_over;
};

bool read_sequence(const QString& path, Sequence& out, QString& why);
bool write_sequence(const QString& path, const Sequence& s, const QString& note);

struct Outcome {
  bool broke = false;
  std::size_t at = 0;  // the event after which it broke
  std::vector<Break> breaks;
  QString infra;  // the run could not be made (not a break)
  QString coverage;  // what the run reached, one kind a line
  QStringList later;  // with keep_going: the breaks after the first, by event
};

struct Options {
  QString bin, work;
  bool verbose = false;
  // Generated events that start with one of these are drawn again (a fault already found and
  // not yet mended, left out so that a run reaches further).
  QStringList leave_out;
  // A break does not end a generated run: it goes on to its last event (what it reached is
  // counted whole), and the first break is the one told and shrunk.
  bool keep_going = false;
  // Breaks of these invariants are not told and stop nothing: a fault already found and not yet
  // mended, so that a run or a replay reaches another.
  std::set<int> passed_over;
};

// Plays `s` from a fresh data folder and simulator; stops at the first break.
Outcome play(const Options& o, const Sequence& s, const QString& name);
// A generated run: `events` events of `families` from `seed`. `played` gets what was played.
Outcome explore(const Options& o, std::uint64_t seed, int events, const std::set<std::string>& families,
                Sequence& played);
// The shortest sequence found within `seconds` that still breaks as `broken` did.
Sequence shrink(const Options& o, const Sequence& s, const Break& broken, int seconds);
// A break as shrinking compares it: its invariant and its text without numbers.
QString signature(const Break& b);

}  // namespace explorer
