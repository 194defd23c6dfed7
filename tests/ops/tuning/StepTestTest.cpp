#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fakes/Fakes.h"
#include "fakes/MasterRig.h"
#include "ops/OperatorLink.h"
#include "ops/tuning/StepRecording.h"
#include "ops/tuning/StepTest.h"
#include "params/Conversions.h"

namespace bldcfg {
namespace {

using testing::Bytes;

constexpr std::uint16_t FoundInputMode = 0;
constexpr std::uint16_t FoundInternalSpeed = 1234;
constexpr std::uint16_t OverCurrentAlarm = 0x0008;

// A driver whose motor follows the command at once, or not at all; it keeps what it is written.
struct FakeDriver {
    ParameterImage block{};
    bool turns = true;
    bool saved = false;

    FakeDriver() {
        block[SpeedKp] = 100;
        block[SpeedKi] = 20;
        block[AccelTime] = 10;
        block[DecelTime] = 12;
        block[InputMode] = FoundInputMode;
        block[InternalSpeed] = FoundInternalSpeed;
        block[SpeedLimit] = 5000;
        block[StatusWord] = SoftwareDisableBit;
    }

    Bytes Answer(const Bytes& request) {
        const std::size_t word = static_cast<std::size_t>(((request[2] << 8) | request[3]) - BlockStart);
        const std::uint16_t value = static_cast<std::uint16_t>((request[4] << 8) | request[5]);
        if (request[1] == WriteSingleRegister) {
            if (word == ModelCode) saved = true;
            // The disable command keeps the alarms; the enable command clears them.
            block[word] = word == StatusWord && value != 0 ? std::uint16_t(block[word] | value) : value;
            return request;
        }
        const bool running = block[StatusWord] == 0;
        block[CommandSpeed] = block[InputMode] == 2 ? block[InternalSpeed] : 0;
        block[FeedbackSpeed] = running && turns ? block[CommandSpeed] : 0;
        Bytes reply = {request[0], request[1], static_cast<std::uint8_t>(2 * value)};
        for (std::size_t i = word; i < word + value; ++i) {
            reply.push_back(static_cast<std::uint8_t>(block[i] >> 8));
            reply.push_back(static_cast<std::uint8_t>(block[i]));
        }
        reply.resize(reply.size() + 2);
        AppendCrc(reply.data(), static_cast<std::uint16_t>(reply.size() - 2));
        return reply;
    }

    bool AsFound() const {
        return block[InputMode] == FoundInputMode && block[InternalSpeed] == FoundInternalSpeed &&
               (block[StatusWord] & SoftwareDisableBit) != 0;
    }
};

enum class Failure { None, Silence, AlarmRises, PortCloses, OperatorStops };

struct StepRig : testing::MasterRig {
    ParameterImage image{};
    testing::FakeView view;
    OperatorLink link{master, image, view};
    StepTest test{link, clocks.Steady(), clocks.Wall()};
    FakeDriver driver;
    std::optional<StepResult> result;

