#include "modbus/ModbusMaster.h"

#include <algorithm>
#include <utility>

#include "modbus/LineTime.h"

namespace bldcfg {
namespace {

std::uint16_t WordAt(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] << 8 | at[1]); }

}  // namespace

ModbusMaster::ModbusMaster(SerialLine& line, LineTimer& timer, SteadyClock now)
    : line_(line), timer_(timer), now_(std::move(now)) {}

void ModbusMaster::SetBaudRate(unsigned baud) {
    if (baud > 0) baud_ = baud;
}

ModbusMaster::Chain ModbusMaster::NewChain() {
    ++chain_;
    // The abandoned chains' next steps, queued but not sent, go; their first requests stay.
    operatorQueue_.erase(std::remove_if(operatorQueue_.begin(), operatorQueue_.end(),
                                        [](const Queued& queued) { return !queued.opensChain; }),
                         operatorQueue_.end());
    return chain_;
}

ModbusMaster::Queued ModbusMaster::Make(const Request& request, OutcomeHandler handler, Chain chain) {
    Queued queued{RequestFrame(slaveAddress_, request), request, std::move(handler), chain, false};
    if (observer_) observer_->RequestMade(queued.frame);
    return queued;
}

bool ModbusMaster::Send(Chain chain, const Request& request, OutcomeHandler handler) {
    if (!IsCurrent(chain)) return false;
    operatorQueue_.push_back(Make(request, std::move(handler), chain));
    operatorQueue_.back().opensChain = chain != lastChainSent_;
    lastChainSent_ = chain;
    Pump();
    return true;
}

void ModbusMaster::SendWhenIdle(const Request& request, OutcomeHandler handler) {
    monitorRequest_ = Make(request, std::move(handler), 0);
    Pump();
}

// Sends what waits, the operator's first, once the line is free and quiet. A handler that runs
// from here (a frame the port refused) may send and pump in turn: the loop then ends.
void ModbusMaster::Pump() {
    while (!onLine_) {
        const bool operatorFirst = !operatorQueue_.empty();
        if (!operatorFirst && (!monitorRequest_ || operatorHandlersRunning_ > 0)) return;
        if (!LineQuiet()) return;
        Queued next;
        if (operatorFirst) {
            next = std::move(operatorQueue_.front());
            operatorQueue_.pop_front();
        } else {
            next = std::move(*monitorRequest_);
            monitorRequest_.reset();
        }
        if (Transmit(next)) return;
        Outcome refused;
        refused.kind = OutcomeKind::NotSent;
        refused.function = next.request.function;
        Deliver(next, refused);
    }
}

// The line is quiet when 3.5 characters have passed since its last byte; until then the timer
// waits for it.
bool ModbusMaster::LineQuiet() {
    const Clock::time_point now = now_();
    const Clock::time_point quietAt = lineBusyUntil_ + InterFrameGap(baud_);
    if (now >= quietAt) return true;
    timer_.Start(std::chrono::duration_cast<std::chrono::microseconds>(quietAt - now) + std::chrono::microseconds(1));
    return false;
}

bool ModbusMaster::Transmit(const Queued& next) {
    const bool taken = line_.WriteFrame(next.frame.bytes.data(), next.frame.length);
    if (observer_) observer_->FrameSent(next.frame);
    if (!taken) return false;
    const Clock::time_point now = now_();
    const std::chrono::milliseconds timeout = ReplyTimeout(next.request);
    onLine_ = next;
    ++exchanges_;
    heardBytes_ = false;
    lineBusyUntil_ = now + LineTime(static_cast<long long>(next.frame.length) * BitsPerCharacter, baud_);
    deadline_ = now + timeout;
    assembler_.ExpectSlave(next.frame.bytes[0]);
    assembler_.Reset();
    timer_.Start(timeout);
    return true;
}

std::chrono::milliseconds ModbusMaster::ReplyTimeout(const Request& request) const {
    const int requestBytes = RequestFrame(slaveAddress_, request).length;
    if (replyTimeout_) return ExchangeTimeout(requestBytes, ReplyBytes(request), baud_, *replyTimeout_, std::chrono::milliseconds(0));
    return ExchangeTimeout(requestBytes, ReplyBytes(request), baud_, request.shortestTimeout);
}

