#include "reports/report_snapshot.h"

#include "docwriters/bitmap_holder.h"
#include "docwriters/jpeg_encoder.h"
#include "reports/aside_file.h"

#include <QFileInfo>

bool SaveFormImageToFile(const QImage& picture, const QString& path, QString* error) {
  const auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // Any display depth becomes 24 bits per pixel before it reaches the holder.
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  BitmapHolder holder;
  int bits = 24;
  if (!holder.CopyStdPicture(rgb, bits)) return fail(QStringLiteral("The picture cannot be held"));
  QByteArray bytes;
  try {
    JpegEncoder enc;
    enc.SampleHDC(holder.hdc(), holder.Width(), holder.Height(), 0, 0);
    bytes = enc.Encode();
  } catch (const std::exception& e) {
    return fail(QString::fromLocal8Bit(e.what()));
  }
  if (bytes.isEmpty()) return fail(QStringLiteral("The picture could not be encoded"));
  return write_whole_file(path, bytes, error);
}

std::optional<QString> free_snapshot_name(const QString& wanted) {
  // A folder of that name does not count: the write then fails and says so.
  const auto taken = [](const QString& name) {
    const QFileInfo fi(name);
    return (fi.exists() || fi.isSymLink()) && !fi.isDir();
  };
  if (!taken(wanted)) return wanted;
  // The numbered names stand in the folder chosen, made from the file's own name: a folder's
  // name is never cut, and the suffix stays as it was written (".JPG", ".jpeg").
  const qsizetype slash = wanted.lastIndexOf(QLatin1Char('/'));
  const QString folder = wanted.left(slash + 1);
  const QString file = wanted.mid(slash + 1);
  QString suffix = QStringLiteral(".jpg");
  QString stem = file;
  for (const QLatin1String own : {QLatin1String(".jpg"), QLatin1String(".jpeg")}) {
    if (file.endsWith(own, Qt::CaseInsensitive)) {
      suffix = file.right(own.size());
      stem = file.left(file.size() - own.size());
    }
  }
  stem = stem.trimmed();
  for (int counter = 1; counter <= 255; ++counter) {
    const QString name = folder + stem + QStringLiteral("_ ") + QString::number(counter) + suffix;
    if (!taken(name)) return name;
  }
  return std::nullopt;
}
