#pragma once
// The samples of a monitoring run, oldest first, in storage allocated once: when it is full, a
// new sample replaces the oldest. Pages are touched only as samples arrive, so an unused ring
// costs address space, not memory, and clearing it frees nothing and allocates nothing.

#include <cstddef>

#include "ops/monitoring/MonitorSample.h"

namespace bldcfg {

class SampleRing {
public:
    // One hour of block reads back to back at 115200 baud with no pause before the reply:
    // 8 + 69 bytes of 10 bits each, 149.6 reads a second.
    static constexpr std::size_t OneHourAtFullRate = 538'598;

    explicit SampleRing(std::size_t capacity = OneHourAtFullRate);  // capacity at least 1
    ~SampleRing();
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    void Push(const MonitorSample& sample);
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }
    // i from 0, the oldest, to Size() - 1, the newest.
    const MonitorSample& operator[](std::size_t i) const;
    void Clear();

    // The first sample whose seconds are at or after `seconds`; Size() when there is none. The
    // samples' seconds must not decrease, as within one monitoring run.
    std::size_t FirstAtOrAfter(double seconds) const;

private:
    std::size_t capacity_;
    MonitorSample* storage_;
    std::size_t oldest_ = 0;
    std::size_t size_ = 0;
};

}  // namespace bldcfg
