#include "common/owed_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <unistd.h>

#include "common/diagnostics.h"
#include "common/families.h"
#include "common/owed_fields.h"

namespace {

constexpr char kMagic[] = "OWED";
// Version 2 added temporary pacing; files of version 1 are read as owing none. Version 3 kept the
// four values a test of 5..8 and 10 lowers whole (4 bytes) with what the test may have left in
// each. Version 4 keeps the implant's whole set before the test and, per value, what the test may
// have left in it, and whether an urgent entry is a set no reply confirmed the taker of.
constexpr int kVersion = 4;
// Version 5 adds the changes sent whose answer has not come back; written only by a record that
// owes one.
constexpr int kVersionWithChanges = 5;
constexpr int kVersionWithLeftValues = 3;
constexpr int kVersionWithPacing = 2;
constexpr int kVersionWithoutPacing = 1;
// The four values the records before version 4 kept, in their order, with the side of the value
// before the test a test value lies on where nothing else is known: a test lowers the pulse width
// and makes the sensing less sensitive (a higher setting).
struct OldChannel {
  const char* field;
  int side;
};
constexpr OldChannel kOldChannels[] = {{"pw_a_idx", -1}, {"sens_a_idx", 1}, {"pw_v_idx", -1}, {"sens_v_idx", 1}};
// A range of version 3 this wide (a record of version 1 or 2 written again) knew nothing of what
// the test left.
constexpr qint64 kWidestKnownRange = 64;
const QString kExt = QStringLiteral(".owe");
const QString kUnidentified = QStringLiteral("unidentified");

QString& folder_path() {
  static QString path;
  return path;
}

// The files of the folder this program has read or written: only these are removed once their
// implant owes nothing. A file it could not read stays for whoever can.
QStringList& known_files() {
  static QStringList names;
  return names;
}

// The first failure of the write going on: the file and why.
QString& last_failure() {
  static QString what;
  return what;
}
// Whether a failure has been told since the folder was last written whole.
bool& failure_told() {
  static bool told = false;
  return told;
}
std::function<void(const QString&)>& failure_handler() {
  static std::function<void(const QString&)> handler;
  return handler;
}
void note_failure(const QString& path, const QString& why) {
  qCWarning(lcFiles).noquote() << "cannot write" << path << ":" << why;
  if (last_failure().isEmpty()) last_failure() = path + QStringLiteral(": ") + why;
}

class Writer {
 public:
  void u8(int v) { out_.append(char(v & 0xFF)); }
  void u16(int v) {
    u8(v);
    u8(v >> 8);
  }
  void i32(int v) {
    for (int k = 0; k < 4; ++k) u8(int((quint32(v) >> (8 * k)) & 0xFF));
  }
  void i64(qint64 v) {
    for (int k = 0; k < 8; ++k) u8(int((quint64(v) >> (8 * k)) & 0xFF));
  }
  void f64(double v) {
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof v);
    i64(qint64(bits));
  }
  void bytes(const QByteArray& b) { out_.append(b); }
  QByteArray take() { return std::move(out_); }

 private:
  QByteArray out_;
};

class Reader {
 public:
  explicit Reader(const QByteArray& in) : in_(in) {}
  bool u8(int& v) {
    if (at_ >= in_.size()) return false;
    v = static_cast<unsigned char>(in_[at_++]);
    return true;
  }
  bool u16(int& v) {
    int lo = 0, hi = 0;
    if (!u8(lo) || !u8(hi)) return false;
    v = lo | (hi << 8);
    return true;
  }
  bool s16(int& v) {
    if (!u16(v)) return false;
    if (v >= 0x8000) v -= 0x10000;
    return true;
  }
  bool i32(int& v) {
    quint64 u = 0;
    if (!little_endian(4, u)) return false;
    v = qint32(quint32(u));
    return true;
  }
  bool i64(qint64& v) {
    quint64 u = 0;
    if (!little_endian(8, u)) return false;
    v = qint64(u);
    return true;
  }
  bool f64(double& v) {
    quint64 u = 0;
    if (!little_endian(8, u)) return false;
    std::memcpy(&v, &u, sizeof v);
    return true;
  }
  bool bytes(qsizetype n, QByteArray& out) {
    if (n < 0 || in_.size() - at_ < n) return false;
    out = in_.mid(at_, n);
    at_ += n;
    return true;
  }
  bool at_end() const { return at_ == in_.size(); }

