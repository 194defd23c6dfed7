// The virtual driver's half-duplex RS-485 line, seen by a master on its pseudo-terminal. Times are
// checked as lower bounds only: a loaded machine delays bytes, it never hastens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "sim/VirtualDriver.h"
#include "SimTestSupport.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::Hex;
using testing::PortClient;
using testing::ReadRequest;
using testing::Sealed;
using testing::WriteManyRequest;
using testing::WriteRequest;
using Clock = std::chrono::steady_clock;

struct LineRate {
    unsigned baud;
    speed_t speed;
};

Clock::duration ByteTime(unsigned baud) { return std::chrono::microseconds(10'000'000 / baud); }
// The silence a master keeps after the last byte before it speaks again.
Clock::duration FrameGap(unsigned baud) { return ByteTime(baud) * 7 / 2; }

// The driver's log lines, written on the server's thread.
class LogLines {
public:
    std::function<void(const std::string&)> Sink() {
        return [this](const std::string& line) {
            const std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        };
    }
    std::vector<std::string> Lines() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

struct PacedLine {
    LogLines log;
    VirtualDriver driver;
    PortClient client;

    PacedLine(LineRate rate, std::optional<std::chrono::milliseconds> turnaround = std::nullopt,
              std::chrono::milliseconds chunkInterval = 0ms)
        : driver(Options(rate.baud, turnaround, chunkInterval, log.Sink())), client(driver.DevicePath(), rate.speed) {}

    static VirtualDriverOptions Options(unsigned baud, std::optional<std::chrono::milliseconds> turnaround,
                                        std::chrono::milliseconds chunkInterval,
                                        std::function<void(const std::string&)> sink) {
        VirtualDriverOptions options;
        options.line.baud = baud;
        options.line.turnaround = turnaround;
        options.line.chunkInterval = chunkInterval;
        options.line.log = std::move(sink);
        return options;
    }
    unsigned Collisions() { return driver.Server().Collisions(); }
};

const Bytes BlockRead = ReadRequest(0x8000, 32);
// The settings from AnalogPwmMaxSpeed to the last segment: no live value among them.
const Bytes SettingsRead = ReadRequest(0x800D, 15);
constexpr std::size_t BlockReplyLength = 69, SettingsReplyLength = 35;

// A reply the master could take: all of it, and its CRC checks.
::testing::AssertionResult Intact(const Bytes& reply, std::size_t length) {
    if (reply.size() != length) return ::testing::AssertionFailure() << reply.size() << " of " << length << " bytes";
    if (!HasValidCrc(reply.data(), reply.size())) return ::testing::AssertionFailure() << "the CRC does not check";
    return ::testing::AssertionSuccess();
}

TEST(PacedLine, AMasterThatWaitsForEachReplyNeverCollides) {
    for (const LineRate rate : {LineRate{1200, B1200}, LineRate{9600, B9600}, LineRate{115200, B115200}}) {
        SCOPED_TRACE(rate.baud);
        PacedLine line(rate);
        for (std::uint16_t round = 0; round < 2; ++round) {
            EXPECT_EQ(line.client.Transact(WriteRequest(0x8006, 200 + round), 8), WriteRequest(0x8006, 200 + round));
            std::this_thread::sleep_for(FrameGap(rate.baud));
            const Bytes block = line.client.Transact(BlockRead, BlockReplyLength);
            ASSERT_TRUE(Intact(block, BlockReplyLength));
            EXPECT_EQ(WordAt(&block[3 + 2 * SpeedKp]), 200 + round);
            std::this_thread::sleep_for(FrameGap(rate.baud));
        }
        EXPECT_EQ(line.Collisions(), 0u);
        EXPECT_TRUE(line.log.Lines().empty());
    }
}

// At 1200 baud the settings reply takes 290 ms: the write lands in it even on a slow machine.
TEST(PacedLine, ARequestInTheMiddleOfAReplyIsDroppedAndDamagesTheReply) {
    PacedLine line({1200, B1200});
    const Bytes intact = line.client.Transact(SettingsRead, SettingsReplyLength);
    ASSERT_TRUE(Intact(intact, SettingsReplyLength));
    std::this_thread::sleep_for(FrameGap(1200));

    line.client.Write(SettingsRead);
    Bytes reply = line.client.Read(8);
    line.client.Write(WriteRequest(0x8006, 77));
    const Bytes rest = line.client.Read(SettingsReplyLength - 8);
    reply.insert(reply.end(), rest.begin(), rest.end());
    ASSERT_EQ(reply.size(), SettingsReplyLength);
    EXPECT_FALSE(HasValidCrc(reply.data(), reply.size()));
    // Intact up to the collision, framing errors from there to the end.
    const auto firstDamaged = std::mismatch(reply.begin(), reply.end(), intact.begin()).first;
    EXPECT_GE(firstDamaged - reply.begin(), 8);
    EXPECT_TRUE(std::all_of(firstDamaged, reply.end(), [](std::uint8_t b) { return b == 0; })) << ::testing::PrintToString(reply);
    EXPECT_TRUE(line.client.Read(1, 300ms).empty()) << "the write is not answered";
    EXPECT_EQ(line.driver.Model().Register(SpeedKp), 100) << "nor carried out";
    EXPECT_EQ(line.Collisions(), 1u);
    const std::vector<std::string> log = line.log.Lines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("collision: the master spoke while the driver was replying (at byte ", 0), 0u) << log[0];

