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
  QString name = wanted;
  int counter = 0;
  while (taken(name)) {
    const qsizetype cut = counter == 0 ? name.indexOf(QLatin1String(".jpg"))
                                       : name.lastIndexOf(QLatin1Char('_'));
    // Positions count from 1 and are held in 8 bits.
    if (cut < 0 || cut + 1 > 255 || counter >= 255) return std::nullopt;
    ++counter;
    name = name.left(cut).trimmed() + QStringLiteral("_ ") + QString::number(counter) +
           QStringLiteral(".jpg");
  }
  return name;
}
