#pragma once
// Reading counter fields out of a byte buffer. Every index is checked against the buffer: a
// field that does not lie wholly inside it reads as absent, never past the end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Unsigned value of the bytes at the given positions, most significant first.
std::optional<std::int64_t> be_value(std::span<const std::uint8_t> buf, std::size_t pos, int width);
// Unsigned value of `width` bytes from pos, least significant first.
std::optional<std::int64_t> le_value(std::span<const std::uint8_t> buf, std::size_t pos, int width);
// Least significant first, from four positions that need not be adjacent (a field split over
// two reply frames).
std::optional<std::int64_t> le_value_at(std::span<const std::uint8_t> buf,
                                        std::initializer_list<std::size_t> positions);
