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

}  // namespace e2e
