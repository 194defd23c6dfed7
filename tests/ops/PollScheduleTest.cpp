#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/Fakes.h"
#include "link/ModbusMaster.h"
#include "ops/DriveCommands.h"
#include "ops/ParameterEntry.h"
#include "ops/ParameterFile.h"
#include "ops/ParameterUpload.h"
#include "ops/PollSchedule.h"
#include "ParameterTestSupport.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::ReadReply;

const Bytes ReadBlock = testing::Hex("01 03 80 00 00 20 6D D2");

// The core with the schedule on the fake line, and a driver that answers when the test says so.
struct PollScheduleTest : ::testing::Test {
    ParameterImage image{};
    testing::FakeLine line;
    testing::FakeTimer replyTimer;
    testing::FakeView view;
    testing::FakeWaitTimer waitTimer;
    testing::FakeClocks clocks;
    ModbusMaster master{image, line, replyTimer, view};
    DriveCommands commands{master, image, replyTimer, view};
    ParameterEntry entry{master, image, view};
    ParameterUpload upload{master, image, replyTimer, view};
    std::unique_ptr<PollSchedule> schedule =
        std::make_unique<PollSchedule>(master, image, replyTimer, waitTimer, clocks.Steady(), clocks.Wall());

    ParameterImage driverWords = testing::ImageFrom(0x0100);
    std::vector<MonitorSample> samples;
    int missed = 0;
    int portClosed = 0;

    PollScheduleTest() {
        master.slaveAddress = 1;
        schedule->SetBaudRate(115200);
        schedule->onSample = [this](const MonitorSample& sample) { samples.push_back(sample); };
        schedule->onMissed = [this] { ++missed; };
        schedule->onPortClosed = [this] { ++portClosed; };
    }

    void Feed(const Bytes& bytes) { master.ReceiveBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size())); }
    // The driver's answer to request `n` (from 1): the block for a read, the echo for a write.
    Bytes Answer(std::size_t n) const {
        const Bytes& request = line.sent.at(n - 1);
        return request[1] == 0x03 ? ReadReply(driverWords) : request;
    }
    void AnswerLast() { Feed(Answer(line.sent.size())); }
    void ExpireWait() {
        ASSERT_TRUE(waitTimer.pending);
        waitTimer.pending = false;
        schedule->WaitTimerExpired();
    }
    // Whichever of the two timers ends a silent or damaged exchange.
    void ExpireTimeout() {
        if (replyTimer.enabled)
            master.ReplyTimerExpired();
        else
            ExpireWait();
    }
    std::size_t Reads() const {
        std::size_t reads = 0;
        for (const Bytes& frame : line.sent) reads += frame == ReadBlock;
        return reads;
    }
    bool ReadingNow() const { return !line.sent.empty() && line.sent.back() == ReadBlock; }
};

