#pragma once
// A command log read back with its damage found: an entry whose kind no writer uses, whose
// text holds control characters or whose stamp is no date and time, or a last entry that was
// only partly written. What lies before the damage is good and is used; nothing after it is.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "logs/command_log_format.h"
#include "logs/implant_file.h"

// What is wrong with one entry; nullopt when nothing is.
std::optional<QString> entry_fault(const LogEntry& e);
std::optional<QString> entry_fault(const QString& text, int kind);

struct CheckedLog {
  std::vector<LogEntry> entries;  // the good entries, oldest first, up to the damage
  std::optional<QString> damage;  // names the file, the entry and what is wrong
};

// The entries of the open file in its current view (149 or 189 bytes).
CheckedLog read_checked_entries(ImplantFile& file, bool plus);

// The same, entry by entry, for a log of any length: each(number, text, kind, record) for every
// good entry, oldest first (number the record's, 2 for the oldest; text as decode_entry gives
// it; record the entry's bytes, for decode_entry when more is needed). Returns the damage, if
// any; *good counts the entries.
std::optional<QString> scan_checked_entries(
    ImplantFile& file,
    const std::function<void(qint64, const QString&, int, const QByteArray&)>& each,
    qint64* good = nullptr);
