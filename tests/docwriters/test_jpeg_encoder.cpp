// Quantisation tables, sampling factors and quantised coefficients of the JPEG encoder.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <vector>

#include "docwriters/jpeg_encoder.h"

namespace {

// Copies the first n divisors of a table slot in their stored zigzag order; n must not exceed the
// 64 entries, as nothing here checks it.
std::vector<int> FirstValues(const JpegEncoder& enc, int slot, int n) {
  const auto& v = enc.QuantTableSlot(slot).Values;
  return std::vector<int>(v.begin(), v.begin() + n);
}

TEST(JpegQuality, DefaultTablesAreTheQualitySeventyFiveOnesInZigzagOrder) {
  JpegEncoder enc;
  EXPECT_EQ(enc.Quality(), 75);
  // Quality 75 scales by 50 percent, and the ties show the rounding to even: base 16 gives (800 +
  // 50) / 100 = 8.5 -> 8, while base 14 gives 7.5 -> 8.
  EXPECT_EQ(FirstValues(enc, 0, 16), (std::vector<int>{8, 6, 6, 8, 6, 6, 8, 8, 7, 8, 10, 9, 8, 10, 12, 20}));
  EXPECT_EQ(FirstValues(enc, 1, 16), (std::vector<int>{9, 10, 10, 12, 11, 12, 24, 14, 14, 24, 50, 34, 28, 34, 50, 50}));
}

TEST(JpegQuality, ScalingRoundsHalvesToEvenAndClamps) {
  JpegEncoder enc;
  enc.Quality(50);
  // Even at 100 percent the added 50 leaves every entry on a half, so odd base values move up: 11
  // gives 11.5 -> 12, while 16 gives 16.5 -> 16.
  EXPECT_EQ(FirstValues(enc, 0, 8), (std::vector<int>{16, 12, 12, 14, 12, 10, 16, 14}));
  enc.Quality(100);
  // The scale is 0 here, so each entry comes to 0.5 -> 0 and is lifted to 1; a divisor of 0 could
  // not be used.
  for (int v : enc.QuantTableSlot(0).Values) EXPECT_EQ(v, 1);
  enc.Quality(1);
  // Scale 5000 takes even the smallest chrominance base, 17, to 850, far above the 255 that an
  // 8-bit table entry holds.
  for (int v : enc.QuantTableSlot(1).Values) EXPECT_EQ(v, 255);
  // Scale 5000 / 16 = 312.5 goes to the even 312: base 16 -> (4992 + 50) / 100 = 50.42 -> 50,
  // where 313 would give 50.58 -> 51.
  enc.Quality(16);
  EXPECT_EQ(enc.QuantTableSlot(0).Values[0], 50);
  // Out of range: ignored, tables kept.
  enc.Quality(0);
  enc.Quality(101);
  EXPECT_EQ(enc.Quality(), 16);
  EXPECT_EQ(enc.QuantTableSlot(0).Values[0], 50);
}

TEST(JpegSampling, FactorsChooseGreyOrColourAndBadOnesAreRefused) {
  JpegEncoder enc;
  ASSERT_EQ(enc.ComponentCount(), 3);
  EXPECT_EQ(enc.Component(0).H, 2);
  EXPECT_EQ(enc.Component(0).V, 2);
  EXPECT_EQ(enc.Component(1).Tq, 1);

  // Four zero chrominance factors select grey. The 3 and 4 are valid but end up as 1 x 1, since a
  // lone component has nothing to be sampled against.
  enc.SetSamplingFrequencies(3, 4, 0, 0, 0, 0);
  ASSERT_EQ(enc.ComponentCount(), 1);
  EXPECT_EQ(enc.Component(0).H, 1);
  EXPECT_EQ(enc.Component(0).V, 1);

  try {
    // A single zero among the chrominance factors does not mean grey; it is an error like the 5
    // below, which exceeds JPEG's limit of 4.
    enc.SetSamplingFrequencies(2, 2, 1, 1, 0, 1);
    FAIL() << "accepted a factor of 0";
  } catch (const JpegError& e) {
    EXPECT_EQ(e.number(), 1);
    EXPECT_STREQ(e.what(), "Invalid Sampling Value");
  }
  EXPECT_THROW(enc.SetSamplingFrequencies(5, 1, 1, 1, 1, 1), JpegError);
  EXPECT_EQ(enc.ComponentCount(), 1);  // the previous sampling stays
}

QImage Uniform(int w, int h, QRgb colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

TEST(JpegCoefficients, MidGreyIsAllZeroAndWhiteHasOnlyTheLuminanceDc) {
  JpegEncoder enc;
  ASSERT_EQ(enc.SampleHDC(Uniform(20, 12, qRgb(128, 128, 128)), 20, 12, 0, 0), 0);
  for (int c = 0; c < 3; ++c)
    for (std::int16_t v : enc.Component(c).Coef) ASSERT_EQ(v, 0) << "component " << c;

  ASSERT_EQ(enc.SampleHDC(Uniform(20, 12, qRgb(255, 255, 255)), 20, 12, 0, 0), 0);
  const auto& y = enc.Component(0).Coef;
  // White is 255 - 128 = 127 after the level shift; the DCT makes the DC term 8 x 127 = 1016, and
  // the first divisor at quality 75 is 8, so 127 remains.
  for (std::size_t i = 0; i < y.size(); ++i) ASSERT_EQ(y[i], i % 64 == 0 ? 127 : 0) << i;
  for (std::int16_t v : enc.Component(1).Coef) ASSERT_EQ(v, 0);
}

TEST(JpegCoefficients, PlaneSizesArePaddedToWholeBlocks) {
  JpegEncoder enc;
  ASSERT_EQ(enc.SampleHDC(Uniform(100, 50, qRgb(10, 200, 30)), 100, 50, 0, 0), 0);
  const JpegComponent& y = enc.Component(0);
  // 100 / 8 and 50 / 8 round up to 13 and 7 blocks. The chrominance planes are halved first, to 50
  // x 25, and then round up to 7 and 4.
  EXPECT_EQ(y.BlocksPerRow(), 13);
  EXPECT_EQ(y.BlockRows(), 7);
  EXPECT_EQ(y.Coef.size(), 13u * 7 * 64);
  for (int c = 1; c < 3; ++c) {
    EXPECT_EQ(enc.Component(c).wc, 50);
    EXPECT_EQ(enc.Component(c).hc, 25);
    EXPECT_EQ(enc.Component(c).BlocksPerRow(), 7);
    EXPECT_EQ(enc.Component(c).BlockRows(), 4);
  }
  // The padding repeats the edge: every block of a uniform picture is the same.
  for (std::size_t i = 64; i < y.Coef.size(); ++i) ASSERT_EQ(y.Coef[i], y.Coef[i % 64]);
}

TEST(JpegCoefficients, SizesThatCannotBeEncodedAreRefusedAndTheOldImageKept) {
  JpegEncoder enc;
  ASSERT_EQ(enc.SampleHDC(Uniform(16, 16, qRgb(255, 255, 255)), 16, 16, 0, 0), 0);
  // Black, unlike the white image already held, so a refused call that still sampled would change
  // the DC value of 127 checked below.
  const QImage any = Uniform(4, 4, 0);
  EXPECT_EQ(enc.SampleHDC(any, 0, 16, 0, 0), 1);
  EXPECT_EQ(enc.SampleHDC(any, 16, -1, 0, 0), 1);
  EXPECT_EQ(enc.SampleHDC(any, 65536, 1, 0, 0), 1);  // the frame header holds 16 bits
  EXPECT_EQ(enc.ImageWidth(), 16);
  EXPECT_EQ(enc.ImageHeight(), 16);
  EXPECT_EQ(enc.Component(0).Coef[0], 127);
  EXPECT_FALSE(enc.Encode().isEmpty());
}

TEST(JpegCoefficients, ChangingTheSamplingDropsTheCoefficients) {
  JpegEncoder enc;
  ASSERT_EQ(enc.SampleHDC(Uniform(8, 8, 0), 8, 8, 0, 0), 0);
  // The coefficients were laid out for the old factors, so Encode has nothing to write until
  // SampleHDC runs again.
  enc.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
  EXPECT_TRUE(enc.Encode().isEmpty());
}

}  // namespace
