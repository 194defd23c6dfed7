#include "ops/PollSchedule.h"

#include <algorithm>

#include "link/LineTime.h"

namespace bldcfg {
namespace {

using std::chrono::milliseconds;

constexpr int RequestBytes = 8;
constexpr int ReplyBytes = 5 + 2 * static_cast<int>(BlockWords);
// A reply still owed after an operation of the operator's (an answer to the request that
// replaced our read, or the reverse) starts within the line time of a request and the driver's
// pause after the line fell silent.
constexpr milliseconds QuietMargin{30};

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
    if (baud > 0) baud_ = static_cast<unsigned>(baud);
}

void PollSchedule::SetInterval(int milliseconds) {
    intervalMs_ = std::max(milliseconds, 0);
    if (state_ == State::Waiting) ReadWhenDue();  // a shorter interval may be over already
    ReportRefusedRead();
}

int PollSchedule::ReplyTimeoutMs() const { return bldcfg::ReplyTimeoutMs(RequestBytes, ReplyBytes, baud_); }

int PollSchedule::QuietGapMs() const {
    const auto request = LineTime(static_cast<long long>(RequestBytes) * BitsPerCharacter, baud_);
    return static_cast<int>(std::chrono::ceil<milliseconds>(request + QuietMargin).count());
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
    ReportRefusedRead();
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
        readRefused_ = true;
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

// Last in each entry point, so that a sample taken before the refused read is handed on first.
void PollSchedule::ReportRefusedRead() {
    if (!readRefused_) return;
    readRefused_ = false;
    if (onPortClosed) onPortClosed();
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
        break;
    case State::Yielded:
    case State::Settling:
        state_ = State::Settling;
        waitTimer_.Start(QuietGapMs());
        break;
    case State::Waiting:
    case State::Stopped:
        break;
    }
    ReportRefusedRead();
}

void PollSchedule::WaitTimerExpired() {
    switch (state_) {
    case State::Waiting:
        SendRead();
        break;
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
        break;
    case State::Stopped:
        break;
    }
    ReportRefusedRead();
}

void PollSchedule::ReadEnded(bool replied) {
    waitTimer_.Stop();
    const auto now = steadyNow_();
    if (replied) {
        ++samples_;
        lastSample_ = now;
        rate_.Add(now);
    } else {
        ++missedReplies_;
    }
    const MonitorSample sample{wallNow_(), SecondsBetween(start_, now), image_};
    // The next read goes out first: what the receiver does with the sample overlaps its line time.
    ReadWhenDue();
    if (replied) {
        if (onSample) onSample(sample);
    } else if (onMissed) {
        onMissed();
    }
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
