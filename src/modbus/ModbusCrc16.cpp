#include "modbus/ModbusCrc16.h"

#include <array>

namespace bldcfg {
namespace {

// The two byte tables published with the Modbus serial line protocol, generated here from the
// polynomial: T(i) is the CRC register after processing byte i from a register of 0.
struct CrcTables {
    std::array<std::uint8_t, 256> low{};
    std::array<std::uint8_t, 256> high{};
};

constexpr CrcTables MakeTables() {
    CrcTables tables;
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        tables.low[i] = static_cast<std::uint8_t>(crc & 0xFFu);
        tables.high[i] = static_cast<std::uint8_t>(crc >> 8);
    }
    return tables;
}

constexpr CrcTables Tables = MakeTables();

}  // namespace

std::uint16_t ModbusCrc16(const std::uint8_t* data, std::size_t length) {
    std::uint8_t lo = 0xFF;
    std::uint8_t hi = 0xFF;
    for (std::size_t n = 0; n < length; ++n) {
        const std::uint8_t i = lo ^ data[n];
        lo = Tables.low[i] ^ hi;
        hi = Tables.high[i];
    }
    return static_cast<std::uint16_t>(hi << 8 | lo);
}

}  // namespace bldcfg
