#include "logs/log_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/numbers.h"
#include "models/model_family.h"

namespace {

constexpr QFileDevice::Permissions kOwnerDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool ensure_dir(const QString& path) {
  QDir dir(path);
  if (dir.exists()) return true;
  return QDir().mkdir(path, kOwnerDir);
}

}  // namespace

QString log_root() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/LogFiles");
}

const QStringList& family_log_folders() {
  static const QStringList folders = {
      QStringLiteral("DOVRA"),    QStringLiteral("Qorvane"),  QStringLiteral("Belvoro"),
      QStringLiteral("QorvaneR"), QStringLiteral("NimbrelR"), QStringLiteral("Ruvel"),
      QStringLiteral("Marvik"),   QStringLiteral("BiVent")};
  return folders;
}

QStringList create_family_folders() {
  QStringList failed;
  const QString root = log_root();
  // The application's data folder above the root may not exist yet.
  const QString parent = QFileInfo(root).absolutePath();
  if (!QDir(parent).exists()) QDir().mkpath(parent);
  if (!ensure_dir(root)) failed << root;
  for (const QString& f : family_log_folders()) {
    const QString path = root + QLatin1Char('/') + f;
    if (!ensure_dir(path)) failed << path;
  }
  return failed;
}

std::optional<ImplantLogName> implant_log_name(int model_code, int serial_no) {
  const ModelFamily* family = find_family(model_code);
  if (!family || family->log_folder.empty()) return std::nullopt;
  const QString serial = QString::fromStdString(num::cstr(serial_no)).trimmed();
  const QString name = QString::fromLatin1(family->log_letter.data(),
                                           qsizetype(family->log_letter.size())) +
                       serial +
                       QString::fromLatin1(log_suffix(model_code, serial_no).data(),
                                           qsizetype(log_suffix(model_code, serial_no).size()));
  const QString folder = QString::fromLatin1(family->log_folder.data(),
                                             qsizetype(family->log_folder.size()));
  return ImplantLogName{log_root() + QLatin1Char('/') + folder + QLatin1Char('/') + name, name};
}

QString base_path_of(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot > slash ? path.left(dot) : path;
}

QString log_name_of(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString base = base_path_of(path);
  return base.mid(slash + 1);
}
