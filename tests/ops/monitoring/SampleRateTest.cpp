#include <gtest/gtest.h>

#include <chrono>

#include "ops/monitoring/SampleRate.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

Clock::duration Period(double perSecond) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / perSecond));
}

// Samples at a steady rate read that rate at every moment between two samples, slow or fast,
// under the 256 kept and above them.
TEST(SampleRate, SteadyRateReadsTheSameFigureAtAnyMoment) {
    for (const double rate : {0.5, 1.55, 10.0, 106.0, 149.6, 300.0, 1000.0, 5000.0}) {
        SampleRate measure;
        const Clock::time_point start{1h};
        measure.Restart(start);
        const Clock::duration period = Period(rate);
        Clock::time_point at = start + period / 3;
        const Clock::time_point until = start + 8s;
        for (; at < until; at += period) measure.Add(at);
        const Clock::time_point last = at - period;
        for (const double fraction : {0.0, 0.25, 0.5, 0.75, 0.99}) {
            const auto now = last + std::chrono::duration_cast<Clock::duration>(period * fraction);
            EXPECT_NEAR(measure.PerSecond(now), rate, rate * 0.002) << rate << " a second, " << fraction << " of a period after";
        }
    }
}

// Once the samples stop the figure sinks, and is 0 three seconds on; a restart forgets them.
TEST(SampleRate, FallsToZeroWhenTheSamplesStopAndRestartsEmpty) {
    SampleRate measure;
    const Clock::time_point start{1h};
    measure.Restart(start);
    Clock::time_point at = start;
    for (int n = 0; n < 100; ++n) measure.Add(at += 10ms);
    EXPECT_NEAR(measure.PerSecond(at), 100.0, 0.01);
    double previous = 100.0;
    for (const auto after : {100ms, 500ms, 1500ms, 2500ms}) {
        const double now = measure.PerSecond(at + after);
        EXPECT_LT(now, previous) << after.count();
        previous = now;
    }
    EXPECT_EQ(measure.PerSecond(at + 3s), 0.0);
    measure.Restart(at);
    EXPECT_EQ(measure.PerSecond(at + 1ms), 0.0);
    measure.Add(at + 500ms);  // one sample: measured over the time since the start
    EXPECT_NEAR(measure.PerSecond(at + 1s), 1.0, 1e-9);
}

}  // namespace
}  // namespace bldcfg
