#pragma once
// The entries of urgent programming that wait for a read. An urgent set goes to whatever implant
// is under the wand (an unaddressed set to any, an addressed one to any of the family), so its
// entry (taken, refused, outcome unknown) belongs to the implant a read identifies after it. The
// entry is owed from the moment of the event it records, stamped with that moment, and kept
// across reads that identify nobody, a lost link, a close and a crash (on disk,
// common/owed_store.h), until a read says whose it is.

#include <QDateTime>
#include <QString>

#include "common/program_state.h"
#include "link/command_log.h"

// Owes an entry: `plus_kind` is its kind on the plus families (the older families' is 0). The
// implant the interface has named and nobody read (if any) is kept with it.
void owe_urgent_entry(ProgramState& st, const QString& text, bool is_err, int plus_kind,
                      const QDateTime& at = QDateTime::currentDateTime());

// Files the owed entries as a read that has just ended found things; `identified_before` is
// st.replies_identified when that read began. Its reply identified an implant: into that
// implant's log. The interface named one under the wand that could not be read, after the
// event an entry records: into that implant's own log. Nobody identified or named since: they
// stay owed. Returns what the billboard tells when they went into an unread implant's log (the entry
// and where it went), "" otherwise.
QString file_owed_urgent_entries(ProgramState& st, CommandLog& log, int identified_before);

// An entry of what an urgent set did to an implant the interface named under the wand and nobody
// read, into that implant's own log (CommandLog::store_for_named), stamped now or at `at`.
// Returns the sentence that tells the user where it went, "" when it was not stored.
QString store_urgent_for_named(ProgramState& st, CommandLog& log, const NamedImplant& who,
                               const QString& text, bool is_err, int plus_kind,
                               const QDateTime& at = QDateTime());

// The name the entries of urgent programming give the command ("Urgent Programming").
QString urgent_command_name();
// The entry written before urgent entries a later read files: no reply named the implant when
// the set went out.
QString unidentified_urgent_note();

// Whether an owed entry waits for a read that identifies an implant, no implant named under the
// wand being there to take it: the box of a failed read or of a lost link then adds
// urgent_entries_wait_text().
bool urgent_entries_wait(const ProgramState& st);
QString urgent_entries_wait_text();
