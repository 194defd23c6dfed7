#pragma once
// The seams through which the protocol core and the operator logic reach the outside world. The
// program implements them with Qt; the tests with fakes.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "params/OperatorText.h"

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

// What the operator sees. ShowMessage and Ask are modal: they may run a nested event loop, during
// which received bytes and timer expiries are delivered to the core again.
class OperatorView {
public:
    virtual ~OperatorView() = default;
    virtual void ShowMessage(const OperatorText& text) = 0;
    // A question with buttons, in order: the index of the button chosen, -1 when the operator
    // closed it without choosing. A view without buttons shows the text and takes no choice.
    virtual int Ask(const OperatorText& text, const std::vector<OperatorText>& buttons) {
        (void)buttons;
        ShowMessage(text);
        return -1;
    }
    virtual void SetProgress(int percent) = 0;              // the progress gauge, 0 to 100
    virtual void ShowImage() = 0;                           // the whole image
    virtual void ShowSettings() = 0;                        // the settings only
    virtual void AppendTransmitLog(const std::string& line) = 0;  // one line of the transmit log
};

}  // namespace bldcfg
