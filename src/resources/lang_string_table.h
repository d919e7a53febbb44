#pragma once
// The numbered string table: four language blocks of 271 texts in the same order
// (English, Russian, Spanish, Portuguese). Text n of block b is entry n + 271 * b.
// Only the English block is read; the other blocks keep their numbers but carry no texts.

namespace lang_table {

inline constexpr int kBlockSize = 271;
inline constexpr int kBlockCount = 4;
inline constexpr int kEntryCount = kBlockSize * kBlockCount;  // 1084

// Entry n (1..kEntryCount) as UTF-8 text; "" for the blocks not carried, nullptr outside the table.
const char* entry(int n);

}  // namespace lang_table
