#pragma once
// The two-wire RS-485 pair between the master and the virtual driver, in line time: half-duplex,
// one speaker at a time. Every byte takes ten bit times. The master's bytes reach the driver once
// they have crossed the line; the driver's reply starts a turnaround after the last byte of the
// request it answers, and reaches the master byte by byte, or in chunks as a USB adapter's latency
// timer hands them over.
//
// A collision is both transceivers driving the pair at once: a master byte on the line while the
// driver's reply is on it, which also covers a reply that starts while the master is still
// sending. The master's own bytes never collide with one another (its UART sends them one after
// another), and bytes it sends while the driver is silent are heard as they are. Of a collision:
//  - the driver does not hear the master's byte, its receiver being off while it sends, so the
//    request it belongs to is lost (HeardByte::lost);
//  - the master's UART loses the character framing where the two overlap and, the reply having
//    no idle time in which to find it again, reads framing errors ('\0' on a terminal) from the
//    first reply byte that overlapped to the end of the reply.
// The caller gives every time, so the rule runs the same under a test's clock. One thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "sim/SlaveReplies.h"

namespace bldcfg {

struct LineTiming {
    unsigned baud = 9600;  // above 0
    std::chrono::steady_clock::duration turnaround{};
    // Above 0: the master is handed the reply's bytes only this often, from the reply's start,
    // all that have crossed the line since the last chunk. 0: each byte once it has crossed.
    std::chrono::steady_clock::duration chunkInterval{};
};

class HalfDuplexLine {
public:
    using Clock = std::chrono::steady_clock;
    // Told each collision, as a line of text for the driver's log.
    using CollisionReport = std::function<void(const std::string&)>;

    // A byte of the master's as the driver's receiver takes it.
    struct HeardByte {
        std::uint8_t value;
        Clock::time_point start;
        Clock::time_point end;
        bool lost;  // it collided with the driver's reply: the request it belongs to is garbled
    };

    HalfDuplexLine(const LineTiming& timing, CollisionReport report);

    Clock::duration ByteTime() const { return byteTime_; }

    // The master's bytes as the terminal handed them over at `arrival`: they take the line from
    // then, or from the end of the master's previous bytes.
    void MasterSent(const std::uint8_t* data, std::size_t length, Clock::time_point arrival);
    // The master's next byte, once it has crossed the line by `now`.
    std::optional<HeardByte> NextHeard(Clock::time_point now);
    // When the master's next byte not yet heard began to cross the line.
    std::optional<Clock::time_point> NextMasterByteStart() const;

    // The driver's reply to a request whose last byte crossed the line at `requestEnd`. It waits
    // for the turnaround, and behind a reply the driver is still sending.
    void Reply(FrameBytes reply, Clock::time_point requestEnd);
    // The reply bytes handed to the master by `now` and not before.
    FrameBytes Deliver(Clock::time_point now);

    // When NextHeard or Deliver next has something; empty when nothing is on its way.
    std::optional<Clock::time_point> NextEvent() const;

private:
    struct MasterByte {
        std::uint8_t value;
        Clock::time_point start;
        bool lost;
    };
    struct OutgoingReply {
        FrameBytes bytes;
        Clock::time_point start;
        Clock::time_point end;
        std::size_t delivered;
        std::optional<std::size_t> damagedFrom;
    };

    void Collide(MasterByte& byte, OutgoingReply& reply);
    Clock::time_point HandOver(const OutgoingReply& reply, std::size_t index) const;

    const Clock::duration byteTime_;
    const Clock::duration turnaround_;
    const Clock::duration chunkInterval_;
    const CollisionReport report_;
    std::deque<MasterByte> unheard_;
    Clock::time_point masterFree_;  // when the master's last byte has crossed the line
    std::deque<OutgoingReply> replies_;  // not yet handed over whole
};

}  // namespace bldcfg
