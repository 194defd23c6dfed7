#pragma once
// The master on the fake line, timer and clock, talking to slave 1 at 9600 baud, with the moves
// of a test: bytes from the driver, the timer's expiry with the clock at its time, and the quiet
// the line needs before the next request. A move the line's state does not allow throws.

#include <stdexcept>

#include "fakes/Fakes.h"
#include "modbus/ModbusMaster.h"

namespace bldcfg::testing {

struct MasterRig {
    FakeLine line;
    FakeClocks clocks;
    FakeLineTimer timer{clocks};
    ModbusMaster master{line, timer, clocks.Steady()};

    MasterRig() {
        master.SetSlaveAddress(1);
        master.SetBaudRate(9600);
    }

    void Feed(const Bytes& bytes) { master.ReceiveBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size())); }
    void FeedBytewise(const Bytes& bytes) {
        for (std::uint8_t b : bytes) master.ReceiveBytes(&b, 1);
    }
    // The timer expires, with the clock moved on to its time.
    void Expire() {
        if (!timer.pending) throw std::logic_error("no expiry of the line timer is due");
        if (timer.due > clocks.steady) {
            clocks.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(timer.due - clocks.steady));
            clocks.steady = timer.due;
        }
        timer.pending = false;
        master.TimerExpired();
    }
    // The line falls quiet: a request waiting for the gap after the last reply goes out.
    void Quiet() {
        if (timer.pending && !master.Exchanging()) Expire();
    }
    // The driver's reply to the request on the line, or to the one waiting for the quiet before
    // it. A request made meanwhile goes out after the quiet; with none, the test's next act
    // comes to a line long quiet.
    void Answer(const Bytes& reply) {
        Quiet();
        Feed(reply);
        Rest();
    }
    // The driver's echo of the write on the line: the request itself for a single write; the
    // address and count of a multiple write.
    void EchoLast() {
        Quiet();
        Bytes echo = line.sent.back();
        if (echo[1] == WriteMultipleRegisters) {
            echo.resize(8);
            AppendCrc(echo.data(), 6);
        }
        Answer(echo);
    }
    // The line falls quiet, and stays so until the next act, unless a request goes out.
    void Rest() {
        Quiet();
        if (!master.Exchanging()) clocks.Advance(std::chrono::seconds(1));
    }
    // The exchange on the line gets no reply: its time-out passes, and the quiet after it.
    void TimeOut() {
        if (!master.Exchanging()) throw std::logic_error("no exchange on the line to time out");
        const std::size_t sent = line.sent.size();
        while (master.Exchanging() && line.sent.size() == sent) Expire();
        Rest();
    }
};

}  // namespace bldcfg::testing
