/*
 * Keeps samples in one allocation used as a ring. Push writes one past the newest, or over the
 * oldest when full while advancing oldest_. operator[] maps an index counted from the oldest onto
 * storage. Clear only resets the two counters. FirstAtOrAfter binary-searches through operator[],
 * so it needs seconds that never decrease.
 */
#include "ops/monitoring/SampleRing.h"

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>

namespace bldcfg {

// Samples are placed into raw storage and never destroyed one by one.
static_assert(std::is_trivially_copyable_v<MonitorSample> && std::is_trivially_destructible_v<MonitorSample>);

SampleRing::SampleRing(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)), storage_(std::allocator<MonitorSample>().allocate(capacity_)) {}

SampleRing::~SampleRing() { std::allocator<MonitorSample>().deallocate(storage_, capacity_); }

void SampleRing::Push(const MonitorSample& sample) {
    std::size_t slot = oldest_ + size_;
    if (size_ == capacity_) {
        slot = oldest_;
        oldest_ = oldest_ + 1 == capacity_ ? 0 : oldest_ + 1;
    } else {
        ++size_;
    }
    // oldest_ + size_ stays below twice the capacity, so one subtraction wraps it: capacity 4,
    // oldest 3 and size 2 give slot 5, which becomes 1.
    if (slot >= capacity_) slot -= capacity_;
    ::new (static_cast<void*>(storage_ + slot)) MonitorSample(sample);
}

const MonitorSample& SampleRing::operator[](std::size_t i) const {
    const std::size_t toEnd = capacity_ - oldest_;
    return storage_[i < toEnd ? oldest_ + i : i - toEnd];
}

void SampleRing::Clear() {
    oldest_ = 0;
    size_ = 0;
}

std::size_t SampleRing::FirstAtOrAfter(double seconds) const {
    std::size_t low = 0;
    std::size_t high = size_;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if ((*this)[middle].seconds < seconds)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace bldcfg
