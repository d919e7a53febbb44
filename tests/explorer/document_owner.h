#pragma once
// Whose implant a page printed or a file saved belongs to: the implant the window that composed
// it was opened for. Only the windows that compose a page or a file count (a status window shown
// beside them, a toolkit dialog of one of them, names no document), and a file is judged once, at
// the event that wrote it, against the windows open then.

#include <QJsonArray>
#include <QString>
#include <map>
#include <utility>

namespace explorer {

// The windows that compose a page or a file, by class.
bool composes_documents(const QString& window_class);

// The one implant ("29/4660") the document windows among `windows` (a probe's "windows") were
// opened for; empty when none is open or they were opened for two.
QString document_window_owner(const QJsonArray& windows);

// Files written in the home folder, each judged once: a write an earlier event saw (the same
// time and size) is not judged again against the windows of a later one.
class WrittenFiles {
 public:
  // True the first time this write of `path` is seen.
  bool first_seen(const QString& path, qint64 modified_ms, qint64 size);

 private:
  std::map<QString, std::pair<qint64, qint64>> seen_;
};

}  // namespace explorer
