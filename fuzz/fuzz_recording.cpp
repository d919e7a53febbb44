// Random recording files through the viewer's check and the record readers of both layouts.
// Nothing may crash or read outside a buffer; what the check lets through must read as records.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ecg/ecg_records.h"
#include "ecg/recording_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const bool thx : {false, true}) {
    const int len = thx ? kThresholdRecordLen : kMarkerRecordLen;
    const RecordingCheck c = check_recording(QStringLiteral("/f.mex"), bytes, thx);
    if (c.usable * len > bytes.size()) std::abort();
    for (long long r = 0; r < c.usable; ++r) {
      const auto rec = std::span<const std::uint8_t>(data + r * len, std::size_t(len));
      if (thx ? !ThresholdLogRecord::from_bytes(rec) : !MarkerLogRecord::from_bytes(rec))
        std::abort();
    }
    for (std::size_t at = 0; at + std::size_t(len) <= size; at += std::size_t(len))
      is_recording_record(bytes.mid(qsizetype(at), len), thx);
  }
  return 0;
}
