#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "ops/monitoring/TraceGaps.h"

namespace bldcfg {
namespace {

const RowStatus NoReply{RowStatus::Kind::NoReply, 0};
const RowStatus Damaged{RowStatus::Kind::Damaged, 0};
const RowStatus Exception02{RowStatus::Kind::Exception, 2};

// What reaches the plot, in order: a good sample, a missed read, or a new polling period.
struct Event {
    enum Kind { Sample, Miss, Period } kind;
    double seconds;
    RowStatus reason = NoReply;
};

struct Stretch {
    double from;
    double to;
    std::vector<RowStatus> reasons;
};

struct GapCase {
    std::string name;
    double period;
    std::vector<Event> events;
    std::vector<double> breaks;
    std::vector<Stretch> stretches;
};

void PrintTo(const GapCase& c, std::ostream* out) { *out << c.name; }

Event At(double seconds) { return {Event::Sample, seconds}; }
Event MissAt(double seconds, RowStatus reason = NoReply) { return {Event::Miss, seconds, reason}; }
Event NewPeriod(double seconds) { return {Event::Period, seconds}; }

// A point of a trace as the plot gets it; a break has no value.
struct TracePoint {
    double key;
    double value;
    bool IsBreak() const { return std::isnan(value); }
};

// The points TraceOf hands on from `first`, each sample's seconds as its value.
std::vector<TracePoint> Collect(const SampleRing& ring, std::size_t first, const std::deque<double>& breaks) {
    std::vector<TracePoint> points;
    TraceOf(
        ring, first, breaks, [](const MonitorSample& sample) { return sample.seconds; },
        [&](double key, double value) { points.push_back({key, value}); });
    return points;
}

// The ring's samples with their seconds as the value, so that a trace shows which sample is where.
struct Replay {
    explicit Replay(const GapCase& c) {
        gaps.SetPeriod(c.period);
        for (const Event& event : c.events) {
            if (event.kind == Event::Sample) {
                MonitorSample sample{};
                sample.seconds = event.seconds;
                ring.Push(sample);
                gaps.TakeSample(event.seconds);
            } else if (event.kind == Event::Miss) {
                gaps.TakeMiss(event.seconds, event.reason);
            } else {
                gaps.SetPeriod(event.seconds);
            }
        }
    }
    std::vector<TracePoint> Trace(std::size_t first) const { return Collect(ring, first, gaps.Breaks()); }
    SampleRing ring{100};
    TraceGaps gaps;
};

// A trace as text: each sample's seconds, "|" for a break.
std::string Text(const std::vector<TracePoint>& points) {
    std::string text;
    for (const TracePoint& point : points) {
        if (!text.empty()) text += ' ';
        text += point.IsBreak() ? std::string("|") : std::to_string(point.value).substr(0, 4);
    }
    return text;
}

class TraceGapsTable : public testing::TestWithParam<GapCase> {};

TEST_P(TraceGapsTable, BreaksTheTraceWhereSamplesWereMissedAndDrawsBothSides) {
    const GapCase& c = GetParam();
    const Replay run(c);
    ASSERT_EQ(std::vector<double>(run.gaps.Breaks().begin(), run.gaps.Breaks().end()), c.breaks);
    ASSERT_EQ(run.gaps.Stretches().size(), c.stretches.size());
    for (std::size_t i = 0; i < c.stretches.size(); ++i) {
        const SilentStretch& stretch = run.gaps.Stretches()[i];
        EXPECT_EQ(stretch.from, c.stretches[i].from) << i;
        EXPECT_EQ(stretch.to, c.stretches[i].to) << i;
        EXPECT_EQ(stretch.reasons, c.stretches[i].reasons) << i;
    }

    // Every sample is drawn, with a break at each gap key between its neighbours.
    const std::vector<TracePoint> whole = run.Trace(0);
    EXPECT_EQ(whole.size(), run.ring.Size() + c.breaks.size());
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (!whole[i].IsBreak()) continue;
        ASSERT_GT(i, 0u);
        ASSERT_LT(i + 1, whole.size());
        EXPECT_FALSE(whole[i - 1].IsBreak());
        EXPECT_FALSE(whole[i + 1].IsBreak());
        EXPECT_LT(whole[i - 1].key, whole[i].key);
        EXPECT_LT(whole[i].key, whole[i + 1].key);
        ++breaks;
    }
    EXPECT_EQ(breaks, c.breaks.size());

