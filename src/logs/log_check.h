#pragma once
// A command log read back with its damage found: an entry whose kind no writer uses, whose
// text holds control characters or whose stamp is no date and time, or a last entry that was
// only partly written. What lies before the damage is good and is used; nothing after it is.

#include <QString>
#include <optional>
#include <vector>

#include "logs/command_log_format.h"
#include "logs/implant_file.h"

// What is wrong with one entry; nullopt when nothing is.
std::optional<QString> entry_fault(const LogEntry& e);

struct CheckedLog {
  std::vector<LogEntry> entries;  // the good entries, oldest first, up to the damage
  std::optional<QString> damage;  // names the file, the entry and what is wrong
};

// The entries of the open file in its current view (149 or 189 bytes).
CheckedLog read_checked_entries(ImplantFile& file, bool plus);
