#pragma once
// CRC of the link frames: CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF,
// no reflection, no final XOR). The simulator keeps its own copy on purpose:
// it must not share a fault with the application's link code.
#include <cstddef>
#include <cstdint>

namespace sim {

std::uint16_t crc16(const std::uint8_t* data, std::size_t n);

}  // namespace sim
