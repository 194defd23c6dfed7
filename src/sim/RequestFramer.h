#pragma once
// Cuts the byte stream of the line into request frames. The function code tells the length of
// the common requests; a frame whose CRC does not check is slid over byte by byte, and noise in
// front of a complete request is dropped, until the stream is in step again. Requests of unknown
// length end at a silence (Flush).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/SlaveReplies.h"

namespace bldcfg {

class RequestFramer {
public:
    // Takes received bytes; returns the requests they complete, in order.
    std::vector<FrameBytes> Push(const std::uint8_t* data, std::size_t length);
    // The line fell silent: whatever is held is one frame (possibly incomplete or damaged).
    FrameBytes Flush();
    // A collision garbled the line: whatever is held is lost.
    void Drop() { held_.clear(); }
    bool Pending() const { return !held_.empty(); }

private:
    std::vector<std::uint8_t> held_;
};

}  // namespace bldcfg