 private:
  bool little_endian(int n, quint64& u) {
    u = 0;
    for (int k = 0; k < n; ++k) {
      int b = 0;
      if (!u8(b)) return false;
      u |= quint64(b) << (8 * k);
    }
    return true;
  }
  const QByteArray& in_;
  qsizetype at_ = 0;
};

bool flag(Reader& r, bool& out) {
  int v = 0;
  if (!r.u8(v) || v > 1) return false;
  out = v == 1;
  return true;
}

bool write_file(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) {
    note_failure(path, f.errorString());
    return false;
  }
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const bool written = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
  if (!written) {
    note_failure(path, f.errorString());
    f.cancelWriting();
    return false;
  }
  if (!f.commit()) {
    note_failure(path, f.errorString());
    return false;
  }
  return true;
}

bool make_folder(const QString& path) {
  if (!QDir().mkpath(path)) {
    note_failure(path, QStringLiteral("the folder cannot be made"));
    return false;
  }
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return true;
}

// Writes the files of what `st` owes into `folder` (made), removing the files owed no more.
bool save_owed_files(const ProgramState& st, const QString& folder);

}  // namespace

QByteArray encode_owed_record(const OwedRecord& r) {
  Writer w;
  w.bytes(QByteArray(kMagic, 4));
  w.u8(r.changes.empty() ? kVersion : kVersionWithChanges);
  w.u8(r.implant ? 1 : 0);
  w.u8(r.implant ? r.implant->model_id : 0);
  w.u16(r.implant ? r.implant->serial_no : 0);
  w.u8(r.end ? 1 : 0);
  if (r.end) {
    w.u8(kParamFieldCount);
    for (int f = 0; f < kParamFieldCount; ++f) {
      const ThresholdTestValues& left = r.end->left[std::size_t(f)];
      w.f64(param_field(r.end->before, f));
      w.u8(left.side < 0 ? 0xFF : left.side > 0 ? 1 : 0);
      w.u8(int(left.values.size()));
      for (double v : left.values) w.f64(v);
    }
  }
  w.u8(r.temp_pacing ? 1 : 0);
  w.u16(int(r.urgent.size()));
  for (const OwedUrgentEntry& e : r.urgent) {
    w.u8(e.is_err ? 1 : 0);
    w.u8((e.unconfirmed_set ? 1 : 0) | (e.threshold_step ? 2 : 0));
    w.u8(e.plus_kind);
    w.i64(e.at.isValid() ? e.at.toMSecsSinceEpoch() : -1);
    w.u8(e.named_when_sent ? 1 : 0);
    const NamedImplant named = e.named_when_sent.value_or(NamedImplant{});
    w.u8(named.model_id);
    w.u8(named.sn_hi);
    w.u8(named.sn_lo);
    const QByteArray text = e.text.toUtf8();
    w.u16(int(text.size()));
    w.bytes(text);
  }
  if (!r.changes.empty()) {
    w.u16(int(r.changes.size()));
    for (const OwedChange& c : r.changes) {
      w.u8(int(c.kind));
      w.i64(c.at.isValid() ? c.at.toMSecsSinceEpoch() : -1);
    }
  }
  return w.take();
}

