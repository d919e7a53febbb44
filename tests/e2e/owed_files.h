#pragma once
// The tests' own reader of the Owed folder of the data folder, written from the file format as it
// is written down (not from the program's reader): "OWED", version 3, implant named (1 byte),
// identification byte, serial (2 bytes, little-endian), End flag, the four values before the test
// (4 bytes each, signed), the lowest and highest value the test may have left in each (4 bytes
// each, signed), pacing flag, the number of urgent entries (2 bytes), each entry: error flag,
// kind, moment (8 bytes), named flag, identification byte, serial high and low, text length
// (2 bytes) and its UTF-8 text.

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <array>
#include <map>

namespace e2e {

struct OwedFile {
  bool whole = false;
  int id = -1, serial = -1;
  bool end = false, pacing = false;
  // Per value the test lowers (A pulse width, A sensitivity, V pulse width, V sensitivity).
  std::array<int, 4> before{}, low{}, high{};
  QStringList urgent;  // the texts of the urgent entries
  // The values that may still hold a test value (lowest not above highest).
  int values_owed() const {
    int n = 0;
    for (std::size_t k = 0; k < 4; ++k) n += low[k] <= high[k];
    return n;
  }
};

inline QString owed_folder_path() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Owed");
}

inline OwedFile read_owed_bytes(const QByteArray& b) {
  OwedFile out;
  qsizetype at = 0;
  bool ok = true;
  const auto u8 = [&]() -> int {
    if (at >= b.size()) {
      ok = false;
      return 0;
    }
    return int(static_cast<unsigned char>(b.at(at++)));
  };
  const auto u16 = [&] { return u8() | (u8() << 8); };
  const auto s32 = [&] {
    quint32 v = 0;
    for (int k = 0; k < 4; ++k) v |= quint32(u8()) << (8 * k);
    return qint32(v);
  };
  if (!b.startsWith("OWED")) return out;
  at = 4;
  if (u8() != 3) return out;
  const bool named = u8() == 1;
  out.id = u8();
  out.serial = u16();
  if (!named) out.id = out.serial = -1;
  out.end = u8() == 1;
  for (int& v : out.before) v = s32();
  for (std::size_t k = 0; k < 4; ++k) {
    out.low[k] = s32();
    out.high[k] = s32();
  }
  out.pacing = u8() == 1;
  const int entries = u16();
  for (int e = 0; e < entries && ok; ++e) {
    at += 1 + 1 + 8 + 4;
    const int length = u16();
    if (at + length > b.size()) return out;
    out.urgent << QString::fromUtf8(b.mid(at, length));
    at += length;
  }
  out.whole = ok && at == b.size();
  return out;
}

inline OwedFile read_owed(const QString& name) {
  QFile f(owed_folder_path() + QLatin1Char('/') + name);
  return f.open(QIODevice::ReadOnly) ? read_owed_bytes(f.readAll()) : OwedFile{};
}

// Every file of the folder, by name, as read.
inline std::map<QString, OwedFile> owed_folder() {
  std::map<QString, OwedFile> out;
  for (const QString& name : QDir(owed_folder_path()).entryList(QDir::Files)) out[name] = read_owed(name);
  return out;
}

}  // namespace e2e
