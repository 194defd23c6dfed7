#pragma once
// Collects the driver's replies from the received bytes, byte by byte, whatever the size of the
// chunks they come in: a read reply (03), the echo of a write (06, 16), or an exception reply (one
// of these function codes with its high bit set). A frame starts with the slave address it is
// told to expect; other bytes before it, and a frame whose function code is none of these, are
// dropped. The frame is held in a fixed buffer; nothing is allocated.

#include <array>
#include <cstdint>

#include "modbus/RequestFrames.h"

namespace bldcfg {

struct ReplyFrame {
    std::array<std::uint8_t, MaxFrameBytes> bytes{};
    std::uint16_t length = 0;
    std::uint8_t Function() const { return bytes[1]; }
};

class ReplyAssembler {
public:
    enum class Step {
        Pending,   // the byte was taken or dropped; no frame is complete
        Complete,  // the byte completed a frame, which Frame() holds until the next byte
        Oversized, // a read reply announced more data than a frame can hold: it was dropped
    };

    void ExpectSlave(std::uint8_t address) { address_ = address; }
    Step Take(std::uint8_t byte);
    const ReplyFrame& Frame() const { return frame_; }
    // A frame has begun and is not complete yet.
    bool InFrame() const { return state_ != State::SlaveAddress; }
    // Forgets a frame begun: the next byte is examined as a start byte.
    void Reset() { state_ = State::SlaveAddress; }

private:
    enum class State { SlaveAddress, FunctionCode, ThirdByte, RestOfFrame };

    State state_ = State::SlaveAddress;
    std::uint8_t address_ = 0;
    ReplyFrame frame_;
    std::uint8_t bytesToCome_ = 0;
};

// An exception reply: the request's function code with this bit set, then the exception code.
constexpr std::uint8_t ExceptionBit = 0x80;

}  // namespace bldcfg
