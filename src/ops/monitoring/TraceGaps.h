#pragma once
// Where the trend plot's traces break, and the silent stretches between them. The sample ring
// holds good samples only, so a missed read leaves nothing but a longer step between two
// samples' times: a trace breaks where a read was missed, and where two samples lie more than
// two polling periods apart (monitoring paused for the operator, or reads that never went out).
// A silent stretch runs from the last good sample before a miss to the first good one after it,
// or on to now while the driver is still silent, and keeps why its reads were missed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "ops/monitoring/RowStatus.h"
#include "ops/monitoring/SampleRing.h"

namespace bldcfg {

// Why a read was missed: no reply, a damaged one, an exception code, or the line lost.
struct SilentStretch {
    double from;                      // the last good sample before it, or the run's start
    double to;                        // the first good sample after it, or now while open
    std::vector<RowStatus> reasons;  // each one once, in the order they came
};

class TraceGaps {
public:
    // A step longer than this many polling periods breaks a trace.
    static constexpr double GapPeriods = 2;

    // The polling period: the longest step between two samples when every read is answered.
    // A longer period counts from the step before which it was set, a shorter one after it.
    // Until it is set, only missed reads break a trace.
    void SetPeriod(double seconds);

    // A good sample: true when the trace breaks before it, half way from the sample before.
    // Samples come in time order.
    bool TakeSample(double seconds);
    // A read that got no good reply, `seconds` into the run.
    void TakeMiss(double seconds, const RowStatus& reason);
    // The run's clock while no sample comes: an open silent stretch reaches to it.
    void AdvanceTo(double seconds);
    // The plot no longer holds samples before `seconds`: breaks and stretches before them go.
    void DropBefore(double seconds);
    void Clear();

    // A read was missed after the last sample: the driver is silent now.
    bool Silent() const { return missSinceSample_; }
    const std::deque<double>& Breaks() const { return breaks_; }  // ascending
    const std::deque<SilentStretch>& Stretches() const { return stretches_; }
    // The stretch that holds `seconds`; nullptr when none does.
    const SilentStretch* StretchAt(double seconds) const;

private:
    double period_ = 0;
    double gapPeriod_ = 0;  // the period the next step is measured against
    bool anySample_ = false;
    double lastSample_ = 0;
    bool missSinceSample_ = false;
    std::deque<double> breaks_;
    std::deque<SilentStretch> stretches_;
};

// The points of samples [first, ring.Size()) for one trace, oldest first, each handed to
// add(key, value): each sample's valueOf(sample), with a break (a value of NaN, which a plot
// draws no line through) at each of `breaks` that lies between a sample and the one before it.
template <class ValueOf, class Add>
void TraceOf(const SampleRing& ring, std::size_t first, const std::deque<double>& breaks, ValueOf valueOf, Add add) {
    if (first >= ring.Size()) return;
    const double before = first > 0 ? ring[first - 1].seconds : ring[first].seconds;
    auto gap = std::upper_bound(breaks.begin(), breaks.end(), before);
    for (std::size_t s = first; s < ring.Size(); ++s) {
        const MonitorSample& sample = ring[s];
        for (; gap != breaks.end() && *gap < sample.seconds; ++gap) add(*gap, std::numeric_limits<double>::quiet_NaN());
        add(sample.seconds, valueOf(sample));
    }
}

}  // namespace bldcfg
