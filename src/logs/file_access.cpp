/*
 * Opens, locks, sizes, reads and writes files through raw descriptors. Both openers return an
 * Opened whose descriptor is valid only when every check passed; otherwise it carries an error
 * text or the missing flag. The descriptor then goes to size_of, write_at and read_at, which take
 * explicit offsets and so share no file position. Closing it through Fd also ends the lock
 * open_write took.
 */
#include "logs/file_access.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "common/diagnostics.h"
#include "logs/log_paths.h"

namespace file_access {

namespace {

// How long another program may hold a file's lock before the file counts as in use: its
// writes take milliseconds.
constexpr int kLockTries = 50;
constexpr long kLockPauseNs = 4'000'000;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

}  // namespace

// By default SIGXFSZ ends the process. Once it is ignored, a write past the size limit fails with
// EFBIG, which write_at turns into an error text.
void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

QString errno_text(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

QString failure(const QString& path, const QString& reason) {
  return path + QStringLiteral(": ") + reason;
}

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Only the folder is resolved, so a file that does not exist yet can be judged too. A missing
// folder resolves to an empty path and counts as outside. The added slash keeps a sibling such as
// /a/logs2 from matching the root /a/logs.
bool inside_log_tree(const QString& path) {
  const QString root = QFileInfo(log_root()).canonicalFilePath();
  if (root.isEmpty()) return false;
  const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
  return !folder.isEmpty() && (folder == root || folder.startsWith(root + QLatin1Char('/')));
}

Opened open_read(const QString& path, bool any_place) {
  Opened o;
  if (path.isEmpty()) {
    o.error = QStringLiteral("No implant file is named yet");
    return o;
  }
  if (!any_place && !inside_log_tree(path)) {
    o.error = failure(path, QStringLiteral("lies outside the log folder"));
    return o;
  }
  const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT) {
      o.missing = true;
      return o;
    }
    o.error = failure(path, e == ELOOP ? QStringLiteral("is a symbolic link") : errno_text(e));
    return o;
  }
  // Owned from here on, so each later return either hands the descriptor over or closes it. The
  // type check uses the open descriptor, not the path, which could meanwhile name another file.
  o.fd = Fd(fd);
  struct stat sb {};
  if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    o.error = failure(path, S_ISDIR(sb.st_mode) ? QStringLiteral("is a folder")
                                                : QStringLiteral("is not a regular file"));
    o.fd.reset();
  }
  return o;
}

Opened open_write(const QString& path, bool create, bool log_tree_only) {
  Opened o;
  if (path.isEmpty()) {
    o.error = QStringLiteral("No implant file is named yet");
    return o;
  }
  if (log_tree_only && !inside_log_tree(path)) {
    o.error = failure(path, QFileInfo(QFileInfo(path).absolutePath()).isDir()
                                ? QStringLiteral("lies outside the log folder")
                                : QStringLiteral("its folder is missing"));
    return o;
  }
  int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  if (create) flags |= O_CREAT;
  const int fd = ::open(native(path).constData(), flags, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    const int e = errno;
    // With create set, ENOENT means that part of the path is absent, so it is reported as an error
    // instead.
    if (e == ENOENT && !create) {
      o.missing = true;
      return o;
    }
    o.error = failure(path, e == ELOOP ? QStringLiteral("is a symbolic link")
                            : e == EISDIR ? QStringLiteral("is a folder")
                                          : errno_text(e));
    return o;
  }
  o.fd = Fd(fd);
  struct stat sb {};
  if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    o.error = failure(path, QStringLiteral("is not a regular file"));
    o.fd.reset();
    return o;
  }
  // Blocking descriptors from here on (O_NONBLOCK only kept a FIFO from stalling the open).
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // An interrupted call counts as a try like a held lock. After 50 pauses of 4 ms, about 0.2 s,
  // the 51st failure gives up.
  for (int i = 0;; ++i) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      o.error = failure(path, errno_text(errno));
      o.fd.reset();
      return o;
    }
    if (i == kLockTries) {
      o.error = failure(path, QStringLiteral("is in use by another program"));
      o.fd.reset();
      return o;
    }
    const timespec pause{0, kLockPauseNs};
    ::nanosleep(&pause, nullptr);
  }
  return o;
}

qint64 size_of(int fd) {
  struct stat sb {};
  if (::fstat(fd, &sb) != 0) return -1;
  return qint64(sb.st_size);
}

bool write_at(int fd, qint64 offset, const QByteArray& bytes, const QString& path,
              QString* error) {
  const qint64 before = size_of(fd);
  if (before < 0) {
    if (error) *error = failure(path, errno_text(errno));
    return false;
  }
  QByteArray out = bytes;
  qint64 at = offset;
  // The gap is written as bytes, not left as a hole: a full disk then fails here, not later.
  if (before < offset) {
    // With 3 bytes in the file and 5 to write at offset 10, 7 zeros go in front and all 12 bytes
    // are written from offset 3.
    out.prepend(QByteArray(offset - before, '\0'));
    at = before;
  }
  qint64 done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pwrite(fd, out.constData() + done, std::size_t(out.size() - done),
                               off_t(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // errno is saved before the calls below can change it. A write of zero bytes sets no errno,
      // so it is reported as a full disk.
      const int e = n < 0 ? errno : ENOSPC;
      // What was added is taken back: no file grows by a part of a record.
      if (size_of(fd) > before && ::ftruncate(fd, off_t(before)) != 0)
        qCWarning(lcFiles) << "cannot cut back" << path;
      if (error)
        *error = failure(path, e == EFBIG ? QStringLiteral("the file size limit is reached")
                                          : errno_text(e));
      qCWarning(lcFiles).noquote() << "write failed:" << failure(path, errno_text(e));
      return false;
    }
    // pwrite may take only part of the bytes; the loop goes on with the rest.
    done += n;
  }
  return true;
}

QByteArray read_at(int fd, qint64 offset, qint64 len) {
  if (offset < 0 || len <= 0) return {};
  QByteArray b(len, '\0');
  qint64 done = 0;
  while (done < len) {
    const ssize_t n = ::pread(fd, b.data() + done, std::size_t(len - done), off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Reaching the end of the file early discards what was read, so callers never get a short
    // array.
    if (n <= 0) return {};
    done += n;
  }
  return b;
}

}  // namespace file_access
