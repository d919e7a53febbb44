/*
 * Builds the paths of the log tree and keeps its folders present, writable and closed to other
 * users. The set-up runs from prepare_log_folders through create_family_folders, which makes the
 * root before the folders below it and then sweeps the whole tree; the paths that failed travel
 * back up and become the text of one message box. The naming functions only compute strings: they
 * touch no disk, and their callers add the extension. Both halves take the folder names from the
 * family table and the root from log_root, so they agree on where a file lies.
 */
#include "logs/log_paths.h"

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/diagnostics.h"
#include "common/message_box.h"
#include "common/numbers.h"
#include "common/families.h"
#include "models/model_family.h"

namespace {

constexpr QFileDevice::Permissions kOwnerDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

// Gives an existing folder or file its owner-only mode. A symbolic link is left alone: its
// target may lie outside the log tree.
bool restrict_mode(const QFileInfo& info, QFileDevice::Permissions mode) {
  if (info.isSymLink()) return true;
  // Read before the change, so that the log line below appears only when group or others really
  // had access.
  const QFileDevice::Permissions had = info.permissions();
  if (!QFile::setPermissions(info.filePath(), mode)) {
    qCWarning(lcFiles) << "cannot restrict the mode of" << info.filePath();
    return false;
  }
  if (had & kOthers) qCInfo(lcFiles) << "mode restricted to the owner:" << info.filePath();
  return true;
}

bool ensure_dir(const QString& path) {
  const QFileInfo info(path);
  // isDir follows a link, so a linked folder is accepted with its mode unchanged. Setting the mode
  // is not enough: creating files in a folder needs both write and search permission, which
  // access() checks for the running user.
  if (info.isDir())
    return restrict_mode(info, kOwnerDir) &&
           ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
  // mkdir makes one level only and fails when the parent is missing, hence the parent-first order
  // in create_family_folders.
  if (!QDir().mkdir(path, kOwnerDir)) {
    qCWarning(lcFiles) << "cannot create the folder" << path;
    return false;
  }
  qCDebug(lcFiles) << "folder created:" << path;
  return true;
}

}  // namespace

QString log_root() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/LogFiles");
}

const QStringList& family_log_folders() {
  // Each folder the family table names, once, in the table's order.
  static const QStringList folders = [] {
    QStringList all;
    for (const ModelFamily& f : model_families()) {
      const QString folder = QString::fromLatin1(f.log_folder.data(), qsizetype(f.log_folder.size()));
      // Families may share a folder; a repeated name would be created, and on failure reported,
      // twice.
      if (!folder.isEmpty() && !all.contains(folder)) all << folder;
    }
    return all;
  }();
  return folders;
}

QStringList create_family_folders() {
  QStringList failed;
  const QString root = log_root();
  // The application's data folder above the root may not exist yet.
  const QString parent = QFileInfo(root).absolutePath();
  // A failure here is only logged: the root below it then cannot be made either, and that is what
  // reaches the returned list.
  if (!QDir(parent).exists() && !QDir().mkpath(parent))
    qCWarning(lcFiles) << "cannot create the folder" << parent;
  if (!ensure_dir(root)) failed << root;
  for (const QString& f : family_log_folders()) {
    const QString path = root + QLatin1Char('/') + f;
    if (!ensure_dir(path)) failed << path;
  }
  // Runs last so that new and old folders are covered alike. A mode that cannot be set in this
  // sweep is logged but does not add to the failed list.
  restrict_log_tree();
  return failed;
}

void restrict_log_tree() {
  const QString root = log_root();
  if (!QFileInfo(root).isDir()) return;
  // Links are not followed: only what lies in the tree itself is changed.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    // Folders keep the owner's execute bit, without which the iterator could not descend into
    // them; files lose it.
    restrict_mode(info, info.isDir() ? kOwnerDir : kOwnerFile);
  }
}

QString folder_failure_text(const QStringList& missing) {
  // Each folder with what stands in its way: a folder that is there is not said to be missing.
  QStringList lines;
  for (const QString& path : missing) {
    const QFileInfo info(path);
    QString why = QStringLiteral("could not be created");
    // The link test comes first because exists() is false for a link whose target is gone, which
    // would otherwise be told as "could not be created".
    if (info.isSymLink() || (info.exists() && !info.isDir()))
      why = QStringLiteral("a file is in its place");
    else if (info.isDir())
      why = QStringLiteral("exists but cannot be written");
    lines << path + QStringLiteral(" (") + why + QLatin1Char(')');
  }
  return QStringLiteral("These log folders cannot be used:\n") + lines.join(QLatin1Char('\n')) +
         QStringLiteral("\nCommand logs, recordings and patient data of their implants cannot be saved.");
}

QStringList prepare_log_folders() {
  const QStringList missing = create_family_folders();
  if (!missing.isEmpty()) {
    MessageRequest r;
    r.text = folder_failure_text(missing).toStdString();
    r.icon = "excl";
    message_box().ask(r);
  }
  return missing;
}

std::optional<ImplantLogName> implant_log_name(int model_code, int serial_no) {
  const ModelFamily* family = find_family(model_code);
  // A family without a log folder counts as no family here, so no path with an empty folder part
  // is built.
  if (!family || family->log_folder.empty()) return std::nullopt;
  const QString serial = QString::fromStdString(num::cstr(serial_no)).trimmed();
  // Letter "K", serial number 1234 and an empty suffix give "K1234"; with the suffix "AM" it is
  // "K1234AM".
  const QString name = QString::fromLatin1(family->log_letter.data(),
                                           qsizetype(family->log_letter.size())) +
                       serial +
                       QString::fromLatin1(log_suffix(model_code, serial_no).data(),
                                           qsizetype(log_suffix(model_code, serial_no).size()));
  const QString folder = QString::fromLatin1(family->log_folder.data(),
                                             qsizetype(family->log_folder.size()));
  return ImplantLogName{log_root() + QLatin1Char('/') + folder + QLatin1Char('/') + name, name};
}

bool files_named_by_serial_alone(int model_code) {
  return is_unknown_model(model_code) || !has_implant_files(model_code);
}

ImplantLogName no_family_log_name(int serial_no) {
  const QString serial = QString::fromStdString(num::cstr(serial_no)).trimmed();
  // Without a family letter, serial number 1234 gives the name "1234", directly below the root.
  return ImplantLogName{log_root() + QLatin1Char('/') + serial, serial};
}

QString base_path_of(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot counts only after the last slash: "/a/K1234.iex" becomes "/a/K1234", while "/a.b/K1234"
  // stays whole. With neither character both positions are -1 and the path is returned unchanged.
  return dot > slash ? path.left(dot) : path;
}

QString log_name_of(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString base = base_path_of(path);
  // The slash position found in the full path still holds in the base, because the cut lies behind
  // it. Without a slash, -1 + 1 starts at the first character.
  return base.mid(slash + 1);
}