    // Taken in piece by piece, as samples arrive, the trace is the same.
    std::vector<TracePoint> pieces;
    for (std::size_t first = 0; first < run.ring.Size(); ++first) {
        const std::vector<TracePoint> piece = run.Trace(first);
        // Only the part up to and including sample `first`.
        std::size_t upTo = 0;
        while (piece[upTo].IsBreak()) ++upTo;
        pieces.insert(pieces.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(upTo) + 1);
    }
    EXPECT_EQ(Text(pieces), Text(whole));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceGapsTable,
    testing::Values(
        GapCase{"Steady", 0.1, {At(0), At(0.1), At(0.2), At(0.3)}, {}, {}},
        GapCase{"StepOfTwoPeriodsIsNoGap", 0.1, {At(0), At(0.2), At(0.4)}, {}, {}},
        GapCase{"StepLongerThanTwoPeriods", 0.5, {At(0), At(0.5), At(2), At(2.5)}, {1.25}, {}},
        GapCase{"OneMissedRead", 0.5, {At(0), At(0.5), MissAt(0.75), At(1)}, {0.75}, {{0.5, 1, {NoReply}}}},
        GapCase{"SilenceOfEveryKind",
                1,
                {At(0), MissAt(1), MissAt(2, Damaged), MissAt(3, Exception02), MissAt(4), At(5), At(6)},
                {2.5},
                {{0, 5, {NoReply, Damaged, Exception02}}}},
        GapCase{"TwoSilences",
                1,
                {At(0), MissAt(1, Damaged), At(2), At(3), MissAt(4, Exception02), At(5)},
                {1, 4},
                {{0, 2, {Damaged}}, {3, 5, {Exception02}}}},
        GapCase{"SilentFromTheStart", 0.1, {MissAt(0.3), At(0.6), At(0.7)}, {}, {{0, 0.6, {NoReply}}}},
        GapCase{"LongerPeriodCountsAtOnce", 0.01, {At(0), At(0.01), NewPeriod(1), At(1), At(2)}, {}, {}},
        GapCase{"ShorterPeriodCountsAfterTheStep", 1, {At(0), At(1), NewPeriod(0.01), At(2), At(2.01), At(2.5)}, {2.255}, {}}),
    [](const testing::TestParamInfo<GapCase>& info) { return info.param.name; });

TEST(TraceGaps, AnOpenSilenceReachesToNowAndOldStretchesGoWithTheirSamples) {
    TraceGaps gaps;
    gaps.SetPeriod(0.1);
    gaps.TakeSample(0);
    gaps.TakeMiss(0.3, NoReply);
    gaps.AdvanceTo(15);
    ASSERT_EQ(gaps.Stretches().size(), 1u);
    EXPECT_EQ(gaps.Stretches()[0].to, 15);  // the driver is still silent
    ASSERT_NE(gaps.StretchAt(7), nullptr);
    EXPECT_EQ(gaps.StretchAt(15.5), nullptr);

    EXPECT_TRUE(gaps.TakeSample(15.2));
    EXPECT_EQ(gaps.Stretches()[0].to, 15.2);
    gaps.AdvanceTo(20);  // answered again: nothing is open
    EXPECT_EQ(gaps.Stretches()[0].to, 15.2);
    EXPECT_EQ(gaps.StretchAt(16), nullptr);

    gaps.DropBefore(15.2);
    EXPECT_EQ(gaps.Stretches().size(), 1u);  // its end is still drawn
    gaps.DropBefore(15.3);
    EXPECT_TRUE(gaps.Stretches().empty());
    EXPECT_TRUE(gaps.Breaks().empty());
}

}  // namespace
}  // namespace bldcfg
