#include "ops/monitoring/PollSchedule.h"

#include <algorithm>

#include "modbus/LineTime.h"

namespace bldcfg {
namespace {

using std::chrono::milliseconds;

const Request BlockRead = ReadRequest(BlockStart, BlockWords);

double SecondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

PollSchedule::PollSchedule(OperatorLink& link, const ParameterImage& image, SingleShotTimer& waitTimer,
                           SteadyClock steadyNow, WallClock wallNow)
    : link_(link),
      image_(image),
      waitTimer_(waitTimer),
      steadyNow_(std::move(steadyNow)),
      wallNow_(std::move(wallNow)),
      self_(std::make_shared<PollSchedule*>(this)) {}

PollSchedule::~PollSchedule() { link_.Master().CancelWhenIdle(); }

PollSchedule::EntryPoint::~EntryPoint() {
    if (--schedule_.depth_ > 0 || !schedule_.readRefused_) return;
    schedule_.readRefused_ = false;
    if (schedule_.onPortClosed) schedule_.onPortClosed();
}

void PollSchedule::SetInterval(int milliseconds) {
    const EntryPoint entry(*this);
    intervalMs_ = std::max(milliseconds, 0);
    if (state_ == State::Waiting) ReadWhenDue();  // a shorter interval may be over already
}

int PollSchedule::ReplyTimeoutMs() const {
    const int requestBytes = 8;
    return static_cast<int>(
        ExchangeTimeout(requestBytes, ReplyBytes(BlockRead), link_.Master().BaudRate(), BlockRead.shortestTimeout).count());
}

void PollSchedule::Start() {
    if (IsRunning()) return;
    start_ = steadyNow_();
    lastSample_ = start_;
    samples_ = 0;
    missedReplies_ = 0;
    Run(start_);
}

void PollSchedule::Resume() {
    if (!IsRunning()) Run(steadyNow_());
}

void PollSchedule::Run(std::chrono::steady_clock::time_point now) {
    const EntryPoint entry(*this);
    lastRead_.reset();
    rate_.Restart(now);
    SendRead();
}

void PollSchedule::Stop() {
    state_ = State::Stopped;
    ++reads_;  // the read on the line, if any, is neither a sample nor a miss
    waitTimer_.Stop();
    link_.Master().CancelWhenIdle();
}

void PollSchedule::SendRead() {
    state_ = State::Reading;
    lastRead_ = steadyNow_();
    const unsigned long read = ++reads_;
    link_.Master().SendWhenIdle(BlockRead, [self = std::weak_ptr<PollSchedule*>(self_), read](const Outcome& outcome) {
        if (const auto alive = self.lock()) (*alive)->ReadEnded(read, outcome);
    });
}

void PollSchedule::ReadEnded(unsigned long read, const Outcome& outcome) {
    const EntryPoint entry(*this);
    if (read != reads_ || state_ != State::Reading) return;
    if (outcome.kind == OutcomeKind::NotSent) {
        Stop();
        readRefused_ = true;
        return;
    }
    const auto now = steadyNow_();
    const bool replied = outcome.Replied();
    if (replied) {
        link_.TakeIn(BlockRead, outcome);
        ++samples_;
        lastSample_ = now;
        rate_.Add(now);
    } else {
        ++missedReplies_;
    }
    const MonitorSample sample{wallNow_(), SecondsBetween(start_, now), image_};
    // The next read is asked for first: what the receiver does with the sample overlaps its line time.
    ReadWhenDue();
    if (replied) {
        if (onSample) onSample(sample);
    } else if (onMissed) {
        onMissed(outcome);
    }
}

void PollSchedule::WaitTimerExpired() {
    const EntryPoint entry(*this);
    if (state_ == State::Waiting) SendRead();
}

void PollSchedule::ReadWhenDue() {
    if (lastRead_) {
        const auto now = steadyNow_();
        const auto due = *lastRead_ + milliseconds(intervalMs_);
        if (now < due) {
            state_ = State::Waiting;
            const auto wait = std::chrono::ceil<milliseconds>(due - now);
            waitTimer_.Start(static_cast<int>(wait.count()));
            return;
        }
    }
    SendRead();
}

double PollSchedule::RunSeconds() const { return SecondsBetween(start_, steadyNow_()); }

PollStatus PollSchedule::Status() const {
    const auto now = steadyNow_();
    PollStatus status;
    status.samplesPerSecond = rate_.PerSecond(now);
    status.samples = samples_;
    status.missedReplies = missedReplies_;
    status.secondsSinceSample = SecondsBetween(lastSample_, now);
    return status;
}

}  // namespace bldcfg
