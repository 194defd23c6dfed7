#pragma once
// The master on the fake line, timer and clock, talking to slave 1 at 9600 baud, with the moves
// of a test: bytes from the driver, the timer's expiry with the clock at its time, and the quiet
// the line needs before the next request.

#include <gtest/gtest.h>

#include "fakes/Fakes.h"
#include "link/ModbusMaster.h"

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
        ASSERT_TRUE(timer.pending) << "no expiry is due";
        clocks.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(timer.due - clocks.steady));
        clocks.steady = timer.due;
        timer.pending = false;
        master.TimerExpired();
    }
    // The line falls quiet: a request waiting for the gap after the last reply goes out.
    void Quiet() {
        if (timer.pending && !master.Exchanging()) Expire();
    }
    // The driver's reply to the request on the line, or to the one waiting for the quiet before
    // it, and the quiet after it.
    void Answer(const Bytes& reply) {
        Quiet();
        Feed(reply);
        Quiet();
    }
    void EchoLast() { Answer(line.sent.back()); }
    // The exchange on the line gets no reply: its time-out passes, and the quiet after it.
    void TimeOut() {
        ASSERT_TRUE(master.Exchanging()) << "no exchange on the line";
        const std::size_t sent = line.sent.size();
        while (master.Exchanging() && line.sent.size() == sent) Expire();
        Quiet();
    }
};

}  // namespace bldcfg::testing
