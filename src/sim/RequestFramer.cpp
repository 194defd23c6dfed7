#include "sim/RequestFramer.h"

#include "modbus/RequestFrames.h"

namespace bldcfg {
namespace {

constexpr std::size_t MaxRtuFrame = 256;
constexpr std::size_t NotYetKnown = 0;
constexpr std::size_t EndsAtSilence = static_cast<std::size_t>(-1);

// The length of the request that starts at `at`, as far as its first bytes tell it.
std::size_t ExpectedLength(const std::uint8_t* at, std::size_t available) {
    if (available < 2) return NotYetKnown;
    switch (at[1]) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06:
        return 8;  // address, function, two 16-bit fields, CRC
    case 0x0F: case 0x10:
        return available < 7 ? NotYetKnown : 9u + at[6];  // plus a byte count and the data
    default:
        return EndsAtSilence;
    }
}

bool CompleteAt(const std::vector<std::uint8_t>& held, std::size_t offset) {
    const std::size_t available = held.size() - offset;
    const std::size_t length = ExpectedLength(held.data() + offset, available);
    return length != NotYetKnown && length != EndsAtSilence && length <= available &&
           HasValidCrc(held.data() + offset, length);
}

}  // namespace

std::vector<FrameBytes> RequestFramer::Push(const std::uint8_t* data, std::size_t length) {
    held_.insert(held_.end(), data, data + length);
    std::vector<FrameBytes> frames;
    while (!held_.empty()) {
        if (CompleteAt(held_, 0)) {
            const auto end = held_.begin() + static_cast<std::ptrdiff_t>(ExpectedLength(held_.data(), held_.size()));
            frames.emplace_back(held_.begin(), end);
            held_.erase(held_.begin(), end);
            continue;
        }
        const std::size_t expected = ExpectedLength(held_.data(), held_.size());
        const bool headCanGrow = expected == NotYetKnown || (expected == EndsAtSilence && held_.size() <= MaxRtuFrame) ||
                                 (expected != EndsAtSilence && held_.size() < expected);
        // A head that is still growing waits for its bytes or the silence, unless a complete
        // request has already come in behind it: then the head was noise.
        std::size_t skip = headCanGrow ? 0 : 1;
        for (std::size_t offset = 1; headCanGrow && offset + 8 <= held_.size(); ++offset) {
            if (CompleteAt(held_, offset)) {
                skip = offset;
                break;
            }
        }
        if (skip == 0) break;
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(skip));
    }
    return frames;
}

FrameBytes RequestFramer::Flush() {
    FrameBytes frame;
    frame.swap(held_);
    return frame;
}

}  // namespace bldcfg
