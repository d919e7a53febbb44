#include "reports/report_snapshot.h"

#include "docwriters/bitmap_holder.h"
#include "docwriters/jpeg_encoder.h"
#include "reports/aside_file.h"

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
