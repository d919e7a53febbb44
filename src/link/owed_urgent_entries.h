#pragma once
// The entries of urgent programming that wait for a read. An urgent set goes to whatever implant
// is under the wand (an unaddressed set to any, an addressed one to any of the family), so its
// entry (taken, refused, outcome unknown) belongs to the implant evidence names. The entry is owed
// from the moment of the event it records (a set, from before it goes out), stamped with that
// moment, and kept across reads, a lost link, a close and a crash (on disk, common/owed_store.h).
//
// A set some implant may hold and no reply has confirmed the taker of (OwedUrgentEntry::
// unconfirmed_set) is filed only on evidence (link/implant_history.h, taker_by_evidence): by the
// read that follows it with nothing between, when the implant named right before it (if any) is
// the one that read names, or by the clinician's Yes to a box that names the implant a later read
// identified. The implant named before it alone, or read later, is no evidence: the wand can move
// at any time. A refusal (no set taken) is filed by the next read that identifies an implant.

#include <QDateTime>
#include <QString>
#include <optional>

#include "common/program_state.h"
#include "link/command_log.h"

struct CommandContext;

// Owes an entry: `plus_kind` is its kind on the plus families (the older families' is 0). The
// implant the interface has named and nobody read (if any) is kept with it. Returns its id.
int owe_urgent_entry(ProgramState& st, const QString& text, bool is_err, int plus_kind,
                     const QDateTime& at = QDateTime::currentDateTime());

// A set that the implant under the wand may hold from now on, whose taker no reply has confirmed
// (`named`: the implant asked for just before it). `next_read_files`: the read that follows it with
// nothing between files it. On disk at once. Returns its id.
int owe_unconfirmed_set(ProgramState& st, const QString& text, bool is_err, int plus_kind,
                        const std::optional<NamedImplant>& named, bool next_read_files,
                        const QDateTime& at = QDateTime::currentDateTime());
// The owed entry `id`, none when it is no longer owed.
OwedUrgentEntry* owed_urgent_entry(ProgramState& st, int id);
// Something stood between the set `id` and the read that was to follow it (a box, a question,
// another command or urgent call): that read no longer files it; only the clinician's answer does.
void read_not_right_after(CommandState& st, int id);
// An identification has named `who` after a set the next read is to file, whichever exchange asked
// (that read's own, or an End or a pacing end that goes out before it): the first one after the set
// is kept with it; one naming another implant after it (the wand moved within the read) means the
// read no longer files the set: only the clinician's answer does.
void identification_heard(CommandState& st, const NamedImplant& who);
// An identification asked after a set the next read is to file got no whole answer (a short or
// damaged reply, none at all): a failed read stands between the set and any later read, which no
// longer files it; only the clinician's answer does. A set already named by an identification
// right after it keeps that naming.
void identification_unanswered(CommandState& st);
// Takes the owed entry `id` out of what is owed (filed or dropped by the caller); on disk at once.
std::optional<OwedUrgentEntry> take_owed_urgent_entry(ProgramState& st, int id);
// Saves what is owed after an entry changed.
void keep_owed_urgent_entries(const ProgramState& st);

// Files the owed entries as a read that has just ended found things; `identified_before` is
// st.replies_identified when that read began. Its reply identified an implant: into that
// implant's log go the refusals and the sets this read follows with nothing between. The interface
// named one under the wand that could not be read: those go into that implant's own log. The rest
// stay owed; no read follows them with nothing between any more. Returns what the billboard tells
// when they went into an unread implant's log (the entry and where it went), "" otherwise.
QString file_owed_urgent_entries(ProgramState& st, CommandLog& log, int identified_before);

// After a read that identified an implant (`identified_before` as above): the sets still owed
// unconfirmed are named in a box that asks whether this implant took them. Yes files them in its
// log; No, the default and Enter's answer, keeps them owed, and so does the box closed otherwise.
void ask_about_unconfirmed_sets(CommandContext& c, int identified_before);

// An entry of what an urgent set did to an implant the interface named under the wand and nobody
// read, into that implant's own log (CommandLog::store_for_named), stamped now or at `at`.
// Returns the sentence that tells the user where it went, "" when it was not stored.
QString store_urgent_for_named(ProgramState& st, CommandLog& log, const NamedImplant& who,
                               const QString& text, bool is_err, int plus_kind,
                               const QDateTime& at = QDateTime());

// The name the entries of urgent programming give the command ("Urgent Programming").
QString urgent_command_name();
// The entry written before urgent entries a read files: no reply named the implant when the set
// went out.
QString unidentified_urgent_note();
// The entry written before sets the clinician said an implant took.
QString confirmed_by_clinician_note();

// Whether an owed entry waits for a read that identifies an implant, no implant named under the
// wand being there to take it: the box of a failed read or of a lost link then adds
// urgent_entries_wait_text().
bool urgent_entries_wait(const ProgramState& st);
QString urgent_entries_wait_text(const ProgramState& st);

// The sets owed unconfirmed, one line each ("- Urgent Programming OK, 14/05/2024 10:21:07, sent
// while serial number 4660 was named under the wand").
QString unconfirmed_sets_lines(const ProgramState& st);
// The box of a program started with sets owed unconfirmed from before.
QString unconfirmed_sets_at_start_text(const ProgramState& st);
// The box that asks whether the implant read (serial number `serial`) took them.
QString unconfirmed_sets_question(const ProgramState& st, int serial);
