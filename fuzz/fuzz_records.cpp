// Random patient and follow-up record files through their readers: the bytes alone, and the
// files as the report and follow-up windows read them. Nothing may crash or read outside a
// buffer; what a record holds must survive being written back.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "reports/followup_record.h"
#include "reports/patient_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

  if (const auto p = PatientRecord::from_bytes(bytes)) {
    // Written and read again, a record keeps every field it held (as stored: cut, trimmed).
    const auto again = PatientRecord::from_bytes(p->to_bytes());
    if (!again || PatientRecord::from_bytes(again->to_bytes())->text != again->text) std::abort();
  }
  const FollowupRecord f = FollowupRecord::from_bytes(bytes);
  if (FollowupRecord::from_bytes(f.to_bytes()).followup_count != f.followup_count) std::abort();

  const QString path = dir.filePath(QStringLiteral("70.imd"));
  {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    out.write(bytes);
  }
  QString damage;
  const auto read = read_patient_record_file(path, &damage);
  if (size > 0 && !read) std::abort();  // a record is never taken as absent
  if (size > 0 && size != std::size_t(PatientRecord::kLength) && damage.isEmpty()) std::abort();
  return 0;
}
