/*
 * Builds the slave's reply frames. Each builder lays out address, function and payload bytes, then
 * SealFrame appends the CRC of those bytes.
 */
#include "sim/SlaveReplies.h"

#include "modbus/RequestFrames.h"

namespace bldcfg {

std::uint16_t WordAt(const std::uint8_t* at) {
    // The high byte comes first, as in all Modbus fields.
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

void SealFrame(FrameBytes& frame) {
    const auto length = static_cast<std::uint16_t>(frame.size());
    // The two new bytes give AppendCrc room to write the CRC of the first length bytes after them.
    frame.resize(length + 2u);
    AppendCrc(frame.data(), length);
}

FrameBytes ExceptionReply(std::uint8_t slave, std::uint8_t function, std::uint8_t code) {
    FrameBytes frame{slave, static_cast<std::uint8_t>(function | ExceptionFlag), code};
    SealFrame(frame);
    return frame;
}

FrameBytes ReadReply(std::uint8_t slave, const std::uint16_t* words, std::size_t count) {
    // The byte count is one byte; a count of 125 gives 250.
    FrameBytes frame{slave, ReadHoldingRegisters, static_cast<std::uint8_t>(2 * count)};
    for (std::size_t i = 0; i < count; ++i) {
        frame.push_back(static_cast<std::uint8_t>(words[i] >> 8));
        frame.push_back(static_cast<std::uint8_t>(words[i] & 0xFF));
    }
    SealFrame(frame);
    return frame;
}

FrameBytes WriteEcho(const std::uint8_t* request) {
    FrameBytes frame(request, request + 6);
    SealFrame(frame);
    return frame;
}

}  // namespace bldcfg
