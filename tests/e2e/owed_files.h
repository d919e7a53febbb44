#pragma once
// The tests' own reader of the Owed folder of the data folder, written from the file format as it
// is written down (not from the program's reader): "OWED", version 4, implant named (1 byte),
// identification byte, serial (2 bytes, little-endian), End flag; with an End, the count of the
// set's values (1 byte, 71) and for each value its value before the test (an 8-byte IEEE double),
// a side byte (0 none, 1 above, 255 below) and the values the test may have left (a 1-byte count,
// then 8 bytes each); pacing flag, the number of urgent entries (2 bytes), each entry: error flag,
// what it is (1 a set no read confirmed the taker of, 2 also a threshold step's), kind, moment
// (8 bytes), named flag, identification byte, serial high and low, text length (2 bytes) and its
// UTF-8 text; version 5 (a record that owes a change sent whose answer had not come back) then the
// number of such changes (2 bytes), each with what it is (1 byte: 1 a statistics reset, 2 a
// pacemaker reset) and its moment (8 bytes). And the tests' own writer of the records of versions
// 1 and 2 (an End, or urgent entries).

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <array>
#include <cstring>
#include <map>
#include <vector>

namespace e2e {

// The values of the set as the format numbers them (the first eight; the rest follow them).
enum OwedValue { kOwedMode = 0, kOwedRate = 1, kOwedAmpA = 2, kOwedAmpV = 3, kOwedPwA = 4, kOwedPwV = 5,
                 kOwedSensA = 6, kOwedSensV = 7 };
inline constexpr int kOwedValues = 71;

struct OwedFile {
  bool whole = false;
  int id = -1, serial = -1;
  bool end = false, pacing = false;
  // Per value of the set: before the test, the side byte, the values the test may have left.
  std::array<double, kOwedValues> before{};
  std::array<int, kOwedValues> side{};
  std::array<std::vector<double>, kOwedValues> left{};
  QStringList urgent;            // the texts of the urgent entries
  std::vector<int> urgent_err;   // each one's error flag
  std::vector<int> urgent_kind;  // and kind
  std::vector<int> urgent_what;  // what each is (1: a set no read confirmed the taker of)
  std::vector<qint64> urgent_at;  // the moment of each, ms since 1970
  std::vector<int> urgent_named;  // the serial named when each went out, -1 none
  std::vector<int> urgent_named_id;  // and its identification byte
  std::vector<int> changes;       // version 5: what each change owed is (1, 2)
  std::vector<qint64> changes_at;  // and when it went out, ms since 1970
  // The values that may still hold a test value.
  std::vector<int> values_owed() const {
    std::vector<int> out;
    for (int k = 0; k < kOwedValues; ++k)
      if (side[std::size_t(k)] != 0 || !left[std::size_t(k)].empty()) out.push_back(k);
    return out;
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
  const auto u64 = [&] {
    quint64 v = 0;
    for (int k = 0; k < 8; ++k) v |= quint64(u8()) << (8 * k);
    return v;
  };
  const auto f64 = [&] {
    const quint64 bits = u64();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  };
  if (!b.startsWith("OWED")) return out;
  at = 4;
  const int version = u8();
  if (version != 4 && version != 5) return out;
  const bool named = u8() == 1;
  out.id = u8();
  out.serial = u16();
  if (!named) out.id = out.serial = -1;
  out.end = u8() == 1;
  if (out.end) {
    if (u8() != kOwedValues) return out;
    for (int k = 0; k < kOwedValues; ++k) {
      out.before[std::size_t(k)] = f64();
      const int side = u8();
      out.side[std::size_t(k)] = side == 255 ? -1 : side;
      const int n = u8();
      for (int i = 0; i < n && ok; ++i) out.left[std::size_t(k)].push_back(f64());
    }
  }
  out.pacing = u8() == 1;
  const int entries = u16();
  for (int e = 0; e < entries && ok; ++e) {
    out.urgent_err.push_back(u8());
    out.urgent_what.push_back(u8());
    out.urgent_kind.push_back(u8());
    out.urgent_at.push_back(qint64(u64()));
    const bool has_named = u8() == 1;
    out.urgent_named_id.push_back(u8());
    const int hi = u8(), lo = u8();
    out.urgent_named.push_back(has_named ? 256 * hi + lo : -1);
    const int length = u16();
    if (at + length > b.size()) return out;
    out.urgent << QString::fromUtf8(b.mid(at, length));
    at += length;
  }
  if (version == 5) {
    const int changes = u16();
    if (changes == 0) return out;
    for (int c = 0; c < changes && ok; ++c) {
      out.changes.push_back(u8());
      out.changes_at.push_back(qint64(u64()));
    }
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

// A record of version 1 (no pacing byte) or 2, as those versions wrote it: "OWED", the version,
// the implant (named, identification byte, serial), the End flag and the four values before the
// test (A pulse width, A sensitivity, V pulse width, V sensitivity; 2 bytes each, signed), the
// pacing byte (version 2), and no urgent entry.
inline QByteArray old_owed_record(int version, int id, int serial, std::array<int, 4> before) {
  QByteArray b("OWED", 4);
  const auto u8 = [&](int v) { b.append(char(v & 0xFF)); };
  const auto u16 = [&](int v) {
    u8(v);
    u8(v >> 8);
  };
  u8(version);
  u8(1);
  u8(id);
  u16(serial);
  u8(1);
  for (int v : before) u16(v);
  if (version >= 2) u8(0);
  u16(0);
  return b;
}

// The urgent entries of `f` (a record of no implant) as version 1 or 2 wrote them: no End (its
// flag, then the four values it wrote anyway, zero), the pacing byte (version 2), the entries with
// no byte saying what each is.
inline QByteArray old_owed_entries_record(int version, const OwedFile& f) {
  QByteArray b("OWED", 4);
  const auto u8 = [&](int v) { b.append(char(v & 0xFF)); };
  const auto u16 = [&](int v) {
    u8(v);
    u8(v >> 8);
  };
  u8(version);
  u8(0);
  u8(0);
  u16(0);
  u8(0);
  for (int k = 0; k < 4; ++k) u16(0);
  if (version >= 2) u8(0);
  u16(int(f.urgent.size()));
  for (int e = 0; e < int(f.urgent.size()); ++e) {
    const std::size_t k = std::size_t(e);
    u8(f.urgent_err[k]);
    u8(f.urgent_kind[k]);
    for (int i = 0; i < 8; ++i) u8(int(quint64(f.urgent_at[k]) >> (8 * i)));
    const int named = f.urgent_named[k];
    u8(named >= 0 ? 1 : 0);
    u8(named >= 0 ? f.urgent_named_id[k] : 0);
    u8(named >= 0 ? named / 256 : 0);
    u8(named >= 0 ? named % 256 : 0);
    const QByteArray text = f.urgent[e].toUtf8();
    u16(int(text.size()));
    b.append(text);
  }
  return b;
}

// Writes `bytes` as the file `name` of the Owed folder (made when missing).
inline bool put_owed_file(const QString& name, const QByteArray& bytes) {
  if (!QDir().mkpath(owed_folder_path())) return false;
  QFile f(owed_folder_path() + QLatin1Char('/') + name);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace e2e
