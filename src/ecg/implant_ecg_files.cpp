#include "ecg/implant_ecg_files.h"

#include "logs/file_access.h"

QString ImplantEcgFiles::path_for(const QString& ext) {
  // Only the name: nothing is created until a record is written. The files are those of the
  // implant the last read identified (an ECG recording's marker log stays the recorded implant's);
  // with none there is no path at all (never one relative to the working folder, never one of
  // the implant the window shows).
  std::optional<ImplantIdentity> who = st_.answered_implant;
  // The implant under the wand refused a request as another implant's (or another one was named
  // there): the stream may be another patient's, whom no file of the implant in hand takes.
  if (st_.stream_of_another) {
    if (st_.ecg_rec_on && !st_.ecg_rec_cut_at.isValid()) st_.ecg_rec_cut_at = QDateTime::currentDateTime();
    return {};
  }
  if (st_.ecg_rec_on && ext == QStringLiteral(".mex")) {
    // Another implant identified since the start, or none: no packet of its patient goes into
    // the recording's file.
    if (st_.ecg_rec_implant != who) {
      if (!st_.ecg_rec_cut_at.isValid()) st_.ecg_rec_cut_at = QDateTime::currentDateTime();
      return {};
    }
    st_.ecg_rec_cut_at = QDateTime();  // its implant is the one read again: it goes on
    who = st_.ecg_rec_implant;
  }
  if (!who) return {};
  return file_.files_of(*who, st_) + ext;
}

QString ImplantEcgFiles::refusal(const QString& path) {
  if (path.isEmpty() || file_access::inside_log_tree(path)) return {};
  return file_access::failure(path, QStringLiteral("lies outside the log folder"));
}
