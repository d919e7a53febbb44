/*
 * Reads a log's header and walks its entries in blocks, lending each record to a callback;
 * read_log_entries decodes them through that walk.
 */
#include "logs/command_log_reader.h"

std::optional<CommandLogHeader> read_log_header(ImplantFile& file) {
  if (file.rec_len() != kLogHeaderLen || file.length() < kLogHeaderLen) return std::nullopt;
  return decode_header(file.read_record(1));
}

std::optional<CommandLogHeader> read_log_header_of(ImplantFile& file) {
  return decode_header(file.read_bytes(0, kLogHeaderLen));
}

void for_each_entry_record(ImplantFile& file,
                           const std::function<bool(qint64, const QByteArray&)>& each) {
  const int len = file.rec_len();
  const qint64 n = file.complete_records();
  // About 1 MiB at a time: 7037 records of 149 bytes, and at least one record whatever its length.
  const qint64 per_block = std::max<qint64>(1, (1 << 20) / len);
  for (qint64 r = 2; r <= n;) {
    const qint64 count = std::min(per_block, n - r + 1);
    const QByteArray block = file.read_bytes((r - 1) * len, count * len);
    if (block.size() != count * len) return;
    // fromRawData does not copy: the record is valid only during the call, so a callback that
    // keeps it needs a deep copy.
    for (qint64 i = 0; i < count; ++i, ++r)
      if (!each(r, QByteArray::fromRawData(block.constData() + i * len, len))) return;
  }
}

std::vector<LogEntry> read_log_entries(ImplantFile& file, bool plus) {
  std::vector<LogEntry> entries;
  for_each_entry_record(file, [&](qint64, const QByteArray& record) {
    auto e = decode_entry(record, plus);
    if (!e) return false;
    entries.push_back(std::move(*e));
    return true;
  });
  return entries;
}
