#pragma once
// Live monitoring: reads the driver's register block again and again while the line is idle,
// and yields to the operator. Any other request (an entry, a command, the read-all, an upload)
// goes out at once and replaces the schedule's pending read; the schedule resumes only when that
// operation's whole chain has ended and the line has stayed quiet for a moment. A reply that
// does not come is counted, never repeated and never reported by a box.
//
// The schedule listens to the master (onRequestSent, onLineIdle) from its construction to its
// destruction, and uses the master's reply timer for its own reads. Its wait timer's expiry must
// be passed to WaitTimerExpired.

#include <chrono>
#include <functional>
#include <optional>

#include "link/ModbusMaster.h"
#include "link/Seams.h"
#include "link/SingleShotTimer.h"
#include "ops/MonitorSample.h"
#include "ops/SampleRate.h"
#include "params/Registers.h"

namespace bldcfg {

// What the monitoring page's status line shows.
struct PollStatus {
    double samplesPerSecond = 0;    // over the last second
    long samples = 0;               // good samples since the start
    long missedReplies = 0;         // time-outs and damaged replies since the start
    double secondsSinceSample = 0;  // since the last good sample, or since the start before the first
};

class PollSchedule {
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    PollSchedule(ModbusMaster& master, const ParameterImage& image, ReplyTimer& replyTimer,
                 SingleShotTimer& waitTimer, SteadyClock steadyNow = std::chrono::steady_clock::now,
                 WallClock wallNow = std::chrono::system_clock::now);
    ~PollSchedule();
    PollSchedule(const PollSchedule&) = delete;
    PollSchedule& operator=(const PollSchedule&) = delete;

    // The port's baud rate, which sets how long a reply may take. Takes effect with the next read.
    void SetBaudRate(int baud);
    // Milliseconds from the start of one read to the start of the next; 0 reads back to back.
    // A wait for the next read is measured anew.
    void SetInterval(int milliseconds);

    // Starts reading at once, or as soon as an operation still running on the line has ended.
    // Clears the counters. Nothing happens while running.
    void Start();
    // Stops; a read in flight may still complete, and is then neither a sample nor a miss.
    void Stop();
    bool IsRunning() const { return state_ != State::Stopped; }

    void WaitTimerExpired();

    PollStatus Status() const;
    // How long the schedule waits for the reply to its read before counting it missed: the line
    // time of the request and the reply at the baud rate and a margin, at least 200 ms.
    int ReplyTimeoutMs() const;

    // Run for each good sample and each missed reply, once the next read has been sent: a modal
    // box opened from them lets monitoring go on, and its nested event loop may run them again.
    std::function<void(const MonitorSample&)> onSample;
    std::function<void()> onMissed;
    // The port refused a read: the schedule has stopped.
    std::function<void()> onPortClosed;

private:
    enum class State {
        Stopped,
        Waiting,   // for the interval to pass before the next read
        Reading,   // our read is in flight
        Yielded,   // an operation of the operator is on the line
        Settling,  // that operation has ended: the line must stay quiet a moment
    };

    void RequestSent(bool taken);
    void LineIdle();
    void ReadTimedOut();
    void ReadEnded(bool replied);
    void ReadWhenDue();
    void SendRead();
    void ReportRefusedRead();
    int QuietGapMs() const;

    ModbusMaster& master_;
    const ParameterImage& image_;
    ReplyTimer& replyTimer_;
    SingleShotTimer& waitTimer_;
    SteadyClock steadyNow_;
    WallClock wallNow_;

    State state_ = State::Stopped;
    unsigned baud_ = 9600;
    int intervalMs_ = 0;
    bool sendingRead_ = false;        // our own request is being handed to the master
    bool readTaken_ = false;          // the port took our last read
    bool readRefused_ = false;        // and when it did not, onPortClosed is still to run
    bool readMissed_ = false;         // the time-out of our read has run
    bool timeoutActionOurs_ = false;  // the master's time-out slot holds ours
    bool lineBusy_ = false;           // the last request has not ended yet

    std::chrono::steady_clock::time_point start_{};
    std::optional<std::chrono::steady_clock::time_point> lastRead_;
    std::chrono::steady_clock::time_point lastSample_{};
    long samples_ = 0;
    long missedReplies_ = 0;
    SampleRate rate_;
};

}  // namespace bldcfg
