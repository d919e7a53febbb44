/*
 * Keeps one recording's file open from start() to end() and decides where each record lands. An
 * open descriptor is the sign that records are being saved: append() and rewrite() do nothing
 * without it, and fail() gives it up while leaving the recording running with its reason.
 */
#include "ecg/recording_sink.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "ecg/ecg_records.h"

// The recording counts as running before anything can fail, so a refused or unopened file still
// has a path and a failure to report.
std::optional<int> RecordingSink::start(const QString& path, const QString& refusal) {
  end();
  running_ = true;
  path_ = path;
  if (!refusal.isEmpty()) {
    fail(refusal);
    return std::nullopt;
  }
  // Where the file may lie is the caller's refusal to give; here only what the file is.
  created_ = !QFileInfo::exists(path);
  file_access::Opened o = file_access::open_write(path, true, false);
  if (!o.fd.valid()) {
    fail(o.error.isEmpty() ? file_access::failure(path, QStringLiteral("cannot be opened"))
                           : o.error);
    return std::nullopt;
  }
  const qint64 size = file_access::size_of(o.fd.get());
  if (size < 0) {
    fail(file_access::failure(path, file_access::errno_text(errno)));
    return std::nullopt;
  }
  fd_ = std::move(o.fd);
  return recording_start_number(whole_records(size, len_));
}

// The caller must go on with the returned number, which can differ from n. With 45-byte records
// and a file of 100 bytes, end is 3: n = 2 becomes 4, written at byte 135, while n = 5 stays and
// leaves a gap.
std::optional<long long> RecordingSink::append(long long n,
                                               std::span<const std::uint8_t> bytes) {
  if (!fd_.valid() || n < 1 || bytes.size() != std::size_t(len_)) return std::nullopt;
  const qint64 size = file_access::size_of(fd_.get());
  const long long end = (size + len_ - 1) / len_;  // a partial record counts whole
  if (n <= end) n = end + 1;
  const QByteArray b(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QString error;
  if (!file_access::write_at(fd_.get(), (n - 1) * len_, b, path_, &error)) {
    fail(error);
    return std::nullopt;
  }
  return n;
}

// There is no check against the file's end here, so n should be a number append() returned.
bool RecordingSink::rewrite(long long n, std::span<const std::uint8_t> bytes) {
  if (!fd_.valid() || n < 1 || bytes.size() != std::size_t(len_)) return false;
  const QByteArray b(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QString error;
  if (!file_access::write_at(fd_.get(), (n - 1) * len_, b, path_, &error)) {
    fail(error);
    return false;
  }
  return true;
}

void RecordingSink::release() {
  // A recording that wrote nothing leaves no empty file behind.
  if (created_ && fd_.valid() && file_access::size_of(fd_.get()) == 0) QFile::remove(path_);
  created_ = false;
  fd_.reset();
}

// release() goes first because it needs the path to remove an empty file.
void RecordingSink::end() {
  release();
  running_ = false;
  path_.clear();
  failure_.clear();
  told_ = false;
}

QString RecordingSink::take_untold_failure() {
  if (failure_.isEmpty() || told_) return {};
  told_ = true;
  return failure_;
}

// The path and the running state are kept, so later appends return nullopt until end() or a new
// start().
void RecordingSink::fail(const QString& why) {
  // Nothing more of this recording is written: the lock goes with the file.
  release();
  failure_ = why.isEmpty() ? file_access::failure(path_, QStringLiteral("cannot be written")) : why;
}
