#pragma once
// A command log read straight from its bytes, as the record layout has it, with none of the
// program's own reading code: a 3-byte header (identification byte, serial high, serial low),
// then one entry per record from byte L on (L 189 for headers 16, 19, 21, 28, else 149): 60
// text bytes, each XOR 0xAD and padded with plain blanks, then the data bytes, and the kind in
// the last byte.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "logs/log_paths.h"

namespace e2e {

// Whether `stamp` is a whole date and time as the writer of the family's entries stamps it:
// ":" CR, "dd/mm/yy", "-", the time; " AM"/" PM" on the older families.
inline bool whole_stamp(const QString& stamp, bool plus) {
  static const QRegularExpression older(
      QStringLiteral("^:\r\\d\\d/\\d\\d/\\d\\d-\\d{1,2}:\\d{1,2}:\\d{1,2} [AP]M$"));
  static const QRegularExpression newer(
      QStringLiteral("^:\r\\d\\d/\\d\\d/\\d\\d-\\d{1,2}:\\d{1,2}:\\d{1,2}$"));
  return (plus ? newer : older).match(stamp).hasMatch();
}

struct StoredEntry {
  QString text;  // as stored, without its padding
  std::vector<int> data;  // 16 parameter bytes, or 128 on the plus families
  int kind = 0;
};

struct StoredLog {
  bool exists = false;
  int id_byte = -1, serial = -1;
  int entry_len = 0;
  std::vector<StoredEntry> entries;
  qint64 stray = 0;  // bytes after the last whole entry
  QStringList texts() const {
    QStringList out;
    for (const StoredEntry& e : entries) out << e.text;
    return out;
  }
};

inline StoredLog read_stored_log(const QString& path) {
  StoredLog log;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return log;
  log.exists = true;
  const QByteArray b = f.readAll();
  if (b.size() < 3) return log;
  log.id_byte = std::uint8_t(b[0]);
  log.serial = 256 * std::uint8_t(b[1]) + std::uint8_t(b[2]);
  const bool plus = log.id_byte == 16 || log.id_byte == 19 || log.id_byte == 21 || log.id_byte == 28;
  const int len = plus ? 189 : 149;
  const int data = plus ? 128 : 16;
  log.entry_len = len;
  qint64 at = len;
  for (; at + len <= b.size(); at += len) {
    StoredEntry e;
    QByteArray text = b.mid(at, 60);
    while (!text.isEmpty() && text.endsWith(' ')) text.chop(1);
    while (!text.isEmpty() && text.startsWith(' ')) text.remove(0, 1);
    for (char& c : text) c = char(std::uint8_t(c) ^ 0xAD);
    e.text = QString::fromLatin1(text);
    for (int i = 0; i < data; ++i) e.data.push_back(std::uint8_t(b[at + 60 + i]));
    e.kind = std::uint8_t(b[at + len - 1]);
    log.entries.push_back(e);
  }
  log.stray = b.size() > len ? b.size() - at : 0;
  return log;
}

// The entry texts, stamps cut off, of the command log in the log tree whose header names
// `serial`; none when there is no such log.
inline QStringList entry_texts_of_serial(int serial) {
  QDirIterator it(log_root(), {QStringLiteral("*.iex")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const StoredLog log = read_stored_log(it.next());
    if (log.serial != serial) continue;
    QStringList texts;
    for (const QString& t : log.texts()) texts << t.section(QStringLiteral(":\r"), 0, 0).trimmed();
    return texts;
  }
  return {};
}

}  // namespace e2e
