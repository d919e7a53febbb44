#include "reports/aside_file.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/diagnostics.h"

AsideFile::AsideFile(const QString& target) : target_(target) {
  const QFileInfo fi(target);
  QTemporaryFile reserve(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                         QStringLiteral(".XXXXXX"));
  reserve.setAutoRemove(false);
  if (!reserve.open()) {
    error_ = QStringLiteral("Cannot write in the folder %1: %2")
                 .arg(fi.absolutePath(), reserve.errorString());
    return;
  }
  reserve.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  path_ = reserve.fileName();
  reserve.close();
}

AsideFile::~AsideFile() {
  if (!committed_ && !path_.isEmpty() && !QFile::remove(path_))
    qCWarning(lcReports) << "could not remove the unfinished file" << path_;
}

bool AsideFile::commit() {
  if (path_.isEmpty()) return false;
  // std::rename replaces an existing target in one step.
  if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target_).constData()) !=
      0) {
    error_ = QStringLiteral("Cannot put %1 in place: %2")
                 .arg(target_, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  committed_ = true;
  return true;
}

bool write_whole_file(const QString& target, const QByteArray& bytes, QString* error) {
  AsideFile aside(target);
  const auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!aside.ok()) return fail(aside.error());
  QFile f(aside.path());
  const auto cannot = [&] { return fail(QStringLiteral("Cannot write %1: %2").arg(target, f.errorString())); };
  // Unbuffered and written on until the system refuses: a write cut short (a size limit, a full
  // disk) is followed by the refusal that names its reason, not by "Unknown error".
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return cannot();
  for (qint64 done = 0; done < bytes.size();) {
    const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
    if (n <= 0) return cannot();
    done += n;
  }
  if (!f.flush()) return cannot();
  // On the disk before it replaces the file it stands for.
  if (::fsync(f.handle()) != 0)
    return fail(QStringLiteral("Cannot write %1: %2")
                    .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
  f.close();
  if (!aside.commit()) return fail(aside.error());
  return true;
}
