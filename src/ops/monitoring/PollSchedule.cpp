/*
 * Repeats samples of the driver's register block through the link's master, each sample being one
 * block read or one read per captured span, sent one after another. Control runs Start or Resume,
 * then Run, StartSample and SendRead; the reply comes back to ReadEnded, which counts it, updates
 * the partial-read probe and calls ReadWhenDue. ReadWhenDue starts the next sample at once or arms
 * the wait timer, whose expiry re-enters through WaitTimerExpired. The reads_ number marks every
 * reply but the latest as stale. Each public entry holds an EntryPoint, so a refused read is
 * reported only when the outermost entry returns.
 */
#include "ops/monitoring/PollSchedule.h"

#include <algorithm>

#include "modbus/LineTime.h"
#include "ops/monitoring/ReadSpans.h"

namespace bldcfg {
namespace {

using std::chrono::milliseconds;

const Request BlockRead = ReadRequest(BlockStart, BlockWords);

bool IsBlockRead(const Request& read) { return read.address == BlockStart && read.count == BlockWords; }

// The image words a read covers, as bits of a WordSet.
WordSet WordsOf(const Request& read) { return SpanWords(ReadSpan{read.address, read.count}); }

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

// Drops a read still waiting for the line; a reply already on its way finds self_ expired.
PollSchedule::~PollSchedule() { link_.Master().CancelWhenIdle(); }

PollSchedule::EntryPoint::~EntryPoint() {
    // Only the outermost entry reports. The flag is cleared before the callback, so an entry made
    // from onPortClosed does not report it again.
    if (--schedule_.depth_ > 0 || !schedule_.readRefused_) return;
    schedule_.readRefused_ = false;
    if (schedule_.onPortClosed) schedule_.onPortClosed();
}

void PollSchedule::SetInterval(int milliseconds) {
    const EntryPoint entry(*this);
    // A negative interval counts as 0, back to back.
    intervalMs_ = std::max(milliseconds, 0);
    if (state_ == State::Waiting) ReadWhenDue();  // a shorter interval may be over already
}

void PollSchedule::SetCapture(WordSet words) {
    // Setting AllWords leaves spanReads_ empty, and an empty list is what ReadsBlocks takes as
    // block reads.
    if (words == capture_) return;
    capture_ = words;
    spanReads_.clear();
    if (words != AllWords)
        for (const ReadSpan& span : ReadSpans(words)) spanReads_.push_back(ReadRequest(span.address, span.count));
}

// The whole block leaves no spans to read.
bool PollSchedule::ReadsBlocks() const { return spanReads_.empty() || refusal_; }

WordSet PollSchedule::SampledWords() const {
    if (ReadsBlocks()) return AllWords;
    WordSet words = 0;
    for (const Request& read : spanReads_) words |= WordsOf(read);
    return words;
}

int PollSchedule::ReplyTimeoutMs() const {
    // A read request takes 8 bytes on the line.
    const int requestBytes = 8;
    const auto timeoutOf = [this](const Request& read) {
        return static_cast<int>(
            ExchangeTimeout(requestBytes, ReplyBytes(read), link_.Master().BaudRate(), read.shortestTimeout).count());
    };
    // The spans of a sample go out in turn, so their timeouts add up.
    if (ReadsBlocks()) return timeoutOf(BlockRead);
    int sum = 0;
    for (const Request& read : spanReads_) sum += timeoutOf(read);
    return sum;
}

void PollSchedule::Start() {
    if (IsRunning()) return;
    start_ = steadyNow_();
    // Before the first good sample, secondsSinceSample counts from the start.
    lastSample_ = start_;
    samples_ = 0;
    noReplies_ = damagedReplies_ = exceptionReplies_ = 0;
    lastExceptionCode_ = 0;
    lastReadStatus_ = {};
    refusal_.reset();
    Run(start_);
}

void PollSchedule::Resume() {
    if (!IsRunning()) Run(steadyNow_());
}

void PollSchedule::Run(std::chrono::steady_clock::time_point now) {
    const EntryPoint entry(*this);
    lastRead_.reset();
    rate_.Restart(now);
    // A run, and a run resumed, begins with the block even under fast capture: the page then
    // holds every setting and value once, and a driver that refuses what follows is known at once.
    probeBlock_ = true;
    StartSample();
}

void PollSchedule::Stop() {
    state_ = State::Stopped;
    // The handler of the read on the line then finds its number stale and ignores the reply.
    ++reads_;  // the read on the line, if any, is neither a sample nor a miss
    waitTimer_.Stop();
    link_.Master().CancelWhenIdle();
}

void PollSchedule::StartSample() {
    lastRead_ = steadyNow_();
    if (ReadsBlocks() || probeBlock_)
        sampleReads_.assign(1, BlockRead);
    else
        sampleReads_ = spanReads_;
    nextRead_ = 0;
    sampleWords_ = 0;
    SendRead();
}

void PollSchedule::SendRead() {
    state_ = State::Reading;
    const unsigned long read = ++reads_;
    // The handler holds self_ weakly, so a reply after destruction is dropped.
    link_.Master().SendWhenIdle(sampleReads_[nextRead_], [self = std::weak_ptr<PollSchedule*>(self_), read](const Outcome& outcome) {
        if (const auto alive = self.lock()) (*alive)->ReadEnded(read, outcome);
    });
}

void PollSchedule::ReadEnded(unsigned long read, const Outcome& outcome) {
    const EntryPoint entry(*this);
    if (read != reads_ || state_ != State::Reading) return;
    // The port refused the send. The EntryPoint destructor runs onPortClosed once this entry has
    // returned.
    if (outcome.kind == OutcomeKind::NotSent) {
        Stop();
        readRefused_ = true;
        return;
    }
    const auto now = steadyNow_();
    const Request request = sampleReads_[nextRead_];
    lastReadStatus_ = StatusOfRead(outcome);
    // Runs before the switch, so the probe state already reflects this read when the next one is
    // chosen.
    const bool refusedNow = FollowPartialRead(request, lastReadStatus_);
    switch (lastReadStatus_.kind) {
    case RowStatus::Kind::Ok:
        link_.TakeIn(request, outcome);
        sampleWords_ |= WordsOf(request);
        // A sample is complete only when its last span is in. A miss on any span ends the sample:
        // for spans A and B, with A answered and B silent, B is reported missed and the next
        // sample starts over from A.
        if (++nextRead_ < sampleReads_.size()) {
            SendRead();  // the sample's next span, at once
            return;
        }
        // Once a fast sample is complete, a later span failure is first answered by a block again
        // instead of being taken as refusal.
        if (!IsBlockRead(request)) probeAnswered_ = false;  // partial reads are answered
        ++samples_;
        lastSample_ = now;
        rate_.Add(now);
        break;
    case RowStatus::Kind::Damaged:
        ++damagedReplies_;
        break;
    case RowStatus::Kind::Exception:
        ++exceptionReplies_;
        lastExceptionCode_ = lastReadStatus_.exceptionCode;
        break;
    case RowStatus::Kind::NoReply:
    case RowStatus::Kind::Reconnected:
        ++noReplies_;
        break;
    }
    // image_ already holds this read through TakeIn; words not read keep their last known values.
    const MonitorSample sample{wallNow_(), SecondsBetween(start_, now), image_, sampleWords_};
    const RowStatus status = lastReadStatus_;
    // The next read is asked for first: what the receiver does with the sample overlaps its line time.
    ReadWhenDue();
    if (refusedNow && onPartialReadRefused) onPartialReadRefused(*refusal_);
    if (status.kind == RowStatus::Kind::Ok) {
        if (onSample) onSample(sample);
    } else if (onMissed) {
        onMissed({sample.time, sample.seconds, status});
    }
}

// A partial read without an answer is followed by the block; a partial read refused right after
// an answered block means that the driver refuses partial reads. True when that is new.
bool PollSchedule::FollowPartialRead(const Request& read, const RowStatus& status) {
    if (spanReads_.empty() || refusal_) return false;
    if (IsBlockRead(read)) {
        probeBlock_ = false;
        probeAnswered_ = status.kind == RowStatus::Kind::Ok;
        return false;
    }
    // A damaged reply, or an answered one, says nothing about refusal.
    if (status.kind != RowStatus::Kind::Exception && status.kind != RowStatus::Kind::NoReply) return false;
    // Tracing it: a block is answered, so probeAnswered_ is true, and the next span gets exception
    // 02, which is recorded as refusal. If instead a span goes silent without an answered block
    // before it, only the next sample becomes a block.
    if (!probeAnswered_) {
        probeBlock_ = true;
        return false;
    }
    refusal_ = status;
    return true;
}

void PollSchedule::WaitTimerExpired() {
    const EntryPoint entry(*this);
    // An expiry after Stop, or during a read, is ignored.
    if (state_ == State::Waiting) StartSample();
}

void PollSchedule::ReadWhenDue() {
    if (lastRead_) {
        const auto now = steadyNow_();
        // The interval is measured from the start of the previous sample. With 100 ms and a sample
        // begun at t=0 that ends at t=30, the timer waits 70 ms. ceil keeps it from firing early.
        const auto due = *lastRead_ + milliseconds(intervalMs_);
        if (now < due) {
            state_ = State::Waiting;
            const auto wait = std::chrono::ceil<milliseconds>(due - now);
            waitTimer_.Start(static_cast<int>(wait.count()));
            return;
        }
    }
    StartSample();
}

PollStatus PollSchedule::Status() const {
    const auto now = steadyNow_();
    PollStatus status;
    status.samplesPerSecond = rate_.PerSecond(now);
    status.samples = samples_;
    status.noReplies = noReplies_;
    status.damagedReplies = damagedReplies_;
    status.exceptionReplies = exceptionReplies_;
    // Reconnected rows are counted among noReplies_.
    status.missedReplies = noReplies_ + damagedReplies_ + exceptionReplies_;
    status.lastExceptionCode = lastExceptionCode_;
    status.lastRead = lastReadStatus_;
    status.secondsSinceSample = SecondsBetween(lastSample_, now);
    status.partialReadRefused = refusal_;
    return status;
}

PollSchedule::Stamp PollSchedule::Now() const { return {wallNow_(), SecondsBetween(start_, steadyNow_())}; }

}  // namespace bldcfg
