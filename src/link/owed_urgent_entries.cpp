#include "link/owed_urgent_entries.h"

#include <algorithm>

#include "common/diagnostics.h"
#include "common/families.h"
#include "common/message_box.h"
#include "common/owed_store.h"
#include "link/command_cycle.h"
#include "link/implant_history.h"
#include "link/unknown_outcome.h"

namespace {

// The read after the set named another implant right after it than `who`, the one it ends on.
bool named_another_after(const OwedUrgentEntry& e, const NamedImplant& who) {
  return e.named_after && !(*e.named_after == who);
}

// The implant an entry goes to when the interface named one under the wand that was not read:
// only a naming after the event the entry records says who was under the wand then. One from
// before says nothing of it: the wand may have moved in between with no exchange to tell.
std::optional<NamedImplant> unread_owner(const ProgramState& st, const OwedUrgentEntry& e) {
  if (!st.other_implant_unread || st.namings_of_unread <= e.namings_before || !st.unread_implant_named)
    return std::nullopt;
  // A set, when the naming right before it was of another implant, or the read after it named
  // another first: nothing shows which took it.
  if (e.unconfirmed_set) {
    if (named_another_after(e, *st.unread_implant_named)) return std::nullopt;
    return taker_by_evidence(e.named_when_sent, *st.unread_implant_named);
  }
  return st.unread_implant_named;
}

// Whether the read that has just ended may file `e`: a refusal, or a set that read follows with
// nothing between.
bool read_may_file(const OwedUrgentEntry& e) { return !e.unconfirmed_set || e.next_read_files; }

int next_id() {
  static int id = 0;
  return ++id;
}

bool identified_by_read(const ProgramState& st, int identified_before) {
  return !st.other_implant_unread && st.answered_implant && st.replies_identified != identified_before;
}

// Whether the read that has just ended (it identified an implant) is evidence of who took `e`: a
// refusal, whoever it names; a set it follows with nothing between, when the implant named right
// before the set (if any) is the one it names.
bool read_files(const ProgramState& st, const OwedUrgentEntry& e) {
  if (!read_may_file(e)) return false;
  if (!e.unconfirmed_set) return true;
  const ImplantIdentity& who = *st.answered_implant;
  const NamedImplant read{who.model_id, who.serial_no / 256, who.serial_no % 256};
  if (named_another_after(e, read)) return false;
  return taker_by_evidence(e.named_when_sent, read).has_value();
}

// Whether `e` went out while `who` was named under the wand.
bool named_as(const OwedUrgentEntry& e, const ImplantIdentity& who) {
  return e.named_when_sent && e.named_when_sent->model_id == who.model_id &&
         e.named_when_sent->serial_no() == who.serial_no;
}

// Writes `owed` into the log of the implant the last read identified: first `note` (stamped as
// the first entry) when there is one and an entry went out while another implant, or none, was
// named, then each entry stamped when it happened.
void write_under_answered(ProgramState& st, CommandLog& log, const std::vector<OwedUrgentEntry>& owed,
                          const QString& note) {
  if (owed.empty()) return;
  const ImplantIdentity who = *st.answered_implant;
  const bool plus = is_plus_family(who.model_code);
  const bool all_named = std::all_of(owed.begin(), owed.end(), [&](const OwedUrgentEntry& e) { return named_as(e, who); });
  if (!note.isEmpty() && (!all_named || note == confirmed_by_clinician_note())) {
    st.log_msg_time = owed.front().at;
    write_log_entry(st, log, note, 0, false, who.model_code);
    st.log_msg_time = QDateTime();
  }
  for (const OwedUrgentEntry& e : owed) {
    st.log_msg_time = e.at;
    write_log_entry(st, log, e.text, plus ? e.plus_kind : 0, e.is_err, who.model_code);
    st.log_msg_time = QDateTime();  // used once, whatever the writer did
  }
}

// The note before entries filed without a reply that named the implant when they happened: the
// urgent note where an urgent set is among them.
QString note_for(const std::vector<OwedUrgentEntry>& owed, const QString& urgent_note) {
  const bool urgent = std::any_of(owed.begin(), owed.end(), [](const OwedUrgentEntry& e) { return !e.threshold_step; });
  return urgent ? urgent_note : QString();
}

QString moment(const QDateTime& at) {
  return at.isValid() ? at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QStringLiteral("time not known");
}

}  // namespace

