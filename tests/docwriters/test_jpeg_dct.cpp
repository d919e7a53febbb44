// Quantised coefficients of the JPEG encoder against the transform computed from its
// definition: the colour transform of the JFIF formulas, the two-dimensional DCT as a double
// sum of cosines, and division by the quantisation table, in long double. Blocks of one
// colour, busy blocks and blocks of one colour but for one pixel are all checked, since a block
// of one colour takes a shorter road through the encoder.

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "docwriters/jpeg_encoder.h"

namespace {

// (row, column) of each zigzag position, as the JPEG standard lists the order.
constexpr int kZigZagRowCol[64][2] = {
    {0, 0}, {0, 1}, {1, 0}, {2, 0}, {1, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 1}, {3, 0}, {4, 0}, {3, 1}, {2, 2},
    {1, 3}, {0, 4}, {0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 0}, {6, 0}, {5, 1}, {4, 2}, {3, 3}, {2, 4},
    {1, 5}, {0, 6}, {0, 7}, {1, 6}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 1}, {7, 0}, {7, 1}, {6, 2}, {5, 3},
    {4, 4}, {3, 5}, {2, 6}, {1, 7}, {2, 7}, {3, 6}, {4, 5}, {5, 4}, {6, 3}, {7, 2}, {7, 3}, {6, 4}, {5, 5},
    {4, 6}, {3, 7}, {4, 7}, {5, 6}, {6, 5}, {7, 4}, {7, 5}, {6, 6}, {5, 7}, {6, 7}, {7, 6}, {7, 7}};

using Sample = long double;

// Y, Cb and Cr of a pixel, level-shifted by -128.
Sample ColourOf(QRgb p, int component) {
  const Sample r = qRed(p), g = qGreen(p), b = qBlue(p);
  switch (component) {
    case 0: return 0.299L * r + 0.587L * g + 0.114L * b - 128;
    case 1: return -0.16874L * r - 0.33126L * g + 0.5L * b;
    default: return 0.5L * r - 0.41869L * g - 0.08131L * b;
  }
}

// F(u, v) = C(u) C(v) / 4 x sum over x, y of s(x, y) cos((2x + 1) u pi / 16) cos((2y + 1) v pi / 16).
Sample Dct(const Sample s[8][8], int v, int u) {
  const Sample pi = 3.141592653589793238462643383279503L;
  Sample sum = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      sum += s[y][x] * std::cos((2 * x + 1) * u * pi / 16) * std::cos((2 * y + 1) * v * pi / 16);
  const Sample cu = u == 0 ? 1 / std::sqrt(Sample(2)) : 1, cv = v == 0 ? 1 / std::sqrt(Sample(2)) : 1;
  return cu * cv / 4 * sum;
}

struct BlockCase {
  std::string name;
  std::function<QRgb(int x, int y)> pixel;
};

std::vector<BlockCase> Cases() {
  std::vector<BlockCase> cases;
  for (QRgb c : {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(240, 240, 240), qRgb(0, 84, 166), qRgb(255, 0, 0),
                 qRgb(0, 255, 0), qRgb(13, 200, 77), qRgb(128, 128, 128), qRgb(127, 129, 131)})
    cases.push_back({"flat " + std::to_string(c & 0xFFFFFF), [c](int, int) { return c; }});
  cases.push_back({"flat but one pixel", [](int x, int y) {
                     return x == 5 && y == 2 ? qRgb(250, 250, 250) : qRgb(225, 235, 250);
                   }});
  cases.push_back({"flat but the last pixel", [](int x, int y) {
                     return x == 7 && y == 7 ? qRgb(0, 0, 0) : qRgb(232, 232, 232);
                   }});
  cases.push_back({"gradient", [](int x, int y) { return qRgb(x * 30, y * 30, 255 - 15 * (x + y)); }});
  cases.push_back({"checkerboard", [](int x, int y) { return (x + y) % 2 ? qRgb(255, 255, 0) : qRgb(0, 0, 255); }});
  cases.push_back({"text-like edge", [](int x, int) { return x < 3 ? qRgb(0, 0, 0) : qRgb(240, 240, 240); }});
  for (unsigned seed = 1; seed <= 6; ++seed)
    cases.push_back({"noise " + std::to_string(seed), [seed](int x, int y) {
                       std::mt19937 rng(seed * 1000 + unsigned(y * 8 + x));
                       return QRgb(rng()) | 0xFF000000u;
                     }});
  return cases;
}

class JpegDct : public ::testing::TestWithParam<int> {};

// Each coefficient is the exact value rounded to the nearest whole number; where the exact value
// lies within 0.002 of a half, either neighbour is right (the encoder computes in single
// precision, as encoders do).
TEST_P(JpegDct, EveryCoefficientIsTheDefinitionsValueRounded) {
  const int quality = GetParam();
  for (const BlockCase& bc : Cases()) {
    QImage img(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) img.setPixel(x, y, bc.pixel(x, y));
    JpegEncoder enc;
    enc.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    enc.Quality(quality);
    ASSERT_EQ(enc.SampleHDC(img, 8, 8, 0, 0), 0);
    for (int comp = 0; comp < 3; ++comp) {
      Sample s[8][8];
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) s[y][x] = ColourOf(img.pixel(x, y), comp);
      const JpegComponent& c = enc.Component(comp);
      ASSERT_EQ(c.Coef.size(), 64u);
      const auto& q = enc.QuantTableSlot(comp == 0 ? 0 : 1).Values;  // zigzag order
      for (int k = 0; k < 64; ++k) {
        const Sample exact = Dct(s, kZigZagRowCol[k][0], kZigZagRowCol[k][1]) / q[k];
        const long long nearest = std::llround(exact);
        const Sample off_half = std::fabs(std::fabs(exact - std::floor(exact)) - 0.5L);
        const int got = c.Coef[k];
        if (off_half > 0.002L)
          EXPECT_EQ(got, nearest) << bc.name << ", quality " << quality << ", component " << comp
                                  << ", zigzag " << k << ", exact " << double(exact);
        else
          EXPECT_TRUE(got == std::floor(exact) || got == std::ceil(exact))
              << bc.name << ", component " << comp << ", zigzag " << k << ", exact " << double(exact);
        // The non-zero mask marks exactly the non-zero coefficients.
        EXPECT_EQ((c.NonZero[0] >> k & 1) != 0, got != 0) << bc.name << ", zigzag " << k;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Qualities, JpegDct, ::testing::Values(75, 100, 50, 10));

}  // namespace
