#include "ops/monitoring/SampleRate.h"

#include <algorithm>

namespace bldcfg {
namespace {

constexpr std::chrono::seconds Window{3};

double Seconds(SampleRate::TimePoint::duration span) { return std::chrono::duration<double>(span).count(); }

}  // namespace

void SampleRate::Restart(TimePoint start) {
    next_ = 0;
    count_ = 0;
    start_ = start;
}

void SampleRate::Add(TimePoint time) {
    times_[next_] = time;
    next_ = (next_ + 1) % Kept;
    count_ = std::min(count_ + 1, Kept);
}

// The spans between the samples in the window, and the one before it when it holds a single
// sample, over the time they cover; once the next sample is overdue the time since the first of
// them counts instead, so that the figure sinks as a silence grows.
double SampleRate::PerSecond(TimePoint now) const {
    const TimePoint from = std::max(now - Window, start_);
    std::size_t used = 0;
    while (used < count_ && Latest(used) > from) ++used;
    if (used == 0) return 0.0;
    if (used == 1 && count_ > 1) used = 2;
    const TimePoint first = Latest(used - 1);
    if (used == 1) return now > from ? 1.0 / Seconds(now - from) : 0.0;
    if (now <= first) return 0.0;
    const double untilNow = static_cast<double>(used) / Seconds(now - first);
    if (Latest(0) <= first) return untilNow;
    return std::min(static_cast<double>(used - 1) / Seconds(Latest(0) - first), untilNow);
}

}  // namespace bldcfg
