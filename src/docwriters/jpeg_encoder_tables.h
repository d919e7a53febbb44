#pragma once
// Constant tables of the JPEG encoder.

#include <array>
#include <cstdint>

namespace jpeg_tables {

// Example quantisation tables of the JPEG standard (its Annex K), in natural order
// (row x 8 + column).
inline constexpr std::array<std::uint16_t, 64> kLumaNatural = {
    16, 11, 10, 16, 24,  40,  51,  61,   //
    12, 12, 14, 19, 26,  58,  60,  55,   //
    14, 13, 16, 24, 40,  57,  69,  56,   //
    14, 17, 22, 29, 51,  87,  80,  62,   //
    18, 22, 37, 56, 68,  109, 103, 77,   //
    24, 35, 55, 64, 81,  104, 113, 92,   //
    49, 64, 78, 87, 103, 121, 120, 101,  //
    72, 92, 95, 98, 112, 100, 103, 99};

inline constexpr std::array<std::uint16_t, 64> kChromaNatural = {
    17, 18, 24, 47, 99, 99, 99, 99,  //
    18, 21, 26, 66, 99, 99, 99, 99,  //
    24, 26, 56, 99, 99, 99, 99, 99,  //
    47, 66, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99};

// For each natural position row x 8 + column, its index in zigzag order, made by walking
// the block's anti-diagonals alternately up and down from the top left corner.
constexpr std::array<int, 64> MakeZigZag() {
  std::array<int, 64> zz{};
  int row = 0, col = 0;
  for (int k = 0; k < 64; ++k) {
    zz[row * 8 + col] = k;
    if ((row + col) % 2 == 0) {  // moving up and right
      if (col == 7) ++row;
      else if (row == 0) ++col;
      else { --row; ++col; }
    } else {  // moving down and left
      if (row == 7) ++col;
      else if (col == 0) ++row;
      else { ++row; --col; }
    }
  }
  return zz;
}
inline constexpr std::array<int, 64> kZigZag = MakeZigZag();

// Output scale of the scaled DCT: 1 / (a_k x sqrt 8), a_0 = 1, a_k = sqrt 2 x cos(k pi / 16).
inline constexpr std::array<double, 8> kAanFactors = {
    0.353553390593273, 0.25489778955208,  0.270598050073098, 0.300672443467523,
    0.353553390593273, 0.449988111568207, 0.653281482438186, 1.28145772387074};

}  // namespace jpeg_tables
