/*
 * Reads and writes fixed-length log records by number, counted from 1, so record n starts at byte
 * (n - 1) * record_len. Each call opens the file anew and takes its size fresh where it needs it.
 * Failures come back as nullopt or false, with the reason in *error for the writing calls.
 * unsaved_notice stands apart and words the warning for a recording that runs without being saved.
 */
#include "ecg/record_file.h"

#include <QFileInfo>

#include "logs/file_access.h"

QString EcgFiles::unsaved_notice() const {
  // The threshold recording comes first, so its reason is the one shown when both are unsaved.
  for (const RecordingSink* r : {&threshold_recording, &marker_recording}) {
    if (!r->running() || r->saving()) continue;
    // The file by its name: the folder is the log tree's, and the reason is what matters.
    QString why = r->failure();
    if (!r->path().isEmpty() && why.startsWith(r->path()))
      why = QFileInfo(r->path()).fileName() + why.mid(r->path().size());
    return QStringLiteral("NOT RECORDED - ") + why;
  }
  return {};
}

namespace record_file {

std::optional<long long> size(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  const file_access::Opened o = file_access::open_read(path);
  // A missing file counts as empty, while one that cannot be read gives nullopt, so callers can
  // tell them apart.
  if (o.missing) return 0;
  if (!o.fd.valid()) return std::nullopt;
  const qint64 n = file_access::size_of(o.fd.get());
  if (n < 0) return std::nullopt;
  return n;
}

bool write_record(const QString& path, long long n, int record_len,
                  std::span<const std::uint8_t> bytes, QString* error) {
  // The length must match exactly: a longer block would run into the next record, a shorter one
  // leave old bytes behind.
  if (path.isEmpty() || n < 1 || record_len <= 0 || bytes.size() != std::size_t(record_len)) {
    if (error) *error = path + QStringLiteral(": no record to write");
    return false;
  }
  file_access::Opened o = file_access::open_write(path, true, false);
  if (!o.fd.valid()) {
    if (error) *error = o.error;
    return false;
  }
  const QByteArray b(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  return file_access::write_at(o.fd.get(), (n - 1) * record_len, b, path, error);
}

std::optional<long long> append_record(const QString& path, long long n, int record_len,
                                       std::span<const std::uint8_t> bytes, QString* error) {
  if (path.isEmpty() || n < 1 || record_len <= 0 || bytes.size() != std::size_t(record_len)) {
    if (error) *error = path + QStringLiteral(": no record to write");
    return std::nullopt;
  }
  file_access::Opened o = file_access::open_write(path, true, false);
  if (!o.fd.valid()) {
    if (error) *error = o.error;
    return std::nullopt;
  }
  // Under the lock: records another program added since are kept, the new one goes after them.
  const qint64 size = file_access::size_of(o.fd.get());
  // With records of 50 bytes and a size of 120, end is 169 / 50 = 3, so the new record is number 4
  // at byte 150.
  const long long end = (size + record_len - 1) / record_len;  // a partial record counts whole
  if (n <= end) n = end + 1;
  const QByteArray b(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  if (!file_access::write_at(o.fd.get(), (n - 1) * record_len, b, path, error))
    return std::nullopt;
  // This may be higher than the number asked for, so callers must go on from the returned one.
  return n;
}

std::optional<std::vector<std::uint8_t>> read_record(const QString& path, long long n,
                                                     int record_len) {
  if (n < 1 || record_len <= 0) return std::nullopt;
  const file_access::Opened o = file_access::open_read(path);
  if (!o.fd.valid()) return std::nullopt;
  const qint64 at = (n - 1) * record_len;
  // A partial last record is not returned: at 120 bytes, record 3 would need 150.
  if (at + record_len > file_access::size_of(o.fd.get())) return std::nullopt;
  const QByteArray b = file_access::read_at(o.fd.get(), at, record_len);
  if (b.size() != record_len) return std::nullopt;
  return std::vector<std::uint8_t>(b.begin(), b.end());
}

}  // namespace record_file
