/*
 * Checks how ChooseAxisSpan turns the lowest and highest values a channel reached into the span of
 * its value axis, for the speed, current and voltage scales. The table compares exact spans and
 * also requires that every span contains the reach. The second test places single flat values on
 * their own axes and requires their heights to stay apart, so that steady traces on different axes
 * do not overlap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "ops/monitoring/ValueAxisScale.h"

namespace bldcfg {
namespace {

// reach holds the lowest and highest values seen; a flat channel has lower equal to upper.
struct AxisCase {
    std::string name;
    ValueAxisScale scale;
    AxisSpan reach;
    AxisSpan expected;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const AxisCase& c, std::ostream* out) { *out << c.name; }

// Where a value lies on an axis: 0 at the foot, 1 at the top.
double Height(double value, AxisSpan axis) { return (value - axis.lower) / (axis.upper - axis.lower); }

class ValueAxisTable : public testing::TestWithParam<AxisCase> {};

// Whatever the expected span, the axis must never cut off any part of the reach.
TEST_P(ValueAxisTable, SpansTheReachAsTheAxisWants) {
    const AxisCase& c = GetParam();
    const AxisSpan axis = ChooseAxisSpan(c.reach, c.scale);
    EXPECT_NEAR(axis.lower, c.expected.lower, 1e-9);
    EXPECT_NEAR(axis.upper, c.expected.upper, 1e-9);
    EXPECT_LE(axis.lower, c.reach.lower);
    EXPECT_GE(axis.upper, c.reach.upper);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueAxisTable,
    testing::Values(AxisCase{"SteadySpeedNearTheTop", SpeedScale, {1000, 1000}, {0, 1100}},
                    AxisCase{"StandstillAtTheFoot", SpeedScale, {0, 0}, {0, 1.1}},
                    AxisCase{"RangingSpeedFromZero", SpeedScale, {200, 3000}, {0, 3300}},
                    AxisCase{"SpeedBelowZero", SpeedScale, {-500, -20}, {-550, 0}},
                    AxisCase{"SpeedAcrossZero", SpeedScale, {-100, 100}, {-120, 120}},
                    AxisCase{"SteadyCurrentInTheMiddle", CurrentScale, {0.87, 0.87}, {0.77, 0.97}},
                    AxisCase{"NoisyCurrentInTheMiddle", CurrentScale, {0.86, 0.88}, {0.77, 0.97}},
                    AxisCase{"RangingCurrentPadded", CurrentScale, {-2, 2}, {-2.4, 2.4}},
                    AxisCase{"SteadyVoltageLow", VoltageScale, {24, 24}, {23.5, 25.5}},
                    AxisCase{"RangingVoltagePadded", VoltageScale, {0.6, 24.6}, {-1.8, 27}}),
    [](const testing::TestParamInfo<AxisCase>& info) { return info.param.name; });

// Flat channels on the three axes, whatever their values, equal or not, lie at heights far apart.
TEST(ValueAxisScale, FlatChannelsOnDifferentAxesNeverShareALine) {
    // Every combination is tried, including equal values such as 1.0 on all three axes and zero on
    // all three.
    for (const double speed : {0.0, 1.0, 24.0, 1000.0, 4000.0})
        for (const double current : {0.0, 0.87, 1.0, 19.5})
            for (const double voltage : {0.0, 1.0, 24.0, 48.0}) {
                const double heights[] = {Height(speed, ChooseAxisSpan({speed, speed}, SpeedScale)),
                                          Height(current, ChooseAxisSpan({current, current}, CurrentScale)),
                                          Height(voltage, ChooseAxisSpan({voltage, voltage}, VoltageScale))};
                // With speed 0 on 0..1.1 the height is 0, so the differences are 0.5, 0.25 and
                // 0.25, all above the 0.2 margin.
                EXPECT_GT(std::abs(heights[0] - heights[1]), 0.2);
                EXPECT_GT(std::abs(heights[0] - heights[2]), 0.2);
                EXPECT_GT(std::abs(heights[1] - heights[2]), 0.2);
            }
}

}  // namespace
}  // namespace bldcfg
