#include "ops/monitoring/SampleRate.h"

#include <algorithm>

namespace bldcfg {
namespace {

constexpr std::chrono::seconds Window{1};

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

double SampleRate::PerSecond(TimePoint now) const {
    const TimePoint from = std::max(now - Window, start_);
    std::size_t inWindow = 0;
    while (inWindow < count_ && times_[(next_ + Kept - 1 - inWindow) % Kept] > from) ++inWindow;
    if (inWindow == Kept) {
        // Every sample held lies in the window: count those after the oldest, over the time since it.
        const TimePoint oldest = times_[next_];
        return now > oldest ? static_cast<double>(Kept - 1) / Seconds(now - oldest) : 0.0;
    }
    return now > from ? static_cast<double>(inWindow) / Seconds(now - from) : 0.0;
}

}  // namespace bldcfg
