/*
 * Builds the byte frames of the three requests, and checks and logs frames. Each request is laid
 * out as slave, function, big-endian address and a big-endian count or value; a write of several
 * registers then adds a byte count and its words. AppendCrc closes every frame, and HasValidCrc
 * reads that CRC back in the same low-first order.
 */
#include "modbus/RequestFrames.h"

#include <stdexcept>

#include "modbus/ModbusCrc16.h"

namespace bldcfg {
namespace {

// Most significant byte first: 0x1234 is stored as 0x12, then 0x34.
void PutWord(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value & 0xFF);
}

Frame HeaderFrame(std::uint8_t slave, std::uint8_t function, std::uint16_t address,
                  std::uint16_t field) {
    Frame frame;
    frame.bytes[0] = slave;
    frame.bytes[1] = function;
    PutWord(&frame.bytes[2], address);
    PutWord(&frame.bytes[4], field);
    // Six header bytes plus two CRC bytes give every read and single-write frame a length of 8.
    frame.length = AppendCrc(frame.bytes.data(), 6);
    return frame;
}

}  // namespace

std::uint16_t AppendCrc(std::uint8_t* frame, std::uint16_t length) {
    const std::uint16_t crc = ModbusCrc16(frame, length);
    // The buffer must have room for two bytes past `length`; nothing here checks it.
    frame[length] = static_cast<std::uint8_t>(crc & 0xFF);
    frame[length + 1] = static_cast<std::uint8_t>(crc >> 8);
    return static_cast<std::uint16_t>(length + 2);
}

bool HasValidCrc(const std::uint8_t* frame, std::size_t length) {
    if (length < 2) return false;
    // Takes the last byte as the high one, matching the order AppendCrc writes.
    const std::uint16_t carried = static_cast<std::uint16_t>(frame[length - 1] << 8 | frame[length - 2]);
    return ModbusCrc16(frame, length - 2) == carried;
}

std::string HexLogLine(const std::uint8_t* data, std::size_t length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string line;
    // Three characters per byte: {0x01, 0xAB} gives "01 AB ", with the trailing space.
    line.reserve(3 * length);
    for (std::size_t i = 0; i < length; ++i) {
        line += digits[data[i] >> 4];
        line += digits[data[i] & 0x0F];
        line += ' ';
    }
    return line;
}

Frame ReadRegistersFrame(std::uint8_t slave, std::uint16_t address, std::uint16_t count) {
    return HeaderFrame(slave, ReadHoldingRegisters, address, count);
}

Frame WriteRegisterFrame(std::uint8_t slave, std::uint16_t address, std::uint16_t value) {
    return HeaderFrame(slave, WriteSingleRegister, address, value);
}

Frame WriteRegistersFrame(std::uint8_t slave, std::uint16_t address, const std::uint16_t* values,
                          std::uint16_t count) {
    // Checked before anything is written, so the frame never outgrows its buffer: 46 registers
    // give 7 + 92 + 2 = 101 bytes.
    if (count == 0 || count > MaxWriteRegisters)
        throw std::out_of_range("write of multiple registers takes 1 to 46 registers");
    Frame frame;
    frame.bytes[0] = slave;
    frame.bytes[1] = WriteMultipleRegisters;
    PutWord(&frame.bytes[2], address);
    PutWord(&frame.bytes[4], count);
    frame.bytes[6] = static_cast<std::uint8_t>(2 * count);
    for (std::uint16_t i = 0; i < count; ++i) PutWord(&frame.bytes[7 + 2 * i], values[i]);
    frame.length = AppendCrc(frame.bytes.data(), static_cast<std::uint16_t>(7 + 2 * count));
    return frame;
}

}  // namespace bldcfg
