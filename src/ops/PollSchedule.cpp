#include "ops/PollSchedule.h"

#include <algorithm>

namespace bldcfg {
namespace {

using std::chrono::milliseconds;

constexpr int BitsPerByte = 10;  // start bit, 8 data bits, stop bit
constexpr int RequestBytes = 8;
constexpr int ReplyBytes = 5 + 2 * static_cast<int>(BlockWords);
// Beyond the line time: the driver's pause before it answers, a USB adapter's latency timer
// (up to 16 ms each way) and a busy event loop.
constexpr int ReplyMarginMs = 100;
constexpr int ShortestReplyTimeoutMs = 200;  // the read-all's
// A reply still owed after an operation of the operator's (an answer to the request that
// replaced our read, or the reverse) starts within the line time of a request and the driver's
// pause after the line fell silent.
constexpr int QuietMarginMs = 30;

double SecondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

PollSchedule::PollSchedule(ModbusMaster& master, const ParameterImage& image, ReplyTimer& replyTimer,
                           SingleShotTimer& waitTimer, SteadyClock steadyNow, WallClock wallNow)
    : master_(master),
      image_(image),
      replyTimer_(replyTimer),
      waitTimer_(waitTimer),
      steadyNow_(std::move(steadyNow)),
      wallNow_(std::move(wallNow)) {
    master_.onRequestSent = [this](bool taken) { RequestSent(taken); };
    master_.onLineIdle = [this] { LineIdle(); };
}

PollSchedule::~PollSchedule() {
    master_.onRequestSent = nullptr;
    master_.onLineIdle = nullptr;
    // A read of ours may still be in flight: its time-out must not call into a schedule that is gone.
    if (timeoutActionOurs_) master_.timeoutAction = [&timer = replyTimer_] { timer.SetEnabled(false); };
}

void PollSchedule::SetBaudRate(int baud) {
    if (baud > 0) baud_ = baud;
}

void PollSchedule::SetInterval(int milliseconds) { intervalMs_ = std::max(milliseconds, 0); }

int PollSchedule::LineMs(int bytes) const {
    const long long bits = static_cast<long long>(bytes) * BitsPerByte * 1000;
    return static_cast<int>((bits + baud_ - 1) / baud_);
}

int PollSchedule::ReplyTimeoutMs() const {
    return std::max(ShortestReplyTimeoutMs, LineMs(RequestBytes + ReplyBytes) + ReplyMarginMs);
}

void PollSchedule::Start() {
    if (IsRunning()) return;
    start_ = steadyNow_();
    lastSample_ = start_;
    lastRead_.reset();
    samples_ = 0;
    missedReplies_ = 0;
    rate_.Restart(start_);
    if (lineBusy_) {
        state_ = State::Yielded;
        waitTimer_.Start(ReplyTimeoutMs());
    } else {
        SendRead();
    }
}

void PollSchedule::Stop() {
    state_ = State::Stopped;
    waitTimer_.Stop();
}

void PollSchedule::SendRead() {
    state_ = State::Reading;
    readMissed_ = false;
    lastRead_ = steadyNow_();
    sendingRead_ = true;
    master_.ReadRegisters(BlockStart, BlockWords);
    sendingRead_ = false;
    if (!readTaken_) {
        Stop();
        if (onPortClosed) onPortClosed();
        return;
    }
    master_.timeoutAction = [this] { ReadTimedOut(); };
    timeoutActionOurs_ = true;
    // A full period from now, whatever the timer was doing.
    replyTimer_.SetEnabled(false);
    replyTimer_.SetInterval(ReplyTimeoutMs());
    replyTimer_.SetEnabled(true);
    // A damaged reply is dropped without ending the transaction: this watch ends it.
    waitTimer_.Start(ReplyTimeoutMs());
}

void PollSchedule::RequestSent(bool taken) {
    lineBusy_ = taken;
    if (sendingRead_) {
        readTaken_ = taken;
        return;
    }
    // The operator's request has replaced our read, if one was in flight, and its time-out.
    timeoutActionOurs_ = false;
    if (state_ == State::Stopped) return;
    if (state_ == State::Reading) replyTimer_.SetEnabled(false);  // our read's period is not the operator's
    state_ = State::Yielded;
    waitTimer_.Start(ReplyTimeoutMs());
}

void PollSchedule::ReadTimedOut() {
    replyTimer_.SetEnabled(false);
    master_.DiscardPartialReply();  // the part of a reply cut short would spoil the next reply
    readMissed_ = true;
}

void PollSchedule::LineIdle() {
    lineBusy_ = false;
    switch (state_) {
    case State::Reading:
        ReadEnded(!readMissed_);
        return;
    case State::Yielded:
    case State::Settling:
        state_ = State::Settling;
        waitTimer_.Start(LineMs(RequestBytes) + QuietMarginMs);
        return;
    case State::Waiting:
    case State::Stopped:
        return;
    }
}

void PollSchedule::WaitTimerExpired() {
    switch (state_) {
    case State::Waiting:
        SendRead();
        return;
    case State::Reading:
    case State::Yielded:
    case State::Settling:
        if (replyTimer_.Enabled()) {
            // Bytes are arriving or the master waits for them: it ends the transaction itself.
            if (state_ == State::Settling) state_ = State::Yielded;
            waitTimer_.Start(ReplyTimeoutMs());
        } else if (state_ == State::Reading) {
            ReadEnded(false);  // the reply was damaged and dropped
        } else {
            // The operator's operation has ended, or its request was never answered at all.
            lineBusy_ = false;
            ReadWhenDue();
        }
        return;
    case State::Stopped:
        return;
    }
}

void PollSchedule::ReadEnded(bool replied) {
    // Nothing is pending while the sample is handed on: a box opened by the receiver runs a
    // nested event loop, in which no timer of ours may act on a read that has ended.
    waitTimer_.Stop();
    state_ = State::Waiting;
    const auto now = steadyNow_();
    if (replied) {
        ++samples_;
        lastSample_ = now;
        rate_.Add(now);
        const MonitorSample sample{wallNow_(), SecondsBetween(start_, now), image_};
        if (onSample) onSample(sample);
    } else {
        ++missedReplies_;
        if (onMissed) onMissed();
    }
    if (state_ == State::Waiting) ReadWhenDue();  // unless the receiver stopped us, or the operator sent meanwhile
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
