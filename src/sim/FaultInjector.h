#pragma once
// Line and driver faults for testing a master: a reply that never comes, a damaged CRC, a reply
// cut short, an exception instead of the answer, a read reply with a wrong byte count, a driver
// that keeps less than it was told while echoing the request, or one that serves only whole-block
// reads.

#include "sim/SlaveReplies.h"

namespace bldcfg {

enum class FaultMode {
    None,
    Silent,          // the request is carried out, the reply is lost
    BadCrc,          // the last CRC byte is flipped
    ShortReply,      // only the first half of the reply goes out
    Exception,       // the driver fails the request: exception 04, nothing carried out
    WrongByteCount,  // a read reply loses its last register and says so, with a correct CRC
    Clamp,           // a setting written above ClampLimit is kept as ClampLimit; the echo is unchanged
    BlockOnly,       // a read of anything but the whole block is refused with exception 02
};

constexpr std::uint16_t ClampLimit = 1000;

class FaultInjector {
public:
    // count 0: every reply until the next Set; otherwise the next `count` replies it can affect.
    void Set(FaultMode mode, unsigned count = 0);

    // True when the request must fail on the driver's side; counts as one faulty reply.
    bool FailsRequest();
    // True when a read of `count` registers from `start` is refused; counts as one fault.
    bool RefusesRead(std::uint16_t start, std::uint16_t count);
    // The reply as it reaches the line.
    FrameBytes Damage(FrameBytes reply);
    // What the driver keeps of a setting written with `value`; a clamped write counts as one fault.
    std::uint16_t Kept(std::uint16_t value);

private:
    void Consume();

    FaultMode mode_ = FaultMode::None;
    unsigned remaining_ = 0;  // 0 with a mode set: no limit
};

}  // namespace bldcfg
