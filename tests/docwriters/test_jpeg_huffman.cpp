// Optimal Huffman tables of the JPEG encoder.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "docwriters/jpeg_encoder.h"
#include "docwriters/jpeg_encoder_huffman.h"

namespace {

std::vector<int> BitsOf(const HuffmanTable& t) { return std::vector<int>(t.Bits.begin(), t.Bits.end()); }

TEST(JpegHuffman, EqualCountsOfTwoSymbols) {
  HuffmanFrequencies freq{};
  freq[0] = 5;
  freq[1] = 5;
  HuffmanTable t;
  HuffmanCodeSizes(t, freq);
  EXPECT_EQ(BitsOf(t), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(t.HuffVal[0], 0);
  EXPECT_EQ(t.HuffVal[1], 1);
  for (auto f : freq) EXPECT_EQ(f, 0u);  // every count used up
  HuffmanCodes(t, 11);
  EXPECT_EQ(t.Code[0], 0);
  EXPECT_EQ(t.CodeSize[0], 1);
  EXPECT_EQ(t.Code[1], 2);  // 10; 11 stays unused
  EXPECT_EQ(t.CodeSize[1], 2);
  EXPECT_EQ(t.CodeMask[1], 2u);
  EXPECT_EQ(t.Code[2], -1);
  EXPECT_EQ(t.CodeMask[2], 0u);
}

TEST(JpegHuffman, SkewedCountsAreFoldedToSixteenBitsAndStayAPrefixCode) {
  // Fibonacci counts make a tree 40 levels deep before folding.
  HuffmanFrequencies freq{};
  std::uint64_t a = 1, b = 1;
  for (int s = 0; s < 40; ++s) {
    freq[s * 6] = a;
    const std::uint64_t c = a + b;
    a = b;
    b = c;
  }
  HuffmanTable t;
  HuffmanCodeSizes(t, freq);
  EXPECT_EQ(std::accumulate(t.Bits.begin(), t.Bits.end(), 0), 40);
  HuffmanCodes(t, 255);
  // Kraft sum below 1 (the all-ones code is never handed out) and no code a prefix of another.
  double kraft = 0;
  std::vector<int> syms;
  for (int s = 0; s < 256; ++s)
    if (t.CodeSize[s] != 0) {
      kraft += 1.0 / (1u << t.CodeSize[s]);
      syms.push_back(s);
    }
  EXPECT_LT(kraft, 1.0);
  for (int x : syms)
    for (int y : syms) {
      if (x == y || t.CodeSize[x] > t.CodeSize[y]) continue;
      EXPECT_NE(t.Code[y] >> (t.CodeSize[y] - t.CodeSize[x]), t.Code[x]) << x << " prefixes " << y;
    }
  // The most frequent symbol has a code as short as any.
  for (int s : syms) EXPECT_LE(t.CodeSize[39 * 6], t.CodeSize[s]);
  EXPECT_LE(t.CodeSize[39 * 6], 2);
}

TEST(JpegHuffman, BadTablesAreRefused) {
  auto refused = [](HuffmanTable t, int largest) {
    try {
      HuffmanCodes(t, largest);
    } catch (const JpegError& e) {
      return e.number() == 1 && std::string(e.what()) == "Bad Huffman Table";
    }
    return false;
  };
  HuffmanTable none;
  EXPECT_TRUE(refused(none, 255));
  HuffmanTable dc;  // a DC symbol above 11
  dc.Bits[0] = 1;
  dc.HuffVal[0] = 12;
  EXPECT_TRUE(refused(dc, 11));
  EXPECT_FALSE(refused(dc, 255));
  HuffmanTable twice;
  twice.Bits[1] = 2;
  twice.HuffVal[0] = 3;
  twice.HuffVal[1] = 3;
  EXPECT_TRUE(refused(twice, 255));
  HuffmanTable crowded;  // three codes of length 1
  crowded.Bits[0] = 3;
  crowded.HuffVal = {0, 1, 2};
  EXPECT_TRUE(refused(crowded, 255));
  HuffmanTable full;  // both codes of length 1: allowed by the count rule
  full.Bits[0] = 2;
  full.HuffVal = {0, 1};
  EXPECT_FALSE(refused(full, 255));
}

}  // namespace
