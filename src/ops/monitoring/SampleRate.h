#pragma once
// Samples per second as a steady figure: the average over the samples of the last three seconds
// (at least the latest two, at most the latest 256), from the first of them to the last. It is
// exact for samples at a steady rate whatever the rate (1.55 a second reads 1.55, not 1 and 2 in
// turn), and it falls to 0 within those three seconds once the samples stop. Storage is fixed.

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
    TimePoint Latest(std::size_t age) const { return times_[(next_ + Kept - 1 - age) % Kept]; }

    std::array<TimePoint, Kept> times_{};
    std::size_t next_ = 0;   // where the next time goes
    std::size_t count_ = 0;  // times held, up to Kept
    TimePoint start_{};
};

}  // namespace bldcfg
