#pragma once
// A reader of an implant's command log written apart from the program's: 149-byte entries, or
// 189-byte ones on the plus families; the first record is the header; an entry's text is its
// first 60 bytes XOR 0xAD (blanks kept), followed by ":", CR and the date and time; its kind is
// its last byte.

#include <QStringList>
#include <vector>

#include "app_on_sim.h"

namespace e2e {

struct CommandLogEntries {
  QStringList texts;  // without the date and time
  std::vector<int> kinds;
};

inline CommandLogEntries read_command_log(const QString& path, int record) {
  const QByteArray b = file_bytes(path);
  CommandLogEntries r;
  for (qint64 at = record; at + record <= b.size(); at += record) {
    QByteArray t = b.mid(at, 60);
    for (char& c : t)
      if (c != ' ') c = char(quint8(c) ^ 0xAD);
    r.texts << QString::fromLatin1(t).section(QStringLiteral(":\r"), 0, 0).trimmed();
    r.kinds.push_back(quint8(b[at + record - 1]));
  }
  return r;
}

// What the last meant.size() entries of a command log are meant to keep of the messages `meant`:
// each message whole, or, where message and stamp pass the 60 characters an entry holds, as much
// of its beginning as the whole stamp leaves room for.
inline QStringList kept_messages(const QString& path, int record, const QStringList& meant) {
  const QByteArray b = file_bytes(path);
  std::vector<qsizetype> stamp_sizes;
  for (qint64 at = record; at + record <= b.size(); at += record) {
    QByteArray t = b.mid(at, 60);
    for (char& c : t)
      if (c != ' ') c = char(quint8(c) ^ 0xAD);
    const QString text = QString::fromLatin1(t).trimmed();
    const qsizetype stamp = text.lastIndexOf(QStringLiteral(":\r"));
    stamp_sizes.push_back(stamp < 0 ? 0 : text.size() - stamp);
  }
  QStringList kept;
  const qsizetype first = qsizetype(stamp_sizes.size()) - meant.size();
  for (qsizetype i = 0; i < meant.size(); ++i) {
    const qsizetype stamp = first + i >= 0 ? stamp_sizes[std::size_t(first + i)] : 0;
    kept << meant[i].left(60 - stamp);
  }
  return kept;
}

}  // namespace e2e
