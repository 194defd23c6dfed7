#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/Fakes.h"
#include "link/ModbusMaster.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::Hex;
using testing::ImageFrom;

Bytes WithCrc(Bytes frame) {
    frame.resize(frame.size() + 2);
    AppendCrc(frame.data(), static_cast<std::uint16_t>(frame.size() - 2));
    return frame;
}

// A read reply of the whole block whose word i is first + i.
Bytes ReadReply(std::uint8_t slave, std::uint16_t first, std::uint8_t byteCount = 64) {
    Bytes frame = {slave, 0x03, byteCount};
    for (std::uint16_t i = 0; i < byteCount / 2; ++i) {
        const std::uint16_t word = static_cast<std::uint16_t>(first + i);
        frame.push_back(static_cast<std::uint8_t>(word >> 8));
        frame.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    return WithCrc(frame);
}

struct Assembler : ::testing::Test {
    ParameterImage image{};
    testing::FakeLine line;
    testing::FakeTimer timer;
    testing::FakeView view;
    ModbusMaster master{image, line, timer, view};
    int replyActions = 0;

    Assembler() { master.slaveAddress = 1; }
    void Feed(const Bytes& bytes) { master.ReceiveBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size())); }
    void FeedBytewise(const Bytes& bytes) {
        for (std::uint8_t b : bytes) master.ReceiveBytes(&b, 1);
    }
    void ReadRequest() {
        master.ReadRegisters(0x8000, 32);
        master.replyAction = [this] { ++replyActions; };
    }
    void WriteWithDeferredUpdate(std::size_t word, std::uint16_t value) {
        master.WriteRegister(RegisterAddress(word), value);
        master.DeferImageUpdate(image[word], value);
    }
};

TEST_F(Assembler, ReadReplyGivesTheSameImageWhateverTheChunking) {
    const Bytes reply = ReadReply(1, 0x1234);
    ASSERT_EQ(reply.size(), 69u);
    for (std::size_t split = 0; split <= reply.size(); ++split) {
        image = {};
        ReadRequest();
        Feed(Bytes(reply.begin(), reply.begin() + static_cast<long>(split)));
        Feed(Bytes(reply.begin() + static_cast<long>(split), reply.end()));
        EXPECT_EQ(image, ImageFrom(0x1234)) << "split at " << split;
    }
    image = {};
    FeedBytewise(reply);
    EXPECT_EQ(image, ImageFrom(0x1234));
    EXPECT_EQ(replyActions, 71);  // one for each of the 70 splits and the bytewise feed
}

TEST_F(Assembler, AllZeroReadReplyFillsShowsAndRunsTheReplyAction) {
    image = ImageFrom(7);
    ReadRequest();
    std::string zeros;
    for (int i = 0; i < 64; ++i) zeros += " 00";
    Feed(Hex("01 03 40" + zeros + " C9 E8"));
    EXPECT_EQ(image, ParameterImage{});
    EXPECT_EQ(view.gauge, std::vector<int>{100});
    EXPECT_EQ(view.displays, 1);
    EXPECT_EQ(replyActions, 1);
    EXPECT_FALSE(timer.enabled);
    EXPECT_EQ(master.assemblyStep, ModbusMaster::AssemblyStep::SlaveAddress);
}

TEST_F(Assembler, NoiseBeforeAndTwoRepliesInOneChunkAreTakenInOrder) {
    ReadRequest();
    Bytes chunk = Hex("55 AA 00 FF");
    const Bytes first = ReadReply(1, 0x0100);
    const Bytes second = ReadReply(1, 0x0200);
    chunk.insert(chunk.end(), first.begin(), first.end());
    chunk.insert(chunk.end(), second.begin(), second.end());
    std::vector<std::uint16_t> seen;
    master.replyAction = [&] { seen.push_back(image[0]); };
    Feed(chunk);
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{0x0100, 0x0200}));
}

