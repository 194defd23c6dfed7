#include <gtest/gtest.h>

#include <algorithm>

#include "sim/RegisterModel.h"
#include "SimTestSupport.h"

namespace bldcfg {
namespace {

using testing::WriteRequest;

std::int16_t Current(const RegisterModel& model) { return static_cast<std::int16_t>(model.Register(FeedbackCurrent)); }

// A ramp time is the time from a standstill to SpeedLimit, whatever the command: a command of
// SpeedLimit is halfway after half the ramp time, plus the speed loop's lag behind the ramp.
TEST(DriverMotion, TheRampTimesSetThePaceFromStandstillToSpeedLimit) {
    const struct {
        std::uint16_t speedLimit, accelTenths, decelTenths;
    } cases[] = {{5000, 10, 20}, {2500, 10, 5}, {5000, 30, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "SpeedLimit " << c.speedLimit << " AccelTime " << c.accelTenths
                                          << " DecelTime " << c.decelTenths);
        RegisterModel model;
        model.Handle(WriteRequest(0x8011, c.speedLimit));
        model.Handle(WriteRequest(0x8012, c.accelTenths));
        model.Handle(WriteRequest(0x8013, c.decelTenths));
        model.Handle(WriteRequest(0x800E, 5000));  // InternalSpeed, capped by SpeedLimit
        const auto msToHalfway = [&](bool up) {
            int ms = 0;
            while ((model.Register(FeedbackSpeed) < c.speedLimit / 2) == up && ms < 10000) {
                model.Tick(1);
                ++ms;
            }
            return ms;
        };
        const int accelerating = msToHalfway(true);
        model.Tick(5000);
        EXPECT_NEAR(model.Register(FeedbackSpeed), c.speedLimit, c.speedLimit / 100);
        model.Handle(WriteRequest(0x800C, SoftwareDisableCommand));
        const int decelerating = msToHalfway(false);
        model.Tick(5000);

        EXPECT_GE(accelerating, 50 * c.accelTenths);
        EXPECT_LE(accelerating, 50 * c.accelTenths + 150);
        EXPECT_GE(decelerating, 50 * c.decelTenths);
        EXPECT_LE(decelerating, 50 * c.decelTenths + 150);
        EXPECT_EQ(model.Register(FeedbackSpeed), 0);
        EXPECT_EQ(model.Register(FeedbackCurrent), 0);
    }
}

TEST(DriverMotion, CurrentFollowsAccelerationAndLoad) {
    RegisterModel model;
    EXPECT_EQ(model.Register(FeedbackCurrent), 0);
    model.Tick(100);
    const int accelerating = Current(model);
    model.Tick(5000);
    const int steady = Current(model);
    EXPECT_GT(accelerating, steady);
    EXPECT_GT(steady, 0);

    // Under the speed loop a heavier load dips the speed and the integral makes up the current.
    model.SetLoadCurrent(300);
    model.Tick(5000);
    EXPECT_NEAR(Current(model), steady + 250, 1);

    model.Handle(WriteRequest(0x800C, SoftwareDisableCommand));
    model.Tick(100);
    model.SetLoadCurrent(0);
    model.Tick(100);
    EXPECT_LT(Current(model), 0) << "braking feeds current back";
    model.Tick(10000);
    model.Tick(10);
    EXPECT_EQ(Current(model), 0);
}

TEST(DriverMotion, HallSignalsStepThroughTheSixPatternsOnlyWhileTurning) {
    RegisterModel model;
    model.Tick(1000);
    model.Tick(1000);
    model.Handle(WriteRequest(0x800C, SoftwareDisableCommand));
    model.Handle(WriteRequest(0x8013, 0));
    model.Tick(1000);  // the loop brakes the motor to a standstill well within that
    const std::uint16_t resting = model.Register(HallState);
    model.Tick(1000);
    EXPECT_EQ(model.Register(HallState), resting);

    model.Handle(WriteRequest(0x8012, 0));
    model.Handle(WriteRequest(0x800C, SoftwareEnableCommand));
    model.Tick(2000);
    // Settled at 1000 RPM with 4 pole pairs: 0.4 hall steps per millisecond.
    std::uint16_t last = model.Register(HallState);
    int changes = 0;
    for (int ms = 0; ms < 100; ++ms) {
        model.Tick(1);
        const std::uint16_t now = model.Register(HallState);
        if (now == last) continue;
        const auto at = std::find(HallSequence.begin(), HallSequence.end(), last) - HallSequence.begin();
        EXPECT_EQ(now, HallSequence[(at + 1) % 6]) << "after " << last;
        last = now;
        ++changes;
    }
    EXPECT_NEAR(changes, 40, 1);
}

TEST(DriverMotion, SupplyVoltageIsNoisyAroundTwentyFourVoltsAndSeedable) {
    DriverOptions options;
    options.seed = 7;
    RegisterModel first(options);
    RegisterModel second(options);
    options.seed = 8;
    RegisterModel other(options);
    std::vector<std::uint16_t> a, b, c;
    for (int i = 0; i < 50; ++i) {
        first.Tick(10);
        second.Tick(10);
        other.Tick(10);
        a.push_back(first.Register(SupplyVoltage));
        b.push_back(second.Register(SupplyVoltage));
        c.push_back(other.Register(SupplyVoltage));
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    const auto [low, high] = std::minmax_element(a.begin(), a.end());
    EXPECT_GE(*low, 2395);
    EXPECT_LE(*high, 2405);
    EXPECT_LT(*low, *high);
}

TEST(DriverMotion, CommandSpeedComesFromTheSelectedInput) {
    RegisterModel model;
    model.Handle(testing::WriteManyRequest(0x8014, {100, 200, 300, 400, 500, 600, 700, 800}));
    model.SetAnalogInput(32768);  // 2.5 V of 5 V
    model.SetPwmDuty(250);
    const struct {
        std::uint16_t mode, inputs, command;
    } cases[] = {
        {0, 0, 2500},           // half of AnalogPwmMaxSpeed 5000
        {1, 0, 1250},           // a quarter
        {2, 0, 1667},           // InternalSpeed
        {3, 0, 100},            // segment 0
        {3, 5 << 3, 600},       // select inputs 101: segment 5
        {3, 7 << 3 | 7, 800},   // segment 7; the other inputs do not count
        {4, 7 << 3, 400},       // mode two has four segments: only two select inputs count
        {130, 0, 0},            // the test value of the input mode
    };
    for (const auto& c : cases) {
        model.SetInputState(c.inputs);
        model.Handle(WriteRequest(0x8010, c.mode));
        EXPECT_EQ(model.Register(CommandSpeed), c.command) << "mode " << c.mode << " inputs " << c.inputs;
    }
    model.Handle(WriteRequest(0x8010, 0));
    model.SetAnalogInput(65535);
    model.Handle(WriteRequest(0x8011, 3000));
    EXPECT_EQ(model.Register(CommandSpeed), 3000) << "capped by SpeedLimit";
    model.Tick(10000);
    EXPECT_EQ(model.Register(FeedbackSpeed), 3000);
}

// The loop holds the current at CurrentLimit; a load it cannot carry keeps it there, and after
// OverCurrentTime the drive trips and lets the motor go.
TEST(DriverMotion, OverCurrentLongerThanTheOverCurrentTimeStopsTheDrive) {
    RegisterModel model;  // CurrentLimit 10 A, OverCurrentTime 100 ms
    model.Tick(2000);
    model.SetLoadCurrent(1500);
    int ms = 0;
    for (; Current(model) < 1000 && ms < 1000; ++ms) model.Tick(1);
    ASSERT_EQ(Current(model), 1000) << "held at the limit after " << ms << " ms";
    model.Tick(90);
    EXPECT_EQ(Current(model), 1000);
    EXPECT_EQ(model.Register(StatusWord), 0) << "not yet for the over-current time";
    model.Tick(20);
    EXPECT_EQ(model.Register(StatusWord), 0x0008);
    EXPECT_EQ(Current(model), 0);
    model.Tick(1000);
    EXPECT_EQ(model.Register(FeedbackSpeed), 0);

    model.SetLoadCurrent(50);
    model.Handle(WriteRequest(0x800C, SoftwareEnableCommand));
    model.Tick(2000);
    EXPECT_NEAR(model.Register(FeedbackSpeed), 1667, 17);
    EXPECT_EQ(model.Register(StatusWord), 0);
}

// An alarm cuts the bridge: the motor coasts against friction and load, which takes longer than
// the ramp would.
TEST(DriverMotion, ARaisedAlarmStopsTheMotorUntilCleared) {
    RegisterModel model;
    model.Tick(1000);
    model.RaiseAlarm(4);
    EXPECT_EQ(model.Register(StatusWord), 0x0010);
    model.Tick(2000);
    EXPECT_EQ(model.Register(FeedbackSpeed), 0);
    model.Handle(WriteRequest(0x800C, SoftwareEnableCommand));
    model.Tick(2000);
    EXPECT_NEAR(model.Register(FeedbackSpeed), 1667, 17);
}

}  // namespace
}  // namespace bldcfg