namespace {

// The End of version 4: per value, the value before the test, the side byte and the values left.
bool read_end(Reader& r, OwedThresholdEnd& end) {
  int count = 0;
  if (!r.u8(count) || count != kParamFieldCount) return false;
  for (int f = 0; f < kParamFieldCount; ++f) {
    ThresholdTestValues& left = end.left[std::size_t(f)];
    double before = 0;
    int side = 0, n = 0;
    if (!r.f64(before) || !r.u8(side) || !r.u8(n)) return false;
    if (side != 0 && side != 1 && side != 0xFF) return false;
    set_param_field(end.before, f, before);
    left.side = side == 0xFF ? -1 : side;
    for (int k = 0; k < n; ++k) {
      double v = 0;
      if (!r.f64(v)) return false;
      left.add(v);
    }
  }
  return true;
}

// The End of versions 1 to 3: the four values before the test (2 bytes each before version 3), and
// from version 3 the range of what the test may have left in each.
bool read_old_end(Reader& r, int version, OwedThresholdEnd& end) {
  int before[4] = {};
  for (int& v : before)
    if (version >= kVersionWithLeftValues ? !r.i32(v) : !r.s16(v)) return false;
  for (std::size_t k = 0; k < 4; ++k) {
    const int f = param_field_index(kOldChannels[k].field);
    set_param_field(end.before, f, before[k]);
    ThresholdTestValues& left = end.left[std::size_t(f)];
    if (version < kVersionWithLeftValues) {
      left.side = kOldChannels[k].side;
      continue;
    }
    int low = 0, high = 0;
    if (!r.i32(low) || !r.i32(high)) return false;
    if (low > high) continue;
    if (qint64(high) - qint64(low) > kWidestKnownRange) {
      left.side = kOldChannels[k].side;
      continue;
    }
    for (int v = low; v <= high; ++v)
      if (v != before[k]) left.add(v);
  }
  return true;
}

}  // namespace

std::optional<OwedRecord> decode_owed_record(const QByteArray& bytes) {
  Reader r(bytes);
  QByteArray magic;
  int version = 0;
  if (!r.bytes(4, magic) || magic != QByteArray(kMagic, 4) || !r.u8(version) ||
      version < kVersionWithoutPacing || version > kVersionWithChanges)
    return std::nullopt;
  OwedRecord out;
  bool named = false, owes_end = false;
  int id = 0, serial = 0;
  if (!flag(r, named) || !r.u8(id) || !r.u16(serial)) return std::nullopt;
  if (named) out.implant = OwedImplant{id, serial};
  OwedThresholdEnd end;
  if (!flag(r, owes_end)) return std::nullopt;
  // Before version 4 the End's values were there whether one was owed or not.
  if (version < kVersion ? !read_old_end(r, version, end) : owes_end && !read_end(r, end))
    return std::nullopt;
  // An End is owed to an implant, never to nobody.
  if (owes_end && !named) return std::nullopt;
  if (owes_end) {
    end.model_id = id;
    end.serial_no = serial;
    out.end = end;
  }
  if (version >= kVersionWithPacing && !flag(r, out.temp_pacing)) return std::nullopt;
  // Pacing runs on an implant, never on nobody.
  if (out.temp_pacing && !named) return std::nullopt;
  int count = 0;
  if (!r.u16(count)) return std::nullopt;
  for (int k = 0; k < count; ++k) {
    OwedUrgentEntry e;
    bool has_named = false;
    int kind = 0, n_id = 0, hi = 0, lo = 0, length = 0, what = 0;
    qint64 at = 0;
    QByteArray text;
    if (!flag(r, e.is_err) || (version >= kVersion && (!r.u8(what) || what > 3)) || !r.u8(kind) ||
        !r.i64(at) || !flag(r, has_named) || !r.u8(n_id) || !r.u8(hi) || !r.u8(lo) ||
        !r.u16(length) || !r.bytes(length, text))
      return std::nullopt;
    // The layouts before version 4 do not say what an entry is: it waited for the next read
    // because no reply had named the implant that took it, and a read after a restart is no
    // evidence of that. So it is a set of unconfirmed taker, asked about, never filed by a read.
    e.unconfirmed_set = version < kVersion || (what & 1) != 0;
    e.threshold_step = (what & 2) != 0;
    e.plus_kind = kind;
    if (at != -1) e.at = QDateTime::fromMSecsSinceEpoch(at);
    if (has_named) e.named_when_sent = NamedImplant{n_id, hi, lo};
    e.text = QString::fromUtf8(text);
    out.urgent.push_back(std::move(e));
  }
  if (version >= kVersionWithChanges) {
    int changes = 0;
    // A record of this version owes a change (else it is written in version 4), and a change is
    // sent to an implant, never to nobody.
    if (!r.u16(changes) || changes == 0 || !named) return std::nullopt;
    for (int k = 0; k < changes; ++k) {
      int kind = 0;
      qint64 at = 0;
      if (!r.u8(kind) || !r.i64(at)) return std::nullopt;
      if (kind != int(OwedChange::Kind::statistics_reset) && kind != int(OwedChange::Kind::pacemaker_reset))
        return std::nullopt;
      OwedChange c;
      c.model_id = id;
      c.serial_no = serial;
      c.kind = OwedChange::Kind(kind);
      if (at != -1) c.at = QDateTime::fromMSecsSinceEpoch(at);
      out.changes.push_back(c);
    }
  }
  if (!r.at_end() || out.owes_nothing()) return std::nullopt;
  return out;
}

