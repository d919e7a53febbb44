#pragma once
// The urgent programming entries of the data folder's logs against the urgent sets the simulator
// saw each implant take. An entry in an implant's log says that implant took (or may have taken)
// the set: it stands only for a set that implant took, or for one another implant took when the
// read that followed the set with nothing between (the program's evidence) identified this one,
// or when the clinician said Yes to a box naming it. Never for a guess: the implant named before
// the set, or the next one read. A set whose taker no read confirmed stays owed on disk as
// unconfirmed until then.

#include <QStringList>
#include <map>
#include <string>
#include <vector>

#include "stored_logs.h"

namespace explorer {

struct UrgentEntries {
  int own = 0;           // "Urgent Programming OK" entries filed as their implant's own
  int unidentified = 0;  // OK or outcome-unknown entries in the run right after the note
  int other = 0;         // urgent entries that are not OK (an error, an outcome unknown)
};

// The urgent entries of one implant's entry texts (stamps cut off), in order.
UrgentEntries count_urgent_ok(const QStringList& texts);

// What an implant's log may claim beyond the sets it took itself: sets another implant took
// whose read right after identified this one, and the clinician's Yes to a box naming it.
using Allowance = std::map<Identity, int>;

// What the clinician's Yes lets a log hold beyond its implant's own sets, by serial number.
// `answered` is the text of the box the Yes answered (the top one), `closed` those of the other
// boxes about an urgent set that closed with it. The box that asks whether the implant just read
// (its serial number named) took the sets it lists files every set listed: that serial gets one
// for each urgent set listed, and only when that box is the one answered. Any other box about an
// urgent set: one for each serial number it names.
std::map<int, int> allowance_of_yes(const QString& answered, const QStringList& closed);

// What breaks "an entry stands for a set its implant took": an implant's OK entries, and the
// entries filed after the note, beyond the sets it took and its allowance.
std::vector<std::string> urgent_entry_excess(const std::map<Identity, int>& taken,
                                             const std::map<Identity, UrgentEntries>& logged,
                                             const Allowance& allowed);

// What breaks "every urgent set the implant took has its entry": an implant's sets beyond the
// entries of its own log (of any outcome) and its `slack` (sets taken while the program could not
// have known), when neither the entries owed on disk (`owed`) nor the entries another implant's
// log holds on evidence (its surplus within its allowance) account for them all.
std::vector<std::string> urgent_entry_shortfall(const std::map<Identity, int>& taken,
                                                const std::map<Identity, UrgentEntries>& logged,
                                                const std::map<Identity, int>& slack, const Allowance& allowed,
                                                int owed);

}  // namespace explorer
