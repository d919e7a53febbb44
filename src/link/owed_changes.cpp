/*
 * Keeps a reset on record from before its request goes out until its outcome is known. Building a
 * ChangeOnWire adds a record with its own id to st.changes_owed and saves the list; settle(),
 * called directly or by the destructor, removes that id and saves again. Records still listed when
 * file_changes_owed_at_start runs are written to the implants' logs and put into words for the
 * user. That function empties the whole list, so it has to run while no ChangeOnWire is alive.
 */
#include "link/owed_changes.h"

#include <algorithm>
#include <utility>

#include "common/diagnostics.h"
#include "common/lang_strings.h"
#include "common/owed_store.h"
#include "link/unknown_outcome.h"

namespace {

int next_change_id() {
  static int id = 0;
  return ++id;
}

struct ChangeTexts {
  OwedChange::Kind kind;
  const char* name;
  int error_text;  // the command's own error text
  MayHaveHappened what;
};
constexpr ChangeTexts kChanges[] = {
    {OwedChange::Kind::statistics_reset, "Statistics Reset", 210, MayHaveHappened::CountersReset},
    {OwedChange::Kind::pacemaker_reset, "Pacemaker Reset", 190, MayHaveHappened::ImplantReset},
};

// A kind without a row in kChanges gets the first row's texts, those of the statistics reset, so a
// new kind needs its own row.
const ChangeTexts& texts_of(OwedChange::Kind kind) {
  for (const ChangeTexts& t : kChanges)
    if (t.kind == kind) return t;
  return kChanges[0];
}

QString sent_moment(const QDateTime& at) {
  return at.isValid() ? at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QStringLiteral("time not known");
}

}  // namespace

// The address is copied from st here, so the object must be built while st still holds the implant
// the request goes to; a later change of st does not move the record.
ChangeOnWire::ChangeOnWire(ProgramState& st, OwedChange::Kind kind) : st_(st), id_(next_change_id()) {
  OwedChange c;
  c.model_id = st.model_id;
  c.serial_no = st.serial_no;
  c.kind = kind;
  c.at = QDateTime::currentDateTime();
  c.id = id_;
  st_.changes_owed.push_back(c);
  save_owed(st_);
}

void ChangeOnWire::settle() {
  if (id_ == 0) return;
  // Clearing id_ first makes a second call do nothing, as when the destructor follows an explicit
  // settle().
  const int id = std::exchange(id_, 0);
  if (std::erase_if(st_.changes_owed, [id](const OwedChange& c) { return c.id == id; }) > 0) save_owed(st_);
}

QString owed_change_name(OwedChange::Kind kind) { return QString::fromLatin1(texts_of(kind).name); }

QString file_changes_owed_at_start(ProgramState& st, CommandLog& log) {
  if (st.changes_owed.empty()) return {};
  std::vector<OwedChange> owed;
  // Only the list in memory is emptied here. This function saves after the loop, so that a program
  // that dies midway files an entry twice rather than losing it.
  owed.swap(st.changes_owed);
  QStringList told;
  for (const OwedChange& c : owed) {
    const ChangeTexts& t = texts_of(c.kind);
    // The serial number is split into its high and low byte: 4660 gives 18 and 52, as 18 * 256 +
    // 52 = 4660.
    const NamedImplant who{c.model_id, c.serial_no / 256, c.serial_no % 256};
    st.log_msg = unknown_outcome_entry(owed_change_name(c.kind));
    st.is_err_entry = true;
    st.log_rec_type = 0;
    st.log_rec_type_n = 0;
    st.log_msg_time = c.at;
    const bool filed = log.store_for_named(st, who);
    st.log_msg_time = QDateTime();  // used once, whatever the writer did
    qCWarning(lcCommands).noquote() << owed_change_name(c.kind) << "sent" << sent_moment(c.at) << "to serial number"
                                    << c.serial_no << "had no answer when the program ended: outcome unknown"
                                    << (filed ? "" : "(not filed)");
    told << QStringLiteral("The program ended before the answer to the %1 sent to the pacemaker with serial "
                           "number %2 (identification byte %3) on %4 came back.%5\n")
                    .arg(owed_change_name(c.kind).toLower())
                    .arg(c.serial_no)
                    .arg(c.model_id)
                    .arg(sent_moment(c.at), filed ? QStringLiteral(" Its log says so.")
                                             : QStringLiteral(" It could not be written in its log."))
                + unknown_outcome_text(load_lang_string(st, t.error_text), t.what);
  }
  // Filed (or told where it could not be): owed no more.
  save_owed(st);
  return told.join(QStringLiteral("\n\n"));
}
