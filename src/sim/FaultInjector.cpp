/*
 * Holds one fault mode and how many more faults it may cause. Each query method tests the mode
 * and, when its fault applies, calls Consume, which counts down and returns to FaultMode::None
 * after the last fault. Modes that Damage passes through unchanged are counted by FailsRequest,
 * RefusesRead or Kept instead.
 */
#include "sim/FaultInjector.h"

#include "modbus/RequestFrames.h"
#include "params/Registers.h"

namespace bldcfg {

void FaultInjector::Set(FaultMode mode, unsigned count) {
    mode_ = mode;
    remaining_ = count;
}

void FaultInjector::Consume() {
    if (remaining_ == 0) return;
    // With remaining_ at 0 the mode never expires; Set(BadCrc, 2) damages two replies, then falls
    // back to None.
    if (--remaining_ == 0) mode_ = FaultMode::None;
}

bool FaultInjector::FailsRequest() {
    if (mode_ != FaultMode::Exception) return false;
    Consume();
    return true;
}

bool FaultInjector::RefusesRead(std::uint16_t start, std::uint16_t count) {
    if (mode_ != FaultMode::BlockOnly || (start == BlockStart && count == BlockWords)) return false;
    Consume();
    return true;
}

std::uint16_t FaultInjector::Kept(std::uint16_t value) {
    if (mode_ != FaultMode::Clamp || value <= ClampLimit) return value;
    Consume();
    return ClampLimit;
}

FrameBytes FaultInjector::Damage(FrameBytes reply) {
    // Replies shorter than five bytes are passed on and not counted as a fault.
    if (reply.size() < 5) return reply;  // nothing to answer
    switch (mode_) {
    case FaultMode::None:
    case FaultMode::Exception:
    case FaultMode::Clamp:
    case FaultMode::BlockOnly:
        return reply;
    case FaultMode::Silent:
        reply.clear();
        break;
    case FaultMode::BadCrc:
        reply.back() ^= 0xFF;
        break;
    case FaultMode::ShortReply:
        reply.resize(reply.size() / 2);
        break;
    case FaultMode::WrongByteCount: {
        if (reply[1] != ReadHoldingRegisters) return reply;
        // Drops one register's two bytes: a byte count of 4 becomes 2, and the frame is cut to
        // address, function, count and two data bytes before SealFrame.
        const std::uint8_t count = static_cast<std::uint8_t>(reply[2] - 2);
        reply.resize(3u + count);
        reply[2] = count;
        SealFrame(reply);
        break;
    }
    }
    Consume();
    return reply;
}

}  // namespace bldcfg