namespace {

// Owes `e` (its id given here), on disk at once: a close or a crash before the read does not lose
// it.
int owe(ProgramState& st, OwedUrgentEntry e) {
  e.namings_before = st.namings_of_unread;
  e.id = next_id();
  st.owed_urgent_entries.push_back(e);
  save_owed(st);
  return e.id;
}

OwedUrgentEntry entry_of(const QString& text, bool is_err, int plus_kind, const QDateTime& at) {
  OwedUrgentEntry e;
  e.text = text;
  e.is_err = is_err;
  e.plus_kind = plus_kind;
  e.at = at;
  return e;
}

}  // namespace

int owe_urgent_entry(ProgramState& st, const QString& text, bool is_err, int plus_kind,
                     const QDateTime& at) {
  qCInfo(lcCommands).noquote() << "entry" << text << "waits for a read that identifies the pacemaker";
  OwedUrgentEntry e = entry_of(text, is_err, plus_kind, at);
  e.named_when_sent = st.unread_implant_named;
  return owe(st, e);
}

int owe_unconfirmed_set(ProgramState& st, const QString& text, bool is_err, int plus_kind,
                        const std::optional<NamedImplant>& named, bool next_read_files,
                        const QDateTime& at) {
  qCInfo(lcCommands).noquote() << "set" << text << "owed until evidence names the pacemaker that took it";
  OwedUrgentEntry e = entry_of(text, is_err, plus_kind, at);
  e.named_when_sent = named;
  e.unconfirmed_set = true;
  e.next_read_files = next_read_files;
  return owe(st, e);
}

OwedUrgentEntry* owed_urgent_entry(ProgramState& st, int id) {
  for (OwedUrgentEntry& e : st.owed_urgent_entries)
    if (id > 0 && e.id == id) return &e;
  return nullptr;
}

void read_not_right_after(CommandState& st, int id) {
  for (OwedUrgentEntry& e : st.owed_urgent_entries)
    if (id > 0 && e.id == id && e.next_read_files) {
      qCInfo(lcCommands).noquote() << "set" << e.text << "is no longer the next read's to file: something came between";
      e.next_read_files = false;
    }
}

void identification_heard(CommandState& st, const NamedImplant& who) {
  for (OwedUrgentEntry& e : st.owed_urgent_entries) {
    if (!e.unconfirmed_set || !e.next_read_files) continue;
    if (!e.named_after) {
      e.named_after = who;
      continue;
    }
    if (*e.named_after == who) continue;
    // The wand moved after the identification right after the set: this read says who is under
    // the wand now, not who took it.
    qCInfo(lcCommands).noquote() << "set" << e.text << "is no longer the read's to file: it named"
                                 << e.named_after->serial_no() << "then" << who.serial_no();
    e.next_read_files = false;
  }
}

void identification_unanswered(CommandState& st) {
  for (OwedUrgentEntry& e : st.owed_urgent_entries) {
    if (!e.unconfirmed_set || !e.next_read_files || e.named_after) continue;
    // The wand may have moved while nobody was named: a later naming says who is there then.
    qCInfo(lcCommands).noquote() << "set" << e.text << "is no longer the next read's to file: an identification after it named nobody";
    e.next_read_files = false;
  }
}

std::optional<OwedUrgentEntry> take_owed_urgent_entry(ProgramState& st, int id) {
  const auto at = std::find_if(st.owed_urgent_entries.begin(), st.owed_urgent_entries.end(),
                               [id](const OwedUrgentEntry& e) { return id > 0 && e.id == id; });
  if (at == st.owed_urgent_entries.end()) return std::nullopt;
  OwedUrgentEntry e = std::move(*at);
  st.owed_urgent_entries.erase(at);
  save_owed(st);
  return e;
}

void keep_owed_urgent_entries(const ProgramState& st) { save_owed(st); }

QString urgent_command_name() { return QStringLiteral("Urgent Programming"); }

QString unidentified_urgent_note() { return QStringLiteral("Urgent set not identified when sent"); }

QString confirmed_by_clinician_note() { return QStringLiteral("Taker confirmed by the clinician"); }

