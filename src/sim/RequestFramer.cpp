#include "sim/RequestFramer.h"

#include "link/RequestFrames.h"

namespace bldcfg {
namespace {

constexpr std::size_t MaxRtuFrame = 256;
constexpr std::size_t NotYetKnown = 0;
constexpr std::size_t EndsAtSilence = static_cast<std::size_t>(-1);

// The length of the request that starts the buffer, as far as its first bytes tell it.
std::size_t ExpectedLength(const std::vector<std::uint8_t>& held) {
    if (held.size() < 2) return NotYetKnown;
    switch (held[1]) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06:
        return 8;  // address, function, two 16-bit fields, CRC
    case 0x0F: case 0x10:
        return held.size() < 7 ? NotYetKnown : 9u + held[6];  // plus a byte count and the data
    default:
        return EndsAtSilence;
    }
}

}  // namespace

std::vector<FrameBytes> RequestFramer::Push(const std::uint8_t* data, std::size_t length) {
    held_.insert(held_.end(), data, data + length);
    std::vector<FrameBytes> frames;
    for (;;) {
        const std::size_t expected = ExpectedLength(held_);
        if (expected == EndsAtSilence) {
            if (held_.size() <= MaxRtuFrame) break;
        } else if (expected == NotYetKnown || held_.size() < expected) {
            break;
        } else if (HasValidCrc(held_.data(), expected)) {
            frames.emplace_back(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(expected));
            held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(expected));
            continue;
        }
        held_.erase(held_.begin());  // out of step: try from the next byte
    }
    return frames;
}

FrameBytes RequestFramer::Flush() {
    FrameBytes frame;
    frame.swap(held_);
    return frame;
}

}  // namespace bldcfg
