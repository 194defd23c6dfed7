#pragma once
// Reply frames of the driver's Modbus RTU slave side and the exception codes it answers with.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bldcfg {

using FrameBytes = std::vector<std::uint8_t>;

constexpr std::uint8_t IllegalFunction = 0x01;
constexpr std::uint8_t IllegalDataAddress = 0x02;
constexpr std::uint8_t IllegalDataValue = 0x03;
constexpr std::uint8_t SlaveDeviceFailure = 0x04;

constexpr std::uint8_t ExceptionFlag = 0x80;
constexpr std::uint8_t BroadcastAddress = 0;

// A big-endian 16-bit field of a frame.
std::uint16_t WordAt(const std::uint8_t* at);

// Address, function code with the exception flag, code, CRC.
FrameBytes ExceptionReply(std::uint8_t slave, std::uint8_t function, std::uint8_t code);

// Address, function 03, byte count, the words big-endian, CRC.
FrameBytes ReadReply(std::uint8_t slave, const std::uint16_t* words, std::size_t count);

// The first six bytes of a write request (address, function, register, value or count) and a
// fresh CRC: the echo of functions 06 and 16.
FrameBytes WriteEcho(const std::uint8_t* request);

// Appends the CRC of everything in the frame.
void SealFrame(FrameBytes& frame);

}  // namespace bldcfg
