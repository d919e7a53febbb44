#include "ecg/record_file.h"

#include <QFile>
#include <QFileInfo>

namespace record_file {

std::optional<long long> size(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QFileInfo info(path);
  if (!info.exists()) return 0;
  if (!info.isFile() || !info.isReadable()) return std::nullopt;
  return info.size();
}

bool write_record(const QString& path, long long n, int record_len,
                  std::span<const std::uint8_t> bytes) {
  if (path.isEmpty() || n < 1 || record_len <= 0 || bytes.size() != std::size_t(record_len))
    return false;
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite)) return false;
  const qint64 at = (n - 1) * record_len;
  // Seeking past the end leaves a gap the system fills with zero bytes.
  if (f.size() < at && !f.resize(at)) return false;
  if (!f.seek(at)) return false;
  const qint64 written = f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  const bool ok = written == qint64(bytes.size()) && f.flush();
  f.close();
  return ok && f.error() == QFileDevice::NoError;
}

std::optional<std::vector<std::uint8_t>> read_record(const QString& path, long long n,
                                                     int record_len) {
  if (n < 1 || record_len <= 0) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const qint64 at = (n - 1) * record_len;
  if (at + record_len > f.size() || !f.seek(at)) return std::nullopt;
  const QByteArray b = f.read(record_len);
  if (b.size() != record_len) return std::nullopt;
  return std::vector<std::uint8_t>(b.begin(), b.end());
}

}  // namespace record_file
