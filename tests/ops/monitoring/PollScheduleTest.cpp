#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ops/commands/DriveCommands.h"
#include "ops/entry/ParameterEntry.h"
#include "ops/files/ParameterFile.h"
#include "ops/files/ParameterUpload.h"
#include "ops/monitoring/PollSchedule.h"
#include "ops/monitoring/ReadSpans.h"
#include "ops/ParameterTestSupport.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::ReadReply;

const Bytes ReadBlock = testing::Hex("01 03 80 00 00 20 6D D2");

Bytes ReadFrame(std::uint16_t address, std::uint16_t count) {
    Bytes frame = {0x01, 0x03, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), 0,
                   static_cast<std::uint8_t>(count), 0, 0};
    AppendCrc(frame.data(), 6);
    return frame;
}

// The curves drawn at the start and the alarm lamps: the speeds with the status word, and the current.
const WordSet Curves = CaptureWords({ParameterId::CommandSpeed, ParameterId::FeedbackSpeed, ParameterId::FeedbackCurrent});
const Bytes ReadSpeedsAndStatus = ReadFrame(0x8008, 5);
const Bytes ReadCurrent = ReadFrame(0x801D, 1);

// The core with the schedule on the fake line, at 115200 baud, and a driver that answers when
// the test says so.
struct PollScheduleTest : ::testing::Test, testing::LineRig {
    testing::FakeWaitTimer waitTimer;
    DriveCommands commands{link, image, view};
    ParameterEntry entry{link, image, view};
    ParameterUpload upload{link, image, view};
    std::unique_ptr<PollSchedule> schedule =
        std::make_unique<PollSchedule>(link, image, waitTimer, clocks.Steady(), clocks.Wall());

    ParameterImage driverWords = testing::ImageFrom(0x0100);
    std::vector<MonitorSample> samples;
    int missed = 0;
    int portClosed = 0;

    PollScheduleTest() {
        master.SetBaudRate(115200);
        schedule->onSample = [this](const MonitorSample& sample) { samples.push_back(sample); };
        schedule->onMissed = [this](const MissedRead&) { ++missed; };
        schedule->onPortClosed = [this] { ++portClosed; };
    }

    // The driver's answer to request `n` (from 1): the block for a read, the echo for a write.
    Bytes ReplyTo(std::size_t n) const {
        const Bytes& request = line.sent.at(n - 1);
        return request[1] == 0x03 ? ReadReply(driverWords, request) : request;
    }
    // The driver answers the request on the line, and the next one goes out after the quiet.
    void AnswerLast() {
        Quiet();
        Feed(ReplyTo(line.sent.size()));
        Quiet();
    }
    // The exchange on the line ends with `bytes` or nothing, and the next one goes out.
    void EndWithout(const Bytes& bytes) {
        const std::size_t sent = line.sent.size();
        Feed(bytes);
        while (master.Exchanging() && line.sent.size() == sent) Expire();
        Quiet();
    }
    void ExpireWait() {
        ASSERT_TRUE(waitTimer.pending);
        waitTimer.pending = false;
        schedule->WaitTimerExpired();
        Quiet();
    }
    std::size_t Reads() const {
        std::size_t reads = 0;
        for (const Bytes& frame : line.sent) reads += frame == ReadBlock;
        return reads;
    }
    bool ReadingNow() const { return master.Exchanging() && line.sent.back() == ReadBlock; }
    double SecondsSince(std::chrono::steady_clock::time_point start) const {
        return std::chrono::duration<double>(clocks.steady - start).count();
    }
};

TEST_F(PollScheduleTest, BackToBackEachReplyIsASampleAndSendsTheNextRead) {
    const auto start = clocks.steady;
    schedule->Start();
    ASSERT_EQ(line.sent, std::vector<Bytes>{ReadBlock});
    for (int n = 1; n <= 3; ++n) {
        clocks.Advance(8ms);
        driverWords[FeedbackSpeed] = static_cast<std::uint16_t>(n);
        const double seconds = SecondsSince(start);
        AnswerLast();
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(samples.back().words, driverWords);
        EXPECT_DOUBLE_EQ(samples.back().seconds, seconds);
        EXPECT_EQ(Reads(), static_cast<std::size_t>(n + 1));
        EXPECT_TRUE(ReadingNow()) << "the next read follows 1.75 ms of quiet";
    }
    const PollStatus status = schedule->Status();
    EXPECT_EQ(status.samples, 3);
    EXPECT_EQ(status.missedReplies, 0);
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
    EXPECT_EQ(waitTimer.milliseconds, 991);  // the read went out after 1.75 ms of quiet, 8 ms ago
    schedule->SetInterval(0);  // back to back: the wait is over
    Quiet();
    EXPECT_EQ(Reads(), 4u);
}

