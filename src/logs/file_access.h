#pragma once
// How per-implant files are opened at the system level. A file that will be written must be a
// regular file of the log tree reached without a symbolic link; it is locked (an advisory lock)
// while it is open, so two running programs never write one file at the same time. A file that
// is only read is opened read-only and never created. Writes go to their offset whole or not
// at all: a write that fails (full disk, size limit) takes back what it added.

#include <QByteArray>
#include <QString>

namespace file_access {

// Write failures are errors, not the end of the program: SIGXFSZ is ignored.
void ignore_file_size_signal();

// Whether `path` lies below the log root (its folder reached through no link outside it).
bool inside_log_tree(const QString& path);

// An open file descriptor, closed (and its lock released) on destruction.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = o.release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int f = fd_;
    fd_ = -1;
    return f;
  }
  void reset();

 private:
  int fd_ = -1;
};

struct Opened {
  Fd fd;
  bool missing = false;  // read: the file does not exist (no error)
  QString error;         // why it could not be opened (names the file and the reason)
};

// Opens for reading only; a missing file is `missing`, never created. A link is not followed.
// `any_place`: a file picked by the user may lie anywhere; otherwise it must be in the log tree.
Opened open_read(const QString& path, bool any_place = true);

// Opens for reading and writing, creating a missing file (owner-only) when `create`. Refused:
// a symbolic link, anything that is not a regular file, a file outside the log tree. The
// file is locked exclusively until it is closed; a lock another program holds for longer than
// a moment is reported as the file being in use. `log_tree_only` false: the caller has decided
// where the file may be.
Opened open_write(const QString& path, bool create, bool log_tree_only = true);

// Size of the open file; -1 on failure.
qint64 size_of(int fd);

// Writes `bytes` at `offset`, the gap before it zero-filled, in one piece: when any of it
// cannot be written the file is cut back to its size before. False with the reason in *error.
bool write_at(int fd, qint64 offset, const QByteArray& bytes, const QString& path,
              QString* error);

// Reads `len` bytes at `offset`; an empty array when they are not all there.
QByteArray read_at(int fd, qint64 offset, qint64 len);

// "<path>: <reason>" for the last system error.
QString failure(const QString& path, const QString& reason);
QString errno_text(int e);

}  // namespace file_access