QString file_owed_urgent_entries(ProgramState& st, CommandLog& log, int identified_before) {
  if (st.owed_urgent_entries.empty()) return {};
  std::vector<OwedUrgentEntry> owed;
  owed.swap(st.owed_urgent_entries);
  std::vector<OwedUrgentEntry> filed;
  QString told;
  bool noted = false;
  for (OwedUrgentEntry& e : owed) {
    if (identified_by_read(st, identified_before) && read_files(st, e)) {
      filed.push_back(e);
      continue;
    }
    const std::optional<NamedImplant> who = read_may_file(e) ? unread_owner(st, e) : std::nullopt;
    if (!who) {
      // The read that followed it has run: from here only the clinician's answer files it.
      e.next_read_files = false;
      st.owed_urgent_entries.push_back(e);
      continue;
    }
    // As under an implant a read identified: the naming came after the set, and the wand may
    // have moved in between, so the log says that this naming filed it.
    if (!noted && !e.threshold_step) store_urgent_for_named(st, log, *who, unidentified_urgent_note(), false, 0, e.at);
    noted = true;
    const QString where = store_urgent_for_named(st, log, *who, e.text, e.is_err, e.plus_kind, e.at);
    if (!where.isEmpty()) told = e.text + where;
  }
  // No reply named the implant when they went out: the log says that this read filed them.
  write_under_answered(st, log, filed, note_for(filed, unidentified_urgent_note()));
  save_owed(st);
  return told;
}

void ask_about_unconfirmed_sets(CommandContext& c, int identified_before) {
  ProgramState& st = c.st;
  if (!identified_by_read(st, identified_before)) return;
  // The sets the box names: one owed while it stands (an urgent call above it, the interface's
  // key) is not among them, and its Yes does not file it.
  std::vector<int> named;
  for (const OwedUrgentEntry& e : st.owed_urgent_entries)
    if (e.unconfirmed_set) named.push_back(e.id);
  if (named.empty()) return;
  const ImplantIdentity who = *st.answered_implant;
  // Filing it is the clinician's word, never a key's or Enter's: No is the default.
  MessageRequest q;
  q.text = unconfirmed_sets_question(st, who.serial_no).toStdString();
  q.button1 = "Yes";
  q.button2 = "No";
  q.icon = "crit";
  q.enter_answers_second = true;
  if (message_box().ask(q) != 1) return;
  // The answer came from the clinician: the implant may have changed since the read only by
  // another read, which asks again.
  if (!st.answered_implant || !(*st.answered_implant == who)) return;
  std::vector<OwedUrgentEntry> sets, rest;
  for (OwedUrgentEntry& e : st.owed_urgent_entries) {
    const bool asked = e.unconfirmed_set && std::find(named.begin(), named.end(), e.id) != named.end();
    (asked ? sets : rest).push_back(std::move(e));
  }
  st.owed_urgent_entries = std::move(rest);
  write_under_answered(st, c.log, sets, confirmed_by_clinician_note());
  save_owed(st);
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
    if (e.unconfirmed_set || !unread_owner(st, e)) return true;
  return false;
}

QString urgent_entries_wait_text(const ProgramState& st) {
  const bool sets = std::any_of(st.owed_urgent_entries.begin(), st.owed_urgent_entries.end(),
                                [](const OwedUrgentEntry& e) { return e.unconfirmed_set; });
  if (sets)
    return QStringLiteral(
        "\nNo read has confirmed which pacemaker took the set sent under the wand: it is kept as "
        "not confirmed, and stored once a read of the pacemaker that took it is confirmed.");
  return QStringLiteral("\nThe urgent programming entry is written once a read identifies the "
                        "pacemaker.");
}

QString unconfirmed_sets_lines(const ProgramState& st) {
  QStringList lines;
  for (const OwedUrgentEntry& e : st.owed_urgent_entries) {
    if (!e.unconfirmed_set) continue;
    const QString named = e.named_when_sent
                              ? QStringLiteral("sent while serial number %1 was named under the wand")
                                    .arg(e.named_when_sent->serial_no())
                              : QStringLiteral("sent with no pacemaker named under the wand");
    lines << QStringLiteral("- %1, %2, %3").arg(e.text, moment(e.at), named);
  }
  return lines.join(QLatin1Char('\n'));
}

QString unconfirmed_sets_at_start_text(const ProgramState& st) {
  return QStringLiteral(
             "When the program last ended, a pacemaker under the wand may have taken what was "
             "sent, and no read confirmed which pacemaker took it:\n%1\nRead the pacemaker that "
             "took it: the program then asks whether it was that pacemaker.")
      .arg(unconfirmed_sets_lines(st));
}

QString unconfirmed_sets_question(const ProgramState& st, int serial) {
  return QStringLiteral(
             "No read has confirmed which pacemaker took what was sent here:\n%1\nDid this "
             "pacemaker (serial number %2) take it? Yes stores it in this pacemaker's log; No "
             "keeps it owed until the pacemaker that took it is read.")
      .arg(unconfirmed_sets_lines(st))
      .arg(serial);
}
