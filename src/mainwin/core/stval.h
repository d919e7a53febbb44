#pragma once
// Five reply bytes, most significant first, to one number (the statistics counters).

#include <cstdint>

// b1 x 2^32 + b2 x 2^24 + b3 x 2^16 + b4 x 2^8 + b5. The callers pass 0 as b1; the result is
// exact for every counter, also from 2^31 on, where a 32-bit result would overflow.
constexpr std::int64_t stval(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                             std::uint8_t b5) {
  return (static_cast<std::int64_t>(b1) << 32) | (static_cast<std::int64_t>(b2) << 24) |
         (static_cast<std::int64_t>(b3) << 16) | (static_cast<std::int64_t>(b4) << 8) |
         static_cast<std::int64_t>(b5);
}
