/*
 * Turns records that begin with "OWED" into OwedFile values and back, in five layout versions.
 * Reading goes from read_owed_folder through read_owed to a cursor that refuses to pass the end of
 * the bytes; write_owed lays out the same fields in the same order, so a change to one of the two
 * needs the same change in the other. rewrite_owed_folder joins both to put a folder's records
 * into another version. Apart from this, one function lists which image bits the values of the old
 * layouts cover.
 */
#include "owed_files.h"

#include <QDir>
#include <QFile>

#include <cstring>

#include "dual_image.h"

namespace explorer {

namespace {

// A cursor over the record. A read that runs short returns false, and the caller then gives up the
// whole record, so no later field is read from a wrong position.
class In {
 public:
  explicit In(QByteArray b) : b_(std::move(b)) {}
  // Lowest byte first: 34 12 gives 0x1234. The step through std::uint8_t matters where char is
  // signed: without it a byte such as 0xFF would spread ones over all the higher bits.
  bool le(int n, quint64& v) {
    if (b_.size() - at_ < n) return false;
    v = 0;
    for (int k = 0; k < n; ++k) v |= quint64(std::uint8_t(b_[at_ + k])) << (8 * k);
    at_ += n;
    return true;
  }
  bool u8(int& v) {
    quint64 u = 0;
    if (!le(1, u)) return false;
    v = int(u);
    return true;
  }
  bool flag(bool& f) {
    int v = 0;
    if (!u8(v) || v > 1) return false;
    f = v == 1;
    return true;
  }
  // Signed, in 2 or 4 bytes: the narrow cast restores the sign, so FE FF read as 2 bytes gives -2,
  // not 65534.
  bool s(int bytes, int& v) {
    quint64 u = 0;
    if (!le(bytes, u)) return false;
    v = bytes == 2 ? int(qint16(quint16(u))) : int(qint32(quint32(u)));
    return true;
  }
  bool text(int n, QString& t) {
    if (b_.size() - at_ < n) return false;
    t = QString::fromUtf8(b_.mid(at_, n));
    at_ += n;
    return true;
  }
  bool done() const { return at_ == b_.size(); }

