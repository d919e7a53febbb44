#include "logs/implant_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "common/diagnostics.h"
#include "logs/log_paths.h"
#include "models/identification.h"

namespace {

constexpr int kHeaderLen = 3;
// Files of their own beside the usual path, tried in turn.
constexpr int kOwnPathTries = 9;

// Anything at `path` that a reader would take: a file that is not empty, or a link or a folder in
// the way.
bool holds_anything(const QString& path) {
  struct stat sb {};
  if (::lstat(QFile::encodeName(path).constData(), &sb) != 0) return false;
  return !S_ISREG(sb.st_mode) || sb.st_size > 0;
}

}  // namespace

bool header_names_implant(int header_byte, int header_serial, const ImplantIdentity& who) {
  if (header_serial != who.serial_no) return false;
  if (header_byte == who.model_id) return true;
  // An older header may hold the family code in place of the identification byte. Another
  // identification byte is another model even where it names the same family (14 and 46 both
  // name family 9 between serials 8000 and 9999): that implant's history is not this one's.
  const Identification id = identify_from_log(header_byte, header_serial, false);
  return id.model_code != 0 && id.model_code == who.model_code;
}

bool header_names_implant(int header_byte, int header_serial, const ProgramState& st) {
  return header_names_implant(header_byte, header_serial, implant_identity(st));
}

bool read_header_at(const QString& path, int* header_byte, int* header_serial, bool* exists) {
  const file_access::Opened o = file_access::open_read(path);
  if (exists) *exists = !o.missing;
  if (!o.fd.valid()) return false;
  const QByteArray h = file_access::read_at(o.fd.get(), 0, kHeaderLen);
  if (h.size() != kHeaderLen) return false;
  if (header_byte) *header_byte = std::uint8_t(h[0]);
  if (header_serial) *header_serial = 256 * std::uint8_t(h[1]) + std::uint8_t(h[2]);
  return true;
}

QString ImplantFile::own_base_path(const ImplantIdentity& st, const QString& usual) {
  QString base = usual;
  // An implant whose read writes no entry: its files are named by serial number alone, and only
  // its command log's header says whose they are.
  const bool by_serial_alone = files_named_by_serial_alone(st.model_code);
  bool usual_names_nobody = false;
  for (int i = 0; i <= kOwnPathTries; ++i) {
    if (i == 1) base = usual + QLatin1Char('-') + QString::number(st.model_code);
    if (i > 1) base = usual + QLatin1Char('-') + QString::number(st.model_code) +
                      QLatin1Char('-') + QString::number(i);
    const QString log = base + QStringLiteral(".iex");
    struct stat sb {};
    const bool there = ::lstat(QFile::encodeName(log).constData(), &sb) == 0;
    bool mine = !there;
    if (there && S_ISREG(sb.st_mode)) {
      int byte = 0, serial = 0;
      // A file too short for a header names nobody: it holds no entry to lose.
      mine = !read_header_at(log, &byte, &serial, nullptr) ? sb.st_size < kHeaderLen
                                                          : header_names_implant(byte, serial, st);
    }
    // Records with no command log beside them to name their implant (kept by serial number alone)
    // name nobody: never taken for this one's, never written over.
    if (!there && by_serial_alone && (holds_anything(base + QStringLiteral(".imd")) ||
                                      holds_anything(base + QStringLiteral(".flp")))) {
      mine = false;
      if (i == 0) usual_names_nobody = true;
    }
    if (!mine) continue;
    if (i > 0 && !told_.contains(base)) {
      told_.insert(base);
      const QString text =
          usual_names_nobody
              ? QStringLiteral("The records %1.* name no pacemaker: they were kept under the serial "
                               "number alone. The files of this pacemaker (serial number %2) are "
                               "kept beside them, in %3.*")
                    .arg(usual)
                    .arg(st.serial_no)
                    .arg(base)
              : QStringLiteral("The command log %1 belongs to another pacemaker (or cannot be used). "
                               "The files of this pacemaker (serial number %2) are kept beside it, "
                               "in %3.*")
                    .arg(usual + QStringLiteral(".iex"))
                    .arg(st.serial_no)
                    .arg(base);
      qCInfo(lcFiles).noquote() << text;
      if (notice) notice(text);
    }
    return base;
  }
  return base;
}

