#include "common/owed_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <cstdint>
#include <map>
#include <unistd.h>

#include "common/diagnostics.h"
#include "common/families.h"

namespace {

constexpr char kMagic[] = "OWED";
// Version 2 added temporary pacing; files of version 1 are read as owing none. Version 3 keeps
// the values before the test whole (4 bytes) and adds what the test may have left in each; an End
// of an older file gives back every value that differs from the one before the test.
constexpr int kVersion = 3;
constexpr int kVersionWithPacing = 2;
constexpr int kVersionWithoutPacing = 1;
// What an older file's End may have left: anything but the value before the test.
constexpr ThresholdTestValues kAnyTestValue{INT32_MIN, INT32_MAX};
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
  w.u8(kVersion);
  w.u8(r.implant ? 1 : 0);
  w.u8(r.implant ? r.implant->model_id : 0);
  w.u16(r.implant ? r.implant->serial_no : 0);
  w.u8(r.end ? 1 : 0);
  const OwedThresholdEnd end = r.end.value_or(OwedThresholdEnd{});
  for (int v : {end.pw_a, end.sens_a, end.pw_v, end.sens_v}) w.i32(v);
  for (const ThresholdTestValues& left : end.left) {
    w.i32(left.low);
    w.i32(left.high);
  }
  w.u8(r.temp_pacing ? 1 : 0);
  w.u16(int(r.urgent.size()));
  for (const OwedUrgentEntry& e : r.urgent) {
    w.u8(e.is_err ? 1 : 0);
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
  return w.take();
}

std::optional<OwedRecord> decode_owed_record(const QByteArray& bytes) {
  Reader r(bytes);
  QByteArray magic;
  int version = 0;
  if (!r.bytes(4, magic) || magic != QByteArray(kMagic, 4) || !r.u8(version) ||
      version < kVersionWithoutPacing || version > kVersion)
    return std::nullopt;
  OwedRecord out;
  bool named = false, owes_end = false;
  int id = 0, serial = 0;
  if (!flag(r, named) || !r.u8(id) || !r.u16(serial)) return std::nullopt;
  if (named) out.implant = OwedImplant{id, serial};
  OwedThresholdEnd end;
  if (!flag(r, owes_end)) return std::nullopt;
  if (version >= kVersion) {
    for (int* v : {&end.pw_a, &end.sens_a, &end.pw_v, &end.sens_v})
      if (!r.i32(*v)) return std::nullopt;
    for (ThresholdTestValues& left : end.left)
      if (!r.i32(left.low) || !r.i32(left.high)) return std::nullopt;
  } else {
    for (int* v : {&end.pw_a, &end.sens_a, &end.pw_v, &end.sens_v})
      if (!r.s16(*v)) return std::nullopt;
    end.left.fill(kAnyTestValue);
  }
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
    int kind = 0, n_id = 0, hi = 0, lo = 0, length = 0;
    qint64 at = 0;
    QByteArray text;
    if (!flag(r, e.is_err) || !r.u8(kind) || !r.i64(at) || !flag(r, has_named) || !r.u8(n_id) ||
        !r.u8(hi) || !r.u8(lo) || !r.u16(length) || !r.bytes(length, text))
      return std::nullopt;
    e.plus_kind = kind;
    if (at != -1) e.at = QDateTime::fromMSecsSinceEpoch(at);
    if (has_named) e.named_when_sent = NamedImplant{n_id, hi, lo};
    e.text = QString::fromUtf8(text);
    out.urgent.push_back(std::move(e));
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
      !QFileInfo(folder).isDir())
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
  }
  return unread;
}

QString owed_at_close_text(const ProgramState& st) {
  const std::vector<OwedRecord> records = owed_records(st);
  if (records.empty()) return {};
  QStringList lines;
  for (const OwedRecord& r : records) {
    if (!r.implant) {
      lines << QStringLiteral("- %1 urgent programming entr%2 of a pacemaker not yet identified: "
                              "written by the next read that identifies it")
                   .arg(r.urgent.size())
                   .arg(r.urgent.size() == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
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
    lines << QStringLiteral("- serial number %1 (identification byte %2): %3")
                 .arg(r.implant->serial_no)
                 .arg(r.implant->model_id)
                 .arg(owed.join(QStringLiteral("; and ")));
  }
  return QStringLiteral("Still owed, kept on disk until settled:\n") + lines.join(QLatin1Char('\n'));
}
