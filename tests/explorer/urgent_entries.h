#pragma once
// The urgent programming entries of the data folder's logs against the urgent sets the simulator
// saw each implant take. An entry of a set that no reply identified when it went out is filed,
// after the note "Urgent set not identified when sent", under the implant a later read
// identifies; the wand may have moved in between, so such an entry can stand for a set another
// implant took. Those entries are matched against the sets of any implant that no entry of its
// own accounts for; every other entry against its own implant's sets.

#include <QStringList>
#include <map>
#include <string>
#include <vector>

#include "stored_logs.h"

namespace explorer {

struct UrgentEntries {
  int own = 0;           // "Urgent Programming OK" entries filed as their implant's own
  int unidentified = 0;  // those in the run of urgent entries right after the note
  int other = 0;         // urgent entries that are not OK (an error, an outcome unknown)
};

// The "Urgent Programming OK" entries of one implant's entry texts (stamps cut off), in order.
UrgentEntries count_urgent_ok(const QStringList& texts);

// What breaks "one urgent set, at most one entry": an implant's own entries beyond the sets it
// took, and entries of unidentified sets beyond the sets that have no entry of their own.
// `taken`: urgent sets by implant, as the simulator saw them.
std::vector<std::string> urgent_entry_excess(const std::map<Identity, int>& taken,
                                             const std::map<Identity, UrgentEntries>& logged);

// What breaks "every urgent set the implant took has its entry": an implant's sets beyond its own
// entries (of any outcome) and its `slack` (sets taken while the program could not write, e.g.
// down), when the entries of unidentified sets cannot account for them all.
std::vector<std::string> urgent_entry_shortfall(const std::map<Identity, int>& taken,
                                                const std::map<Identity, UrgentEntries>& logged,
                                                const std::map<Identity, int>& slack);

}  // namespace explorer
