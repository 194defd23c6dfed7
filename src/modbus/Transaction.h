#pragma once
// One exchange with the driver: the request, and what came of it. Each request goes out with a
// handler that receives its outcome once: the reply, no reply, a damaged reply, or an exception
// reply. What the operator is told of an outcome is chosen above the protocol layer.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

#include "modbus/LineTime.h"
#include "modbus/RequestFrames.h"

namespace bldcfg {

// What the master sends: a read of `count` registers, or a write of one or of several.
struct Request {
    std::uint8_t function = ReadHoldingRegisters;
    std::uint16_t address = 0;
    std::uint16_t count = 1;  // registers read or written
    std::array<std::uint16_t, MaxWriteRegisters> values{};  // the words written, count of them
    // The master waits for the reply at least this long, and longer where the exchange's line
    // time at the port's rate and the allowance for the driver's turnaround need it.
    std::chrono::milliseconds shortestTimeout{0};
};

// A read of `count` registers from `address`; the reply is awaited at least 200 ms.
Request ReadRequest(std::uint16_t address, std::uint16_t count);
// A write of one register; the echo is awaited at least 150 ms.
Request WriteRequest(std::uint16_t address, std::uint16_t value);
// A write of `count` registers (1 to 46) from `address`; the echo is awaited at least 150 ms.
Request WriteRequest(std::uint16_t address, const std::uint16_t* values, std::uint16_t count);

enum class OutcomeKind {
    Reply,      // a whole reply with a good CRC, of the function asked for
    NoReply,    // nothing whole within the time-out
    Damaged,    // a whole reply that fails its checks
    Exception,  // the driver refused the request with an exception code
    NotSent,    // the port refused the frame (closed, its device gone): no reply can come
    LineLost,   // the port closed under the exchange: its device went away
};

enum class Damage {
    None,
    Crc,        // the CRC does not check
    ByteCount,  // a read reply with another number of registers than asked for
};

struct Outcome {
    OutcomeKind kind = OutcomeKind::NoReply;
    Damage damage = Damage::None;
    std::uint8_t function = 0;       // of the request
    std::uint8_t exceptionCode = 0;  // of an exception reply
    bool heardBytes = false;         // bytes of the driver came, though no whole reply
    // A read's registers in order, or an echo's two words: the register address, and the value
    // (06) or the count (16) written.
    std::array<std::uint16_t, MaxFrameBytes / 2> words{};
    std::uint16_t wordCount = 0;

    bool Replied() const { return kind == OutcomeKind::Reply; }
};

using OutcomeHandler = std::function<void(const Outcome& outcome)>;

// The frame of a request to `slave`.
Frame RequestFrame(std::uint8_t slave, const Request& request);
// Bytes of the reply a request asks for: a read's N registers 5 + 2N, an echo 8.
int ReplyBytes(const Request& request);

}  // namespace bldcfg
