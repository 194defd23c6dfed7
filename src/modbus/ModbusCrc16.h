#pragma once
// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final XOR.
// The low byte of the result goes on the line first.

#include <cstddef>
#include <cstdint>

namespace bldcfg {

std::uint16_t ModbusCrc16(const std::uint8_t* data, std::size_t length);

}  // namespace bldcfg
