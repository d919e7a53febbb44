#include "reports/report_snapshot.h"

#include "docwriters/bitmap_holder.h"
#include "docwriters/jpeg_encoder.h"
#include "reports/report_file_names.h"

std::optional<QString> SaveFormImageToFile(const QImage& picture, const QString& wanted,
                                           QString* error) {
  const auto fail = [&](const QString& why) -> std::optional<QString> {
    if (error) *error = why;
    return std::nullopt;
  };
  const std::optional<QString> name = free_jpeg_name(wanted);
  if (!name) return fail(QStringLiteral("No free file name for %1").arg(wanted));
  // Any display depth becomes 24 bits per pixel before it reaches the holder.
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  BitmapHolder holder;
  int bits = 24;
  if (!holder.CopyStdPicture(rgb, bits)) return fail(QStringLiteral("The picture cannot be held"));
  try {
    JpegEncoder enc;
    enc.SampleHDC(holder.hdc(), holder.Width(), holder.Height(), 0, 0);
    if (enc.SaveFile(*name) != 0) return fail(QStringLiteral("Cannot write %1").arg(*name));
  } catch (const std::exception& e) {
    return fail(QString::fromLocal8Bit(e.what()));
  }
  return name;
}
