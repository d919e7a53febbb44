/*
 * Proposes a name for a report document and, separately, decides whether a name the user chose may
 * be written to. The check's result holds either a path or a reason for refusal, with the other
 * left empty. It only looks at the file system: nothing is created, and an existing file with the
 * right extension is accepted.
 */
#include "reports/report_file_names.h"

#include <QDir>
#include <QFileInfo>

#include "logs/log_paths.h"

QString default_report_file_name(int model_code, int serial_no, const QString& ending,
                                 const QString& own_base) {
  // 65535 is no implant's serial number (nothing in hand): no name is proposed under it.
  if (serial_no == 65535) return log_root() + QLatin1Char('/');
  if (const auto name = implant_log_name(model_code, serial_no)) {
    const QString& usual = name->base_path;
    // The dash keeps a longer number from passing as a variant: for a usual base ending in 12, an
    // own_base ending in 12-2 is taken and one ending in 123 is not.
    if (own_base.startsWith(usual + QLatin1Char('-'))) return own_base + ending;
    return usual + ending;
  }
  return log_root() + QLatin1Char('/');
}

DocumentTarget document_target(const QString& chosen, const QString& ext,
                               const QString& program_dir) {
  const auto refuse = [&](const QString& why) { return DocumentTarget{QString(), why}; };
  if (chosen.trimmed().isEmpty()) return refuse(QStringLiteral("No file name was given."));
  QFileInfo fi(chosen);
  if (fi.isDir()) return refuse(QStringLiteral("%1 is a folder.").arg(chosen));
  QString path = chosen;
  const QString suffix = fi.suffix().toLower();
  const QString want = ext.mid(1).toLower();
  const bool ok_suffix = suffix == want || (want == QLatin1String("jpg") && suffix == "jpeg");
  if (fi.fileName().startsWith(QLatin1Char('.')) || fi.fileName().isEmpty())
    return refuse(QStringLiteral("%1 is not a document name.").arg(chosen));
  if (suffix.isEmpty()) {
    path += ext;
    fi = QFileInfo(path);
  } else if (!ok_suffix) {
    return refuse(QStringLiteral("A %1 document is saved under a name ending in %2, not in .%3: "
                                 "files of other kinds (the implant's logs and records among "
                                 "them) are never replaced.")
                      .arg(want.toUpper(), ext.toLower(), fi.suffix()));
  }
  // Asked a second time because path may just have gained ext: "x" may be no folder while "x.pdf"
  // is one.
  if (fi.isDir()) return refuse(QStringLiteral("%1 is a folder.").arg(path));
  const QFileInfo program(program_dir);
  if (!program_dir.isEmpty() && fi.absoluteDir() == QDir(program.absoluteFilePath()))
    return refuse(QStringLiteral("The program's own folder holds its pictures and fonts: "
                                 "choose another folder for %1.")
                      .arg(fi.fileName()));
  return DocumentTarget{path, QString()};
}
