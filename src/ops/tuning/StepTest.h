#pragma once
// The step-response test of the speed loop: the drive runs on the internal setpoint at the start
// speed, the setpoint jumps to the target, and the speeds and the status word are read back to
// back for the sampling time. What the test changed (InputMode, InternalSpeed, the software
// disable) is put back as it was found; nothing is saved to EEPROM.
//
// Any stop before the end (the operator's, an alarm bit, replies missing for half a second, the
// start speed not reached) disables the drive at once and then puts the settings back; the drive
// stays disabled. A port that closed can take no request, and the settings stay as the test left
// them: the result says so.

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "ops/OperationResult.h"
#include "ops/OperatorLink.h"
#include "ops/tuning/StepFigures.h"
#include "params/OperatorText.h"
#include "params/Registers.h"

namespace bldcfg {

struct StepSettings {
    int fromRpm = 0;
    int toRpm = 0;
    double captureSeconds = 2;
    bool stepBack = false;  // back to the start speed under the loop before the settings are put back
};

// How the test ended.
enum class StepEnd {
    Measured,          // the response was captured and reached the target
    TargetNotReached,  // captured, but the feedback never came to 90 % of the step
    StartNotReached,   // the feedback did not hold at the start speed within 5 s
    Stopped,           // the operator stopped it
    Alarm,             // an alarm bit rose
    AlarmBeforeStart,  // an alarm bit was set: nothing was changed
    AboveSpeedLimit,   // a speed above SpeedLimit: nothing was changed
    NoReply,           // replies missed for 0.5 s, or a write got no good reply after its repetitions
    PortClosed,        // the port closed under the test
};

// The speed loop's settings in force during the test.
struct LoopSettings {
    std::uint16_t speedKp = 0;
    std::uint16_t speedKi = 0;
    std::uint16_t accelTime = 0;  // 0.1 s
    std::uint16_t decelTime = 0;
};

struct StepResult {
    StepEnd end = StepEnd::Measured;
    StepSettings settings;
    LoopSettings loop;
    ParameterImage block{};           // as read before the test
    std::vector<StepSample> samples;  // from the moment the target was set
    std::chrono::system_clock::time_point steppedAt{};
    StepFigures figures;
    // InternalSpeed, InputMode and the software disable hold what they held before the test (or
    // the drive is disabled after a stop), as far as their writes were echoed.
    bool settingsRestored = true;
    OperationResult failure;  // of the request that ended the test with NoReply or PortClosed

    bool Captured() const { return end == StepEnd::Measured || end == StepEnd::TargetNotReached; }
};

// Why the test ended, in the operator's words.
OperatorText StepEndText(StepEnd end);

class StepTest {
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    using WallClock = std::function<std::chrono::system_clock::time_point()>;
    using StepEndHandler = std::function<void(const StepResult& result)>;

    StepTest(OperatorLink& link, SteadyClock now, WallClock wallNow);

    // Reads the block, then runs the test; `end` gets the result once the settings are back.
    // Each write is repeated as `repetitions` allows.
    void Start(const StepSettings& settings, Repetitions repetitions, StepEndHandler end);
    // The operator's stop: the drive is disabled at once and the settings put back.
    void Stop() { Abort(StepEnd::Stopped); }
    bool Running() const { return phase_ != Phase::Idle; }

    // Each captured sample as it comes, for a live plot.
    std::function<void(const StepSample& sample)> onSample;

    static constexpr std::chrono::milliseconds StartWait{5000};
    static constexpr std::chrono::milliseconds StartHold{100};
    static constexpr std::chrono::milliseconds LongestSilence{500};

private:
    enum class Phase { Idle, Reading, Preparing, ReachingStart, Capturing, SteppingBack, Restoring };
    using Clock = std::chrono::steady_clock;
    using Then = std::function<void()>;

    void Prepare(const ParameterImage& block);
    void Write(Register word, std::uint16_t value, Then then);
    void ReadSpeeds(std::function<void(const StepSample& sample)> then);
    void HoldAtStart(Then missed, Then held);
    void StepToTarget();
    void Capture();
    void CaptureEnded();
    void Abort(StepEnd end);
    void WriteFailed(const OperationResult& result);
    void PutBack(bool disable);
    void PutBackNext();
    void Finish();

    OperatorLink& link_;
    SteadyClock now_;
    WallClock wallNow_;
    Phase phase_ = Phase::Idle;
    OperatorLink::Chain chain_ = 0;
    Repetitions repetitions_;
    StepEndHandler end_;
    StepResult result_;
    bool changed_ = false;  // a write of the test may have reached the driver
    std::uint16_t foundInputMode_ = 0;
    std::uint16_t foundInternalSpeed_ = 0;
    bool foundDisabled_ = false;
    Clock::time_point lastReply_{};
    Clock::time_point waitSince_{};
    Clock::time_point holdSince_{};
    bool holding_ = false;
    Clock::time_point stepAt_{};
    std::vector<std::pair<Register, std::uint16_t>> putBack_;  // the writes still to send
};

}  // namespace bldcfg
