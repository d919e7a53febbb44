// The four-lane block arithmetic of the JPEG encoder gives, bit for bit, what the plain version
// gives: colour transform, DCT, quantisation and the one-colour test, on random and edge blocks.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "docwriters/jpeg_encoder_block.h"

namespace {

using namespace jpeg_block;

// Constants of one component with divisors of every size the quality range makes.
BlockConstants Constants(int component, std::mt19937& rng) {
  BlockConstants k;
  k.colour = kTransforms[component];
  for (int v = 0; v < 256; ++v) {
    k.r[v] = double(k.colour.r) * v + k.colour.offset;
    k.g[v] = double(k.colour.g) * v;
    k.b[v] = double(k.colour.b) * v;
  }
  std::uniform_real_distribution<float> div(1.0f / 2048, 1.0f);
  for (int j = 0; j < 64; ++j) {
    k.div[j] = double(div(rng));
    k.zz[j] = j * 37 % 64;  // any permutation that keeps the DC term first
    k.from[k.zz[j]] = std::uint8_t(j);
  }
  return k;
}

TEST(JpegBlockLanes, FourLanesComputeWhatThePlainVersionComputes) {
  if (!kFourLanes) GTEST_SKIP() << "no four-lane version on this processor";
  std::mt19937 rng(16);
  for (int round = 0; round < 3000; ++round) {
    const BlockConstants k = Constants(round % 3, rng);
    QRgb pixels[8][8];
    const int kind = round % 4;  // noise, two colours, one colour, one colour but one pixel
    const QRgb a = rng() | 0xFF000000u, b = rng() | 0xFF000000u;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        pixels[y][x] = kind == 0 ? QRgb(rng()) : kind == 1 ? (rng() % 2 ? a : b) : a;
    if (kind == 3) pixels[rng() % 8][rng() % 8] = b ^ 1;
    const QRgb* rows[8];
    for (int y = 0; y < 8; ++y) rows[y] = pixels[y];
    ASSERT_EQ(Flat<true>(rows), Flat<false>(rows)) << round;
    ASSERT_EQ(Flat<true>(rows), kind == 2) << round;

    float s4[64], s1[64];
    for (int y = 0; y < 8; ++y) {
      ColourRow<true>(k, rows[y], s4 + y * 8);
      ColourRow<false>(k, rows[y], s1 + y * 8);
    }
    ASSERT_EQ(std::memcmp(s4, s1, sizeof s4), 0) << round;

    float t4[64], t1[64];
    ForwardDct<true>(s4, t4);
    ForwardDct<false>(s1, t1);
    ASSERT_EQ(std::memcmp(t4, t1, sizeof t4), 0) << round;

    std::int16_t q4[64], q1[64];
    ASSERT_EQ(Quantize<true>(k, t4, q4), Quantize<false>(k, t1, q1)) << round;
    ASSERT_EQ(std::memcmp(q4, q1, sizeof q4), 0) << round;

    if (kind == 2) {  // the shortcut for one colour gives what the whole transform gives
      std::int16_t flat[64];
      ASSERT_EQ(QuantizeFlat(k, a, flat), Quantize<false>(k, t1, q1)) << round;
      ASSERT_EQ(std::memcmp(flat, q1, sizeof flat), 0) << round;
    }
  }
}

}  // namespace
