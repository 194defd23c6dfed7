#pragma once
// Live monitoring: reads the driver's register block again and again, as the monitor of the
// master: each read waits until the operator has nothing on the line, so that the operator's
// entries, commands, read-all, upload and dialogs go first and monitoring resumes behind them.
// A reply that does not come, or comes damaged, is counted, never repeated and never reported by
// a box. Its wait timer's expiry must be passed to WaitTimerExpired.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "modbus/SingleShotTimer.h"
#include "ops/monitoring/MonitorSample.h"
#include "ops/OperatorLink.h"
#include "ops/monitoring/SampleRate.h"
#include "params/Registers.h"

namespace bldcfg {

// What the monitoring page's status line shows.
struct PollStatus {
    double samplesPerSecond = 0;    // over the last second
    long samples = 0;               // good samples since the start
    long missedReplies = 0;         // reads without a good reply since the start
    double secondsSinceSample = 0;  // since the last good sample, or since the start before the first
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

    // Milliseconds from the start of one read to the start of the next; 0 reads back to back.
    // A wait for the next read is measured anew.
    void SetInterval(int milliseconds);

    // Starts reading: the first read goes out as soon as the line is free. Clears the counters.
    // Nothing happens while running.
    void Start();
    // Starts again after Stop as Start does, but the run goes on: its time base and counters are
    // kept, so that its samples follow those before the pause. Nothing happens while running.
    void Resume();
    // Stops; a read on the line may still be answered, and is then neither a sample nor a miss.
    void Stop();
    bool IsRunning() const { return state_ != State::Stopped; }

    void WaitTimerExpired();

    PollStatus Status() const;
    // Seconds since the run started, on the clock of the samples' seconds.
    double RunSeconds() const;
    // How long a read waits for its reply at the port's rate before it counts as missed.
    int ReplyTimeoutMs() const;

    // Run for each good sample and each missed reply, once the next read has been asked for: a
    // modal box opened from them lets monitoring go on, and its nested event loop may run them
    // again.
    std::function<void(const MonitorSample&)> onSample;
    std::function<void(const Outcome&)> onMissed;
    // The port refused a read: the schedule has stopped.
    std::function<void()> onPortClosed;

private:
    enum class State {
        Stopped,
        Waiting,  // for the interval to pass before the next read
        Reading,  // our read waits for the line or for its reply
    };

    void Run(std::chrono::steady_clock::time_point now);
    void SendRead();
    void ReadEnded(unsigned long read, const Outcome& outcome);
    void ReadWhenDue();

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
    bool readRefused_ = false;  // the port refused a read, and onPortClosed is still to run
    int depth_ = 0;             // entry points running

    std::chrono::steady_clock::time_point start_{};
    std::optional<std::chrono::steady_clock::time_point> lastRead_;
    std::chrono::steady_clock::time_point lastSample_{};
    long samples_ = 0;
    long missedReplies_ = 0;
    SampleRate rate_;
};

}  // namespace bldcfg
