#include "link/owed_urgent_entries.h"

#include <algorithm>

#include "common/diagnostics.h"
#include "common/families.h"
#include "common/owed_store.h"
#include "link/command_cycle.h"
#include "link/unknown_outcome.h"

namespace {

// The implant an entry goes to when the interface named one under the wand that was not read:
// only a naming after the event the entry records says who was under the wand then. One from
// before says nothing of it: the wand may have moved in between with no exchange to tell.
std::optional<NamedImplant> unread_owner(const ProgramState& st, const OwedUrgentEntry& e) {
  if (!st.other_implant_unread || st.namings_of_unread <= e.namings_before) return std::nullopt;
  return st.unread_implant_named;
}

}  // namespace

void owe_urgent_entry(ProgramState& st, const QString& text, bool is_err, int plus_kind,
                      const QDateTime& at) {
  qCInfo(lcCommands).noquote() << "entry" << text << "waits for a read that identifies the pacemaker";
  st.owed_urgent_entries.push_back({text, is_err, plus_kind, at, st.unread_implant_named, st.namings_of_unread});
  // On disk at once: a close or a crash before the read does not lose it.
  save_owed(st);
}

QString urgent_command_name() { return QStringLiteral("Urgent Programming"); }

QString unidentified_urgent_note() { return QStringLiteral("Urgent set not identified when sent"); }

QString file_owed_urgent_entries(ProgramState& st, CommandLog& log, int identified_before) {
  if (st.owed_urgent_entries.empty()) return {};
  std::vector<OwedUrgentEntry> owed;
  owed.swap(st.owed_urgent_entries);
  if (!st.other_implant_unread && st.answered_implant &&
      st.replies_identified != identified_before) {
    const ImplantIdentity who = *st.answered_implant;
    const bool plus = is_plus_family(who.model_code);
    // No reply named the implant when the set went out: the log says that this read filed it.
    st.log_msg_time = owed.front().at;
    write_log_entry(st, log, unidentified_urgent_note(), 0, false, who.model_code);
    st.log_msg_time = QDateTime();
    for (const OwedUrgentEntry& e : owed) {
      st.log_msg_time = e.at;
      write_log_entry(st, log, e.text, plus ? e.plus_kind : 0, e.is_err, who.model_code);
      st.log_msg_time = QDateTime();  // used once, whatever the writer did
    }
    save_owed(st);
    return {};
  }
  QString told;
  bool noted = false;
  for (const OwedUrgentEntry& e : owed) {
    const std::optional<NamedImplant> who = unread_owner(st, e);
    if (!who) {
      st.owed_urgent_entries.push_back(e);
      continue;
    }
    // As under an implant a read identified: the naming came after the set, and the wand may
    // have moved in between, so the log says that this naming filed it.
    if (!noted) store_urgent_for_named(st, log, *who, unidentified_urgent_note(), false, 0, e.at);
    noted = true;
    const QString where = store_urgent_for_named(st, log, *who, e.text, e.is_err, e.plus_kind, e.at);
    if (!where.isEmpty()) told = e.text + where;
  }
  save_owed(st);
  return told;
}

QString store_urgent_for_named(ProgramState& st, CommandLog& log, const NamedImplant& who,
                               const QString& text, bool is_err, int plus_kind,
                               const QDateTime& at) {
  st.log_msg = text;
  st.is_err_entry = is_err;
  st.log_rec_type = 0;  // the kind of the older families' entries; the writer takes its family's
  st.log_rec_type_n = plus_kind;
  st.log_msg_time = at;
  const bool stored = log.store_for_named(st, who);
  st.log_msg_time = QDateTime();  // used once, whatever the writer did
  return stored ? stored_for_named_text(who) : QString();
}

bool urgent_entries_wait(const ProgramState& st) {
  for (const OwedUrgentEntry& e : st.owed_urgent_entries)
    if (!unread_owner(st, e)) return true;
  return false;
}

QString urgent_entries_wait_text() {
  return QStringLiteral("\nThe urgent programming entry is written once a read identifies the "
                        "pacemaker.");
}
