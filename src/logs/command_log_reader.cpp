#include "logs/command_log_reader.h"

std::optional<CommandLogHeader> read_log_header(ImplantFile& file) {
  if (file.rec_len() != kLogHeaderLen || file.length() < kLogHeaderLen) return std::nullopt;
  return decode_header(file.read_record(1));
}

std::optional<CommandLogHeader> read_log_header_of(ImplantFile& file) {
  return decode_header(file.read_bytes(0, kLogHeaderLen));
}

std::vector<LogEntry> read_log_entries(ImplantFile& file, bool plus) {
  std::vector<LogEntry> entries;
  const qint64 n = file.complete_records();
  for (qint64 r = 2; r <= n; ++r) {
    if (auto e = decode_entry(file.read_record(r), plus)) entries.push_back(std::move(*e));
    else break;
  }
  return entries;
}
