// The bitmap holder: depths, row lengths, colour tables and copies.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "docwriters/bitmap_holder.h"

namespace {

// The expected row is in bytes, padding included.
struct RowCase {
  int width, bits, row;
};

class BitmapRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(BitmapRows, RowsArePaddedToWholeWords) {
  const RowCase c = GetParam();
  BitmapHolder b;
  ASSERT_TRUE(b.Create(c.width, 3, c.bits));
  EXPECT_EQ(b.BytesPerScanLine(), c.row);
  EXPECT_EQ(b.Width(), c.width);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(b.BitCount(), c.bits);
  ASSERT_NE(b.DIBitsPtr(), nullptr);
  // Qt has no four-bit image format, so at that depth the image's own row length is not compared
  // with the packed one.
  if (c.bits != 4) {
    EXPECT_EQ(b.hdc().bytesPerLine(), c.row);  // the stored rows themselves
  }
}

// A row takes width times bits, rounded up to 32 bits: 33 pixels at 1 bit need two words, 8 bytes,
// while 32 fit in one. 100 pixels at 4 bits are 50 bytes, padded to 52, and 3 at 24 bits are 9,
// padded to 12.
INSTANTIATE_TEST_SUITE_P(Depths, BitmapRows,
                         ::testing::Values(RowCase{1, 1, 4}, RowCase{1, 4, 4}, RowCase{1, 8, 4}, RowCase{1, 24, 4},
                                           RowCase{33, 1, 8}, RowCase{32, 1, 4}, RowCase{9, 4, 8},
                                           RowCase{100, 4, 52}, RowCase{5, 8, 8}, RowCase{100, 24, 300},
                                           RowCase{3, 24, 12}));

// A refused depth or a zero width makes Create fail, and a failed call does not keep the earlier
// bitmap: image, bits and width are all gone. The holder can be used again afterwards.
TEST(BitmapHolder, OnlyOneFourEightAndTwentyFourBitsAreHeld) {
  BitmapHolder b;
  ASSERT_TRUE(b.Create(10, 10, 8));
  EXPECT_FALSE(b.Create(10, 10, 16));  // the earlier bitmap is released first
  EXPECT_TRUE(b.hdc().isNull());
  EXPECT_EQ(b.DIBitsPtr(), nullptr);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_FALSE(b.Create(10, 10, 32));
  EXPECT_FALSE(b.Create(0, 10, 24));
  EXPECT_TRUE(b.Create(10, 10, 24));
}

TEST(BitmapHolder, NewIndexedBitmapsHaveAGreyRamp) {
  BitmapHolder b;
  ASSERT_TRUE(b.Create(4, 4, 4));
  const QList<QRgb> t = b.ColourTable();
  ASSERT_EQ(t.size(), 16);
  // Sixteen greys spread evenly over 0..255 are 255 / 15 = 17 apart.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t[i], qRgb(17 * i, 17 * i, 17 * i)) << i;
  ASSERT_TRUE(b.Create(4, 4, 1));
  EXPECT_EQ(b.ColourTable(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
  ASSERT_TRUE(b.Create(4, 4, 8));
  EXPECT_EQ(b.ColourTable()[200], qRgb(200, 200, 200));
}

TEST(BitmapHolder, PicturesOfSixteenAndThirtyTwoBitsAreHeldAtTwentyFour) {
  for (QImage::Format f : {QImage::Format_RGB16, QImage::Format_RGB32, QImage::Format_ARGB32}) {
    QImage pic(7, 5, f);
    pic.fill(qRgb(0, 0, 0));
    pic.setPixel(2, 1, qRgb(255, 0, 0));
    BitmapHolder b;
    // Zero asks for the picture's own depth; the call writes back the depth it chose, here 24
    // because neither 16 nor 32 is held.
    int bits = 0;
    ASSERT_TRUE(b.CopyStdPicture(pic, bits));
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(b.BitCount(), 24);
    EXPECT_EQ(b.Width(), 7);
    EXPECT_EQ(b.Height(), 5);
    // Blue, green, red bytes, top row first.
    const uchar* px = b.DIBitsPtr() + 1 * b.BytesPerScanLine() + 2 * 3;
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(b.hdc().pixel(2, 1), qRgb(255, 0, 0));
  }
}

// The picture brings three colours, which replace entries 0 to 2 of the 256-entry ramp.
TEST(BitmapHolder, IndexedPictureKeepsItsColoursAtItsOwnDepth) {
  QImage pic(6, 2, QImage::Format_Indexed8);
  pic.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(0, 255, 0)});
  pic.fill(0u);
  pic.setPixel(3, 1, 2);
  BitmapHolder b;
  int bits = 0;
  ASSERT_TRUE(b.CopyStdPicture(pic, bits));
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(b.ColourTable()[1], qRgb(200, 100, 50));
  EXPECT_EQ(b.ColourTable()[3], qRgb(3, 3, 3));  // the rest of the ramp stays
  EXPECT_EQ(b.hdc().pixel(3, 1), qRgb(0, 255, 0));

  // A depth asked for maps the pixels to the held grey ramp.
  bits = 1;
  ASSERT_TRUE(b.CopyStdPicture(pic, bits));
  EXPECT_EQ(b.BitCount(), 1);
  // The dark colour (10, 20, 30) is nearer to black than to white, the only two entries at one
  // bit.
  EXPECT_EQ(b.hdc().pixel(0, 0), qRgb(0, 0, 0));
}

// The three colours equal entries 0 to 2 of the four-bit ramp, so mapping to it keeps the indexes
// 1, 2, 1. The left pixel goes in the high half of a byte, giving 0x12, and the odd last pixel
// leaves the low half zero, giving 0x10.
TEST(BitmapHolder, FourBitRowsArePackedTwoPixelsToAByte) {
  QImage pic(3, 1, QImage::Format_Indexed8);
  pic.setColorTable({qRgb(0, 0, 0), qRgb(17, 17, 17), qRgb(34, 34, 34)});
  pic.setPixel(0, 0, 1);
  pic.setPixel(1, 0, 2);
  pic.setPixel(2, 0, 1);
  BitmapHolder b;
  int bits = 4;
  ASSERT_TRUE(b.CopyStdPicture(pic, bits));
  const uchar* row = b.DIBitsPtr();
  EXPECT_EQ(row[0], 0x12);
  EXPECT_EQ(row[1], 0x10);
}

// Zero colours stands for a true-colour source without a table.
struct DepthCase {
  int colours, bits;
};

class BitmapCopyDepth : public ::testing::TestWithParam<DepthCase> {};

// With a depth of 0 the copy takes the smallest held depth whose table fits the source's: up to 2
// colours 1 bit, up to 16 4 bits, up to 256 8 bits, and 24 bits without a table. The pixel check
// also needs the source's colours to be taken over, since entry 0 is (0, 255, 7) there and black
// in the ramp.
TEST_P(BitmapCopyDepth, DepthFollowsTheSourceColourTable) {
  const DepthCase c = GetParam();
  QImage src(8, 8, c.colours ? QImage::Format_Indexed8 : QImage::Format_RGB32);
  if (c.colours) {
    QList<QRgb> t;
    for (int i = 0; i < c.colours; ++i) t << qRgb(i, 255 - i, 7);
    src.setColorTable(t);
    src.fill(0u);
  } else {
    src.fill(qRgb(1, 2, 3));
  }
  BitmapHolder b;
  // The arguments are width, height, depth, then the source's left and top, so pixel (1, 1) of the
  // copy comes from (3, 3).
  ASSERT_TRUE(b.CopyHDC(src, 4, 4, 0, 2, 2));
  EXPECT_EQ(b.BitCount(), c.bits);
  EXPECT_EQ(b.hdc().pixel(1, 1), src.pixel(3, 3));
}

INSTANTIATE_TEST_SUITE_P(Colours, BitmapCopyDepth,
                         ::testing::Values(DepthCase{1, 1}, DepthCase{2, 1}, DepthCase{3, 4}, DepthCase{16, 4},
                                           DepthCase{17, 8}, DepthCase{256, 8}, DepthCase{0, 24}));

TEST(BitmapHolder, CopyHdcTakesTheRectangleAndLeavesTheOutsideBlack) {
  QImage src(10, 10, QImage::Format_RGB32);
  src.fill(qRgb(255, 255, 255));
  src.setPixel(9, 9, qRgb(0, 0, 255));
  BitmapHolder b;
  // A 4 by 4 copy from (8, 8) of a 10 by 10 source finds only 2 by 2 pixels: (1, 1) is the
  // source's last pixel (9, 9), and (2, 2) would be (10, 10), outside it.
  ASSERT_TRUE(b.CopyHDC(src, 4, 4, 24, 8, 8));
  EXPECT_EQ(b.hdc().pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(b.hdc().pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(b.hdc().pixel(2, 2), qRgb(0, 0, 0));
}

// Only the table is copied, entry by entry: the source's two colours replace entries 0 and 1, and
// entry 2 keeps its ramp grey of 2 * 17 = 34. It is refused when the holder is empty or at 24
// bits, or when the source has no table.
TEST(BitmapHolder, PaletteCopyNeedsAColourTableOnBothSides) {
  QImage indexed(2, 2, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(9, 8, 7), qRgb(1, 2, 3)});
  BitmapHolder b;
  EXPECT_FALSE(b.CopyPalletHDC(indexed));  // nothing held
  ASSERT_TRUE(b.Create(2, 2, 4));
  EXPECT_FALSE(b.CopyPalletHDC(QImage(2, 2, QImage::Format_RGB32)));
  EXPECT_TRUE(b.CopyPalletHDC(indexed));
  EXPECT_EQ(b.ColourTable()[0], qRgb(9, 8, 7));
  EXPECT_EQ(b.ColourTable()[2], qRgb(34, 34, 34));
  EXPECT_EQ(b.hdc().pixel(0, 0), qRgb(9, 8, 7));  // pixels keep their index
  ASSERT_TRUE(b.Create(2, 2, 24));
  EXPECT_FALSE(b.CopyPalletHDC(indexed));
}

TEST(BitmapHolder, PaintCopiesTheWholeBitmapToTheDestination) {
  QImage pic(3, 2, QImage::Format_RGB32);
  pic.fill(qRgb(10, 20, 30));
  BitmapHolder b;
  int bits = 0;
  ASSERT_TRUE(b.CopyStdPicture(pic, bits));
  QImage dest(8, 8, QImage::Format_RGB32);
  dest.fill(qRgb(255, 255, 255));
  {
    // The inner block ends the painter before the destination's pixels are read.
    QPainter p(&dest);
    b.PaintHDC(p, 4, 5);
  }
  // The 3 by 2 bitmap covers columns 4 to 6 and rows 5 to 6, so the last two checks lie just
  // beyond its right and bottom edges.
  EXPECT_EQ(dest.pixel(4, 5), qRgb(10, 20, 30));
  EXPECT_EQ(dest.pixel(6, 6), qRgb(10, 20, 30));
  EXPECT_EQ(dest.pixel(7, 6), qRgb(255, 255, 255));
  EXPECT_EQ(dest.pixel(4, 7), qRgb(255, 255, 255));
}

TEST(BitmapHolder, NullPictureFailsAndLeavesTheHolderEmpty) {
  BitmapHolder b;
  ASSERT_TRUE(b.Create(5, 5, 24));
  int bits = 0;
  // A null picture releases the 5 by 5 bitmap held before, as a refused Create does.
  EXPECT_FALSE(b.CopyStdPicture(QImage(), bits));
  EXPECT_TRUE(b.hdc().isNull());
  EXPECT_EQ(b.Width(), 0);
}

}  // namespace
