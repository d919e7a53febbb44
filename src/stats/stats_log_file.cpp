/*
 * Reads an implant's whole command log into one byte array, record by record, after checking that
 * its header does not name another implant. The file is closed on each way out, and a failure
 * gives nullopt with a reason.
 */
#include "stats/stats_log_file.h"

#include "logs/command_log_reader.h"
#include "logs/log_paths.h"

std::optional<QByteArray> read_statistics_log(ProgramState& st, ImplantFile& file,
                                              int record_length, bool keep_path, QString& error) {
  if (!file.open_log_file(st, kCommandLogExt, record_length, keep_path, FileUse::read)) {
    // A missing log is no failure: it gives an empty array and no error text, so the caller sees a
    // log without entries.
    error = file.missing() ? QString() : file.error();
    file.close();
    if (file.missing()) return QByteArray();
    return std::nullopt;
  }
  // Nothing of another implant's log is taken for this one.
  if (const auto h = read_log_header_of(file);
      h && !header_names_implant(h->model_id, h->serial(), st)) {
    error = file.path() + QStringLiteral(" belongs to another pacemaker");
    file.close();
    return std::nullopt;
  }
  QByteArray bytes;
  const qint64 records = file.complete_records();
  for (qint64 n = 1; n <= records; ++n) {
    const QByteArray record = file.read_record(n);
    // A record read short would shift every later one: nothing is read rather than wrong counts.
    if (record.size() != record_length) {
      // The file's own error is preferred; a short read without one is reported by record number.
      error = file.error().isEmpty()
                  ? QStringLiteral("record %1 of %2 could not be read").arg(n).arg(file.path())
                  : file.error();
      file.close();
      return std::nullopt;
    }
    bytes += record;
  }
  file.close();
  return bytes;
}

// Keeps the current path when the state says a log was chosen.
std::optional<QByteArray> read_statistics_log(ProgramState& st, ImplantFile& file,
                                              int record_length, QString& error) {
  return read_statistics_log(st, file, record_length, st.is_log_chosen, error);
}