    // Runs the test, with `failure` at exchange `at`: the driver silent for three exchanges, an
    // alarm bit set after it, the port closing under it, or the operator's stop while it is on
    // the line. The driver answers each request 20 ms after the one before.
    void Run(StepSettings settings, Failure failure = Failure::None, std::size_t at = 0) {
        test.Start(settings, {2, nullptr}, [this](const StepResult& r) { result = r; });
        std::size_t silent = 0;
        for (int guard = 0; guard < 5000 && !result; ++guard) {
            Quiet();
            if (result) break;
            ASSERT_TRUE(master.Exchanging()) << "the test neither ended nor sent a request";
            const std::size_t exchange = line.sent.size() - 1;
            if (exchange == at && failure == Failure::Silence) silent = 3;
            if (exchange == at && failure == Failure::OperatorStops) test.Stop();
            if (exchange == at && failure == Failure::PortCloses) {
                line.open = false;
                master.LineLost();
                continue;
            }
            if (silent > 0) {
                --silent;
                const std::size_t sent = line.sent.size();
                while (master.Exchanging() && line.sent.size() == sent) Expire();
                continue;
            }
            Feed(driver.Answer(line.sent.back()));
            if (exchange == at && failure == Failure::AlarmRises) driver.block[StatusWord] |= OverCurrentAlarm;
            clocks.Advance(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(result) << "the test never ended";
        EXPECT_FALSE(test.Running());
    }
};

const StepSettings ZeroToThousand{0, 1000, 0.2, false};

TEST(StepTest, CapturesTheStepAndPutsTheSettingsBack) {
    StepRig rig;
    rig.Run(ZeroToThousand);
    const StepResult& r = *rig.result;
    EXPECT_EQ(r.end, StepEnd::Measured);
    EXPECT_TRUE(r.settingsRestored);
    EXPECT_TRUE(rig.driver.AsFound());
    EXPECT_FALSE(rig.driver.saved);
    EXPECT_EQ(r.loop.speedKp, 100);
    EXPECT_EQ(r.loop.decelTime, 12);
    ASSERT_GE(r.samples.size(), 10u);
    EXPECT_EQ(r.samples.front().feedbackRpm, 1000);
    EXPECT_GE(r.samples.back().seconds, 0.2);
    EXPECT_EQ(r.figures.samples, r.samples.size());

    // The setup, one read of the speeds and the status word per sample, then the settings back.
    const std::vector<Bytes>& sent = rig.line.sent;
    EXPECT_EQ(sent[0], testing::Hex("01 03 80 00 00 20 6D D2"));
    EXPECT_EQ(sent[1], testing::Hex("01 06 80 10 00 02 20 0E"));
    EXPECT_EQ(sent[3], testing::Hex("01 06 80 0C 00 00 60 09"));
    EXPECT_EQ(std::vector<std::uint8_t>(sent[4].begin(), sent[4].begin() + 6), testing::Hex("01 03 80 08 00 05"));
    EXPECT_EQ(std::vector<std::uint8_t>(sent[sent.size() - 3].begin(), sent[sent.size() - 3].begin() + 6),
              testing::Hex("01 06 80 0C 00 40"));
}

// The recording holds the block as read before the test, with each sample's speeds and status.
TEST(StepTest, TheCaptureIsRecordedInTheMonitoringFormat) {
    StepRig rig;
    rig.Run(ZeroToThousand);
    const StepResult& r = *rig.result;
    const std::vector<MonitorSample> recording = StepRecording(r);
    ASSERT_EQ(recording.size(), r.samples.size());
    EXPECT_EQ(recording[0].words[SpeedKp], 100);
    EXPECT_EQ(recording[0].words[InputMode], FoundInputMode);
    EXPECT_EQ(recording[0].words[FeedbackSpeed], RpmToRaw(1000));
    EXPECT_EQ(recording[0].words[StatusWord], 0);
    EXPECT_DOUBLE_EQ(recording.back().seconds, r.samples.back().seconds);
    EXPECT_EQ(recording.back().time - recording.front().time,
              std::chrono::duration_cast<std::chrono::system_clock::duration>(
                  std::chrono::duration<double>(r.samples.back().seconds - r.samples.front().seconds)));
}

TEST(StepTest, ADriverFoundEnabledIsLeftEnabledAndAStepBackReturnsToTheStart) {
    StepRig rig;
    rig.driver.block[StatusWord] = 0;
    rig.Run({300, 1000, 0.2, true});
    EXPECT_EQ(rig.result->end, StepEnd::Measured);
    EXPECT_EQ(rig.driver.block[StatusWord], 0);
    EXPECT_EQ(rig.driver.block[InternalSpeed], FoundInternalSpeed);
    // The setpoint went back to the start speed, the last write before the settings went back.
    const std::vector<Bytes>& sent = rig.line.sent;
    std::size_t lastWrite = 0;
    for (std::size_t i = 0; i + 2 < sent.size(); ++i)
        if (sent[i][1] == WriteSingleRegister) lastWrite = i;
    const std::uint16_t raw = RpmToRaw(300);
    EXPECT_EQ(std::vector<std::uint8_t>(sent[lastWrite].begin(), sent[lastWrite].begin() + 6),
              (Bytes{0x01, 0x06, 0x80, 0x0E, std::uint8_t(raw >> 8), std::uint8_t(raw)}));
}

TEST(StepTest, AMotorThatNeverTurnsMissesTheStartOrTheTarget) {
    StepRig fromStandstill;
    fromStandstill.driver.turns = false;
    fromStandstill.Run(ZeroToThousand);
    EXPECT_EQ(fromStandstill.result->end, StepEnd::TargetNotReached);
    EXPECT_TRUE(fromStandstill.driver.AsFound());

    StepRig fromSpeed;
    fromSpeed.driver.turns = false;
    const auto started = fromSpeed.clocks.steady;
    fromSpeed.Run({300, 1000, 0.2, false});
    EXPECT_EQ(fromSpeed.result->end, StepEnd::StartNotReached);
    EXPECT_GE(fromSpeed.clocks.steady - started, StepTest::StartWait);
    EXPECT_TRUE(fromSpeed.result->samples.empty());
    EXPECT_TRUE(fromSpeed.result->settingsRestored);
    EXPECT_TRUE(fromSpeed.driver.AsFound());
}

TEST(StepTest, RefusesToStartWithAnAlarmOrAboveTheSpeedLimitChangingNothing) {
    StepRig alarmed;
    alarmed.driver.block[StatusWord] |= OverCurrentAlarm;
    alarmed.Run(ZeroToThousand);
    EXPECT_EQ(alarmed.result->end, StepEnd::AlarmBeforeStart);
    EXPECT_EQ(alarmed.line.sent.size(), 1u);

    StepRig tooFast;
    tooFast.Run({0, 3001, 0.2, false});
    EXPECT_EQ(tooFast.result->end, StepEnd::AboveSpeedLimit);
    EXPECT_EQ(tooFast.line.sent.size(), 1u);
}

struct Injection {
    Failure failure;
    StepEnd end;
    std::size_t firstExchange;  // the exchanges where the failure means this end
    std::size_t beforePutBack;  // exchanges short of the first write that puts a setting back
};

// Every failure at every exchange of the test until its settings are put back: the test ends
// with the drive disabled and the settings as found, nothing saved, and says why it stopped.
// A port that closed takes no write: the result says the settings were not put back.
TEST(StepTest, EveryFailureEndsDisabledWithTheSettingsPutBack) {
    StepRig clean;
    clean.Run(ZeroToThousand);
    const std::size_t putBack = clean.line.sent.size() - 3;
    const Injection injections[] = {
        {Failure::Silence, StepEnd::NoReply, 0, 0},
        {Failure::OperatorStops, StepEnd::Stopped, 0, 0},
        // The enable write clears an earlier alarm; the next read sees one set after a reply.
        {Failure::AlarmRises, StepEnd::Alarm, 3, 1},
        {Failure::PortCloses, StepEnd::PortClosed, 0, 0},
    };
    for (const Injection& injection : injections) {
        for (std::size_t at = injection.firstExchange; at < putBack - injection.beforePutBack; ++at) {
            SCOPED_TRACE("failure " + std::to_string(int(injection.failure)) + " at exchange " + std::to_string(at));
            StepRig rig;
            rig.Run(ZeroToThousand, injection.failure, at);
            const StepResult& r = *rig.result;
            EXPECT_EQ(r.end, injection.end);
            EXPECT_FALSE(rig.driver.saved);
            const bool nothingChanged = at == 0;
            if (injection.failure == Failure::PortCloses) {
                EXPECT_EQ(r.settingsRestored, nothingChanged);
                continue;
            }
            EXPECT_TRUE(r.settingsRestored);
            EXPECT_TRUE(rig.driver.AsFound());
            EXPECT_EQ(rig.line.sent.back()[1] == WriteSingleRegister, !nothingChanged);
        }
    }
}

// A failure while the settings go back: each write is still tried, and the result tells whether
// the driver holds them.
TEST(StepTest, AFailureWhileTheSettingsGoBackIsTold) {
    StepRig clean;
    clean.Run(ZeroToThousand);
    const std::size_t putBack = clean.line.sent.size() - 3;
    for (Failure failure : {Failure::Silence, Failure::PortCloses}) {
        for (std::size_t at = putBack; at < clean.line.sent.size(); ++at) {
            SCOPED_TRACE("failure " + std::to_string(int(failure)) + " at exchange " + std::to_string(at));
            StepRig rig;
            rig.Run(ZeroToThousand, failure, at);
            EXPECT_EQ(rig.result->end, StepEnd::Measured);
            EXPECT_FALSE(rig.result->settingsRestored);
            EXPECT_FALSE(rig.driver.AsFound());
            EXPECT_FALSE(rig.driver.saved);
        }
    }
}

}  // namespace
}  // namespace bldcfg
