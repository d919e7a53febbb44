/*
 * Computes the checksum bit by bit, highest bit first, without a table. The ASCII digits 123456789
 * give 0x29B1, and empty input gives the start value 0xFFFF.
 */
#include "sim/crc16.h"

namespace sim {

std::uint16_t crc16(const std::uint8_t* data, std::size_t n)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= static_cast<std::uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

}  // namespace sim
