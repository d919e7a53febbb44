#include "logs/implant_file.h"

#include "common/diagnostics.h"
#include "logs/log_paths.h"

bool ImplantFile::fail(const QString& what) {
  error_ = what + QStringLiteral(": ") + file_.fileName() + QStringLiteral(" (") +
           file_.errorString() + QLatin1Char(')');
  qCWarning(lcFiles).noquote() << error_;
  return false;
}

bool ImplantFile::OPEN_log_file(ProgramState& st, const QString& ext, int rec_len,
                                bool keep_path) {
  if (!keep_path) {
    if (const auto name = implant_log_name(st.model_code, st.serial_no)) {
      st.log_base_path = name->base_path;
      st.log_name = name->name;
    }
  }
  close();
  error_.clear();
  rec_len_ = rec_len > 0 ? rec_len : 1;
  st.log_path = st.log_base_path + ext;
  file_.setFileName(st.log_path);
  if (st.log_base_path.isEmpty()) {
    error_ = QStringLiteral("No implant file is named yet");
    return false;
  }
  const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (!file_.open(QIODevice::ReadWrite, owner)) return fail(QStringLiteral("Cannot open"));
  // A file that was there before keeps its mode on open: owner-only, as a new one is made.
  if (!file_.setPermissions(owner))
    qCWarning(lcFiles) << "cannot restrict the mode of" << st.log_path;
  qCDebug(lcFiles) << "opened" << st.log_path << "records of" << rec_len_ << "bytes," << file_.size() << "bytes long";
  return true;
}

void ImplantFile::close() {
  if (file_.isOpen()) file_.close();
}

qint64 ImplantFile::length() const { return file_.isOpen() ? file_.size() : 0; }

qint64 ImplantFile::complete_records() const { return length() / rec_len_; }

QByteArray ImplantFile::read_record(qint64 n) {
  if (!file_.isOpen()) {
    error_ = QStringLiteral("No implant file is open");
    return {};
  }
  if (n < 1 || n * rec_len_ > length()) {
    error_ = QStringLiteral("Record %1 lies beyond the end of %2").arg(n).arg(file_.fileName());
    return {};
  }
  if (!file_.seek((n - 1) * rec_len_)) {
    fail(QStringLiteral("Cannot read"));
    return {};
  }
  QByteArray bytes = file_.read(rec_len_);
  if (bytes.size() != rec_len_) {
    fail(QStringLiteral("Cannot read"));
    return {};
  }
  return bytes;
}

bool ImplantFile::write_record(qint64 n, const QByteArray& bytes) {
  if (!file_.isOpen()) {
    error_ = QStringLiteral("No implant file is open");
    return false;
  }
  if (n < 1 || bytes.size() != rec_len_) {
    error_ = QStringLiteral("Record %1 of %2 bytes does not fit %3")
                 .arg(n)
                 .arg(bytes.size())
                 .arg(file_.fileName());
    return false;
  }
  const qint64 offset = (n - 1) * rec_len_;
  const qint64 size = length();
  if (size < offset) {
    if (!file_.seek(size)) return fail(QStringLiteral("Cannot write"));
    const QByteArray gap(offset - size, '\0');
    if (file_.write(gap) != gap.size()) return fail(QStringLiteral("Cannot write"));
  }
  if (!file_.seek(offset)) return fail(QStringLiteral("Cannot write"));
  if (file_.write(bytes) != bytes.size()) return fail(QStringLiteral("Cannot write"));
  if (!file_.flush()) return fail(QStringLiteral("Cannot write"));
  qCDebug(lcFiles) << "record" << n << "written to" << file_.fileName();
  return true;
}
