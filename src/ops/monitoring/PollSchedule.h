#pragma once
// Live monitoring: reads the driver's register block again and again, as the monitor of the
// master: each read waits until the operator has nothing on the line, so that the operator's
// entries, commands, read-all, upload and dialogs go first and monitoring resumes behind them.
// A reply that does not come, or comes damaged, is counted, never repeated and never reported by
// a box. Its wait timer's expiry must be passed to WaitTimerExpired.
//
// Fast capture reads only chosen words, one read per span (ReadSpans), a sample when the last
// span is in; a run, and a run resumed, begins with one block read all the same. A driver may
// refuse a read that does not start at the block's first register: a span without an answer (an
// exception or silence) is followed by a block read, and a span refused right after an answered
// block means the driver refuses them: the run reads by blocks from then on.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "modbus/SingleShotTimer.h"
#include "ops/monitoring/MonitorSample.h"
#include "ops/OperatorLink.h"
#include "ops/monitoring/RowStatus.h"
#include "ops/monitoring/SampleRate.h"
#include "params/Registers.h"

namespace bldcfg {

// What the monitoring page's status line shows; the counts are since the start.
struct PollStatus {
    double samplesPerSecond = 0;       // a steady figure, see SampleRate
    long samples = 0;                  // good samples
    long missedReplies = 0;            // reads without a good reply: the three kinds below
    long noReplies = 0;
    long damagedReplies = 0;
    long exceptionReplies = 0;
    std::uint8_t lastExceptionCode = 0;
    RowStatus lastRead;                // how the latest read ended
    double secondsSinceSample = 0;     // since the last good sample, or since the start before the first
    // Fast capture was asked for, but the driver refused a partial read in this way: the run
    // reads by blocks.
    std::optional<RowStatus> partialReadRefused;
};

// A read that got no good reply, when it ended and how.
struct MissedRead {
    std::chrono::system_clock::time_point time;
    double seconds;  // since monitoring started, as a sample's
    RowStatus status;
};

class PollSchedule {
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    PollSchedule(OperatorLink& link, const ParameterImage& image, SingleShotTimer& waitTimer,
                 SteadyClock steadyNow = std::chrono::steady_clock::now,
                 WallClock wallNow = std::chrono::system_clock::now);
    ~PollSchedule();
    PollSchedule(const PollSchedule&) = delete;
    PollSchedule& operator=(const PollSchedule&) = delete;

    // Milliseconds from the start of one sample's reads to the start of the next's; 0 reads back
    // to back. A wait for the next read is measured anew.
    void SetInterval(int milliseconds);
    // What a sample reads: AllWords, the block in one read (the default), or only these words
    // (fast capture). From the next sample on.
    void SetCapture(WordSet words);
    // The words the samples hold now: AllWords unless fast capture runs.
    WordSet SampledWords() const;

    // Starts reading: the first read goes out as soon as the line is free. Clears the counters
    // and forgets a driver's refusal of partial reads. Nothing happens while running.
    void Start();
    // Starts again after Stop as Start does, but the run goes on: its time base and counters are
    // kept, so that its samples follow those before the pause. Nothing happens while running.
    void Resume();
    // Stops; a read on the line may still be answered, and is then neither a sample nor a miss.
    void Stop();
    bool IsRunning() const { return state_ != State::Stopped; }

    void WaitTimerExpired();

    PollStatus Status() const;
    // Now, stamped as a sample taken now would be.
    struct Stamp {
        std::chrono::system_clock::time_point time;
        double seconds;
    };
    Stamp Now() const;
    // How long a sample's reads wait for their replies at the port's rate before one counts as missed.
    int ReplyTimeoutMs() const;

    // Run for each good sample and each missed reply, once the next read has been asked for: a
    // modal box opened from them lets monitoring go on, and its nested event loop may run them
    // again.
    std::function<void(const MonitorSample&)> onSample;
    std::function<void(const MissedRead&)> onMissed;
    // The port refused a read: the schedule has stopped.
    std::function<void()> onPortClosed;
    // The driver refused a partial read: the run reads by blocks from now on.
    std::function<void(const RowStatus& refusal)> onPartialReadRefused;

private:
    enum class State {
        Stopped,
        Waiting,  // for the interval to pass before the next read
        Reading,  // our read waits for the line or for its reply
    };

    void Run(std::chrono::steady_clock::time_point now);
    void StartSample();
    void SendRead();
    void ReadEnded(unsigned long read, const Outcome& outcome);
    void ReadWhenDue();
    bool FollowPartialRead(const Request& read, const RowStatus& status);
    bool ReadsBlocks() const;

    // Each entry point reports a refused read last, once, after a sample taken before it.
    class EntryPoint {
    public:
        explicit EntryPoint(PollSchedule& schedule) : schedule_(schedule) { ++schedule_.depth_; }
        ~EntryPoint();

    private:
        PollSchedule& schedule_;
    };

    OperatorLink& link_;
    const ParameterImage& image_;
    SingleShotTimer& waitTimer_;
    SteadyClock steadyNow_;
    WallClock wallNow_;
    // The reads' handlers hold it weakly: an answer after the schedule is gone finds it expired.
    std::shared_ptr<PollSchedule*> self_;

    State state_ = State::Stopped;
    int intervalMs_ = 0;
    unsigned long reads_ = 0;  // reads asked for; a reply to an earlier one than the last is stale
    WordSet capture_ = AllWords;
    std::vector<Request> spanReads_;  // the capture's, unless it is the block
    std::vector<Request> sampleReads_;  // the sample in progress's
    std::size_t nextRead_ = 0;          // of sampleReads_
    WordSet sampleWords_ = 0;           // the words its reads brought so far
    // After a partial read without an answer the next read is the block; when that is answered,
    // a partial read refused right after it shows that the driver refuses them.
    bool probeBlock_ = false;
    bool probeAnswered_ = false;
    std::optional<RowStatus> refusal_;
    bool readRefused_ = false;  // the port refused a read, and onPortClosed is still to run
    int depth_ = 0;             // entry points running

    std::chrono::steady_clock::time_point start_{};
    std::optional<std::chrono::steady_clock::time_point> lastRead_;
    std::chrono::steady_clock::time_point lastSample_{};
    long samples_ = 0;
    long noReplies_ = 0;
    long damagedReplies_ = 0;
    long exceptionReplies_ = 0;
    std::uint8_t lastExceptionCode_ = 0;
    RowStatus lastReadStatus_{};
    SampleRate rate_;
};

}  // namespace bldcfg
