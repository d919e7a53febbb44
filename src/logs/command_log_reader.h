#pragma once
// Reading a command log back through the one implant file: the header record and the complete
// entries after it. A record that does not lie wholly inside the file is never read.

#include <optional>
#include <vector>

#include "logs/command_log_format.h"
#include "logs/implant_file.h"

// Record 1 of the 3-byte view; nullopt when the file is shorter than a header.
// The file must be open (any view); the view is left at 3 bytes.
std::optional<CommandLogHeader> read_log_header(ImplantFile& file);

// Record 1 of the 3-byte view whatever the open view; the view is left as it was.
std::optional<CommandLogHeader> read_log_header_of(ImplantFile& file);

// Entries of the open file in its current view (149 or 189 bytes), records 2 up to the last
// complete one, oldest first. A trailing partial record is left out.
std::vector<LogEntry> read_log_entries(ImplantFile& file, bool plus);
