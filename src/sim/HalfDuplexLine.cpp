/*
 * Models the pair as two queues in line time. The master's bytes wait in unheard_, each starting
 * when the one before it has crossed. The driver's replies wait in replies_, each starting a
 * turnaround after its request and behind the reply before it. Whenever a byte or a reply joins,
 * Collide checks it against everything queued on the other side, so an overlap is found whichever
 * arrives first. NextHeard and Deliver release what has crossed by the caller's time, and
 * NextEvent says when to call them next.
 */
#include "sim/HalfDuplexLine.h"

#include <algorithm>
#include <utility>

namespace bldcfg {
namespace {

constexpr int BitsPerByte = 10;  // start bit, 8 data bits, stop bit

// What the master's UART reads once it has lost the character framing.
constexpr std::uint8_t FramingError = 0x00;

std::string DescribeCollision(bool masterFirst, std::size_t replyByte, std::size_t replyLength) {
    // replyByte is zero-based, so the text counts reply bytes from 1.
    const std::string what =
        masterFirst ? "the driver began its reply while the master was still sending"
                    : "the master spoke while the driver was replying (at byte " + std::to_string(replyByte + 1) +
                          " of " + std::to_string(replyLength) + ")";
    return "collision: " + what + "; request dropped, reply damaged";
}

}  // namespace

// A byte takes ten bit times, so byteTime_ is ten seconds over the baud rate, about 1.04 ms at
// 9600 baud.
HalfDuplexLine::HalfDuplexLine(const LineTiming& timing, CollisionReport report)
    : byteTime_(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(BitsPerByte)) / timing.baud),
      turnaround_(timing.turnaround),
      chunkInterval_(timing.chunkInterval),
      report_(std::move(report)) {}

void HalfDuplexLine::MasterSent(const std::uint8_t* data, std::size_t length, Clock::time_point arrival) {
    for (std::size_t i = 0; i < length; ++i) {
        // A byte waits for the master's previous byte to finish, so bytes handed over in one burst
        // go out back to back.
        MasterByte byte{data[i], std::max(arrival, masterFree_), false};
        masterFree_ = byte.start + byteTime_;
        for (OutgoingReply& reply : replies_) Collide(byte, reply);
        unheard_.push_back(byte);
    }
}

std::optional<HalfDuplexLine::HeardByte> HalfDuplexLine::NextHeard(Clock::time_point now) {
    // A byte is heard only once it has fully crossed, at start + byteTime_.
    if (unheard_.empty() || unheard_.front().start + byteTime_ > now) return std::nullopt;
    const MasterByte byte = unheard_.front();
    unheard_.pop_front();
    return HeardByte{byte.value, byte.start, byte.start + byteTime_, byte.lost};
}

std::optional<HalfDuplexLine::Clock::time_point> HalfDuplexLine::NextMasterByteStart() const {
    if (unheard_.empty()) return std::nullopt;
    return unheard_.front().start;
}

void HalfDuplexLine::Reply(FrameBytes reply, Clock::time_point requestEnd) {
    Clock::time_point start = requestEnd + turnaround_;
    // A reply never starts before the previous reply has ended.
    if (!replies_.empty()) start = std::max(start, replies_.back().end);
    const Clock::time_point end = start + byteTime_ * static_cast<Clock::rep>(reply.size());
    replies_.push_back({std::move(reply), start, end, 0, std::nullopt});
    // Checks the new reply against master bytes still queued, the other half of the test
    // MasterSent makes.
    for (MasterByte& byte : unheard_) Collide(byte, replies_.back());
}

void HalfDuplexLine::Collide(MasterByte& byte, OutgoingReply& reply) {
    // The byte occupies [start, start + byteTime_) and the reply [start, end), so intervals that
    // only touch do not collide.
    if (byte.start >= reply.end || byte.start + byteTime_ <= reply.start) return;
    byte.lost = true;
    if (reply.damagedFrom) return;  // the master is still talking over the same reply
    const bool masterFirst = byte.start <= reply.start;
    // Finds the reply byte under the master's byte: a master byte starting 2.5 byte times into the
    // reply gives index 2.
    const std::size_t replyByte = masterFirst ? 0 : static_cast<std::size_t>((byte.start - reply.start) / byteTime_);
    reply.damagedFrom = replyByte;
    report_(DescribeCollision(masterFirst, replyByte, reply.bytes.size()));
}

HalfDuplexLine::Clock::time_point HalfDuplexLine::HandOver(const OutgoingReply& reply, std::size_t index) const {
    // Byte `index` has crossed after index + 1 byte times.
    const Clock::duration crossed = byteTime_ * static_cast<Clock::rep>(index + 1);
    if (chunkInterval_ <= Clock::duration::zero()) return reply.start + crossed;
    // Rounds up to a whole chunk: with 1 ms bytes and 16 ms chunks, bytes 0 to 15 are handed over
    // at 16 ms and byte 16 at 32 ms.
    const Clock::rep chunks = (crossed + chunkInterval_ - Clock::duration(1)) / chunkInterval_;
    return reply.start + chunkInterval_ * chunks;
}

FrameBytes HalfDuplexLine::Deliver(Clock::time_point now) {
    FrameBytes due;
    while (!replies_.empty()) {
        OutgoingReply& reply = replies_.front();
        for (; reply.delivered < reply.bytes.size() && HandOver(reply, reply.delivered) <= now; ++reply.delivered) {
            // From damagedFrom to the end, each byte reaches the master as FramingError.
            const bool damaged = reply.damagedFrom && reply.delivered >= *reply.damagedFrom;
            due.push_back(damaged ? FramingError : reply.bytes[reply.delivered]);
        }
        // A reply not yet handed over whole holds back the replies queued behind it.
        if (reply.delivered < reply.bytes.size()) break;
        replies_.pop_front();
    }
    return due;
}

std::optional<HalfDuplexLine::Clock::time_point> HalfDuplexLine::NextEvent() const {
    std::optional<Clock::time_point> next;
    // Takes the earlier of the next master byte's end and the front reply's next hand-over.
    if (!unheard_.empty()) next = unheard_.front().start + byteTime_;
    if (!replies_.empty()) {
        const Clock::time_point handOver = HandOver(replies_.front(), replies_.front().delivered);
        if (!next || handOver < *next) next = handOver;
    }
    return next;
}

}  // namespace bldcfg
