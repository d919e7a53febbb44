#include "ecg/implant_ecg_files.h"

#include "logs/file_access.h"

QString ImplantEcgFiles::path_for(const QString& ext) {
  // Only the name: nothing is created until a record is written. With no implant file named
  // yet there is no path at all (never one relative to the working folder).
  return file_.name_file(st_, ext, st_.is_log_chosen, FileUse::write);
}

QString ImplantEcgFiles::refusal(const QString& path) {
  if (path.isEmpty() || file_access::inside_log_tree(path)) return {};
  return file_access::failure(path, QStringLiteral("lies outside the log folder"));
}
