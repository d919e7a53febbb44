#include "ecg/implant_ecg_files.h"

#include "ecg/ecg_records.h"
#include "logs/log_paths.h"

namespace {

constexpr int kCommandLogHeaderLen = 3;

int record_len_of(const QString& ext) {
  if (ext == kMarkerLogExt) return kMarkerRecordLen;
  if (ext == kThresholdLogExt) return kThresholdRecordLen;
  return kCommandLogHeaderLen;
}

}  // namespace

QString ImplantEcgFiles::path_for(const QString& ext) {
  // A failed open leaves st.log_path naming the file; the write that follows reports it. With
  // no implant file named yet there is no path at all (never one relative to the working folder).
  file_.OPEN_log_file(st_, ext, record_len_of(ext), st_.is_log_chosen);
  const QString path = st_.log_base_path.isEmpty() ? QString() : st_.log_path;
  file_.close();
  return path;
}