void ModbusMaster::ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length) {
    if (length == 0) return;
    const Clock::time_point now = now_();
    if (!onLine_) {  // nothing was asked: the line is busy all the same
        lineBusyUntil_ = std::max(lineBusyUntil_, now);
        Pump();
        return;
    }
    lineBusyUntil_ = now;  // the driver speaks: the request has left the line
    heardBytes_ = true;
    const unsigned long exchange = exchanges_;
    for (std::uint16_t i = 0; i < length; ++i) {
        switch (assembler_.Take(bytes[i])) {
        case ReplyAssembler::Step::Pending:
            break;
        case ReplyAssembler::Step::Complete:
            Judge(assembler_.Frame());
            break;
        case ReplyAssembler::Step::Oversized: {
            Outcome outcome;
            outcome.kind = OutcomeKind::Damaged;
            outcome.damage = Damage::ByteCount;
            Finish(outcome);
            break;
        }
        }
        // The rest of the chunk came with the reply that ended: it only kept the line busy.
        if (exchanges_ != exchange || !onLine_) return;
    }
    WaitForSilence(now);
}

// Each byte that arrives extends the wait by the silence that ends a reply cut short.
void ModbusMaster::WaitForSilence(Clock::time_point now) {
    deadline_ = std::max(deadline_, now + std::chrono::duration_cast<Clock::duration>(ReplySilence(baud_)));
    timer_.Start(std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - now));
}

// Only the reply to the request on the line ends the exchange; any other frame is stray.
void ModbusMaster::Judge(const ReplyFrame& frame) {
    const Request& request = onLine_->request;
    const bool crcGood = HasValidCrc(frame.bytes.data(), frame.length);
    Outcome outcome;
    if (frame.Function() == (request.function | ExceptionBit)) {
        outcome.kind = crcGood ? OutcomeKind::Exception : OutcomeKind::Damaged;
        outcome.damage = crcGood ? Damage::None : Damage::Crc;
        outcome.exceptionCode = crcGood ? frame.bytes[2] : 0;
        return Finish(outcome);
    }
    if (frame.Function() != request.function) return;
    if (!crcGood) {
        outcome.kind = OutcomeKind::Damaged;
        outcome.damage = Damage::Crc;
        return Finish(outcome);
    }
    if (request.function == ReadHoldingRegisters) {
        if (frame.bytes[2] != 2 * request.count) {
            outcome.kind = OutcomeKind::Damaged;
            outcome.damage = Damage::ByteCount;
            return Finish(outcome);
        }
        outcome.wordCount = request.count;
        for (std::uint16_t i = 0; i < request.count; ++i) outcome.words[i] = WordAt(&frame.bytes[3 + 2 * i]);
    } else {
        outcome.wordCount = 2;
        outcome.words[0] = WordAt(&frame.bytes[2]);
        outcome.words[1] = WordAt(&frame.bytes[4]);
    }
    outcome.kind = OutcomeKind::Reply;
    Finish(outcome);
}

void ModbusMaster::TimerExpired() {
    if (!onLine_) {
        Pump();
        return;
    }
    const unsigned long exchange = exchanges_;
    line_.DeliverReceived();  // bytes already here may complete the reply or extend the wait
    if (exchanges_ != exchange || !onLine_) return;
    const Clock::time_point now = now_();
    if (now < deadline_) {
        timer_.Start(std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - now));
        return;
    }
    Finish(Outcome{});
}

void ModbusMaster::LineLost() {
    if (!onLine_) return;
    Outcome lost;
    lost.kind = OutcomeKind::LineLost;
    Finish(lost);
}

// The exchange ends before its handler runs: a handler may send, or open a modal box whose
// nested event loop brings further bytes and expiries.
void ModbusMaster::Finish(Outcome outcome) {
    Queued ended = std::move(*onLine_);
    onLine_.reset();
    timer_.Stop();
    assembler_.Reset();
    outcome.function = ended.request.function;
    outcome.heardBytes = heardBytes_;
    Deliver(ended, outcome);
    Pump();
}

void ModbusMaster::Deliver(const Queued& exchange, const Outcome& outcome) {
    if (observer_) observer_->ExchangeEnded(outcome);
    if (!exchange.handler) return;
    // While the operator's handler runs, its next step may still come: the monitor waits.
    struct HandlerRunning {
        int& running;
        const bool counted;
        HandlerRunning(int& count, bool counts) : running(count), counted(counts) { running += counted; }
        ~HandlerRunning() { running -= counted; }
    } running(operatorHandlersRunning_, exchange.chain != 0);
    exchange.handler(outcome);
}

}  // namespace bldcfg