QString owed_file_name(const OwedRecord& r) {
  if (!r.implant) return kUnidentified + kExt;
  return QStringLiteral("%1-%2").arg(r.implant->model_id).arg(r.implant->serial_no) + kExt;
}

std::vector<OwedRecord> owed_records(const ProgramState& st) {
  std::map<std::pair<int, int>, OwedRecord> by_implant;
  for (const OwedThresholdEnd& o : st.thr_ends_owed) {
    OwedRecord& r = by_implant[{o.model_id, o.serial_no}];
    r.implant = OwedImplant{o.model_id, o.serial_no};
    r.end = o;
  }
  for (const OwedTempPacing& p : st.temp_pacing_owed) {
    OwedRecord& r = by_implant[{p.model_id, p.serial_no}];
    r.implant = OwedImplant{p.model_id, p.serial_no};
    r.temp_pacing = true;
  }
  for (const OwedChange& c : st.changes_owed) {
    OwedRecord& r = by_implant[{c.model_id, c.serial_no}];
    r.implant = OwedImplant{c.model_id, c.serial_no};
    r.changes.push_back(c);
  }
  std::vector<OwedRecord> out;
  for (auto& [key, r] : by_implant) out.push_back(std::move(r));
  if (!st.owed_urgent_entries.empty()) {
    OwedRecord nobody;
    nobody.urgent = st.owed_urgent_entries;
    out.push_back(std::move(nobody));
  }
  return out;
}

QString data_owed_folder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Owed");
}

void set_owed_folder(const QString& folder) {
  folder_path() = folder;
  known_files().clear();
  failure_told() = false;
}

QString owed_folder() { return folder_path(); }

bool save_owed(const ProgramState& st) {
  const QString folder = owed_folder();
  if (folder.isEmpty()) return true;
  // Nothing owed and no folder: nothing to keep, nothing to make.
  if (st.thr_ends_owed.empty() && st.temp_pacing_owed.empty() && st.owed_urgent_entries.empty() &&
      st.changes_owed.empty() && !QFileInfo(folder).isDir())
    return true;
  last_failure().clear();
  const bool ok = make_folder(folder) && save_owed_files(st, folder);
  if (ok) {
    failure_told() = false;
  } else if (!failure_told() && failure_handler()) {
    failure_told() = true;
    failure_handler()(owed_write_failure_text(last_failure()));
  }
  return ok;
}

void set_owed_write_failure_handler(std::function<void(const QString&)> handler) {
  failure_handler() = std::move(handler);
  failure_told() = false;
}

QString owed_write_failure_text(const QString& what) {
  return QStringLiteral("What is owed to a pacemaker (the end of a threshold test, an urgent "
                        "programming entry) could not be kept on disk:\n%1\nIt is kept while the "
                        "program runs; read the pacemaker again before the program is closed.")
      .arg(what);
}

namespace {

bool save_owed_files(const ProgramState& st, const QString& folder) {
  bool ok = true;
  QStringList kept;
  for (const OwedRecord& r : owed_records(st)) {
    const QString name = owed_file_name(r);
    kept << name;
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray bytes = encode_owed_record(r);
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) {
      if (!known_files().contains(name)) known_files() << name;
      continue;
    }
    current.close();
    if (write_file(path, bytes)) {
      if (!known_files().contains(name)) known_files() << name;
    } else {
      ok = false;
    }
  }
  const QStringList known = known_files();
  for (const QString& name : known) {
    if (kept.contains(name)) continue;
    const QString path = folder + QLatin1Char('/') + name;
    if (QFile gone(path); gone.exists() && !gone.remove()) {
      note_failure(path, gone.errorString());
      ok = false;
      continue;
    }
    known_files().removeAll(name);
  }
  return ok;
}

}  // namespace