QString ImplantFile::name_file(ProgramState& st, const QString& ext, bool keep_path,
                               FileUse use) {
  if (keep_path && use == FileUse::write && !st.log_base_path.isEmpty() &&
      !file_access::inside_log_tree(st.log_base_path + ext)) {
    qCInfo(lcFiles).noquote() << "the picked log" << st.log_base_path + ext
                              << "lies outside the log folder: the pacemaker's own files are written";
    keep_path = false;
    st.is_log_chosen = false;
  }
  if (!keep_path) {
    // An implant no family takes has files of its own too: its entries never go to the files
    // named for the implant before.
    st.log_base_path = own_files_of(implant_identity(st));
    st.log_name = log_name_of(st.log_base_path);
  }
  st.log_path = st.log_base_path + ext;
  return st.log_base_path.isEmpty() ? QString() : st.log_path;
}

QString ImplantFile::files_of(const ImplantIdentity& who, const ProgramState& st) {
  if (st.is_log_chosen && !st.log_base_path.isEmpty()) {
    const QString picked = st.log_base_path + QStringLiteral(".iex");
    int byte = 0, serial = 0;
    if (file_access::inside_log_tree(picked) && read_header_at(picked, &byte, &serial, nullptr) &&
        header_names_implant(byte, serial, who))
      return st.log_base_path;
  }
  return own_files_of(who);
}

QString ImplantFile::own_files_of(const ImplantIdentity& who) {
  const auto name = implant_log_name(who.model_code, who.serial_no);
  return own_base_path(who, name ? name->base_path : no_family_log_name(who.serial_no).base_path);
}

bool ImplantFile::open_log_file(ProgramState& st, const QString& ext, int rec_len, bool keep_path,
                                FileUse use) {
  name_file(st, ext, keep_path, use);
  if (st.log_base_path.isEmpty()) {
    close();
    error_ = QStringLiteral("No implant file is named yet");
    missing_ = false;
    rec_len_ = rec_len > 0 ? rec_len : 1;
    path_ = st.log_path;
    return false;
  }
  return open_path(st.log_path, rec_len, use);
}

bool ImplantFile::open_path(const QString& path, int rec_len, FileUse use) {
  close();
  error_.clear();
  missing_ = false;
  rec_len_ = rec_len > 0 ? rec_len : 1;
  path_ = path;
  file_access::Opened o = use == FileUse::write ? file_access::open_write(path_, true)
                                                : file_access::open_read(path_);
  if (!o.fd.valid()) {
    missing_ = o.missing;
    error_ = o.missing ? file_access::failure(path_, QStringLiteral("does not exist")) : o.error;
    if (!o.missing) qCWarning(lcFiles).noquote() << "cannot open" << error_;
    return false;
  }
  fd_ = std::move(o.fd);
  // A file of the log tree is the owner's alone, one made by hand included.
  if (use == FileUse::write && ::fchmod(fd_.get(), S_IRUSR | S_IWUSR) != 0)
    qCWarning(lcFiles) << "cannot restrict the mode of" << path_;
  qCDebug(lcFiles) << "opened" << path_ << "records of" << rec_len_ << "bytes," << length()
                   << "bytes long";
  return true;
}

void ImplantFile::close() { fd_.reset(); }

qint64 ImplantFile::length() const {
  if (!fd_.valid()) return 0;
  const qint64 n = file_access::size_of(fd_.get());
  return n < 0 ? 0 : n;
}

qint64 ImplantFile::complete_records() const { return length() / rec_len_; }

QByteArray ImplantFile::read_bytes(qint64 offset, qint64 len) {
  if (!fd_.valid()) {
    error_ = QStringLiteral("No implant file is open");
    return {};
  }
  QByteArray b = file_access::read_at(fd_.get(), offset, len);
  if (b.size() != len)
    error_ = QStringLiteral("Bytes %1 to %2 lie beyond the end of %3")
                 .arg(offset)
                 .arg(offset + len - 1)
                 .arg(path_);
  return b;
}

QByteArray ImplantFile::read_record(qint64 n) {
  if (!fd_.valid()) {
    error_ = QStringLiteral("No implant file is open");
    return {};
  }
  if (n < 1 || n * rec_len_ > length()) {
    error_ = QStringLiteral("Record %1 lies beyond the end of %2").arg(n).arg(path_);
    return {};
  }
  return read_bytes((n - 1) * rec_len_, rec_len_);
}

bool ImplantFile::write_record(qint64 n, const QByteArray& bytes) {
  if (!fd_.valid()) {
    error_ = QStringLiteral("No implant file is open");
    return false;
  }
  if (n < 1 || bytes.size() != rec_len_) {
    error_ = QStringLiteral("Record %1 of %2 bytes does not fit %3")
                 .arg(n)
                 .arg(bytes.size())
                 .arg(path_);
    return false;
  }
  if (!file_access::write_at(fd_.get(), (n - 1) * rec_len_, bytes, path_, &error_)) return false;
  qCDebug(lcFiles) << "record" << n << "written to" << path_;
  return true;
}
