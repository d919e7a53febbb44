#pragma once
// The log tree as files and bytes, to tell what a sequence wrote: every file added, removed or
// changed, whoever wrote it.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <map>

#include "logs/log_paths.h"

namespace e2e {

// Every file of the log tree with its bytes, by its path below the tree's root.
inline std::map<QString, QByteArray> log_tree() {
  std::map<QString, QByteArray> out;
  QDirIterator it(log_root(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    QFile file(f);
    out[f.mid(log_root().size())] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  return out;
}

// The files that differ between two snapshots (added, removed or changed), sorted.
inline QStringList changed_files(const std::map<QString, QByteArray>& before,
                                 const std::map<QString, QByteArray>& after) {
  QStringList out;
  for (const auto& [name, bytes] : after) {
    const auto it = before.find(name);
    if (it == before.end() || it->second != bytes) out << name;
  }
  for (const auto& [name, bytes] : before)
    if (!after.count(name)) out << name + QStringLiteral(" (gone)");
  out.sort();
  return out;
}

}  // namespace e2e
