/*
 * Counts the urgent entries in each implant's log and weighs them against the sets that implant
 * took, in both directions. count_urgent_ok turns one log's texts into three tallies, and
 * allowance_of_yes turns an answered box into extra entries a serial number may hold.
 * urgent_entry_excess judges each implant by itself, while urgent_entry_shortfall pools what is
 * missing over all of them. Both return one message per implant at fault, and an empty list when
 * the counts agree.
 */
#include "urgent_entries.h"

#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace explorer {

namespace {

const QString kNote = QStringLiteral("Urgent set not identified when sent");
const QString kUrgent = QStringLiteral("Urgent Programming");
const QString kUrgentOk = QStringLiteral("Urgent Programming OK");
const QString kUrgentUnknown = QStringLiteral("Urgent Programming outcome unknown");

std::string name(const Identity& id) { return std::to_string(id.first) + "/" + std::to_string(id.second); }

// An implant absent from the map counts as zero, so callers need no entry for each one.
int of(const std::map<Identity, int>& m, const Identity& id) {
  const auto it = m.find(id);
  return it == m.end() ? 0 : it->second;
}

}  // namespace

UrgentEntries count_urgent_ok(const QStringList& texts) {
  UrgentEntries n;
  // The read that files them writes the note, then every entry that waited for it, one after
  // another.
  bool after_note = false;
  for (const QString& t : texts) {
    if (t == kNote) {
      after_note = true;
      continue;
    }
    // Any text that is not an urgent programming entry closes the run, so an OK after it counts as
    // the implant's own. An urgent error leaves the run open: note, OK, error, OK gives two
    // unidentified and one other.
    if (!t.startsWith(kUrgent)) after_note = false;
    if (after_note && (t == kUrgentOk || t.startsWith(kUrgentUnknown))) {
      ++n.unidentified;
      continue;
    }
    if (t.startsWith(kUrgent) && t != kUrgentOk) ++n.other;
    if (t == kUrgentOk) ++n.own;
  }
  return n;
}

std::map<int, int> allowance_of_yes(const QString& answered, const QStringList& closed) {
  static const QRegularExpression asks_taker(QStringLiteral("Did this pacemaker \\(serial number (\\d+)\\) take it\\?"));
  static const QRegularExpression listed_set(QStringLiteral("^- Urgent"), QRegularExpression::MultilineOption);
  static const QRegularExpression serial(QStringLiteral("(\\d{2,5})"));
  std::map<int, int> out;
  const auto add = [&](const QString& text, bool was_answered) {
    // Leaving out the first letter lets both "Urgent" and "urgent" match.
    if (!text.contains(QStringLiteral("rgent"))) return;
    const QRegularExpressionMatch q = asks_taker.match(text);
    if (q.hasMatch()) {
      // Only the answer files them; a question that closed beside it filed nothing.
      if (!was_answered) return;
      int sets = 0;
      for (auto it = listed_set.globalMatch(text); it.hasNext(); it.next()) ++sets;
      out[q.captured(1).toInt()] += sets;
      return;
    }
    for (auto it = serial.globalMatch(text); it.hasNext();) out[it.next().captured(1).toInt()] += 1;
  };
  add(answered, true);
  for (const QString& t : closed) add(t, false);
  return out;
}

std::vector<std::string> urgent_entry_excess(const std::map<Identity, int>& taken,
                                             const std::map<Identity, UrgentEntries>& logged,
                                             const Allowance& allowed) {
  std::vector<std::string> out;
  for (const auto& [id, e] : logged) {
    const int sets = of(taken, id);
    const int may = sets + of(allowed, id);
    // Entries of other outcomes are left out, as they don't claim the set was taken. With 2 sets
    // taken and 1 allowed, 3 entries pass and 4 are reported.
    if (e.own + e.unidentified <= may) continue;
    if (e.unidentified == 0)
      out.push_back(name(id) + ": " + std::to_string(e.own) + " 'Urgent Programming OK' entries, the implant took " +
                    std::to_string(sets) + " urgent sets");
    else
      out.push_back(name(id) + ": " + std::to_string(e.own + e.unidentified) +
                    " urgent entries (" + std::to_string(e.unidentified) +
                    " filed after the note of a set not identified when sent), the implant took " +
                    std::to_string(sets) + " urgent sets and no read right after another's set named it: "
                    "filed by a guess");
  }
  return out;
}

std::vector<std::string> urgent_entry_shortfall(const std::map<Identity, int>& taken,
                                                const std::map<Identity, UrgentEntries>& logged,
                                                const std::map<Identity, int>& slack, const Allowance& allowed,
                                                int owed) {
  std::vector<std::string> out;
  int missing = 0, elsewhere = 0;
  std::map<Identity, int> short_of;
  for (const auto& [id, e] : logged) {
    // A set of its own that has no entry by design (taken while no program could hear it) leaves
    // no entry for an entry on evidence to stand in for.
    const int own_due = std::max(0, of(taken, id) - of(slack, id));
    // own_due stops at zero, since slack above the sets taken would otherwise inflate the surplus.
    const int surplus = e.own + e.unidentified + e.other - own_due;
    // Only surplus the allowance covers may stand in for another implant's missing entry. The
    // allowance must not be negative, because std::clamp needs its upper bound no lower than its
    // lower one.
    elsewhere += std::clamp(surplus, 0, of(allowed, id));
  }
  for (const auto& [id, sets] : taken) {
    const auto l = logged.find(id);
    // An implant with no log has no entries, so all its sets beyond the slack are lacking.
    const UrgentEntries e = l == logged.end() ? UrgentEntries{} : l->second;
    const int lacking = sets - e.own - e.unidentified - e.other - of(slack, id);
    if (lacking > 0) {
      short_of[id] = lacking;
      missing += lacking;
    }
  }
  // If one implant lacks 2 entries, 1 owed on disk and 1 held elsewhere settle it; with nothing
  // owed, 2 exceeds 1 and it is reported. The totals can't tell whose set an owed entry covers, so
  // every short implant is then listed with its full lack.
  if (missing <= owed + elsewhere) return out;
  for (const auto& [id, n] : short_of)
    out.push_back(name(id) + ": took " + std::to_string(taken.at(id)) + " urgent sets, " + std::to_string(n) +
                  " of them have no entry (" + std::to_string(owed) + " entries owed on disk, " +
                  std::to_string(elsewhere) + " in another implant's log on evidence, stand for all the implants)");
  return out;
}

}  // namespace explorer