TEST_F(Assembler, WriteMultipleEchoIsAccepted) {
    const std::uint16_t values[] = {1, 2, 3, 4};
    master.WriteRegisters(0x8014, values, 4);
    master.replyAction = [this] { ++replyActions; };
    Feed(Hex("01 10 80 14 00 04 A8 0E"));
    EXPECT_EQ(replyActions, 1);
    EXPECT_EQ(view.gauge, std::vector<int>{100});
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(Assembler, ExceptionReplyIsIgnoredUntilTheTimerRunsTheTimeoutAction) {
    WriteWithDeferredUpdate(SpeedKp, 100);
    Feed(Hex("01 86 02 C3 A1"));
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(timer.enabled);
    master.ReplyTimerExpired();
    EXPECT_EQ(view.messages, std::vector<std::string>{"通信超时"});
    EXPECT_EQ(view.Gauge(), 0);
    EXPECT_FALSE(timer.enabled);
    EXPECT_EQ(image[SpeedKp], 0);
}

// A rejected read reply counts as no reply: the period running since the request goes on, so the
// time-out action (the repetition of the read-all, or the report) follows as after silence.
TEST_F(Assembler, ReadReplyWithWrongByteCountOrCrcIsDroppedAndTheTimeoutActionFollows) {
    Bytes damaged = ReadReply(1, 5);
    damaged[20] ^= 0x01;
    for (const Bytes& reply : {ReadReply(1, 5, 62), damaged}) {
        image = ImageFrom(9);
        view = {};
        ReadRequest();
        int timeouts = 0;
        master.timeoutAction = [&] { ++timeouts; };
        timer.SetEnabled(true);  // as the read-all does right after sending
        const int periods = timer.periodsStarted;
        Feed(reply);
        EXPECT_EQ(image, ImageFrom(9));
        EXPECT_EQ(replyActions, 0);
        EXPECT_TRUE(view.gauge.empty());
        EXPECT_TRUE(view.messages.empty());
        EXPECT_TRUE(timer.enabled);
        EXPECT_EQ(timer.periodsStarted, periods);  // not lengthened by the reply
        master.ReplyTimerExpired();
        EXPECT_EQ(timeouts, 1);
        timer.SetEnabled(false);
    }
}

// A read sent without arming the timer (the refresh after a command) is timed from its first
// byte; a rejected reply leaves that period running into the report.
TEST_F(Assembler, RejectedReadReplyWithoutAnArmedTimerEndsInTheReport) {
    master.ReadRegisters(0x8000, 32);
    Feed(ReadReply(1, 5, 62));
    EXPECT_TRUE(timer.enabled);
    master.ReplyTimerExpired();
    EXPECT_EQ(view.messages, std::vector<std::string>{"通信超时"});
    EXPECT_EQ(view.Gauge(), 0);
}

// The byte after the start byte that is no function code of ours is dropped and not taken as a
// new start byte, even when it equals the slave address: "01 01 03 40 ..." is no reply.
TEST_F(Assembler, StrayByteAfterTheAddressIsNotTakenAsAnAddress) {
    ReadRequest();
    const Bytes reply = ReadReply(1, 0x1234);  // no data or CRC byte equals the address
    Bytes shifted = {0x01};  // 01 01 03 40 ...
    shifted.insert(shifted.end(), reply.begin(), reply.end());
    ASSERT_EQ(std::count(shifted.begin() + 2, shifted.end(), 0x01), 0);
    Feed(shifted);
    EXPECT_EQ(replyActions, 0);
    EXPECT_EQ(image, ParameterImage{});
    EXPECT_EQ(master.assemblyStep, ModbusMaster::AssemblyStep::SlaveAddress);
    Feed(reply);
    EXPECT_EQ(image, ImageFrom(0x1234));
}

TEST_F(Assembler, DamagedEchoesShowTheirMessageAndCommitNothing) {
    WriteWithDeferredUpdate(SpeedKp, 100);
    Bytes echo = Hex("01 06 80 06 00 64 41 E0");
    echo[7] ^= 0xFF;
    Feed(echo);
    EXPECT_EQ(view.messages, std::vector<std::string>{"返回帧格式错误!"});
    EXPECT_EQ(image[SpeedKp], 0);

    const std::uint16_t values[] = {1, 2, 3, 4};
    master.WriteRegisters(0x8014, values, 4);
    Feed(Hex("01 10 80 14 00 04 A8 0F"));
    EXPECT_EQ(view.messages.back(), "接收校验错");
    EXPECT_FALSE(timer.enabled);
}

TEST_F(Assembler, EchoOfAnotherRegisterStillCommitsThePendingValue) {
    WriteWithDeferredUpdate(SpeedKp, 100);
    Feed(WithCrc(Hex("01 06 80 07 12 34")));
    EXPECT_EQ(image[SpeedKp], 100);
    EXPECT_EQ(image[SpeedKi], 0);
}

TEST_F(Assembler, UnaskedByteStartsTheTimerAndTheLastTimeoutActionRuns) {
    master.WriteRegister(0x8006, 1);
    Feed(Hex("01"));
    EXPECT_TRUE(timer.enabled);
    master.ReplyTimerExpired();
    EXPECT_EQ(view.messages, std::vector<std::string>{"通信超时"});
}

TEST_F(Assembler, StalePartialFrameIsCompletedByTheNextReply) {
    WriteWithDeferredUpdate(SpeedKp, 100);
    const Bytes echo = Hex("01 06 80 06 00 64 41 E0");
    Feed(Bytes(echo.begin(), echo.begin() + 3));  // the echo stops short
    master.ReplyTimerExpired();                          // time-out: the assembler is not reset
    EXPECT_EQ(master.assemblyStep, ModbusMaster::AssemblyStep::RestOfFrame);
    view.messages.clear();
    // The next reply's first five bytes complete the stale frame (its CRC is then wrong); the
    // rest is examined from state 0.
    Bytes next = echo;
    next.insert(next.end(), echo.begin(), echo.end());
    Feed(next);
    EXPECT_EQ(view.messages, std::vector<std::string>{"返回帧格式错误!"});
    EXPECT_EQ(image[SpeedKp], 100);  // the second, whole echo was found after the stale one
}

TEST_F(Assembler, DiscardedPartialFrameLetsTheNextReplyStandAlone) {
    WriteWithDeferredUpdate(SpeedKp, 100);
    const Bytes echo = Hex("01 06 80 06 00 64 41 E0");
    Feed(Bytes(echo.begin(), echo.begin() + 3));
    master.ReplyTimerExpired();
    view.messages.clear();
    master.DiscardPartialReply();
    WriteWithDeferredUpdate(SpeedKp, 100);  // the request again
    Feed(echo);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(image[SpeedKp], 100);
}

TEST_F(Assembler, TricklingReplyDoesNotRestartThePeriod) {
    ReadRequest();
    FeedBytewise(ReadReply(1, 3));
    EXPECT_EQ(timer.periodsStarted, 1);
}

TEST_F(Assembler, EmptySlotsBeforeAnyRequestDoNothing) {
    Feed(ReadReply(1, 3));
    EXPECT_EQ(image, ImageFrom(3));
    master.ReplyTimerExpired();
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(Assembler, OversizedByteCountsAreDroppedWithoutOverflow) {
    ReadRequest();
    for (int count : {97, 150, 254, 255}) {
        Bytes frame = {1, 0x03, static_cast<std::uint8_t>(count)};
        frame.resize(frame.size() + 300, 0x11);
        Feed(frame);
        EXPECT_EQ(master.replyLength, 0);
    }
    Feed(ReadReply(1, 0x40));
    EXPECT_EQ(image, ImageFrom(0x40));
}

TEST_F(Assembler, LargestHoldableReadReplyIsAssembledAndDropped) {
    ReadRequest();
    Feed(ReadReply(1, 0x40, 96));  // 101 bytes: fits, but only 64 data bytes are accepted
    EXPECT_EQ(replyActions, 0);
    EXPECT_EQ(master.assemblyStep, ModbusMaster::AssemblyStep::SlaveAddress);
    Feed(ReadReply(1, 0x40));
    EXPECT_EQ(replyActions, 1);
}

TEST_F(Assembler, BytesArrivingWhileAMessageIsOpenNeitherOverflowNorDisturb) {
    WriteWithDeferredUpdate(SpeedKp, 100);
    const Bytes nested = ReadReply(1, 0x0500);
    Bytes flood(500, 0x01);  // start bytes and read function codes without end
    for (std::size_t i = 1; i < flood.size(); i += 3) flood[i] = 0x03;
    view.whileMessageOpen = [&](const std::string&) {
        view.whileMessageOpen = nullptr;
        Feed(nested);
        Feed(flood);
    };
    Bytes damaged = Hex("01 06 80 06 00 64 41 E1");
    Feed(damaged);
    EXPECT_EQ(view.messages.front(), "返回帧格式错误!");
    EXPECT_EQ(image[0], 0x0500);  // the nested read reply was processed in full
    EXPECT_LE(master.replyLength, static_cast<int>(MaxFrameBytes));
}

TEST_F(Assembler, AddressChangedDuringAssemblyDropsTheFrame) {
    ReadRequest();
    const Bytes reply = ReadReply(1, 3);
    Feed(Bytes(reply.begin(), reply.begin() + 10));
    master.slaveAddress = 2;
    Feed(Bytes(reply.begin() + 10, reply.end()));
    EXPECT_EQ(replyActions, 0);
    EXPECT_EQ(image, ParameterImage{});
}

// What the poll schedule learns: every request handed to the line, and the end of a transaction
// that left the line idle.
struct LineNotifications : Assembler {
    std::vector<bool> taken;
    int idles = 0;
    LineNotifications() {
        master.onRequestSent = [this](bool t) { taken.push_back(t); };
        master.onLineIdle = [this] { ++idles; };
    }
};

TEST_F(LineNotifications, EveryRequestSaysWhetherThePortTookIt) {
    const std::uint16_t values[] = {1, 2};
    master.ReadRegisters(0x8000, 32);
    master.WriteRegister(0x8006, 1);
    line.open = false;
    master.WriteRegisters(0x8014, values, 2);
    EXPECT_EQ(taken, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(idles, 0);
}

TEST_F(LineNotifications, IdleOnlyWhenTheEndingActionSentNothing) {
    ReadRequest();
    Feed(ReadReply(1, 3));
    EXPECT_EQ(idles, 1);

    WriteWithDeferredUpdate(SpeedKp, 100);  // a chain: the echo sends the next request
    master.replyAction = [this] { master.ReadRegisters(0x8000, 32); };
    Feed(Hex("01 06 80 06 00 64 41 E0"));
    EXPECT_EQ(idles, 1);
    Feed(ReadReply(1, 3));  // the chain's last reply
    EXPECT_EQ(idles, 2);

    master.ReadRegisters(0x8000, 32);  // a time-out that repeats the request, then one that gives up
    master.timeoutAction = [this] { master.ReadRegisters(0x8000, 32); };
    master.ReplyTimerExpired();
    EXPECT_EQ(idles, 2);
    master.ReplyTimerExpired();
    EXPECT_EQ(idles, 3);
    EXPECT_EQ(view.messages, std::vector<std::string>{"通信超时"});
}

TEST_F(LineNotifications, LateReplyToAReplacedRequestRunsTheActionButLeavesTheLineBusy) {
    master.ReadRegisters(0x8000, 32);
    WriteWithDeferredUpdate(SpeedKp, 100);  // replaces the read before its reply came
    Feed(ReadReply(1, 3));
    EXPECT_EQ(image[SpeedKp], 100);  // the late reply runs whatever the slot holds by then
    EXPECT_EQ(idles, 0);
    Feed(Hex("01 06 80 06 00 64 41 E0"));
    EXPECT_EQ(idles, 1);
}

}  // namespace
}  // namespace bldcfg
