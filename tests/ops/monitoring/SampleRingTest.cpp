/*
 * Checks a fixed-capacity ring of monitor samples. Once full, each push overwrites the oldest
 * sample, while indexing always runs from oldest to newest. FirstAtOrAfter finds the first held
 * sample at or after a given time, even when the stored samples wrap past the end of the buffer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ops/monitoring/SampleRing.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;

// The speed word carries the whole seconds, so a test can see that a sample's payload stays with
// its timestamp.
MonitorSample SampleAt(double seconds) {
    MonitorSample sample{};
    sample.seconds = seconds;
    sample.words[FeedbackSpeed] = static_cast<std::uint16_t>(seconds);
    return sample;
}

// Reads through operator[] from 0 to Size, so the result shows the ring's logical order, oldest
// first, and not the storage order.
std::vector<double> Seconds(const SampleRing& ring) {
    std::vector<double> seconds;
    for (std::size_t i = 0; i < ring.Size(); ++i) seconds.push_back(ring[i].seconds);
    return seconds;
}

TEST(SampleRing, HoldsTheNewestOldestFirstOnceFull) {
    SampleRing ring(4);
    for (int n = 1; n <= 3; ++n) ring.Push(SampleAt(n));
    EXPECT_EQ(Seconds(ring), (std::vector<double>{1, 2, 3}));
    // Ten pushes into four slots leave only the last four, 7 to 10.
    for (int n = 4; n <= 10; ++n) ring.Push(SampleAt(n));
    EXPECT_EQ(Seconds(ring), (std::vector<double>{7, 8, 9, 10}));
    EXPECT_EQ(ring[3].words[FeedbackSpeed], 10);
    EXPECT_EQ(ring.Capacity(), 4u);

    ring.Clear();
    EXPECT_EQ(ring.Size(), 0u);
    ring.Push(SampleAt(20));
    EXPECT_EQ(Seconds(ring), std::vector<double>{20});
}

TEST(SampleRing, FirstAtOrAfterFindsTheWindowStartAcrossTheWrap) {
    SampleRing ring(5);
    for (int n = 1; n <= 7; ++n) ring.Push(SampleAt(n));  // holds 3 to 7, stored across the end
    const struct {
        double seconds;
        std::size_t index;
    } cases[] = {{0, 0}, {3, 0}, {3.5, 1}, {5, 2}, {7, 4}, {7.1, 5}};
    for (const auto& c : cases) EXPECT_EQ(ring.FirstAtOrAfter(c.seconds), c.index) << c.seconds;
    // An empty ring answers 0, which is also its Size.
    EXPECT_EQ(SampleRing(3).FirstAtOrAfter(1), 0u);
}

TEST(SampleRing, DefaultHoldsAnHourAtTheLineRate) {
    SampleRing ring;
    // The bound is 3600 × 115200 / 770 ≈ 538,597 samples, about 150 reads a second.
    EXPECT_GE(static_cast<double>(ring.Capacity()), 3600 * 115200 / (77 * 10.0));  // reads back to back
    EXPECT_LT(ring.Capacity() * sizeof(MonitorSample), 60u * 1000 * 1000);
}

}  // namespace
}  // namespace bldcfg
