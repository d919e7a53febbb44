#pragma once
// Holds one bitmap of 1, 4, 8 or 24 bits per pixel, filled from a picture or copied out of
// another picture, and hands out its size and pixels. The report windows copy a window
// snapshot into it and let the JPEG encoder sample hdc() with Width() x Height().
// Every failure is reported by a false result alone; a holder that failed is empty.

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>

class BitmapHolder {
 public:
  BitmapHolder() = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitCount() const { return bit_count_; }
  // The held bitmap as a picture to draw or sample from; a null image while empty.
  // 1 bit: Format_Mono; 4 and 8 bits: Format_Indexed8 (4 bits use indexes 0..15);
  // 24 bits: Format_BGR888 (blue, green, red bytes, as the rows in DIBitsPtr()).
  const QImage& hdc() const { return image_; }
  // Length of one stored row: whole 4-byte words.
  int BytesPerScanLine() const;
  // The pixel rows, top row first, BytesPerScanLine() bytes each (4 bits: two pixels a byte,
  // the left one in the high half). Valid while the bitmap is held and unchanged.
  const uchar* DIBitsPtr() const;
  QList<QRgb> ColourTable() const { return image_.colorTable(); }

  // Releases any held bitmap and makes a blank one (black, or colour index 0 of a grey ramp).
  bool Create(int lWidth, int lHeight, int iBitCount);
  // Copies a picture. iBitCount 0 takes the picture's own depth, 16 and 32 bits becoming 24,
  // and writes the depth chosen back into iBitCount. With 0, an indexed picture's colour table
  // is taken over; otherwise the pixels are mapped to the nearest colour of the held table.
  bool CopyStdPicture(const QImage& TheStdPicture, int& iBitCount);
  bool CopyStdPicture(const QPixmap& TheStdPicture, int& iBitCount);
  // Copies lWidth x lHeight pixels of a picture from (lSrcLeft, lSrcTop); pixels outside it
  // stay blank. iBitCount 0 chooses the depth from the number n of the source's colour-table
  // entries: 1 or 2 -> 1 bit, 3..16 -> 4, 17..256 -> 8, none -> 24.
  bool CopyHDC(const QImage& lHDC, int lWidth, int lHeight, int iBitCount, int lSrcLeft, int lSrcTop);
  // Sets the source's colour-table entries (as many as the held depth takes) as the held
  // bitmap's colours; false when the source has none or the held bitmap has no colour table.
  bool CopyPalletHDC(const QImage& lHDC);
  // Draws the whole bitmap at (lDestLeft, lDestTop) with the given composition (raster) mode.
  void PaintHDC(QPainter& lHDC, int lDestLeft, int lDestTop,
                QPainter::CompositionMode eRop = QPainter::CompositionMode_Source) const;

 private:
  void FreeBitmap();
  // The picture's pixels in the held format, mapped to the held colour table.
  QImage ConvertToHeld(const QImage& picture) const;

  int width_ = 0, height_ = 0, bit_count_ = 0;
  QImage image_;
  mutable QByteArray packed4_;  // the 4-bit rows handed out by DIBitsPtr()
};