TEST_F(PollScheduleTest, ReplyTimeoutCoversTheExchangeAtTheBaudRate) {
    const struct {
        unsigned baud;
        int timeoutMs;
    } cases[] = {{115200, 200}, {9600, 200}, {4800, 261}, {2400, 421}, {1200, 742}};
    for (const auto& c : cases) {
        master.SetBaudRate(c.baud);
        EXPECT_EQ(schedule->ReplyTimeoutMs(), c.timeoutMs) << c.baud;
    }
    schedule->Start();
    EXPECT_EQ(timer.after, 742ms);
}

// Each fault is one missed read of its kind, counted as such, reported with its time, never
// shown in a box; the next read goes out at once and is sampled.
TEST_F(PollScheduleTest, EveryFaultIsCountedByItsKindAndTheNextReadSucceeds) {
    const Bytes reply = ReadReply(testing::ImageFrom(0x0100));
    Bytes badCrc = reply;
    badCrc[30] ^= 0x01;
    Bytes wrongCount = testing::Hex("01 03 02 00 01 00 00");
    AppendCrc(wrongCount.data(), 5);
    using Kind = RowStatus::Kind;
    const struct {
        const char* name;
        Bytes bytes;
        RowStatus status;
        long noReplies, damaged, exceptions;
    } faults[] = {
        {"silent", {}, {Kind::NoReply}, 1, 0, 0},
        {"cut short", Bytes(reply.begin(), reply.begin() + 34), {Kind::Damaged}, 0, 1, 0},
        {"bad CRC", badCrc, {Kind::Damaged}, 0, 1, 0},
        {"wrong byte count", wrongCount, {Kind::Damaged}, 0, 1, 0},
        {"exception 02", testing::Hex("01 83 02 C0 F1"), {Kind::Exception, 2}, 0, 0, 1},
        {"exception 04", testing::Hex("01 83 04 40 F3"), {Kind::Exception, 4}, 0, 0, 1},
    };
    for (const auto& fault : faults) {
        schedule = std::make_unique<PollSchedule>(link, image, waitTimer, clocks.Steady(), clocks.Wall());
        std::vector<MissedRead> misses;
        schedule->onSample = [this](const MonitorSample& sample) { samples.push_back(sample); };
        schedule->onMissed = [&](const MissedRead& missed) { misses.push_back(missed); };
        schedule->Start();
        const auto start = clocks.steady;
        const auto wallStart = clocks.wall;
        EndWithout(fault.bytes);
        ASSERT_EQ(misses.size(), 1u) << fault.name;
        EXPECT_EQ(misses[0].status, fault.status) << fault.name;
        EXPECT_DOUBLE_EQ(std::chrono::duration<double>(misses[0].time - wallStart).count(), misses[0].seconds) << fault.name;
        PollStatus status = schedule->Status();
        EXPECT_EQ(status.noReplies, fault.noReplies) << fault.name;
        EXPECT_EQ(status.damagedReplies, fault.damaged) << fault.name;
        EXPECT_EQ(status.exceptionReplies, fault.exceptions) << fault.name;
        EXPECT_EQ(status.missedReplies, 1) << fault.name;
        EXPECT_EQ(status.lastExceptionCode, fault.status.exceptionCode) << fault.name;
        EXPECT_EQ(status.lastRead, fault.status) << fault.name;
        EXPECT_DOUBLE_EQ(status.secondsSinceSample, SecondsSince(start)) << fault.name;

        ASSERT_TRUE(ReadingNow()) << fault.name;
        const std::size_t before = samples.size();
        AnswerLast();
        EXPECT_EQ(samples.size(), before + 1) << fault.name;
        status = schedule->Status();
        EXPECT_EQ(status.lastRead, RowStatus{}) << fault.name;
        EXPECT_EQ(status.lastExceptionCode, fault.status.exceptionCode) << "the last code stays with its count";
        schedule->Stop();
        EndWithout({});
    }
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(PollScheduleTest, SilentDriverIsPolledOnWithoutEnd) {
    schedule->Start();
    for (int n = 0; n < 60; ++n) EndWithout({});
    EXPECT_EQ(missed, 60);
    EXPECT_EQ(Reads(), 61u);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_DOUBLE_EQ(schedule->Status().secondsSinceSample, 12.0);
    EXPECT_EQ(schedule->Status().samplesPerSecond, 0.0);
}

// The operator's entry waits for our read on the line, then goes before the next read; its echo
// commits it, and the schedule reads again after the quiet.
TEST_F(PollScheduleTest, EntryGoesOutBetweenTwoReadsAndMonitoringResumes) {
    schedule->Start();
    entry.EnterPressed(EntryField::SpeedKp, "100");
    EXPECT_EQ(line.sent.size(), 1u);
    AnswerLast();
    EXPECT_EQ(samples.size(), 1u);
    ASSERT_EQ(line.sent.size(), 2u);
    EXPECT_EQ(line.sent.back(), testing::WriteFrame(0x8006, 100));
    AnswerLast();
    EXPECT_EQ(image[SpeedKp], 100);
    EXPECT_TRUE(ReadingNow());
    AnswerLast();
    EXPECT_EQ(samples.size(), 2u);
    EXPECT_EQ(missed, 0);
}

// A command and its refresh both go before the next read; the refresh is no sample.
TEST_F(PollScheduleTest, CommandChainsIntoItsRefreshBeforeTheScheduleReadsAgain) {
    schedule->Start();
    commands.DisableDrive();
    AnswerLast();  // our read
    AnswerLast();  // the command's echo
    ASSERT_EQ(line.sent.size(), 3u);
    EXPECT_EQ(line.sent.back(), ReadBlock) << "the command's refresh";
    AnswerLast();
    EXPECT_EQ(samples.size(), 1u);
    EXPECT_EQ(line.sent.size(), 4u);
    EXPECT_TRUE(ReadingNow());
    AnswerLast();
    EXPECT_EQ(samples.size(), 2u);
}

TEST_F(PollScheduleTest, SilentReadAllKeepsItsRetriesAndItsBoxThenMonitoringGoesOn) {
    schedule->Start();
    AnswerLast();
    commands.ReadDriver(false);
    AnswerLast();  // the read on the line when the operator clicked
    for (int n = 0; n < 51; ++n) EndWithout({});
    EXPECT_EQ(view.messages, std::vector<std::string>{"通信超时"});
    EXPECT_EQ(Reads(), 2u + 51u + 1u);  // the read-all's 51 requests, then the schedule's read
    EXPECT_TRUE(ReadingNow());
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(samples.size(), 2u);
}

TEST_F(PollScheduleTest, UploadRunsToItsReadBackBeforeTheNextRead) {
    testing::ScratchFolder folder;
    ASSERT_TRUE(SaveParameterFile(folder / "p.esp", testing::ImageFrom(0x0200)).ok);
    schedule->SetInterval(100);
    schedule->Start();
    AnswerLast();
    upload.LoadAndUpload(folder / "p.esp");
    Quiet();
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

// A write that is never answered, or whose echo is damaged, ends at its time-out or its reply;
// monitoring resumes after it.
TEST_F(PollScheduleTest, UnansweredOrDamagedOperatorWriteResumesMonitoring) {
    schedule->Start();
    AnswerLast();
    for (const bool damagedEcho : {false, true}) {
        entry.EnterPressed(EntryField::SpeedKi, "7");
        AnswerLast();  // the schedule's read on the line
        ASSERT_EQ(line.sent.back(), testing::WriteFrame(0x8007, 7));
        Bytes echo = line.sent.back();
        echo.back() ^= 0xFF;
        EndWithout(damagedEcho ? echo : Bytes{});
        EXPECT_TRUE(ReadingNow()) << damagedEcho;
        AnswerLast();
    }
    EXPECT_EQ(view.messages, std::vector<std::string>{"返回帧格式错误!"});
    EXPECT_EQ(samples.size(), 5u);
    EXPECT_EQ(missed, 0);
}

TEST_F(PollScheduleTest, StartWaitsForAnOperationInProgress) {
    entry.EnterPressed(EntryField::SpeedKp, "5");
    schedule->Start();
    EXPECT_EQ(Reads(), 0u);
    AnswerLast();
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
    EXPECT_TRUE(ReadingNow());
}

TEST_F(PollScheduleTest, StopLetsTheReadInFlightEndSilently) {
    schedule->Start();
    schedule->Stop();
    EndWithout({});
    EXPECT_FALSE(master.Busy());
    schedule->Start();  // a fresh start reads at once and counts from zero
    AnswerLast();
    schedule->Stop();
    AnswerLast();
    EXPECT_EQ(samples.size(), 1u);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(Reads(), 3u);
    EXPECT_FALSE(master.Busy());
    EXPECT_TRUE(view.messages.empty());
}

// A run paused while the line is gone goes on when resumed: its samples' seconds follow those
// before the pause, and its counters go on, where a fresh start begins both anew.
TEST_F(PollScheduleTest, ResumeGoesOnWithTheRunsTimeAndCounts) {
    const auto start = clocks.steady;
    schedule->Start();
    clocks.Advance(8ms);
    AnswerLast();
    schedule->Stop();
    EndWithout({});
    clocks.Advance(5s);
    schedule->Resume();
    ASSERT_TRUE(ReadingNow());
    clocks.Advance(8ms);
    const double seconds = SecondsSince(start);
    AnswerLast();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_DOUBLE_EQ(samples.back().seconds, seconds);
    EXPECT_GT(seconds, 5.016);
    EXPECT_EQ(schedule->Status().samples, 2);
    EXPECT_EQ(schedule->Status().missedReplies, 0) << "the read the pause cut off is no miss";

    schedule->Resume();  // running: nothing happens
    EXPECT_EQ(Reads(), 4u);
    schedule->Stop();
    EndWithout({});
    schedule->Start();
    AnswerLast();
    EXPECT_DOUBLE_EQ(samples.back().seconds, 0.0);
    EXPECT_EQ(schedule->Status().samples, 1);
}

TEST_F(PollScheduleTest, ReadInFlightOutlivesTheSchedule) {
    schedule->Start();
    schedule.reset();
    EndWithout({});
    EXPECT_FALSE(master.Busy());
    EXPECT_TRUE(view.messages.empty());
}

// Fast capture: a run begins with the block, then a sample is the spans its curves need, the
// next span going out as soon as one is in; the page follows the words read and no others; the
// interval runs from the first span.
TEST_F(PollScheduleTest, FastCaptureReadsTheCurvesSpansAndSamplesWhenTheLastIsIn) {
    schedule->SetCapture(Curves);
    EXPECT_EQ(schedule->SampledWords(), SpanWords({{0x8008, 5}, {0x801D, 1}}));
    EXPECT_EQ(schedule->ReplyTimeoutMs(), 400) << "two reads, each waited for 200 ms at 115200 baud";
    schedule->SetInterval(50);
    schedule->Start();
    ASSERT_EQ(line.sent, std::vector<Bytes>{ReadBlock});
    AnswerLast();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].read, AllWords);
    EXPECT_EQ(image, driverWords) << "the page holds every setting and value once";

    ExpireWait();
    ASSERT_EQ(line.sent.back(), ReadSpeedsAndStatus);
    driverWords[FeedbackSpeed] = 1234;
    driverWords[FeedbackCurrent] = 250;
    driverWords[SpeedKp] = 77;
    clocks.Advance(3ms);
    AnswerLast();
    EXPECT_EQ(samples.size(), 1u);
    ASSERT_EQ(line.sent.back(), ReadCurrent);
    EXPECT_FALSE(waitTimer.pending);
    clocks.Advance(2ms);
    AnswerLast();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[1].read, SpanWords({{0x8008, 5}, {0x801D, 1}}));
    EXPECT_TRUE(samples[1].Read(FeedbackCurrent));
    EXPECT_FALSE(samples[1].Read(SpeedKp));
    EXPECT_EQ(image[FeedbackSpeed], 1234);
    EXPECT_EQ(image[FeedbackCurrent], 250);
    EXPECT_EQ(image[SpeedKp], 0x0100 + SpeedKp) << "a word not read stays as last read";
    ASSERT_TRUE(waitTimer.pending);
    EXPECT_LT(waitTimer.milliseconds, 45) << "from the start of the first span";
    ExpireWait();
    EXPECT_EQ(line.sent.back(), ReadSpeedsAndStatus);

    schedule->SetCapture(AllWords);  // the sample under way keeps its spans; the next is the block
    AnswerLast();
    AnswerLast();
    ExpireWait();
    EXPECT_EQ(line.sent.back(), ReadBlock);
    AnswerLast();
    EXPECT_EQ(samples.back().read, AllWords);
    EXPECT_EQ(schedule->Status().missedReplies, 0);
}

