#pragma once
// What implants are owed, kept on disk from the moment it is owed: a threshold test's End with
// the values it gives back, and the urgent programming entries that wait for a read to say
// whose they are. One file per implant (by identification byte and serial number) and one for
// the entries of urgent sets no reply identified, in a folder of the data folder; each file is
// written whole, aside, and renamed over the old one, so a close, a crash or a power cut leaves
// the last state whole. Read back at start: what an implant is owed comes back with it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "common/program_state.h"

// An implant by identification byte and serial number.
struct OwedImplant {
  int model_id = 0;
  int serial_no = 0;
  bool operator==(const OwedImplant&) const = default;
};

// What one implant is owed (or, with no implant, the urgent entries nobody identified).
struct OwedRecord {
  std::optional<OwedImplant> implant;
  // The End a threshold test owes it; model_id and serial_no are the implant's.
  std::optional<OwedThresholdEnd> end;
  std::vector<OwedUrgentEntry> urgent;
  // Temporary pacing started on it may still run.
  bool temp_pacing = false;
  // Changes sent to it whose answer has not come back (a statistics reset, a pacemaker reset).
  std::vector<OwedChange> changes;
  bool owes_nothing() const { return !end && urgent.empty() && !temp_pacing && changes.empty(); }
};

// The file format, field by field, little-endian: "OWED", version 4; whether an implant is named,
// its identification byte (1 byte) and serial number (2 bytes); whether an End is owed (1 byte),
// and when one is: the number of values of the set (1 byte, 71), then for each value in
// for_each_param_field's order its value before the test (8 bytes, an IEEE double), the side of it
// any value may be a test value on (1 byte: 0 none, 1 above, 255 below; kept from a record of a
// layout before this one) and the values the test may have left in it (a 1-byte count, then 8
// bytes each); whether temporary pacing may still run (1 byte); the number of urgent entries
// (2 bytes), each with its error flag, what it is (1 byte: 1 a set no reply confirmed the taker
// of, 2 also a threshold step's), plus-family kind, moment (8 bytes, ms since 1970 UTC, -1 none),
// the implant named when it was sent (flag, identification byte, serial high, serial low) and its
// text (2-byte length, UTF-8).
// Version 5 adds, after the urgent entries, the changes sent to the implant whose answer has not
// come back: their number (2 bytes), each with what it is (1 byte: 1 a statistics reset, 2 a
// pacemaker reset) and when it went out (8 bytes, ms since 1970 UTC, -1 none). A record that owes
// no such change is written in version 4, as before, so that a reader of version 4 still reads it.
// Files of the versions before are still read. Version 3: the End (its bytes there whether owed or
// not) keeps only the four values a test of 5..8 and 10 lowers (pulse width and sensitivity, atrial
// then ventricular: A pulse width, A sensitivity, V pulse width, V sensitivity), each before the
// test (4 bytes, signed), then for each the lowest and highest value the test may have left
// (4 bytes each; none when the lowest is above the highest); an entry has no byte of what it is.
// Versions 1 and 2 keep the four values before the test in 2 bytes each and nothing of what the
// test left: a value on the test's side of the one before (a shorter pulse width, a less
// sensitive setting) may be a test value. Version 1 has no pacing byte.
QByteArray encode_owed_record(const OwedRecord& r);
// The record of a file's bytes; none when they are not a whole record of this format.
std::optional<OwedRecord> decode_owed_record(const QByteArray& bytes);
// The file name of a record: "<id>-<serial>.owe", "unidentified.owe" for no implant.
QString owed_file_name(const OwedRecord& r);

// The records of what `st` owes, one per implant (in order of identification byte and serial),
// the unidentified entries last.
std::vector<OwedRecord> owed_records(const ProgramState& st);

// The application's folder for them: the data folder + "/Owed", beside the log tree.
QString data_owed_folder();
// The folder the files go to; empty (the default) keeps nothing on disk.
void set_owed_folder(const QString& folder);
QString owed_folder();

// Writes what `st` owes now: each implant's file that changed, and removes the file of an implant
// that owes nothing any more. A file that cannot be written is told on standard error and
// returns false; the state in memory stays. The first failure after the folder was last written
// whole also goes to the failure handler, once, with owed_write_failure_text.
bool save_owed(const ProgramState& st);

// Who tells the user that what is owed could not be kept on disk (a window shows it; called
// from within the write, so it must not run a box's loop itself). None: standard error only.
void set_owed_write_failure_handler(std::function<void(const QString&)> handler);
// The text that tells it: `what` is the file (or folder) and the reason.
QString owed_write_failure_text(const QString& what);

// At start: what the folder's files say is owed, into st.thr_ends_owed, st.temp_pacing_owed and
// st.owed_urgent_entries (what is already there stays). Returns the files that could not be read
// (left where they are, told on standard error).
QStringList load_owed(ProgramState& st);

// What the close tells when anything is owed: every implant owed something, by serial number and
// identification byte, and what it is owed; "" when nothing is.
QString owed_at_close_text(const ProgramState& st);

// Whether a set some implant may hold is owed with no read having confirmed which implant took it
// (OwedUrgentEntry::unconfirmed_set).
bool unconfirmed_sets_owed(const ProgramState& st);
// What the main window adds to its caption while one is.
QString unconfirmed_set_caption_mark();
