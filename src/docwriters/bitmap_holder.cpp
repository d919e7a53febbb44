// Bitmap holder over a QImage.

#include "docwriters/bitmap_holder.h"

#include <cstring>

namespace {

// QImage has no 4-bit format, so 4 bits are held one pixel a byte like 8; bit_count_ alone tells
// the two apart.
QImage::Format HeldFormat(int bits) {
  switch (bits) {
    case 1: return QImage::Format_Mono;
    case 4:
    case 8: return QImage::Format_Indexed8;
    case 24: return QImage::Format_BGR888;
    default: return QImage::Format_Invalid;
  }
}

// The depth that a colour table of n entries needs; 24 without a table.
int DepthForColours(int n) {
  if (n <= 0) return 24;
  if (n <= 2) return 1;
  if (n <= 16) return 4;
  return 8;
}

}  // namespace

// Rounds the bytes of a row up to a multiple of 4. A width of 10 gives 4 bytes at 1 bit, 8 at 4
// bits (5 used) and 32 at 24 bits (30 used). An empty holder gives 0.
int BitmapHolder::BytesPerScanLine() const {
  switch (bit_count_) {
    case 1: return ((width_ - 1) / 8 + 4) & ~3;
    case 4: return ((width_ - 1) / 2 + 4) & ~3;
    case 8: return (width_ + 3) & ~3;
    case 24: return (3 * width_ + 3) & ~3;
    default: return 0;
  }
}

const uchar* BitmapHolder::DIBitsPtr() const {
  if (image_.isNull()) return nullptr;
  // QImage also pads its rows to 4 bytes, so at the other depths its own buffer already has the
  // promised layout.
  if (bit_count_ != 4) return image_.constBits();
  const int stride = BytesPerScanLine();
  // Rebuilt on each call, which ends the life of a pointer handed out earlier at 4 bits. It must
  // start zeroed because the pixels are ORed in.
  packed4_ = QByteArray(qsizetype(stride) * height_, '\0');
  for (int y = 0; y < height_; ++y) {
    const uchar* in = image_.constScanLine(y);
    uchar* out = reinterpret_cast<uchar*>(packed4_.data()) + qsizetype(y) * stride;
    // Pixels 3 and 10 become 0x3A; an odd width leaves the last low half 0.
    for (int x = 0; x < width_; ++x) out[x / 2] |= uchar((in[x] & 0x0F) << (x % 2 == 0 ? 4 : 0));
  }
  return reinterpret_cast<const uchar*>(packed4_.constData());
}

void BitmapHolder::FreeBitmap() {
  image_ = QImage();
  packed4_.clear();
  width_ = height_ = bit_count_ = 0;
}

// The old bitmap goes before the arguments are checked and the members are set last, so each false
// return leaves the holder empty.
bool BitmapHolder::Create(int lWidth, int lHeight, int iBitCount) {
  FreeBitmap();
  const QImage::Format format = HeldFormat(iBitCount);
  if (format == QImage::Format_Invalid || lWidth < 1 || lHeight < 1) return false;
  QImage image(lWidth, lHeight, format);
  if (image.isNull()) return false;  // no memory for it
  if (iBitCount == 24) {
    image.fill(0);
  } else {
    // A grey ramp over the 2^bits entries.
    const int n = 1 << iBitCount;
    QList<QRgb> ramp(n);
    for (int i = 0; i < n; ++i) {
      // With 16 entries the step is 17: i = 3 gives (1530 + 15) / 30 = 51. With 2 entries the ramp
      // is just 0 and 255.
      const int v = (i * 255 * 2 + (n - 1)) / (2 * (n - 1));  // i x 255 / (n - 1), rounded
      ramp[i] = qRgb(v, v, v);
    }
    image.setColorTable(ramp);
    image.fill(0u);
  }
  image_ = image;
  width_ = lWidth;
  height_ = lHeight;
  bit_count_ = iBitCount;
  return true;
}

// Takes depth, format and colour table from the held bitmap, so Create must have succeeded and any
// table been taken over first.
QImage BitmapHolder::ConvertToHeld(const QImage& picture) const {
  if (bit_count_ == 24) return picture.convertToFormat(QImage::Format_BGR888);
  // Through 32 bits, so that an indexed picture is mapped to our table rather than kept as is.
  return picture.convertToFormat(QImage::Format_ARGB32)
      .convertToFormat(image_.format(), image_.colorTable(), Qt::ThresholdDither);
}

