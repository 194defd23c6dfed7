#pragma once
// Samples per second over the last second, from the times of the latest samples: it falls to 0
// within a second of the samples stopping, and is measured over the time since the start in the
// first second. Storage is fixed; above 256 samples a second the rate is measured over the
// span of the latest 256.

#include <array>
#include <chrono>
#include <cstddef>

namespace bldcfg {

class SampleRate {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Forgets every sample; the rate is measured from `start` on.
    void Restart(TimePoint start);
    void Add(TimePoint time);
    double PerSecond(TimePoint now) const;

private:
    static constexpr std::size_t Kept = 256;
    std::array<TimePoint, Kept> times_{};
    std::size_t next_ = 0;   // where the next time goes
    std::size_t count_ = 0;  // times held, up to Kept
    TimePoint start_{};
};

}  // namespace bldcfg
