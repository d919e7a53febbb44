#include "urgent_entries.h"

#include <set>

namespace explorer {

namespace {

const QString kNote = QStringLiteral("Urgent set not identified when sent");
const QString kUrgent = QStringLiteral("Urgent Programming");
const QString kUrgentOk = QStringLiteral("Urgent Programming OK");

std::string name(const Identity& id) { return std::to_string(id.first) + "/" + std::to_string(id.second); }

}  // namespace

UrgentEntries count_urgent_ok(const QStringList& texts) {
  UrgentEntries n;
  // The read that files them writes the note, then every entry that waited for it, one after
  // another; an entry of the implant's own written straight after them may be taken for one of
  // them, which only ever lets more through, never breaks on a sound log.
  bool after_note = false;
  for (const QString& t : texts) {
    if (t == kNote) {
      after_note = true;
      continue;
    }
    if (!t.startsWith(kUrgent)) after_note = false;
    if (t.startsWith(kUrgent) && t != kUrgentOk) ++n.other;
    if (t != kUrgentOk) continue;
    ++(after_note ? n.unidentified : n.own);
  }
  return n;
}

std::vector<std::string> urgent_entry_excess(const std::map<Identity, int>& taken,
                                             const std::map<Identity, UrgentEntries>& logged) {
  std::vector<std::string> out;
  std::set<Identity> who;
  for (const auto& [id, n] : taken) who.insert(id);
  for (const auto& [id, e] : logged) who.insert(id);
  int without_entry = 0;  // sets no entry of their own implant accounts for
  int unidentified = 0;
  for (const Identity& id : who) {
    const auto t = taken.find(id);
    const int sets = t == taken.end() ? 0 : t->second;
    const auto l = logged.find(id);
    const UrgentEntries e = l == logged.end() ? UrgentEntries{} : l->second;
    if (e.own > sets)
      out.push_back(name(id) + ": " + std::to_string(e.own) + " 'Urgent Programming OK' entries, the implant took " +
                    std::to_string(sets) + " urgent sets");
    without_entry += std::max(0, sets - e.own);
    unidentified += e.unidentified;
  }
  if (unidentified > without_entry)
    out.push_back(std::to_string(unidentified) +
                  " 'Urgent Programming OK' entries of sets not identified when sent, only " +
                  std::to_string(without_entry) + " urgent sets taken have no entry of their own");
  return out;
}

std::vector<std::string> urgent_entry_shortfall(const std::map<Identity, int>& taken,
                                                const std::map<Identity, UrgentEntries>& logged,
                                                const std::map<Identity, int>& slack) {
  std::vector<std::string> out;
  int missing = 0, unidentified = 0;
  std::map<Identity, int> short_of;
  for (const auto& [id, e] : logged) unidentified += e.unidentified;
  for (const auto& [id, sets] : taken) {
    const auto l = logged.find(id);
    const UrgentEntries e = l == logged.end() ? UrgentEntries{} : l->second;
    const auto k = slack.find(id);
    const int lacking = sets - e.own - e.other - (k == slack.end() ? 0 : k->second);
    if (lacking > 0) {
      short_of[id] = lacking;
      missing += lacking;
    }
  }
  if (missing <= unidentified) return out;
  for (const auto& [id, n] : short_of)
    out.push_back(name(id) + ": took " + std::to_string(taken.at(id)) + " urgent sets, " + std::to_string(n) +
                  " of them have no entry (and " + std::to_string(unidentified) +
                  " entries of unidentified sets stand for all the implants)");
  return out;
}

}  // namespace explorer