bool BitmapHolder::CopyStdPicture(const QImage& TheStdPicture, int& iBitCount) {
  if (TheStdPicture.isNull()) {
    FreeBitmap();
    return false;
  }
  // Remembered here because iBitCount is overwritten with the chosen depth below.
  const bool own_depth = iBitCount == 0;
  if (own_depth) {
    const int depth = TheStdPicture.depth();
    // Screen snapshots come as 32-bit pictures; they are held at 24 bits like 16-bit ones.
    iBitCount = (depth == 16 || depth == 32) ? 24 : depth;
  }
  if (!Create(TheStdPicture.width(), TheStdPicture.height(), iBitCount)) return false;
  // Must come before ConvertToHeld, which maps the pixels to this table. Entries beyond the
  // source's count keep their grey from the ramp.
  if (own_depth && bit_count_ != 24 && TheStdPicture.colorCount() > 0) {
    QList<QRgb> table = image_.colorTable();
    const int n = std::min<int>(TheStdPicture.colorCount(), int(table.size()));
    for (int i = 0; i < n; ++i) table[i] = TheStdPicture.color(i);
    image_.setColorTable(table);
  }
  const QImage held = ConvertToHeld(TheStdPicture);
  if (held.isNull()) {
    FreeBitmap();
    return false;
  }
  image_ = held;
  return true;
}

bool BitmapHolder::CopyStdPicture(const QPixmap& TheStdPicture, int& iBitCount) {
  return CopyStdPicture(TheStdPicture.toImage(), iBitCount);
}

bool BitmapHolder::CopyHDC(const QImage& lHDC, int lWidth, int lHeight, int iBitCount, int lSrcLeft,
                           int lSrcTop) {
  QList<QRgb> source_table;
  if (iBitCount == 0) {
    // Capped at 256 entries, the most that 8 bits can index.
    source_table = lHDC.colorTable().mid(0, 256);
    iBitCount = DepthForColours(int(source_table.size()));
  }
  if (!Create(lWidth, lHeight, iBitCount)) return false;
  if (!source_table.isEmpty() && bit_count_ != 24) {
    QList<QRgb> table = image_.colorTable();
    const int n = std::min<int>(int(source_table.size()), int(table.size()));
    for (int i = 0; i < n; ++i) table[i] = source_table[i];
    image_.setColorTable(table);
  }
  // A null source is no failure: the blank bitmap from Create is kept.
  if (lHDC.isNull()) return true;
  // The rectangle in 32 bits; what lies outside the source stays black.
  QImage part(lWidth, lHeight, QImage::Format_ARGB32);
  if (part.isNull()) {
    FreeBitmap();
    return false;
  }
  part.fill(qRgb(0, 0, 0));
  {
    // The inner scope ends the painter before the image is converted.
    QPainter p(&part);
    // Copies the source pixels as they are instead of blending transparent ones with the black.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The negative offset moves the wanted corner to (0, 0): with lSrcLeft 10, source column 10
    // lands in column 0.
    p.drawImage(QPoint(-lSrcLeft, -lSrcTop), lHDC);
  }
  const QImage held = ConvertToHeld(part);
  if (held.isNull()) {
    FreeBitmap();
    return false;
  }
  image_ = held;
  return true;
}

// Changes only the colour table. The pixels keep their indexes, so they change colour without
// being matched again, and entries from n up stay as they were.
bool BitmapHolder::CopyPalletHDC(const QImage& lHDC) {
  if (image_.isNull() || bit_count_ == 24) return false;
  const int n = std::min<int>(lHDC.colorCount(), 1 << bit_count_);
  if (n <= 0) return false;
  for (int i = 0; i < n; ++i) image_.setColor(i, lHDC.color(i));
  return true;
}

void BitmapHolder::PaintHDC(QPainter& lHDC, int lDestLeft, int lDestTop, QPainter::CompositionMode eRop) const {
  if (image_.isNull()) return;
  // Put back after drawing, so the caller's painter keeps its own mode.
  const QPainter::CompositionMode before = lHDC.compositionMode();
  lHDC.setCompositionMode(eRop);
  lHDC.drawImage(QPoint(lDestLeft, lDestTop), image_);
  lHDC.setCompositionMode(before);
}
