#pragma once
// Frames of the scan's probe: the read of the model code and a driver's reply to it.

#include <cstdint>

#include "fakes/Fakes.h"
#include "modbus/RequestFrames.h"

namespace bldcfg::testing {

inline Bytes ModelCodeRead(std::uint8_t address) {
    const Frame frame = ReadRegistersFrame(address, 0x8000, 1);
    return Bytes(frame.bytes.begin(), frame.bytes.begin() + frame.length);
}

inline Bytes ModelCodeReply(std::uint8_t address, std::uint16_t modelCode) {
    Bytes frame = {address, 0x03, 0x02, static_cast<std::uint8_t>(modelCode >> 8), static_cast<std::uint8_t>(modelCode), 0, 0};
    AppendCrc(frame.data(), 5);
    return frame;
}

inline Bytes Joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace bldcfg::testing
