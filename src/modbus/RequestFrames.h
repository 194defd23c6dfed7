#pragma once
// The three requests of the master: read holding registers (03), write single register (06)
// and write multiple registers (16). 16-bit fields are big-endian; the CRC goes low byte first.

#include <array>
#include <cstdint>
#include <string>

namespace bldcfg {

constexpr std::uint8_t ReadHoldingRegisters = 0x03;
constexpr std::uint8_t WriteSingleRegister = 0x06;
constexpr std::uint8_t WriteMultipleRegisters = 0x10;

constexpr std::uint16_t MaxWriteRegisters = 46;  // 9 + 2 * 46 = 101 bytes
constexpr std::size_t MaxFrameBytes = 101;

struct Frame {
    std::array<std::uint8_t, MaxFrameBytes> bytes{};
    std::uint16_t length = 0;
};

Frame ReadRegistersFrame(std::uint8_t slave, std::uint16_t address, std::uint16_t count);
Frame WriteRegisterFrame(std::uint8_t slave, std::uint16_t address, std::uint16_t value);
// values holds count words in the host's order; count must be 1 to MaxWriteRegisters.
Frame WriteRegistersFrame(std::uint8_t slave, std::uint16_t address, const std::uint16_t* values,
                          std::uint16_t count);

// Appends the CRC of the first `length` bytes at `length`, low byte first; returns the new length.
std::uint16_t AppendCrc(std::uint8_t* frame, std::uint16_t length);

// The transmit-log line of a frame: each byte as two uppercase hex digits and one space.
std::string HexLogLine(const std::uint8_t* data, std::size_t length);

// True when the last two bytes of the frame are the CRC of the bytes before them.
bool HasValidCrc(const std::uint8_t* frame, std::size_t length);

}  // namespace bldcfg