TEST_F(PollScheduleTest, BackToBackEachReplyIsASampleAndSendsTheNextRead) {
    schedule->Start();
    ASSERT_EQ(line.sent, std::vector<Bytes>{ReadBlock});
    EXPECT_TRUE(replyTimer.enabled);
    EXPECT_EQ(replyTimer.interval, 200);
    for (int n = 1; n <= 3; ++n) {
        clocks.Advance(8ms);
        driverWords[FeedbackSpeed] = static_cast<std::uint16_t>(n);
        AnswerLast();
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(samples.back().words, driverWords);
        EXPECT_DOUBLE_EQ(samples.back().seconds, 0.008 * n);
        EXPECT_EQ(samples.back().time, clocks.wall);
        EXPECT_EQ(Reads(), static_cast<std::size_t>(n + 1));
    }
    const PollStatus status = schedule->Status();
    EXPECT_EQ(status.samples, 3);
    EXPECT_EQ(status.missedReplies, 0);
    EXPECT_DOUBLE_EQ(status.secondsSinceSample, 0.0);
    EXPECT_EQ(image, driverWords);  // the page follows every sample
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(PollScheduleTest, IntervalIsFromReadToReadAndAReadLongerThanItIsFollowedAtOnce) {
    schedule->SetInterval(50);
    schedule->Start();
    clocks.Advance(8ms);
    AnswerLast();
    EXPECT_EQ(Reads(), 1u);
    ASSERT_TRUE(waitTimer.pending);
    EXPECT_EQ(waitTimer.milliseconds, 42);
    clocks.Advance(42ms);
    ExpireWait();
    EXPECT_EQ(Reads(), 2u);
    clocks.Advance(60ms);
    AnswerLast();
    EXPECT_EQ(Reads(), 3u);

    clocks.Advance(8ms);
    AnswerLast();
    schedule->SetInterval(1000);
    EXPECT_EQ(waitTimer.milliseconds, 992);
    schedule->SetInterval(0);  // back to back: the wait is over
    EXPECT_EQ(Reads(), 4u);
}

TEST_F(PollScheduleTest, ReplyTimeoutCoversTheExchangeAtTheBaudRate) {
    const struct {
        int baud;
        int timeoutMs;
    } cases[] = {{115200, 200}, {9600, 200}, {4800, 211}, {2400, 371}, {1200, 692}};
    for (const auto& c : cases) {
        schedule->SetBaudRate(c.baud);
        EXPECT_EQ(schedule->ReplyTimeoutMs(), c.timeoutMs) << c.baud;
    }
    schedule->Start();
    EXPECT_EQ(replyTimer.interval, 692);
    EXPECT_EQ(waitTimer.milliseconds, 692);
}

// Silent, cut short, damaged or refused by an exception: each is one missed reply, never a box,
// and the next read goes out at once and is sampled.
TEST_F(PollScheduleTest, EveryFaultIsOneMissedReplyAndTheNextReadSucceeds) {
    const Bytes reply = ReadReply(testing::ImageFrom(0x0100));
    Bytes damaged = reply;
    damaged[30] ^= 0x01;
    const std::vector<std::pair<std::string, Bytes>> faults = {
        {"silent", {}},
        {"short", Bytes(reply.begin(), reply.begin() + 34)},
        {"bad CRC", damaged},
        {"exception", testing::Hex("01 83 04 40 F3")},
    };
    schedule->Start();
    int expectedMissed = 0;
    for (const auto& [name, bytes] : faults) {
        if (!bytes.empty()) Feed(bytes);
        ExpireTimeout();
        EXPECT_EQ(missed, ++expectedMissed) << name;
        ASSERT_TRUE(ReadingNow()) << name;
        const std::size_t before = samples.size();
        AnswerLast();
        EXPECT_EQ(samples.size(), before + 1) << name;
    }
    EXPECT_EQ(schedule->Status().missedReplies, 4);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(PollScheduleTest, SilentDriverIsPolledOnWithoutEnd) {
    schedule->Start();
    for (int n = 0; n < 60; ++n) {
        clocks.Advance(200ms);
        master.ReplyTimerExpired();
    }
    EXPECT_EQ(missed, 60);
    EXPECT_EQ(Reads(), 61u);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_DOUBLE_EQ(schedule->Status().secondsSinceSample, 12.0);
    EXPECT_EQ(schedule->Status().samplesPerSecond, 0.0);
}

// The operator's entry goes out while our read is in flight. The read's reply still runs the
// entry's action, as any late reply does, but only the echo ends the entry; the schedule reads
// again once the line has stayed quiet.
TEST_F(PollScheduleTest, EntryReplacesThePendingReadAndTheScheduleResumesAfterItsEcho) {
    schedule->Start();
    entry.EnterPressed(EntryField::SpeedKp, "100");
    EXPECT_FALSE(replyTimer.enabled);  // our read's time-out is not the entry's
    Feed(Answer(1));
    EXPECT_EQ(image[SpeedKp], 100);
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(line.sent.size(), 2u);
    Feed(Answer(2));
    EXPECT_EQ(line.sent.size(), 2u);
    ExpireWait();  // the quiet moment
    EXPECT_TRUE(ReadingNow());
    AnswerLast();
    EXPECT_EQ(samples.size(), 1u);
    EXPECT_EQ(missed, 0);
}

TEST_F(PollScheduleTest, CommandChainsIntoItsRefreshBeforeTheScheduleReadsAgain) {
    schedule->Start();
    commands.DisableDrive();
    Feed(Answer(1));  // our read's late reply runs the command's refresh
    ASSERT_EQ(line.sent.size(), 3u);
    Feed(Answer(2));  // the command's echo: the refresh is still owed its reply
    EXPECT_EQ(waitTimer.milliseconds, schedule->ReplyTimeoutMs());  // still watching, not yet settling
    Feed(Answer(3));
    ExpireWait();
    EXPECT_EQ(line.sent.size(), 4u);
    EXPECT_TRUE(ReadingNow());
}

// The read-all and our read are alike on the line: the reply to ours ends the read-all early,
// and the read-all's own reply comes in the quiet moment that follows, which starts over.
TEST_F(PollScheduleTest, ReadAllDuringMonitoringLeavesOneReadInFlight) {
    schedule->Start();
    commands.ReadDriver(false);
    Feed(Answer(1));
    ASSERT_TRUE(waitTimer.pending);
    Feed(Answer(2));
    EXPECT_EQ(line.sent.size(), 2u);
    ExpireWait();
    EXPECT_EQ(line.sent.size(), 3u);
    AnswerLast();
    EXPECT_EQ(samples.size(), 1u);
}

TEST_F(PollScheduleTest, SilentReadAllKeepsItsRetriesAndItsBoxThenMonitoringGoesOn) {
    schedule->Start();
    AnswerLast();
    commands.ReadDriver(false);
    for (int n = 0; n < 51; ++n) {
        if (waitTimer.pending) ExpireWait();  // the schedule's watch finds the read-all waiting
        master.ReplyTimerExpired();
    }
    EXPECT_EQ(view.messages, std::vector<std::string>{"通信超时"});
    EXPECT_EQ(Reads(), 2u + 51u);  // the read-all's 51 requests
    ExpireWait();
    EXPECT_TRUE(ReadingNow());
    EXPECT_EQ(Reads(), 2u + 51u + 1u);
    EXPECT_EQ(missed, 0);
}

TEST_F(PollScheduleTest, UploadRunsToItsReadBackBeforeTheNextRead) {
    testing::ScratchFolder folder;
    ASSERT_TRUE(SaveParameterFile(folder / "p.esp", testing::ImageFrom(0x0200)).ok);
    schedule->SetInterval(100);
    schedule->Start();
    AnswerLast();
    upload.LoadAndUpload(folder / "p.esp");
    for (std::size_t n = 0; n < UploadTable.size(); ++n) {
        ASSERT_FALSE(ReadingNow());
        AnswerLast();
    }
    ASSERT_TRUE(ReadingNow()) << "the upload's read-back";
    driverWords = testing::ImageFrom(0x0200);
    AnswerLast();
    EXPECT_EQ(line.sent.size(), 1u + UploadTable.size() + 1u);
    EXPECT_EQ(samples.size(), 1u) << "the read-back is the upload's, not a sample";
    clocks.Advance(100ms);
    ExpireWait();
    EXPECT_TRUE(ReadingNow());
}

// A write that is never answered, or whose echo is damaged, ends nothing in the master: the
// schedule's watch resumes monitoring after the reply time-out.
TEST_F(PollScheduleTest, UnansweredOrDamagedOperatorWriteResumesAfterTheTimeout) {
    schedule->Start();
    AnswerLast();
    for (const bool damagedEcho : {false, true}) {
        entry.EnterPressed(EntryField::SpeedKi, "7");
        if (damagedEcho) {
            Bytes echo = Answer(line.sent.size());
            echo.back() ^= 0xFF;
            Feed(echo);
        }
        ASSERT_EQ(waitTimer.milliseconds, schedule->ReplyTimeoutMs());
        ExpireWait();
        EXPECT_TRUE(ReadingNow()) << damagedEcho;
        AnswerLast();
    }
    EXPECT_EQ(view.messages, std::vector<std::string>{"返回帧格式错误!"});
    EXPECT_EQ(samples.size(), 3u);
}

TEST_F(PollScheduleTest, StartWaitsForAnOperationInProgress) {
    entry.EnterPressed(EntryField::SpeedKp, "5");
    schedule->Start();
    EXPECT_EQ(Reads(), 0u);
    AnswerLast();
    ExpireWait();
    EXPECT_TRUE(ReadingNow());
}

TEST_F(PollScheduleTest, ClosedPortStopsTheScheduleAfterTheLastSample) {
    std::vector<std::string> events;
    schedule->onSample = [&](const MonitorSample&) { events.push_back("sample"); };
    schedule->onPortClosed = [&] { events.push_back("port closed"); };
    schedule->Start();
    line.open = false;  // the port closes while the reply is on its way
    AnswerLast();
    EXPECT_EQ(events, (std::vector<std::string>{"sample", "port closed"}));
    EXPECT_FALSE(schedule->IsRunning());
    EXPECT_FALSE(waitTimer.pending);
    EXPECT_TRUE(view.messages.empty());
}

// A box opened by the receiver of a sample runs a nested event loop, in which the next reply
// comes in: monitoring goes on.
TEST_F(PollScheduleTest, BoxOpenedForASampleLetsMonitoringGoOn) {
    schedule->onSample = [this](const MonitorSample& sample) {
        samples.push_back(sample);
        if (samples.size() == 1) AnswerLast();
    };
    schedule->Start();
    AnswerLast();
    EXPECT_EQ(samples.size(), 2u);
    EXPECT_EQ(Reads(), 3u);
    EXPECT_TRUE(replyTimer.enabled);
}

TEST_F(PollScheduleTest, StopLetsTheReadInFlightEndSilently) {
    schedule->Start();
    schedule->Stop();
    master.ReplyTimerExpired();
    EXPECT_FALSE(replyTimer.enabled);
    schedule->Start();  // a fresh start reads at once and counts from zero
    AnswerLast();
    schedule->Stop();
    AnswerLast();
    EXPECT_EQ(samples.size(), 1u);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(Reads(), 3u);
    EXPECT_TRUE(view.messages.empty());
}

// A run paused while the line is gone goes on when resumed: its samples' seconds follow those
// before the pause, and its counters go on, where a fresh start begins both anew.
TEST_F(PollScheduleTest, ResumeGoesOnWithTheRunsTimeAndCounts) {
    schedule->Start();
    clocks.Advance(8ms);
    AnswerLast();
    schedule->Stop();
    master.ReplyTimerExpired();
    clocks.Advance(5s);
    schedule->Resume();
    ASSERT_TRUE(ReadingNow());
    clocks.Advance(8ms);
    AnswerLast();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_DOUBLE_EQ(samples.back().seconds, 5.016);
    EXPECT_EQ(schedule->Status().samples, 2);
    EXPECT_EQ(schedule->Status().missedReplies, 0) << "the read the pause cut off is no miss";

    schedule->Resume();  // running: nothing happens
    EXPECT_EQ(Reads(), 4u);
    schedule->Stop();
    master.ReplyTimerExpired();
    schedule->Start();
    AnswerLast();
    EXPECT_DOUBLE_EQ(samples.back().seconds, 0.0);
    EXPECT_EQ(schedule->Status().samples, 1);
}

TEST_F(PollScheduleTest, ReadInFlightOutlivesTheSchedule) {
    schedule->Start();
    schedule.reset();
    master.ReplyTimerExpired();
    EXPECT_FALSE(replyTimer.enabled);
    EXPECT_TRUE(view.messages.empty());
}

}  // namespace
}  // namespace bldcfg
