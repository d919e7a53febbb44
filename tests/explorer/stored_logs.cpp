/*
 * Walks a folder tree for .iex logs and groups their decoded entry texts by the identity in each
 * header, so several files of one implant add to one entry. Unreadable files and those under 3
 * bytes are skipped.
 */
#include "stored_logs.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace explorer {

LogTree read_log_tree(const QString& root) {
  LogTree tree;
  QDirIterator it(root, {QStringLiteral("*.iex")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray b = f.readAll();
    if (b.size() < 3) continue;
    const int id = std::uint8_t(b[0]);
    // The casts keep bytes from 0x80 up from going negative; 0x12, 0x34 gives 4660.
    const int serial = 256 * std::uint8_t(b[1]) + std::uint8_t(b[2]);
    const bool plus = id == 16 || id == 19 || id == 21 || id == 28;
    const int len = plus ? 189 : 149;
    ImplantEntries& e = tree.by_implant[{id, serial}];
    const QString name = path.mid(root.size());
    e.files << name;
    // The file name carries the serial number: the letter (or none), the digits, a suffix.
    const QString digits = QRegularExpression(QStringLiteral("(\\d+)")).match(QFileInfo(path).baseName()).captured(1);
    if (digits.toInt() != serial) tree.misfiled << name + QStringLiteral(" names serial %1").arg(serial);
    // Entries start one full record in, and a partial last record is dropped: 400 bytes at 149
    // yield one entry.
    for (qint64 at = len; at + len <= b.size(); at += len) {
      QByteArray text = b.mid(at, 60);
      while (!text.isEmpty() && text.endsWith(' ')) text.chop(1);
      while (!text.isEmpty() && text.startsWith(' ')) text.remove(0, 1);
      // Decoded only after trimming, because the padding is stored plain and a blank would become
      // 0x8D.
      for (char& c : text) c = char(std::uint8_t(c) ^ 0xAD);
      const QString t = QString::fromLatin1(text);
      e.texts << t.section(QStringLiteral(":\r"), 0, 0).trimmed();
    }
  }
  return tree;
}

}  // namespace explorer
