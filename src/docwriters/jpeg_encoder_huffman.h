#pragma once
// Huffman tables of the JPEG encoder: optimal code lengths for counted symbols and the
// code values that follow from them (baseline JPEG, code lengths 1..16).

#include <array>
#include <cstdint>

// Symbol counts of one table: symbols 0..255 and one reserved entry (256) that keeps the
// all-ones code out of use.
using HuffmanFrequencies = std::array<std::uint64_t, 257>;

struct HuffmanTable {
  std::array<std::uint8_t, 16> Bits{};      // number of codes of length 1..16
  std::array<std::uint8_t, 256> HuffVal{};  // symbols in order of their codes
  int SymbolCount = 0;                      // the sum of Bits
  std::array<std::uint32_t, 256> CodeMask{};  // 2^(length - 1), 0 for a symbol without a code
  std::array<std::int32_t, 256> Code{};       // code value, -1 without a code
  std::array<std::uint8_t, 256> CodeSize{};   // code length, 0 without a code
};

// Fills Bits and HuffVal with an optimal length-limited code for the counts; every count is
// 0 again afterwards.
void HuffmanCodeSizes(HuffmanTable& table, HuffmanFrequencies& freq);

// Fills CodeMask, Code and CodeSize from Bits and HuffVal. Throws JpegError 1
// "Bad Huffman Table" for a table that is not a valid prefix code over symbols
// 0..largest_symbol.
void HuffmanCodes(HuffmanTable& table, int largest_symbol);
