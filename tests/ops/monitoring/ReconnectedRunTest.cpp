#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ops/ConnectionRecovery.h"
#include "ops/monitoring/ReconnectedRun.h"
#include "ops/ParameterTestSupport.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string StatusOf(const std::string& row) { return row.substr(row.rfind(',') + 1); }

double ElapsedOf(const std::string& row) {
    const std::size_t from = row.find(',') + 1;
    return std::stod(row.substr(from, row.find(',', from) - from));
}

// The monitor records while the port's device goes away and comes back, wired as both front ends
// wire it: the loss pauses the schedule, the return resumes it in the same run.
struct ReconnectedRunTest : ::testing::Test, testing::LineRig {
    testing::FakeWaitTimer waitTimer;
    testing::FakeWaitTimer flushTimer;
    PollSchedule schedule{link, image, waitTimer, clocks.Steady(), clocks.Wall()};
    CsvRecorder recorder{flushTimer};
    ConnectionRecovery recovery{master};
    testing::ScratchFolder folder;

    ReconnectedRunTest() {
        master.SetBaudRate(115200);
        schedule.onSample = [this](const MonitorSample& sample) { recorder.Append(sample); };
        schedule.onMissed = [this](const MissedRead& missed) { recorder.AppendStatus(missed.time, missed.seconds, missed.status); };
        recovery.pauseMonitoring = [this] {
            const bool sampling = schedule.IsRunning();
            schedule.Stop();
            return sampling;
        };
        recovery.resumeMonitoring = [this] { ResumeReconnected(schedule, recorder); };
    }
    void Sample() {
        clocks.Advance(8ms);
        Answer(testing::ReadReply(testing::ImageFrom(0x0100)));
    }
};

TEST_F(ReconnectedRunTest, RecordingGoesOnInTheSameFileAfterAReconnectedRow) {
    const auto file = folder / "run.csv";
    ASSERT_TRUE(recorder.Open(file).ok);
    schedule.Start();
    Sample();
    Sample();
    TimeOut();  // the driver falls silent once
    Sample();

    line.open = false;  // the adapter is pulled out while a read awaits its reply
    recovery.DeviceLost();
    EXPECT_FALSE(schedule.IsRunning());
    EXPECT_TRUE(recorder.IsOpen()) << "the recording waits for the device";
    clocks.Advance(30s);
    recorder.FlushTimerExpired();  // the rows up to the loss reach the disk meanwhile
    EXPECT_EQ(Lines(file).size(), 5u);

    line.open = true;
    recovery.Reconnected(1, 115200);  // as before the loss
    EXPECT_TRUE(schedule.IsRunning());
    Sample();
    Sample();
    ASSERT_TRUE(recorder.Close().ok);

    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], CsvHeader());
    std::vector<std::string> statuses;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        statuses.push_back(StatusOf(lines[i]));
        if (i > 1) {
            EXPECT_GE(ElapsedOf(lines[i]), ElapsedOf(lines[i - 1])) << "row " << i;
        }
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"ok", "ok", "no-reply", "ok", "reconnected", "ok", "ok"}));
    EXPECT_GT(ElapsedOf(lines[5]), 30.0) << "the run's time goes on across the loss";
    EXPECT_EQ(recorder.Rows(), schedule.Status().samples + schedule.Status().missedReplies + 1);
    EXPECT_TRUE(view.messages.empty());
}

// Monitoring without a recording resumes as well, and a closed recorder gets no row.
TEST_F(ReconnectedRunTest, ResumesWithoutARecording) {
    schedule.Start();
    Sample();
    line.open = false;
    recovery.DeviceLost();
    line.open = true;
    recovery.Reconnected(1, 115200);  // as before the loss
    Sample();
    EXPECT_EQ(schedule.Status().samples, 2);
    EXPECT_EQ(recorder.Rows(), 0);
}

}  // namespace
}  // namespace bldcfg
