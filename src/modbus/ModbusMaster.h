#pragma once
// The Modbus RTU master of the driver, and the owner of its half-duplex line. One exchange at a
// time: a request goes out only when the exchange before it has ended (its reply taken whole,
// judged damaged, or its time-out passed) and the line has been quiet for 3.5 characters since
// its last byte in either direction. A reply still arriving is never cut off: each byte extends
// the wait, and a reply that stops arriving ends after a silence.
//
// The operator's requests come in chains: an operation sends its first request on a new chain,
// and each further one from the outcome of the one before. A new chain abandons the one that was
// running: its requests not yet sent, and whatever it sends later, are dropped, and their
// handlers never run. The first requests of chains are never dropped: they go out in the order
// made. The monitor's request waits until no request of the operator waits or is being answered.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "modbus/ReplyAssembler.h"
#include "modbus/Seams.h"
#include "modbus/Transaction.h"

namespace bldcfg {

// What the master tells about the line; every method may be left as it is.
class LineObserver {
public:
    virtual ~LineObserver() = default;
    virtual void RequestMade(const Frame& frame) { (void)frame; }  // queued, or sent at once
    virtual void FrameSent(const Frame& frame) { (void)frame; }    // handed to the port
    virtual void ExchangeEnded(const Outcome& outcome) { (void)outcome; }
};

class ModbusMaster {
public:
    using Clock = std::chrono::steady_clock;
    using SteadyClock = std::function<Clock::time_point()>;
    using Chain = unsigned long;

    ModbusMaster(SerialLine& line, LineTimer& timer, SteadyClock now = Clock::now);
    ModbusMaster(const ModbusMaster&) = delete;
    ModbusMaster& operator=(const ModbusMaster&) = delete;

    // The slave address of the requests made from now on, and the one their replies start with.
    void SetSlaveAddress(std::uint8_t address) { slaveAddress_ = address; }
    std::uint8_t SlaveAddress() const { return slaveAddress_; }
    // The port's rate: it sets the line times of the exchanges that start from now on.
    void SetBaudRate(unsigned baud);
    unsigned BaudRate() const { return baud_; }
    void SetObserver(LineObserver* observer) { observer_ = observer; }
    // A wait for every reply that the operator chose, in place of each request's own: it stands
    // as given unless the exchange's bytes alone take longer. Empty: each request's own.
    void SetReplyTimeout(std::optional<std::chrono::milliseconds> timeout) { replyTimeout_ = timeout; }
    // How long the master waits for the reply to `request` at the port's rate.
    std::chrono::milliseconds ReplyTimeout(const Request& request) const;

    // Starts a chain of the operator's, abandoning the one that was running.
    Chain NewChain();
    bool IsCurrent(Chain chain) const { return chain == chain_; }
    // Queues a request of `chain`. False, and nothing queued, when the chain has been abandoned.
    // When the port refuses the frame the handler gets NotSent, possibly before Send returns.
    bool Send(Chain chain, const Request& request, OutcomeHandler handler);
    // The monitor's request: it goes out when the line is free and the operator has nothing
    // waiting or being answered. It replaces a monitor request not sent yet.
    void SendWhenIdle(const Request& request, OutcomeHandler handler);
    // Drops the monitor's request not sent yet.
    void CancelWhenIdle() { monitorRequest_.reset(); }

    // Received bytes, any chunk size.
    void ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length);
    // Expiry of the line timer.
    void TimerExpired();
    // The port has closed under the exchange (its device went away): it ends now.
    void LineLost();

    // An exchange is on the line.
    bool Exchanging() const { return onLine_.has_value(); }
    // An exchange is on the line, or a request waits.
    bool Busy() const { return Exchanging() || !operatorQueue_.empty() || monitorRequest_.has_value(); }

private:
    struct Queued {
        Frame frame;
        Request request;
        OutcomeHandler handler;
        Chain chain = 0;          // 0: the monitor's
        bool opensChain = false;  // the first request of its chain
    };

    Queued Make(const Request& request, OutcomeHandler handler, Chain chain);
    void Pump();
    bool LineQuiet();
    bool Transmit(const Queued& next);
    void Judge(const ReplyFrame& frame);
    void Finish(Outcome outcome);
    void Deliver(const Queued& exchange, const Outcome& outcome);
    void WaitForSilence(Clock::time_point now);

    SerialLine& line_;
    LineTimer& timer_;
    SteadyClock now_;
    LineObserver* observer_ = nullptr;
    std::uint8_t slaveAddress_ = 0;
    unsigned baud_ = 9600;
    std::optional<std::chrono::milliseconds> replyTimeout_;

    Chain chain_ = 0;
    Chain lastChainSent_ = 0;  // the chain of the last request queued
    std::deque<Queued> operatorQueue_;
    std::optional<Queued> monitorRequest_;
    int operatorHandlersRunning_ = 0;  // a continuation of the operator's may still be queued

    std::optional<Queued> onLine_;
    unsigned long exchanges_ = 0;  // exchanges begun, to tell one from the next
    Clock::time_point deadline_{};
    Clock::time_point lineBusyUntil_{};  // the last byte on the line, either way
    bool heardBytes_ = false;
    ReplyAssembler assembler_;
};

}  // namespace bldcfg
