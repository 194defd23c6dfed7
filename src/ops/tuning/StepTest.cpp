/*
 * Runs a speed step test over the operator link as a chain of callbacks. Start reads the parameter
 * block, and Prepare checks it and writes the internal setpoint mode, the start speed and the
 * enable command. HoldAtStart waits for the feedback to settle, StepToTarget writes the target,
 * and Capture reads until captureSeconds have passed. CaptureEnded measures the step and,
 * optionally, steps back. PutBack restores what was changed, and Finish hands the result to the
 * handler. Every reply checks that its chain is still current, so Abort, which begins a new chain,
 * silences callbacks still pending.
 */
#include "ops/tuning/StepTest.h"

#include <algorithm>
#include <cstdlib>

#include "params/Conversions.h"

namespace bldcfg {
namespace {

constexpr std::uint16_t AlarmBits = (1u << AlarmBitCount) - 1;
constexpr std::uint16_t InternalSetpoint = 2;  // InputMode: the speed command is InternalSpeed
// CommandSpeed, FeedbackSpeed, HallState, InputState and StatusWord: one read.
constexpr std::uint16_t SpeedSpanWords = std::tuple_size_v<decltype(StepSample::words)>;
// The sample's word array must match the register span, so that one read fills it.
static_assert(SpeedSpanWords == StatusWord - CommandSpeed + 1);

bool PortGone(const Outcome& outcome) {
    // These two outcomes mean the port is unusable, which is reported as PortClosed rather than
    // NoReply.
    return outcome.kind == OutcomeKind::NotSent || outcome.kind == OutcomeKind::LineLost;
}

}  // namespace

OperatorText StepEndText(StepEnd end) {
    switch (end) {
    case StepEnd::Measured: return QT_TRANSLATE_NOOP("OperatorText", "测量完成");
    case StepEnd::TargetNotReached: return QT_TRANSLATE_NOOP("OperatorText", "未达到目标转速");
    case StepEnd::StartNotReached: return QT_TRANSLATE_NOOP("OperatorText", "未达到起始转速");
    case StepEnd::Stopped: return QT_TRANSLATE_NOOP("OperatorText", "中止");
    case StepEnd::Alarm: return QT_TRANSLATE_NOOP("OperatorText", "驱动器报警");
    case StepEnd::AlarmBeforeStart: return QT_TRANSLATE_NOOP("OperatorText", "驱动器报警，请先清除报警");
    case StepEnd::AboveSpeedLimit: return QT_TRANSLATE_NOOP("OperatorText", "转速超过速度限制");
    case StepEnd::NoReply: return QT_TRANSLATE_NOOP("OperatorText", "通信超时");
    case StepEnd::PortClosed: return QT_TRANSLATE_NOOP("OperatorText", "串口已关闭");
    }
    // Reached only for a value outside the listed enumerators.
    return OperatorText::Plain("");
}

StepTest::StepTest(OperatorLink& link, SteadyClock now, WallClock wallNow)
    : link_(link), now_(std::move(now)), wallNow_(std::move(wallNow)) {}

void StepTest::Start(const StepSettings& settings, Repetitions repetitions, StepEndHandler end) {
    if (Running()) return;
    result_ = StepResult{};
    result_.settings = settings;
    repetitions_ = repetitions;
    end_ = std::move(end);
    changed_ = false;
    // While Reading, changed_ is false, so an abort only calls Finish without writing anything.
    phase_ = Phase::Reading;
    chain_ = link_.Begin();
    link_.SendRepeated(
        chain_, ReadRequest(BlockStart, BlockWords), repetitions_,
        [this, chain = chain_](const Outcome& reply) {
            if (!link_.IsCurrent(chain)) return;
            ParameterImage block{};
            // Only the first BlockWords words of the reply form the block.
            std::copy_n(reply.words.begin(), BlockWords, block.begin());
            Prepare(block);
        },
        [this](const OperationResult& failed) {
            result_.failure = failed;
            result_.end = PortGone(failed.failure) ? StepEnd::PortClosed : StepEnd::NoReply;
            Finish();
        });
}

void StepTest::Prepare(const ParameterImage& block) {
    result_.block = block;
    result_.loop = {block[SpeedKp], block[SpeedKi], block[AccelTime], block[DecelTime]};
    foundInputMode_ = block[InputMode];
    foundInternalSpeed_ = block[InternalSpeed];
    // Kept so that a completed test leaves the drive disabled only if it was found so.
    foundDisabled_ = (block[StatusWord] & SoftwareDisableBit) != 0;
    const StepSettings& s = result_.settings;
    if (block[StatusWord] & AlarmBits) {
        result_.end = StepEnd::AlarmBeforeStart;
        Finish();
        return;
    }
    // The larger of the two speeds is checked. For example, a step from 0 to 3000 rpm checks 3000
    // against SpeedLimit's raw value.
    if (RpmToRawValue(std::max(s.fromRpm, s.toRpm)) > block[SpeedLimit]) {
        result_.end = StepEnd::AboveSpeedLimit;
        Finish();
        return;
    }
    phase_ = Phase::Preparing;
    // Set before the first write, so an abort from here on restores the mode, the speed and the
    // enable state.
    changed_ = true;
    // Each write is sent only after the previous one succeeded. A failure aborts through
    // WriteFailed.
    Write(InputMode, InternalSetpoint, [this] {
        Write(InternalSpeed, RpmToRaw(result_.settings.fromRpm), [this] {
            Write(StatusWord, SoftwareEnableCommand, [this] {
                phase_ = Phase::ReachingStart;
                HoldAtStart([this] { Abort(StepEnd::StartNotReached); }, [this] { StepToTarget(); });
            });
        });
    });
}

void StepTest::Write(Register word, std::uint16_t value, Then then) {
    link_.SendRepeated(
        chain_, WriteRequest(RegisterAddress(word), value), repetitions_,
        [this, chain = chain_, then = std::move(then)](const Outcome&) {
            if (!link_.IsCurrent(chain)) return;
            // Marks when this reply arrived, so the first ReadSpeeds measures its silence from
            // this write.
            lastReply_ = now_();
            then();
        },
        [this](const OperationResult& failed) { WriteFailed(failed); });
}

void StepTest::WriteFailed(const OperationResult& failed) {
    result_.failure = failed;
    Abort(PortGone(failed.failure) ? StepEnd::PortClosed : StepEnd::NoReply);
}

// Reads the speeds and the status word again until a good reply comes; half a second without one
// ends the test, and so does an alarm bit.
void StepTest::ReadSpeeds(std::function<void(const StepSample& sample)> then) {
    const OperatorLink::Chain chain = chain_;
    const Request read = ReadRequest(RegisterAddress(CommandSpeed), SpeedSpanWords);
    link_.Send(
        chain, read,
        [this, chain, then](const Outcome& reply) {
            if (!link_.IsCurrent(chain)) return;
            lastReply_ = now_();
            // The indices follow the span's order: 0 CommandSpeed, 1 FeedbackSpeed, 4 StatusWord.
            StepSample sample{0, RawToRpm(reply.words[0]), RawToRpm(reply.words[1]), reply.words[4], {}};
            std::copy_n(reply.words.begin(), sample.words.size(), sample.words.begin());
            if (sample.statusWord & AlarmBits) {
                Abort(StepEnd::Alarm);
                return;
            }
            then(sample);
        },
        [this, read, then](const Outcome& failure) {
            const bool gone = PortGone(failure);
            // A failed read is retried until LongestSilence has passed since the last good reply.
            // A gone port ends the test at once.
            if (!gone && now_() - lastReply_ < LongestSilence) {
                ReadSpeeds(then);
                return;
            }
            result_.failure.end = OperationResult::End::NoGoodReply;
            result_.failure.failedRequest = read;
            result_.failure.failure = failure;
            // The failure is recorded by hand as a single attempt, since Send does not repeat.
            result_.failure.attempts = 1;
            Abort(gone ? StepEnd::PortClosed : StepEnd::NoReply);
        });
}

// Reads until the feedback has stayed at the start speed, within the settled band of the step,
// for StartHold; `missed` runs when it has not after StartWait.
void StepTest::HoldAtStart(Then missed, Then held) {
    waitSince_ = now_();
    holding_ = false;
    // A named functor rather than a lambda, so that it can pass itself to ReadSpeeds for the next
    // read.
    struct Wait {
        StepTest* test;
        Then missed;
        Then held;
        void operator()(const StepSample& sample) const {
            StepTest& t = *test;
            const StepSettings& s = t.result_.settings;
            const Clock::time_point now = t.now_();
            // From 0 to 1000 rpm, the band is 20 rpm, so a feedback of 15 rpm counts as at the
            // start speed.
            if (std::abs(sample.feedbackRpm - s.fromRpm) <= SettledBand * std::abs(s.toRpm - s.fromRpm)) {
                // The hold is timed from the first in-band sample in a row, and any out-of-band
                // sample restarts it.
                if (!t.holding_) t.holdSince_ = now;
                t.holding_ = true;
                if (now - t.holdSince_ >= StartHold) {
                    held();
                    return;
                }
            } else {
                t.holding_ = false;
            }
            // Tested after the hold, so a sample that completes the hold wins even once StartWait
            // has passed.
            if (now - t.waitSince_ >= StartWait) {
                missed();
                return;
            }
            t.ReadSpeeds(*this);
        }
    };
    ReadSpeeds(Wait{this, std::move(missed), std::move(held)});
}

void StepTest::StepToTarget() {
    phase_ = Phase::Capturing;
    Write(InternalSpeed, RpmToRaw(result_.settings.toRpm), [this] {
        // Times are taken only when the target write has been acknowledged, so sample seconds
        // count from that reply.
        stepAt_ = now_();
        result_.steppedAt = wallNow_();
        Capture();
    });
}

void StepTest::Capture() {
    ReadSpeeds([this](StepSample sample) {
        sample.seconds = std::chrono::duration<double>(now_() - stepAt_).count();
        result_.samples.push_back(sample);
        if (onSample) onSample(sample);
        // The sample that reaches captureSeconds is kept as the last one.
        if (sample.seconds >= result_.settings.captureSeconds)
            CaptureEnded();
        else
            Capture();
    });
}

void StepTest::CaptureEnded() {
    const StepSettings& s = result_.settings;
    result_.figures = MeasureStep(result_.samples, s.fromRpm, s.toRpm);
    result_.end = result_.figures.ReachedTarget() ? StepEnd::Measured : StepEnd::TargetNotReached;
    if (!s.stepBack) {
        // Without a step back, the drive keeps running at the target speed until PutBack restores
        // the setpoint, and it is disabled only if it was found disabled.
        PutBack(foundDisabled_);
        return;
    }
    phase_ = Phase::SteppingBack;
    Write(InternalSpeed, RpmToRaw(s.fromRpm), [this] {
        // Both outcomes restore alike, and result_.end keeps the measured verdict. Only an alarm
        // or a failed read during the step back goes through Abort and replaces it.
        HoldAtStart([this] { PutBack(foundDisabled_); }, [this] { PutBack(foundDisabled_); });
    });
}

void StepTest::Abort(StepEnd end) {
    // An abort during restoring is ignored, so a failed restore write never starts PutBack over.
    if (phase_ == Phase::Idle || phase_ == Phase::Restoring) return;
    result_.end = end;
    chain_ = link_.Begin();
    if (!changed_) {
        Finish();
        return;
    }
    // An aborted test always ends with the drive disabled, whatever state it was found in.
    PutBack(true);
}

// The drive is disabled first, when it is to end disabled, so that the motor stops before its
// setpoint changes.
void StepTest::PutBack(bool disable) {
    phase_ = Phase::Restoring;
    putBack_.clear();
    if (disable) putBack_.emplace_back(StatusWord, SoftwareDisableCommand);
    putBack_.emplace_back(InternalSpeed, foundInternalSpeed_);
    putBack_.emplace_back(InputMode, foundInputMode_);
    PutBackNext();
}

// Each write is tried even when one before it got no good reply; a port that is gone takes none.
void StepTest::PutBackNext() {
    if (putBack_.empty()) {
        Finish();
        return;
    }
    // Copied before the erase, which would otherwise invalidate the binding.
    const auto [word, value] = putBack_.front();
    putBack_.erase(putBack_.begin());
    link_.SendRepeated(
        chain_, WriteRequest(RegisterAddress(word), value), repetitions_,
        [this, chain = chain_](const Outcome&) {
            // Replies on a chain that is no longer current stop the sequence without calling
            // Finish.
            if (link_.IsCurrent(chain)) PutBackNext();
        },
        [this](const OperationResult& failed) {
            // Any failed restore write marks the settings as not restored. A gone port drops the
            // writes still queued, and the next call finishes.
            result_.settingsRestored = false;
            if (PortGone(failed.failure)) putBack_.clear();
            PutBackNext();
        });
}

void StepTest::Finish() {
    phase_ = Phase::Idle;
    // The handler is moved out and cleared before the call, so a later Finish finds none to call,
    // and the handler may start a new test.
    const StepEndHandler end = std::move(end_);
    end_ = nullptr;
    if (end) end(result_);
}

}  // namespace bldcfg
