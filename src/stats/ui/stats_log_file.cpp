/*
 * Joins the log's records into one byte array, closing the file whether or not it opened.
 */
#include "stats/ui/stats_log_file.h"

std::optional<QByteArray> read_statistics_log(ProgramState& st, ImplantFile& file,
                                              int record_length, QString& error) {
  if (!file.OPEN_log_file(st, ".iex", record_length, st.is_log_chosen)) {
    error = file.error();
    file.close();
    return std::nullopt;
  }
  QByteArray bytes;
  // A log without complete records gives an empty array, not nullopt.
  const qint64 records = file.complete_records();
  for (qint64 n = 1; n <= records; ++n) bytes += file.read_record(n);
  file.close();
  return bytes;
}
