/*
 * Ties documents to an implant through the open windows, and remembers file writes already judged.
 */
#include "document_owner.h"

#include <QJsonObject>
#include <set>

namespace explorer {

bool composes_documents(const QString& window_class) {
  static const std::set<QString> composing = {"FstatWindow", "FstatNWindow", "ReportWindow", "FollowupWindow",
                                              "EcgViewer"};
  return composing.count(window_class) > 0;
}

// The set merges repeats: two windows for "29/4660" still give that owner, while a second
// implant's window makes the answer empty.
QString document_window_owner(const QJsonArray& windows) {
  std::set<QString> owners;
  for (const QJsonValue& w : windows)
    if (composes_documents(w["class"].toString()) && !w["opened_for"].toString().isEmpty())
      owners.insert(w["opened_for"].toString());
  return owners.size() == 1 ? *owners.begin() : QString();
}

// Keeps just the latest write per path; a changed time or size replaces it and counts as new.
bool WrittenFiles::first_seen(const QString& path, qint64 modified_ms, qint64 size) {
  const std::pair<qint64, qint64> write{modified_ms, size};
  const auto it = seen_.find(path);
  if (it != seen_.end() && it->second == write) return false;
  seen_[path] = write;
  return true;
}

}  // namespace explorer
