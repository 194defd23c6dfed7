#pragma once
// The seams through which the protocol core reaches the outside world: the serial line and the
// timers. The program implements them with Qt; the tests with fakes.

#include <chrono>
#include <cstdint>

namespace bldcfg {

// The serial line: hands one whole frame to the port.
class SerialLine {
public:
    virtual ~SerialLine() = default;
    // Copies the frame and queues it for sending; false, and nothing sent, when the port is closed.
    virtual bool WriteFrame(const std::uint8_t* data, std::uint16_t length) = 0;
    // Hands over at once the bytes that have been received and not handed over yet: a time-out
    // that expires in the same turn of the event loop as their arrival must not miss them.
    virtual void DeliverReceived() {}
};

// The master's timer: expires once, `after` from now; a pending expiry is replaced.
class LineTimer {
public:
    virtual ~LineTimer() = default;
    virtual void Start(std::chrono::microseconds after) = 0;
    virtual void Stop() = 0;
};

// The reply timer. Enabling an enabled timer, or setting the interval it already has,
// does not restart the running period; switching it on from off, or changing the interval
// while it runs, starts a new full period.
class ReplyTimer {
public:
    virtual ~ReplyTimer() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetInterval(int milliseconds) = 0;
    virtual int Interval() const = 0;
};

}  // namespace bldcfg
