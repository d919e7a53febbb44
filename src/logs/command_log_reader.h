#pragma once
// Reading a command log back through the one implant file: the header record and the complete
// entries after it. A record that does not lie wholly inside the file is never read.

#include <functional>
#include <optional>
#include <vector>

#include "logs/command_log_format.h"
#include "logs/implant_file.h"

// Record 1 of the 3-byte view; nullopt when the file is shorter than a header.
// The file must be open (any view); the view is left at 3 bytes.
std::optional<CommandLogHeader> read_log_header(ImplantFile& file);

// Record 1 of the 3-byte view whatever the open view; the view is left as it was.
std::optional<CommandLogHeader> read_log_header_of(ImplantFile& file);

// Calls each(record number, record bytes) for the complete records from 2 on of the open file
// in its current view, oldest first, reading the file in large blocks; stops when `each`
// returns false.
void for_each_entry_record(ImplantFile& file,
                           const std::function<bool(qint64, const QByteArray&)>& each);

// Entries of the open file (149 or 189 bytes), records 2 up to the last
// complete one, oldest first. A trailing partial record is left out.
std::vector<LogEntry> read_log_entries(ImplantFile& file, bool plus);
