/*
 * Builds unsigned values from bytes as base-256 digits, giving nullopt instead of a partial value,
 * so absent stays distinct from zero.
 */
#include "stats/stat_bytes.h"

std::optional<std::int64_t> be_value(std::span<const std::uint8_t> buf, std::size_t pos,
                                     int width) {
  // The sign test comes before the cast, which would turn a negative width into a huge size.
  if (width <= 0 || width > 5 || pos + std::size_t(width) > buf.size()) return std::nullopt;
  std::int64_t v = 0;
  for (int k = 0; k < width; ++k) v = v * 256 + buf[pos + std::size_t(k)];
  return v;
}

std::optional<std::int64_t> le_value(std::span<const std::uint8_t> buf, std::size_t pos,
                                     int width) {
  if (width <= 0 || width > 5 || pos + std::size_t(width) > buf.size()) return std::nullopt;
  std::int64_t v = 0;
  // Starts at the highest byte: 1, 2 gives 2 * 256 + 1 = 513.
  for (int k = width - 1; k >= 0; --k) v = v * 256 + buf[pos + std::size_t(k)];
  return v;
}

std::optional<std::int64_t> le_value_at(std::span<const std::uint8_t> buf,
                                        std::initializer_list<std::size_t> positions) {
  std::int64_t v = 0;
  std::int64_t scale = 1;
  for (std::size_t p : positions) {
    if (p >= buf.size()) return std::nullopt;
    // Weight follows list order, not buffer position.
    v += buf[p] * scale;
    scale *= 256;
  }
  return v;
}