// A driver that refuses partial reads, by an exception or by silence, is read by blocks: a span
// refused right after the block was answered (the run's first read, or the block that follows a
// span without an answer) means that the run reads blocks from then on; it says so once, and the
// status says why. A fresh start tries spans again.
TEST_F(PollScheduleTest, DriverRefusingPartialReadsIsReadByBlocks) {
    using Kind = RowStatus::Kind;
    const struct {
        const char* name;
        Bytes refusal;
        RowStatus status;
        const Bytes* refusedRead;
    } cases[] = {
        {"exception 02 to every span", testing::Hex("01 83 02 C0 F1"), {Kind::Exception, 2}, &ReadSpeedsAndStatus},
        {"silence to every span", {}, {Kind::NoReply}, &ReadSpeedsAndStatus},
        {"exception 02 to the current's span", testing::Hex("01 83 02 C0 F1"), {Kind::Exception, 2}, &ReadCurrent},
    };
    for (const auto& c : cases) {
        schedule = std::make_unique<PollSchedule>(link, image, waitTimer, clocks.Steady(), clocks.Wall());
        samples.clear();
        std::vector<RowStatus> refusals;
        schedule->onSample = [this](const MonitorSample& sample) { samples.push_back(sample); };
        schedule->onPartialReadRefused = [&](const RowStatus& refusal) { refusals.push_back(refusal); };
        schedule->SetCapture(Curves);
        const auto serve = [&] {
            if (line.sent.back() == *c.refusedRead)
                EndWithout(c.refusal);
            else
                AnswerLast();
        };
        schedule->Start();
        ASSERT_EQ(line.sent.back(), ReadBlock) << c.name;
        serve();
        ASSERT_EQ(line.sent.back(), ReadSpeedsAndStatus) << c.name;
        if (c.refusedRead == &ReadCurrent) serve();
        EXPECT_TRUE(refusals.empty()) << c.name;
        serve();
        ASSERT_EQ(refusals, std::vector<RowStatus>{c.status}) << c.name;
        EXPECT_EQ(schedule->Status().partialReadRefused, c.status) << c.name;
        EXPECT_EQ(schedule->SampledWords(), AllWords) << c.name;
        for (int n = 0; n < 3; ++n) {
            ASSERT_EQ(line.sent.back(), ReadBlock) << c.name;
            serve();
        }
        EXPECT_EQ(samples.size(), 4u) << c.name;
        for (const MonitorSample& sample : samples) EXPECT_EQ(sample.read, AllWords) << c.name;
        EXPECT_EQ(refusals.size(), 1u) << c.name;

        schedule->Stop();
        EndWithout({});
        schedule->Start();
        AnswerLast();
        EXPECT_EQ(line.sent.back(), ReadSpeedsAndStatus) << c.name;
        EXPECT_FALSE(schedule->Status().partialReadRefused) << c.name;
        schedule->Stop();
        EndWithout({});
    }
}

// A driver silent for a while, to the spans and to the block alike, refuses nothing: once it
// answers, fast capture goes on.
TEST_F(PollScheduleTest, SilentDriverIsNoRefusalOfPartialReads) {
    int refusals = 0;
    schedule->onPartialReadRefused = [&](const RowStatus&) { ++refusals; };
    schedule->SetCapture(Curves);
    schedule->Start();
    const Bytes order[] = {ReadBlock, ReadSpeedsAndStatus, ReadBlock, ReadSpeedsAndStatus};
    for (const Bytes& read : order) {
        ASSERT_EQ(line.sent.back(), read);
        EndWithout({});
    }
    ASSERT_EQ(line.sent.back(), ReadBlock);
    AnswerLast();
    AnswerLast();
    AnswerLast();
    EXPECT_EQ(line.sent.back(), ReadSpeedsAndStatus);
    EXPECT_EQ(samples.size(), 2u);
    EXPECT_EQ(missed, 4);
    EXPECT_EQ(refusals, 0);
    EXPECT_FALSE(schedule->Status().partialReadRefused);
}

}  // namespace
}  // namespace bldcfg
