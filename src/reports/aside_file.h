#pragma once
// A document written aside and put in place whole: the bytes go to a hidden file of the owner
// alone beside the target, which is renamed over the target only once it is complete. A build
// that stops leaves the target as it was and no half-written file behind.

#include <QByteArray>
#include <QString>

class AsideFile {
 public:
  // Reserves the aside file next to target (owner-only access). ok() tells whether it could.
  explicit AsideFile(const QString& target);
  ~AsideFile();  // removes the aside file unless it was committed
  AsideFile(const AsideFile&) = delete;
  AsideFile& operator=(const AsideFile&) = delete;

  bool ok() const { return !path_.isEmpty(); }
  QString path() const { return path_; }
  QString target() const { return target_; }
  QString error() const { return error_; }
  // Renames the aside file over the target. False with error() set when it could not.
  bool commit();

 private:
  QString target_;
  QString path_;
  QString error_;
  bool committed_ = false;
};

// Writes bytes to target through an aside file. False with the reason in error.
bool write_whole_file(const QString& target, const QByteArray& bytes, QString* error = nullptr);
