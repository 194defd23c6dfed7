#pragma once
// The monitor's samples: a fixed number of the newest, oldest first; a full ring drops its oldest.

#include <cstddef>
#include <vector>

#include "ops/MonitorSample.h"

namespace bldcfg {

class SampleRing {
public:
    explicit SampleRing(std::size_t capacity) : samples_(capacity) {}

    void Push(const MonitorSample& sample) {
        samples_[(first_ + size_) % samples_.size()] = sample;
        if (size_ < samples_.size())
            ++size_;
        else
            first_ = (first_ + 1) % samples_.size();
    }
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return samples_.size(); }
    const MonitorSample& operator[](std::size_t index) const { return samples_[(first_ + index) % samples_.size()]; }
    void Clear() { first_ = size_ = 0; }

private:
    std::vector<MonitorSample> samples_;
    std::size_t first_ = 0;
    std::size_t size_ = 0;
};

}  // namespace bldcfg
