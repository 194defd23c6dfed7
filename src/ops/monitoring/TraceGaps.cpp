/*
 * Tracks trace gaps as samples and misses arrive in time order. TakeMiss opens a silent stretch at
 * the last good sample or widens the open one, and AdvanceTo stretches it to the clock. TakeSample
 * closes it and records a break half way back. DropBefore trims both deques from the front, and
 * StretchAt searches stretches by their end.
 */
#include "ops/monitoring/TraceGaps.h"

#include <algorithm>

namespace bldcfg {

void TraceGaps::SetPeriod(double seconds) {
    period_ = seconds;
    // The larger period governs the step under way, so a longer period counts at once while a
    // shorter one waits for TakeSample to copy period_.
    gapPeriod_ = std::max(gapPeriod_, seconds);
}

bool TraceGaps::TakeSample(double seconds) {
    // With a period of 0.1, a step of 0.25 breaks the trace and 0.2 does not, since the step must
    // exceed 2 periods.
    const bool longStep = gapPeriod_ > 0 && seconds - lastSample_ > GapPeriods * gapPeriod_;
    const bool breaks = anySample_ && (missSinceSample_ || longStep);
    if (breaks) breaks_.push_back((lastSample_ + seconds) / 2);
    if (missSinceSample_) stretches_.back().to = seconds;
    anySample_ = true;
    lastSample_ = seconds;
    missSinceSample_ = false;
    gapPeriod_ = period_;
    return breaks;
}

void TraceGaps::TakeMiss(double seconds, const RowStatus& reason) {
    if (!missSinceSample_) stretches_.push_back({anySample_ ? lastSample_ : 0, seconds, {}});
    missSinceSample_ = true;
    SilentStretch& stretch = stretches_.back();
    stretch.to = std::max(stretch.to, seconds);
    if (std::find(stretch.reasons.begin(), stretch.reasons.end(), reason) == stretch.reasons.end())
        stretch.reasons.push_back(reason);
}

void TraceGaps::AdvanceTo(double seconds) {
    if (missSinceSample_) stretches_.back().to = std::max(stretches_.back().to, seconds);
}

void TraceGaps::DropBefore(double seconds) {
    while (!breaks_.empty() && breaks_.front() < seconds) breaks_.pop_front();
    while (!stretches_.empty() && stretches_.front().to < seconds) stretches_.pop_front();
}

void TraceGaps::Clear() { *this = TraceGaps(); }

const SilentStretch* TraceGaps::StretchAt(double seconds) const {
    const auto after = std::lower_bound(stretches_.begin(), stretches_.end(), seconds,
                                        [](const SilentStretch& stretch, double at) { return stretch.to < at; });
    return after != stretches_.end() && after->from <= seconds ? &*after : nullptr;
}

}  // namespace bldcfg
