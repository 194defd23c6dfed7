// The motor under the driver's speed loop, as a step-response test sees it: the internal setpoint
// stepped from a standstill to 1000 RPM, FeedbackSpeed and FeedbackCurrent read every millisecond
// of the model's own clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "sim/RegisterModel.h"
#include "SimTestSupport.h"

namespace bldcfg {
namespace {

using testing::WriteRequest;

constexpr int Target = 1667;  // 1000 RPM
constexpr int StepMs = 2000;

struct LoopSettings {
    std::uint16_t speedKp = 100;  // the factory block's
    std::uint16_t speedKi = 20;
    std::uint16_t accelTime = 1;  // a short ramp: 0.1 s to SpeedLimit, 33 ms to the target
    std::uint16_t currentLimit = 1000;
    std::uint16_t overCurrentTime = 50;
};

struct Trace {
    std::vector<int> speed;    // FeedbackSpeed after each millisecond
    std::vector<int> current;  // FeedbackCurrent, signed
};

void Set(RegisterModel& model, std::size_t word, std::uint16_t value) {
    model.Handle(WriteRequest(RegisterAddress(word), value));
}

int Current(const RegisterModel& model) { return static_cast<std::int16_t>(model.Register(FeedbackCurrent)); }

// Appends `milliseconds` samples, ticking the model one millisecond at a time.
void Record(RegisterModel& model, int milliseconds, Trace& trace) {
    for (int ms = 0; ms < milliseconds; ++ms) {
        model.Tick(1);
        trace.speed.push_back(model.Register(FeedbackSpeed));
        trace.current.push_back(Current(model));
    }
}

// What the step-response test does: disable, write the settings and the setpoint, enable.
void StartStep(RegisterModel& model, const LoopSettings& settings) {
    Set(model, StatusWord, SoftwareDisableCommand);
    Set(model, SpeedKp, settings.speedKp);
    Set(model, SpeedKi, settings.speedKi);
    Set(model, AccelTime, settings.accelTime);
    Set(model, CurrentLimit, settings.currentLimit);
    Set(model, OverCurrentTime, settings.overCurrentTime);
    Set(model, InternalSpeed, Target);
    Set(model, StatusWord, SoftwareEnableCommand);
}

Trace Step(const LoopSettings& settings) {
    RegisterModel model;
    StartStep(model, settings);
    Trace trace;
    Record(model, StepMs, trace);
    return trace;
}

struct Figures {
    int riseMs = -1;            // from 10 % to 90 % of the target
    double overshootPercent = 0;
    int settleMs = 0;           // the last time outside 2 % of the target
    int finalError = 0;         // target - speed at the end
    int crossings = 0;          // swings from 1 % below the target to 1 % above, or back
};

Figures Measure(const std::vector<int>& speed) {
    Figures figures;
    int at10 = -1;
    int at90 = -1;
    int peak = 0;
    int side = 0;
    for (int ms = 0; ms < static_cast<int>(speed.size()); ++ms) {
        const int error = speed[ms] - Target;
        if (at10 < 0 && speed[ms] >= Target / 10) at10 = ms;
        if (at90 < 0 && speed[ms] >= Target * 9 / 10) at90 = ms;
        peak = std::max(peak, speed[ms]);
        if (std::abs(error) > Target / 50) figures.settleMs = ms + 1;
        const int now = error > Target / 100 ? 1 : error < -Target / 100 ? -1 : 0;
        if (now != 0 && side != 0 && now != side) ++figures.crossings;
        if (now != 0) side = now;
    }
    if (at10 >= 0 && at90 >= 0) figures.riseMs = at90 - at10;
    figures.overshootPercent = 100.0 * (peak - Target) / Target;
    figures.finalError = Target - speed.back();
    return figures;
}

// Slightly underdamped: a few per cent over the target, once, and within 2 % in well under a
// second. The bounds leave room around the model's 3.8 % and 0.34 s without admitting a
// critically damped or a ringing loop.
TEST(StepResponse, FactoryGainsRiseOvershootALittleAndSettle) {
    for (const std::uint16_t accelTime : {0, 1}) {
        LoopSettings settings;
        settings.accelTime = accelTime;
        const Trace trace = Step(settings);
        const Figures figures = Measure(trace.speed);
        SCOPED_TRACE(::testing::Message() << "AccelTime " << accelTime);
        EXPECT_GE(figures.riseMs, 60);
        EXPECT_LE(figures.riseMs, 250);
        EXPECT_GE(figures.overshootPercent, 1.0);
        EXPECT_LE(figures.overshootPercent, 8.0);
        EXPECT_GE(figures.settleMs, 200);
        EXPECT_LE(figures.settleMs, 1000);
        EXPECT_LE(figures.crossings, 2);
        EXPECT_LE(std::abs(figures.finalError), Target / 200);
        EXPECT_LT(*std::max_element(trace.current.begin(), trace.current.end()), 1000) << "the step stays within 10 A";
    }
}

TEST(StepResponse, ALargerSpeedKpRisesFasterAndOvershootsMore) {
    Figures before;
    for (const std::uint16_t speedKp : {100, 200, 300}) {
        LoopSettings settings;
        settings.speedKp = speedKp;
        const Figures figures = Measure(Step(settings).speed);
        if (speedKp != 100) {
            EXPECT_LT(figures.riseMs, before.riseMs) << "SpeedKp " << speedKp;
            EXPECT_GT(figures.overshootPercent, before.overshootPercent + 1) << "SpeedKp " << speedKp;
        }
        before = figures;
    }
}

// The load, friction and viscous drag need a steady current; without the integral only an error
// times SpeedKp can ask for it.
TEST(StepResponse, WithoutSpeedKiTheLoadLeavesASteadyError) {
    LoopSettings proportionalOnly;
    proportionalOnly.speedKi = 0;
    const Trace trace = Step(proportionalOnly);
    const Figures withoutKi = Measure(trace.speed);
    EXPECT_GT(withoutKi.finalError, Target / 20) << "more than 5 % short";
    EXPECT_NEAR(trace.speed[StepMs / 2], trace.speed.back(), 1) << "steady, not creeping";
    EXPECT_LE(std::abs(Measure(Step(LoopSettings{}).speed).finalError), Target / 200);
}

TEST(StepResponse, AMuchLargerSpeedKiOscillates) {
    LoopSettings settings;
    settings.speedKi = 200;
    const Figures figures = Measure(Step(settings).speed);
    EXPECT_GE(figures.crossings, 4);
    EXPECT_GT(figures.overshootPercent, 20);
}

// The current is held at CurrentLimit while the motor speeds up and, disabled with no ramp, while
// it brakes; the trip is put out of the way.
TEST(StepResponse, TheCurrentNeverExceedsCurrentLimit) {
    for (const std::uint16_t limit : {150, 400, 1000}) {
        LoopSettings settings;
        settings.speedKp = 1000;
        settings.accelTime = 0;
        settings.currentLimit = limit;
        settings.overCurrentTime = 0xFFFF;
        RegisterModel model;
        StartStep(model, settings);
        Trace trace;
        Record(model, StepMs, trace);
        Set(model, DecelTime, 0);
        Set(model, StatusWord, SoftwareDisableCommand);
        Record(model, StepMs, trace);

        const auto [lowest, highest] = std::minmax_element(trace.current.begin(), trace.current.end());
        EXPECT_EQ(*highest, int{limit}) << "accelerating at the limit";
        EXPECT_EQ(*lowest, -int{limit}) << "braking at the limit";
        EXPECT_EQ(model.Register(FeedbackSpeed), 0) << "limit " << limit;
        EXPECT_EQ(model.Register(StatusWord), SoftwareDisableBit);
    }
}

// A smaller limit stretches the rise: the motor can only be accelerated so hard.
TEST(StepResponse, ASmallCurrentLimitSlowsTheRise) {
    LoopSettings limited;
    limited.currentLimit = 200;
    limited.overCurrentTime = 0xFFFF;
    EXPECT_GT(Measure(Step(limited).speed).riseMs, 2 * Measure(Step(LoopSettings{}).speed).riseMs);
}

// A blocked rotor never turns; the loop winds up to CurrentLimit and the drive trips.
TEST(StepResponse, AStalledRotorNeverTurnsAndTripsOverCurrent) {
    DriverOptions stalled;
    stalled.stalled = true;
    RegisterModel model(stalled);
    StartStep(model, LoopSettings{});
    Trace trace;
    Record(model, StepMs, trace);
    EXPECT_EQ(*std::max_element(trace.speed.begin(), trace.speed.end()), 0);
    EXPECT_EQ(model.Register(StatusWord) & 0x0008, 0x0008);
}

// The software disable brakes along DecelTime under the speed loop, then lets the motor go; an
// alarm cuts the bridge at once and the motor coasts against friction and load.
TEST(StepResponse, DisablingBrakesAndAnAlarmCoastsToAStandstill) {
    const struct {
        const char* name;
        bool alarm;
        int maxStopMs;
    } cases[] = {{"disable", false, 600}, {"alarm", true, 1500}};
    int stopMs[2] = {};
    for (int n = 0; n < 2; ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(c.name);
        RegisterModel model;
        StartStep(model, LoopSettings{});
        Trace running;
        Record(model, StepMs, running);
        ASSERT_NEAR(running.speed.back(), Target, 2);

        Set(model, DecelTime, 1);  // 0.1 s from SpeedLimit, 33 ms from the target
        if (c.alarm) model.RaiseAlarm(1);
        else Set(model, StatusWord, SoftwareDisableCommand);
        Trace stopping;
        Record(model, StepMs, stopping);
        stopMs[n] = static_cast<int>(std::find(stopping.speed.begin(), stopping.speed.end(), 0) - stopping.speed.begin());
        EXPECT_LE(stopMs[n], c.maxStopMs);
        if (c.alarm) {
            EXPECT_EQ(*std::min_element(stopping.current.begin(), stopping.current.end()), 0) << "no braking";
        } else {
            EXPECT_LT(*std::min_element(stopping.current.begin(), stopping.current.end()), -100) << "braking";
        }
        EXPECT_EQ(stopping.current.back(), 0) << "let go at a standstill";
        EXPECT_TRUE(std::all_of(stopping.speed.begin() + stopMs[n], stopping.speed.end(), [](int s) { return s == 0; }));
    }
    EXPECT_LT(stopMs[0], stopMs[1]) << "braking stops sooner than coasting";
}

// The server ticks the model with whatever time passed between requests; the model steps a
// millisecond at a time, so how that time is cut does not matter.
TEST(StepResponse, TheMotionDoesNotDependOnHowTimeIsCutIntoTicks) {
    for (const int atMs : {60, 250, 1000}) {
        std::vector<ParameterImage> results;
        for (const unsigned chunkMs : {1u, 7u, 50u, 1000u}) {
            RegisterModel model;
            LoopSettings settings;
            settings.accelTime = 0;
            StartStep(model, settings);
            for (int done = 0; done < atMs; done += static_cast<int>(chunkMs))
                model.Tick(std::min<unsigned>(chunkMs, static_cast<unsigned>(atMs - done)));
            results.push_back(model.Registers());
        }
        for (const ParameterImage& block : results) {
            EXPECT_EQ(block[FeedbackSpeed], results[0][FeedbackSpeed]) << "at " << atMs << " ms";
            EXPECT_EQ(block[FeedbackCurrent], results[0][FeedbackCurrent]) << "at " << atMs << " ms";
            EXPECT_EQ(block[HallState], results[0][HallState]) << "at " << atMs << " ms";
        }
        EXPECT_GT(results[0][FeedbackSpeed], 0);
    }
}

}  // namespace
}  // namespace bldcfg
