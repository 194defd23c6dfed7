/*
 * Tests MeasureStep by sampling speed curves with known step figures, first-order and underdamped
 * second-order, with optional uniform noise. It compares rise time, overshoot, settling time and
 * steady-state error with analytic values within per-case tolerances. The cases include a response
 * that stops short of the target and one that never moves. Two more tests cover the peak of a
 * downward step and an empty capture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "ops/tuning/StepFigures.h"

namespace bldcfg {
namespace {

using Response = std::function<double(double seconds)>;  // share of the step reached

Response FirstOrder(double timeConstant, double finalShare = 1) {
    return [=](double t) { return finalShare * (1 - std::exp(-t / timeConstant)); };
}

// The unit step response of an underdamped system, valid only for damping below 1 where the root
// is real. The acos(damping) phase makes it start at 0.
Response SecondOrder(double damping, double naturalRadPerSecond) {
    return [=](double t) {
        const double root = std::sqrt(1 - damping * damping);
        return 1 - std::exp(-damping * naturalRadPerSecond * t) / root *
                       std::sin(naturalRadPerSecond * root * t + std::acos(damping));
    };
}

struct StepCase {
    std::string name;
    Response response;
    int fromRpm;
    int toRpm;
    double periodSeconds;
    double captureSeconds;
    // Drawn once per sample from -noiseRpm to +noiseRpm and added after rounding.
    int noiseRpm;  // uniform, either side
    std::optional<double> riseSeconds;
    double overshootPercent;
    std::optional<double> settlingSeconds;
    double steadyStateErrorRpm;
    // Absolute tolerance in seconds for rise and settling; percentTolerance applies to overshoot.
    double timeTolerance;
    double percentTolerance;
};

std::vector<StepSample> Sampled(const StepCase& c) {
    // The fixed seed makes the noise, and so the measured figures, the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-c.noiseRpm, c.noiseRpm);
    std::vector<StepSample> samples;
    // The 1e-9 keeps the last sample despite rounding: 1.0 s at 0.002 s gives k from 0 to 500, 501
    // samples, matching the count checked below.
    for (int k = 0; k * c.periodSeconds <= c.captureSeconds + 1e-9; ++k) {
        const double t = k * c.periodSeconds;
        const double rpm = c.fromRpm + c.response(t) * (c.toRpm - c.fromRpm);
        // Each sample carries toRpm as its target, and the rounded curve value plus noise as its
        // speed.
        samples.push_back({t, c.toRpm, static_cast<int>(std::lround(rpm)) + noise(random), 0});
    }
    return samples;
}

// Rise 10-90 % of a first-order response is ln 9 time constants and its 2 % settling ln 50; the
// second-order figures are those of the exact response, found on a microsecond grid.
const StepCase Cases[] = {
    {"FirstOrderUp", FirstOrder(0.1), 0, 1000, 0.002, 1.0, 0, 0.21972, 0, 0.39120, 0, 0.002, 0.1},
    {"FirstOrderDown", FirstOrder(0.05), 1500, 500, 0.002, 1.0, 0, 0.10986, 0, 0.19560, 0, 0.002, 0.1},
    {"SecondOrderUnderdamped", SecondOrder(0.4, 15), 0, 1000, 0.002, 2.0, 0, 0.09757, 25.383, 0.56062, 0, 0.002, 0.2},
    {"SecondOrderWithNoise", SecondOrder(0.7, 30), 200, 1200, 0.005, 2.0, 3, 0.07087, 4.599, 0.19929, 0, 0.008, 0.7},
    {"ShortOfTheTarget", FirstOrder(0.1, 0.95), 0, 1000, 0.002, 1.0, 0, 0.1 * std::log(850.0 / 50.0), 0, std::nullopt,
     50, 0.002, 0.1},
    {"NeverTurns", FirstOrder(0.1, 0), 0, 1000, 0.01, 1.0, 0, std::nullopt, 0, std::nullopt, 1000, 0, 0},
};

class StepFiguresTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepFiguresTest, MatchTheAnalyticResponse) {
    const StepCase& c = GetParam();
    const StepFigures figures = MeasureStep(Sampled(c), c.fromRpm, c.toRpm);

    // A rise time exists exactly when the target was reached: ShortOfTheTarget still crosses 90 %
    // of the step, at 900 rpm against 950, but NeverTurns does not.
    ASSERT_EQ(figures.riseSeconds.has_value(), c.riseSeconds.has_value());
    EXPECT_EQ(figures.ReachedTarget(), c.riseSeconds.has_value());
    if (c.riseSeconds) {
        EXPECT_NEAR(*figures.riseSeconds, *c.riseSeconds, c.timeTolerance);
    }
    EXPECT_NEAR(figures.overshootPercent, c.overshootPercent, c.percentTolerance);
    ASSERT_EQ(figures.settlingSeconds.has_value(), c.settlingSeconds.has_value());
    if (c.settlingSeconds) {
        EXPECT_NEAR(*figures.settlingSeconds, *c.settlingSeconds, c.timeTolerance);
    }
    // One rpm covers the rounding of each sample, plus the noise amplitude.
    EXPECT_NEAR(figures.steadyStateErrorRpm, c.steadyStateErrorRpm, 1 + c.noiseRpm);
    EXPECT_EQ(figures.samples, static_cast<std::size_t>(std::lround(c.captureSeconds / c.periodSeconds)) + 1);
    EXPECT_NEAR(figures.samplesPerSecond, 1 / c.periodSeconds, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Responses, StepFiguresTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST(StepFigures, ThePeakIsTheFarthestSampleInTheStepsDirection) {
    // A downward step from 1500 to 500. 430 is the lowest sample, 70 rpm past a 1000 rpm step,
    // which is 7 %.
    const std::vector<StepSample> down = {{0, 500, 1500, 0}, {0.1, 500, 700, 0}, {0.2, 500, 430, 0}, {0.3, 500, 505, 0}};
    const StepFigures figures = MeasureStep(down, 1500, 500);
    EXPECT_EQ(figures.peakRpm, 430);
    EXPECT_DOUBLE_EQ(figures.peakSeconds, 0.2);
    EXPECT_NEAR(figures.overshootPercent, 7.0, 1e-9);
}

TEST(StepFigures, NoSamplesGiveNoFigures) {
    // With no samples, nothing is reached and no settling time is given.
    const StepFigures figures = MeasureStep({}, 0, 1000);
    EXPECT_EQ(figures.samples, 0u);
    EXPECT_FALSE(figures.ReachedTarget());
    EXPECT_FALSE(figures.settlingSeconds);
}

}  // namespace
}  // namespace bldcfg
