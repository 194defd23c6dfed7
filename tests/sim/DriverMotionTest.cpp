#include <gtest/gtest.h>

#include <algorithm>

#include "sim/RegisterModel.h"
#include "SimTestSupport.h"

namespace bldcfg {
namespace {

using testing::WriteRequest;

std::int16_t Current(const RegisterModel& model) { return static_cast<std::int16_t>(model.Register(FeedbackCurrent)); }

// Factory settings: enabled, internal setpoint 1667, SpeedLimit 5000 reached in AccelTime 1 s,
// so the speed climbs 5 units per millisecond.
TEST(DriverMotion, SpeedFollowsTheCommandAlongTheRamps) {
    RegisterModel model;
    EXPECT_EQ(model.Register(CommandSpeed), 1667);
    EXPECT_EQ(model.Register(FeedbackSpeed), 0);
    model.Tick(100);
    EXPECT_EQ(model.Register(FeedbackSpeed), 500);
    model.Tick(100);
    EXPECT_EQ(model.Register(FeedbackSpeed), 1000);
    model.Tick(1000);
    EXPECT_EQ(model.Register(FeedbackSpeed), 1667) << "no overshoot";

    model.Handle(WriteRequest(0x8013, 20));  // DecelTime 2 s: 2.5 units per millisecond
    model.Handle(WriteRequest(0x800C, SoftwareDisableCommand));
    model.Tick(200);
    EXPECT_EQ(model.Register(FeedbackSpeed), 1167);
    model.Tick(10000);
    EXPECT_EQ(model.Register(FeedbackSpeed), 0);

    model.Handle(WriteRequest(0x8012, 0));  // no ramp
    model.Handle(WriteRequest(0x800C, SoftwareEnableCommand));
    model.Tick(1);
    EXPECT_EQ(model.Register(FeedbackSpeed), 1667);
}

TEST(DriverMotion, TheRampDoesNotDependOnHowTimeIsCutIntoTicks) {
    RegisterModel fine;
    RegisterModel coarse;
    for (int i = 0; i < 250; ++i) fine.Tick(1);
    coarse.Tick(250);
    EXPECT_EQ(fine.Register(FeedbackSpeed), 1250);
    EXPECT_EQ(coarse.Register(FeedbackSpeed), 1250);
}

TEST(DriverMotion, CurrentFollowsAccelerationAndLoad) {
    RegisterModel model;
    EXPECT_EQ(model.Register(FeedbackCurrent), 0);
    model.Tick(100);
    const int accelerating = Current(model);
    model.Tick(1000);
    model.Tick(100);
    const int steady = Current(model);
    EXPECT_GT(accelerating, steady);
    EXPECT_GT(steady, 0);

    model.SetLoadCurrent(300);
    model.Tick(100);
    EXPECT_EQ(Current(model), steady + 250);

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
    model.Tick(1);
    const std::uint16_t resting = model.Register(HallState);
    model.Tick(1000);
    EXPECT_EQ(model.Register(HallState), resting);

    model.Handle(WriteRequest(0x8012, 0));
    model.Handle(WriteRequest(0x800C, SoftwareEnableCommand));
    // 1000 RPM with 4 pole pairs: 0.4 hall steps per millisecond.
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

TEST(DriverMotion, OverCurrentLongerThanTheOverCurrentTimeStopsTheDrive) {
    RegisterModel model;  // CurrentLimit 10 A, OverCurrentTime 100 ms
    model.SetLoadCurrent(1500);
    model.Tick(50);
    EXPECT_GT(Current(model), 1000);
    EXPECT_EQ(model.Register(StatusWord), 0) << "not yet for the over-current time";
    model.Tick(50);
    EXPECT_EQ(model.Register(StatusWord), 0x0008);
    model.Tick(10000);
    EXPECT_EQ(model.Register(FeedbackSpeed), 0);

    model.SetLoadCurrent(50);
    model.Handle(WriteRequest(0x800C, SoftwareEnableCommand));
    model.Tick(100);
    EXPECT_EQ(model.Register(FeedbackSpeed), 500);
    EXPECT_EQ(model.Register(StatusWord), 0);
}

TEST(DriverMotion, ARaisedAlarmStopsTheMotorUntilCleared) {
    RegisterModel model;
    model.Tick(1000);
    model.RaiseAlarm(4);
    EXPECT_EQ(model.Register(StatusWord), 0x0010);
    model.Tick(1000);
    EXPECT_EQ(model.Register(FeedbackSpeed), 0);
    model.Handle(WriteRequest(0x800C, SoftwareEnableCommand));
    model.Tick(1000);
    EXPECT_EQ(model.Register(FeedbackSpeed), 1667);
}

}  // namespace
}  // namespace bldcfg