    EXPECT_EQ(line.client.Transact(WriteRequest(0x8006, 55), 8), WriteRequest(0x8006, 55));
    EXPECT_EQ(line.driver.Model().Register(SpeedKp), 55);
    EXPECT_EQ(line.Collisions(), 1u);
}

// The segment write takes 210 ms at 1200 baud, longer than the 100 ms turnaround: written after
// the read, it is still on the line when the reply starts, and a slow machine that writes it
// later still has it land in the 575 ms of the reply.
TEST(PacedLine, ARequestInTheTurnaroundIsDroppedWithTheReply) {
    PacedLine line({1200, B1200}, 100ms);
    const std::vector<std::uint16_t> segments = {11, 22, 33, 44, 55, 66, 77, 88};
    const auto written = Clock::now();
    line.client.Write(BlockRead);
    std::this_thread::sleep_until(written + ByteTime(1200) * BlockRead.size() + 5ms);
    line.client.Write(WriteManyRequest(RegisterAddress(SegmentSpeed), segments));

    const Bytes reply = line.client.Read(BlockReplyLength);
    EXPECT_EQ(reply.size(), BlockReplyLength);
    EXPECT_FALSE(HasValidCrc(reply.data(), reply.size()));
    EXPECT_TRUE(line.client.Read(1, 300ms).empty()) << "the write is not answered";
    EXPECT_NE(line.driver.Model().Register(SegmentSpeed), 11) << "nor carried out";
    EXPECT_EQ(line.Collisions(), 1u);

    EXPECT_TRUE(Intact(line.client.Transact(BlockRead, BlockReplyLength), BlockReplyLength));
    EXPECT_EQ(line.Collisions(), 1u);
}

TEST(PacedLine, TheReplyStartsTheTurnaroundAfterTheRequest) {
    const Bytes modelRead = ReadRequest(0x8000, 1);
    for (const auto turnaround : {0ms, 15ms, 45ms, 100ms}) {
        SCOPED_TRACE(turnaround.count());
        PacedLine line({9600, B9600}, turnaround);
        const auto written = Clock::now();
        line.client.Write(modelRead);
        Bytes reply = line.client.Read(1);
        const auto firstByte = Clock::now();
        const Bytes rest = line.client.Read(6);
        reply.insert(reply.end(), rest.begin(), rest.end());
        EXPECT_EQ(reply, Sealed(Hex("01 03 02 01 00")));
        EXPECT_GE(firstByte - written, ByteTime(9600) * modelRead.size() + turnaround + ByteTime(9600));
        EXPECT_EQ(line.Collisions(), 0u);
    }
}

// Each byte reaches the master no earlier than the first chunk after it has crossed the line:
// at 115200 baud the whole reply crosses in 6 ms and comes in the first chunk, at 9600 it takes
// 72 ms and comes in five.
TEST(PacedLine, AUsbAdapterHandsTheReplyOverInChunks) {
    constexpr auto Interval = 16ms;
    for (const LineRate rate : {LineRate{115200, B115200}, LineRate{9600, B9600}}) {
        SCOPED_TRACE(rate.baud);
        PacedLine line(rate, 1ms, Interval);
        const auto written = Clock::now();
        const auto replyStart = written + ByteTime(rate.baud) * BlockRead.size() + 1ms;
        line.client.Write(BlockRead);
        Bytes reply;
        for (std::size_t i = 0; i < BlockReplyLength; ++i) {
            const Bytes byte = line.client.Read(1);
            ASSERT_EQ(byte.size(), 1u) << i;
            reply.push_back(byte[0]);
            const auto crossed = ByteTime(rate.baud) * static_cast<Clock::rep>(i + 1);
            const auto chunks = (crossed + Interval - Clock::duration(1)) / Interval;
            EXPECT_GE(Clock::now(), replyStart + Interval * chunks) << "byte " << i;
        }
        EXPECT_TRUE(Intact(reply, BlockReplyLength));
    }
}

}  // namespace
}  // namespace bldcfg
