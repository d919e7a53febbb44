#include "reports/report_file_names.h"

#include <QFileInfo>

#include "link/text_scramble.h"
#include "logs/log_paths.h"

QString default_report_file_name(int model_code, int serial_no, const QString& ending) {
  if (const auto name = implant_log_name(model_code, serial_no)) return name->base_path + ending;
  return log_root() + QLatin1Char('/');
}

namespace {

bool file_exists(const QString& path) {
  const QFileInfo fi(path);
  return fi.exists() && !fi.isDir();
}

}  // namespace

std::optional<QString> free_jpeg_name(const QString& wanted) {
  QString name = wanted;
  int counter = 0;
  while (file_exists(name)) {
    const qsizetype cut = counter == 0 ? name.indexOf(QStringLiteral(".jpg"))
                                       : name.lastIndexOf(QLatin1Char('_'));
    if (cut < 0 || counter >= 255) return std::nullopt;
    const QString stem = trim_blanks(name.left(cut));
    ++counter;
    name = stem + QStringLiteral("_ ") + QString::number(counter) + QStringLiteral(".jpg");
  }
  return name;
}