 private:
  const QByteArray b_;
  qsizetype at_ = 0;
};

// The four values versions 1 to 3 keep, by their number in the whole set of version 4: A pulse
// width, A sensitivity, V pulse width, V sensitivity.
constexpr int kFourValues[4] = {4, 6, 5, 7};

// The counterpart of In::le. Bytes of v above the n lowest are dropped, which is how a negative
// number widened to 64 bits comes out right: -2 in 2 bytes is FE FF.
void put(QByteArray& out, quint64 v, int n) {
  for (int k = 0; k < n; ++k) out.append(char((v >> (8 * k)) & 0xFF));
}

}  // namespace

std::optional<OwedFile> read_owed(const QByteArray& bytes) {
  if (!bytes.startsWith("OWED")) return std::nullopt;
  In in(bytes.mid(4));
  OwedFile f;
  int id = 0, serial = 0;
  quint64 serial_le = 0;
  // The conditions run from left to right, and each one reads on from the last, so their order is
  // the order of the fields in the file.
  if (!in.u8(f.version) || f.version < 1 || f.version > 5 || !in.flag(f.named) || !in.u8(id) || !in.le(2, serial_le) ||
      !in.flag(f.end))
    return std::nullopt;
  serial = int(serial_le);
  f.implant = {id, serial};
  if (f.version >= 4 && f.end) {
    int count = 0;
    // The highest index in kFourValues is 7, so at least eight values are needed for the lookup
    // after the loop.
    if (!in.u8(count) || count <= kFourValues[3]) return std::nullopt;
    for (int k = 0; k < count; ++k) {
      OwedFile::Value v;
      quint64 bits = 0;
      int left = 0;
      if (!in.le(8, bits) || !in.u8(v.side) || !in.u8(left)) return std::nullopt;
      std::memcpy(&v.before, &bits, sizeof bits);
      for (int j = 0; j < left; ++j) {
        double d = 0;
        if (!in.le(8, bits)) return std::nullopt;
        std::memcpy(&d, &bits, sizeof bits);
        v.left.push_back(d);
      }
      f.values.push_back(v);
    }
    // Fills the four old fields from the longer list, so that a newer record can also be written
    // in an old layout: before[1] comes from values[6].
    for (int k = 0; k < 4; ++k) f.before[std::size_t(k)] = int(f.values[std::size_t(kFourValues[k])].before);
  }
  const int width = f.version >= 3 ? 4 : 2;
  // Unlike the list of version 4, these four stand in the record even when no end is owed.
  if (f.version <= 3)
    for (int& v : f.before)
      if (!in.s(width, v)) return std::nullopt;
  if (f.version == 3)
    for (auto& [low, high] : f.left)
      if (!in.s(4, low) || !in.s(4, high)) return std::nullopt;
  if (f.version >= 2 && !in.flag(f.pacing)) return std::nullopt;
  quint64 count = 0;
  if (!in.le(2, count)) return std::nullopt;
  for (quint64 k = 0; k < count; ++k) {
    OwedUrgent u;
    quint64 at = 0, length = 0;
    if (!in.flag(u.error) || (f.version >= 4 && !in.u8(u.what)) || !in.u8(u.kind) || !in.le(8, at) || !in.flag(u.named) || !in.u8(u.named_id) ||
        !in.u8(u.named_hi) || !in.u8(u.named_lo) || !in.le(2, length) || !in.text(int(length), u.text))
      return std::nullopt;
    u.at = qint64(at);
    f.urgent.push_back(u);
  }
  if (f.version >= 5) {
    quint64 changes = 0;
    // A version 5 record without a single change is refused.
    if (!in.le(2, changes) || changes == 0) return std::nullopt;
    for (quint64 k = 0; k < changes; ++k) {
      int kind = 0;
      quint64 at = 0;
      if (!in.u8(kind) || !in.le(8, at)) return std::nullopt;
      f.changes.emplace_back(kind, qint64(at));
    }
  }
  // Bytes left over mean the layout was not the one assumed, so the record is refused whole.
  if (!in.done()) return std::nullopt;
  return f;
}

QByteArray write_owed(const OwedFile& f) {
  QByteArray out("OWED");
  put(out, quint64(f.version), 1);
  put(out, f.named ? 1 : 0, 1);
  put(out, quint64(f.implant.first), 1);
  put(out, quint64(f.implant.second), 2);
  put(out, f.end ? 1 : 0, 1);
  if (f.version >= 4 && f.end) {
    put(out, quint64(f.values.size()), 1);
    for (const OwedFile::Value& v : f.values) {
      quint64 bits = 0;
      std::memcpy(&bits, &v.before, sizeof bits);
      put(out, bits, 8);
      put(out, quint64(v.side & 0xFF), 1);
      put(out, quint64(v.left.size()), 1);
      for (double d : v.left) {
        std::memcpy(&bits, &d, sizeof bits);
        put(out, bits, 8);
      }
    }
  }
  const int width = f.version >= 3 ? 4 : 2;
  if (f.version <= 3)
    for (int v : f.before) put(out, quint64(qint64(v)), width);
  if (f.version == 3)
    for (const auto& [low, high] : f.left) {
      put(out, quint64(qint64(low)), 4);
      put(out, quint64(qint64(high)), 4);
    }
  if (f.version >= 2) put(out, f.pacing ? 1 : 0, 1);
  put(out, quint64(f.urgent.size()), 2);
  for (const OwedUrgent& u : f.urgent) {
    put(out, u.error ? 1 : 0, 1);
    if (f.version >= 4) put(out, quint64(u.what), 1);
    put(out, quint64(u.kind), 1);
    put(out, quint64(u.at), 8);
    put(out, u.named ? 1 : 0, 1);
    put(out, quint64(u.named_id), 1);
    put(out, quint64(u.named_hi), 1);
    put(out, quint64(u.named_lo), 1);
    const QByteArray text = u.text.toUtf8();
    // The length counts UTF-8 bytes, not characters, as In::text expects.
    put(out, quint64(text.size()), 2);
    out += text;
  }
  if (f.version >= 5) {
    put(out, quint64(f.changes.size()), 2);
    for (const auto& [kind, at] : f.changes) {
      put(out, quint64(kind), 1);
      put(out, quint64(at), 8);
    }
  }
  return out;
}

// Pairs of image element and bit mask, the form only_carried_is_the_tests takes; there {23, 0xE0}
// keeps bits 5 to 7 of byte 4, as elements count from 19. An unlisted family gives nullopt, not an
// empty list.
std::optional<std::vector<std::pair<int, int>>> bits_of_old_layout_values(int family) {
  if (is_dual_image_family(family)) {
    std::vector<std::pair<int, int>> out;
    for (const DualValue& v : dual_values(family))
      if (v.control.endsWith(QStringLiteral("pulse_width_button")) || v.control.endsWith(QStringLiteral("sensitivity_button")))
        out.insert(out.end(), v.bits.begin(), v.bits.end());
    return out;
  }
  // The single-chamber images: the pulse width in element 20 (bit 7 the rate drop's switch on
  // some of family 9, kept with it), the sensitivity in element 23's top bits; on the
  // rate-responsive single-chamber families the whole of element 24.
  switch (family) {
    case 1: case 2: case 3: case 4: case 9: case 11:
      return std::vector<std::pair<int, int>>{{20, 0xFF}, {23, 0xE0}};
    case 13: case 25: case 27: case 29: case 30:
      return std::vector<std::pair<int, int>>{{20, 0xFF}, {24, 0xFF}};
    default:
      return std::nullopt;
  }
}

// Sorted by file name; files that cannot be opened or that read_owed refuses are left out.
std::vector<std::pair<QString, OwedFile>> read_owed_folder(const QString& folder) {
  std::vector<std::pair<QString, OwedFile>> out;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.owe")}, QDir::Files, QDir::Name)) {
    QFile f(folder + "/" + name);
    if (!f.open(QIODevice::ReadOnly)) continue;
    if (std::optional<OwedFile> r = read_owed(f.readAll())) out.emplace_back(name, *r);
  }
  return out;
}

QStringList rewrite_owed_folder(const QString& folder, int version) {
  QStringList done;
  for (auto [name, record] : read_owed_folder(folder)) {
    // An earlier build kept no pacing: a record that owes pacing was written by this one.
    if (version < 2 && record.pacing) continue;
    // The version alone picks the layout: written as 2, the record loses its value list and its
    // changes.
    record.version = version;
    QFile f(folder + "/" + name);
    // Truncate matters when the new layout is shorter: an old tail would make read_owed refuse the
    // file.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(write_owed(record)) >= 0) done << name;
  }
  return done;
}

}  // namespace explorer
