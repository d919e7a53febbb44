#pragma once
// A command log read back with its damage found: an entry whose text holds control characters
// or whose stamp is no date and time, an entry of nothing but zero bytes (a write a crash cut
// short) or 0xFF (an erased medium), or a last entry that was only partly written. Every sound
// entry is used, those after a damaged one included; the damaged ones are named, never used.
// The kind decides nothing here: a kind no reader knows is an entry of text only.

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "logs/command_log_format.h"
#include "logs/implant_file.h"
#include "logs/log_list_model.h"

// What is wrong with one entry; nullopt when nothing is.
std::optional<QString> entry_fault(const LogEntry& e);
std::optional<QString> entry_fault(const QString& text, int kind);

// What a double-click on the row of an entry found damaged says (record 2 the oldest entry).
QString damaged_row_text(const QString& log_file, qint64 record, const QString& fault);

struct CheckedLog {
  std::vector<LogEntry> entries;  // the sound entries, oldest first
  std::optional<QString> damage;  // names the file, each damaged entry and what is wrong
};

// The entries of the open file in its current view (149 or 189 bytes).
CheckedLog read_checked_entries(ImplantFile& file, bool plus);

// What one pass over a log found.
struct EntryScan {
  qint64 sound = 0;                // entries handed to `each`
  std::vector<qint64> damaged;     // entry numbers (1 for the oldest) of the damaged entries
  qint64 last_record = 1;          // the last complete record gone through (1: the header)
  std::optional<QString> damage;   // names the file, each damaged entry and what is wrong
};

// One sound entry as the scan below hands it on: the record, and its text both as bytes (where
// they are all ASCII, so a caller can list and search it without a copy) and as text.
class ListedEntry {
 public:
  ListedEntry(qint64 number, int kind, QByteArrayView record, QByteArrayView text_bytes, bool ascii)
      : number(number), kind(kind), record(record), text_bytes(text_bytes), ascii_(ascii) {}
  qint64 number;             // the record's, 2 for the oldest entry
  int kind;
  QByteArrayView record;     // the entry's bytes, for decode_entry when more is needed
  QByteArrayView text_bytes;  // the readable text, padding off, when ascii(); valid during the call
  bool ascii() const { return ascii_; }
  // The readable text as decode_entry gives it (padded to 60 characters).
  QString text() const;
  // What is wrong with it, as entry_fault says.
  std::optional<QString> fault() const;

 private:
  bool ascii_;
};

// Every entry of the open file in its current view, oldest first: each sound one handed to
// `each`, the damaged ones named (a log of any length; the text is checked as bytes).
EntryScan scan_log_entries(ImplantFile& file, const std::function<void(const ListedEntry&)>& each);

// The entry as a row of the log list, and whether the information panel reads it (without a
// conversion where its text is ASCII).
void add_listed_row(LogListModel& list, const ListedEntry& e);
bool panel_reads(const ListedEntry& e);

// The same, entry by entry, for a log of any length: each(number, text, kind, record) for every
// sound entry, oldest first (number the record's, 2 for the oldest; text as decode_entry gives
// it; record the entry's bytes, for decode_entry when more is needed). The log browser, the
// writer's reload and the start-up list all list a log through it, so they agree on one log.
EntryScan scan_checked_entries(
    ImplantFile& file,
    const std::function<void(qint64, const QString&, int, const QByteArray&)>& each);
