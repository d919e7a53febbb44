// Optimal Huffman code lengths (the procedure of the JPEG standard's Annex K.2) and the codes
// that follow from them (its Annex C).

#include "docwriters/jpeg_encoder_huffman.h"

#include <limits>

#include "docwriters/jpeg_encoder.h"

void HuffmanCodeSizes(HuffmanTable& table, HuffmanFrequencies& freq) {
  constexpr int kSymbols = 257;
  int codesize[kSymbols] = {};
  int others[kSymbols];
  for (int& o : others) o = -1;

  // The reserved symbol takes part so that no real symbol gets the all-ones code.
  freq[256] = 1;
  for (;;) {
    // The least and next least non-zero frequencies; among equals the higher symbol wins.
    int c1 = -1;
    std::uint64_t v = std::numeric_limits<std::uint64_t>::max();
    for (int i = 0; i < kSymbols; ++i)
      if (freq[i] != 0 && freq[i] <= v) { v = freq[i]; c1 = i; }
    int c2 = -1;
    v = std::numeric_limits<std::uint64_t>::max();
    for (int i = 0; i < kSymbols; ++i)
      if (freq[i] != 0 && freq[i] <= v && i != c1) { v = freq[i]; c2 = i; }
    if (c2 < 0) {
      if (c1 >= 0) freq[c1] = 0;
      break;
    }
    freq[c1] += freq[c2];
    freq[c2] = 0;
    // Lengthen every code of both branches and join c2's chain behind c1's.
    ++codesize[c1];
    while (others[c1] >= 0) {
      c1 = others[c1];
      ++codesize[c1];
    }
    others[c1] = c2;
    ++codesize[c2];
    while (others[c2] >= 0) {
      c2 = others[c2];
      ++codesize[c2];
    }
  }

  int bits[kSymbols + 1] = {};
  for (int i = 0; i < kSymbols; ++i)
    if (codesize[i] != 0) ++bits[codesize[i]];

  // Fold lengths above 16: a pair at length i becomes one code at i - 1 plus one longer code
  // in place of a shorter one.
  for (int i = kSymbols; i > 16; --i) {
    while (bits[i] > 0) {
      int j = i - 2;
      while (bits[j] == 0) --j;
      bits[i] -= 2;
      bits[i - 1] += 1;
      bits[j + 1] += 2;
      bits[j] -= 1;
    }
  }
  // Drop the reserved symbol's code, which is one of the longest.
  int longest = 16;
  while (longest > 0 && bits[longest] == 0) --longest;
  if (longest > 0) --bits[longest];

  table.SymbolCount = 0;
  for (int i = 1; i <= 16; ++i) {
    table.Bits[i - 1] = std::uint8_t(bits[i]);
    table.SymbolCount += bits[i];
  }
  table.HuffVal.fill(0);
  int p = 0;
  for (int len = 1; len <= kSymbols && p < 256; ++len)
    for (int s = 0; s < 256; ++s)
      if (codesize[s] == len && p < 256) table.HuffVal[p++] = std::uint8_t(s);
}

void HuffmanCodes(HuffmanTable& table, int largest_symbol) {
  int total = 0;
  for (int b : table.Bits) total += b;
  if (total == 0 || total > 256) throw JpegError(1, "Bad Huffman Table");

  table.CodeMask.fill(0);
  table.Code.fill(-1);
  table.CodeSize.fill(0);
  table.SymbolCount = total;
  std::uint32_t code = 0;
  int k = 0;
  for (int len = 1; len <= 16; ++len) {
    for (int n = 0; n < table.Bits[len - 1]; ++n, ++k, ++code) {
      const int sym = table.HuffVal[k];
      if (sym > largest_symbol || table.CodeSize[sym] != 0) throw JpegError(1, "Bad Huffman Table");
      table.Code[sym] = std::int32_t(code);
      table.CodeMask[sym] = 1u << (len - 1);
      table.CodeSize[sym] = std::uint8_t(len);
    }
    if (code > (1u << len)) throw JpegError(1, "Bad Huffman Table");
    code <<= 1;
  }
}