QStringList load_owed(ProgramState& st) {
  QStringList unread;
  const QString folder = owed_folder();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return unread;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*") + kExt}, QDir::Files, QDir::Name)) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    std::optional<OwedRecord> r;
    if (f.open(QIODevice::ReadOnly)) r = decode_owed_record(f.readAll());
    if (!r || owed_file_name(*r) != name) {
      qCWarning(lcFiles).noquote() << "cannot read what is owed from" << path;
      unread << path;
      continue;
    }
    if (!known_files().contains(name)) known_files() << name;
    if (r->end) {
      const bool known = std::any_of(st.thr_ends_owed.begin(), st.thr_ends_owed.end(), [&](const OwedThresholdEnd& o) {
        return o.model_id == r->end->model_id && o.serial_no == r->end->serial_no;
      });
      if (!known) st.thr_ends_owed.push_back(*r->end);
    }
    if (r->temp_pacing) {
      const OwedTempPacing p{r->implant->model_id, r->implant->serial_no};
      if (std::find(st.temp_pacing_owed.begin(), st.temp_pacing_owed.end(), p) == st.temp_pacing_owed.end())
        st.temp_pacing_owed.push_back(p);
    }
    for (OwedUrgentEntry& e : r->urgent) st.owed_urgent_entries.push_back(std::move(e));
    for (const OwedChange& c : r->changes) st.changes_owed.push_back(c);
  }
  return unread;
}

QString owed_at_close_text(const ProgramState& st) {
  const std::vector<OwedRecord> records = owed_records(st);
  if (records.empty()) return {};
  QStringList lines;
  for (const OwedRecord& r : records) {
    if (!r.implant) {
      const auto sets = std::count_if(r.urgent.begin(), r.urgent.end(),
                                      [](const OwedUrgentEntry& e) { return e.unconfirmed_set; });
      const auto others = qsizetype(r.urgent.size()) - sets;
      if (sets > 0)
        lines << QStringLiteral("- %1 set%2 that a pacemaker under the wand may hold, no read having "
                                "confirmed which one: filed when a read confirms the pacemaker that "
                                "took %3")
                     .arg(sets)
                     .arg(sets == 1 ? QString() : QStringLiteral("s"))
                     .arg(sets == 1 ? QStringLiteral("it") : QStringLiteral("them"));
      if (others > 0)
        lines << QStringLiteral("- %1 urgent programming entr%2 of a pacemaker not yet identified: "
                                "written by the next read that identifies it")
                     .arg(others)
                     .arg(others == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
      continue;
    }
    QStringList owed;
    // Only a test whose steps program the implant ends with values a read or a programming can
    // show gone; the interface's own test ends with its end alone.
    if (r.end)
      owed << (is_dual_family(family_of_id(r.implant->model_id, r.implant->serial_no))
                   ? QStringLiteral("the end of its threshold test, settled when it takes its End "
                                    "or a read or programming of it finds no test value")
                   : QStringLiteral("the end of its threshold test, settled when it takes its End"));
    if (r.temp_pacing)
      owed << QStringLiteral("the end of its temporary pacing, which may still run, settled when "
                             "it takes its end");
    if (!r.changes.empty())
      owed << QStringLiteral("the answer to a reset sent to it, filed as of unknown outcome at the "
                             "next start if it does not come");
    lines << QStringLiteral("- serial number %1 (identification byte %2): %3")
                 .arg(r.implant->serial_no)
                 .arg(r.implant->model_id)
                 .arg(owed.join(QStringLiteral("; and ")));
  }
  return QStringLiteral("Still owed, kept on disk until settled:\n") + lines.join(QLatin1Char('\n'));
}

bool unconfirmed_sets_owed(const ProgramState& st) {
  return std::any_of(st.owed_urgent_entries.begin(), st.owed_urgent_entries.end(),
                     [](const OwedUrgentEntry& e) { return e.unconfirmed_set; });
}

QString unconfirmed_set_caption_mark() {
  return QStringLiteral(" - a set sent is not confirmed as any pacemaker's, read the pacemaker that took it");
}
