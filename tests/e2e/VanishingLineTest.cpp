// The line goes away, as when the adapter is pulled out, and comes back under the same name: the
// program claims nothing it has not done, shows a transaction that was cut off as a time-out
// once, and reopens the port by itself when the device is back; on the instant line and on the
// paced half-duplex line at 9600 and 1200 baud.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "E2eSupport.h"
#include "LineKind.h"
#include "ops/monitoring/CsvRecorder.h"
#include "ops/monitoring/PollSchedule.h"
#include "ops/monitoring/ReconnectedRun.h"
#include "serial/QtSingleShotTimer.h"
#include "sim/DriverSettings.h"
#include "sim/VirtualDriver.h"

namespace bldcfg {
namespace {

using testing::WaitUntil;

const std::string Timeout = "通信超时";

// A virtual driver behind a symbolic link, which the test removes and makes again.
struct VanishingLine : ::testing::TestWithParam<testing::LineKind> {
    const testing::LineKind& lineKind = GetParam();
    QTemporaryDir folder;
    VirtualDriverOptions options;
    std::unique_ptr<VirtualDriver> driver;
    testing::CoreOnPort core;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        options = lineKind.Options();
        options.line.linkPath = folder.filePath("ttyDriver").toStdString();
        driver = std::make_unique<VirtualDriver>(options);
        core.Open(options.line.linkPath, lineKind.PortBaud());
    }
    void TearDown() override { lineKind.ExpectNoCollision(*driver); }
    void Unplug() {
        driver->Server().Close();
        ASSERT_TRUE(WaitUntil([&] { return core.recovery.Waiting(); }, lineKind.deadline));
    }
    void PlugBackIn() {
        lineKind.ExpectNoCollision(*driver);
        driver = std::make_unique<VirtualDriver>(options);  // a new device behind the same link
        ASSERT_TRUE(WaitUntil([&] { return !core.recovery.Waiting(); }, lineKind.deadline));
        EXPECT_TRUE(core.serialPort.IsOpen());
        EXPECT_EQ(core.serialPort.baudRate, static_cast<int>(lineKind.PortBaud()));
    }
    void ReadBlock() {
        const int displays = core.view.displays;
        core.ReadAll();
        ASSERT_TRUE(WaitUntil([&] { return core.view.displays == displays + 1; }, lineKind.deadline));
        EXPECT_EQ(core.image, driver->Model().Registers());
        EXPECT_EQ(core.view.Gauge(), 100);
    }
};

TEST_P(VanishingLine, IdlePortIsReopenedWhenTheDeviceReturns) {
    ReadBlock();
    Unplug();
    EXPECT_FALSE(core.serialPort.IsOpen());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(options.line.linkPath)));
    // A port left open on the vanished device would retry an unsent write at every turn of the
    // event loop; given up, it sends nothing, as a closed port.
    const std::uint8_t frame[] = {0x01, 0x03, 0x80, 0x00, 0x00, 0x20, 0x6D, 0xD2};
    EXPECT_FALSE(core.serialPort.WriteFrame(frame, sizeof frame));
    ASSERT_TRUE(core.Settle());
    EXPECT_TRUE(core.view.messages.empty()) << "nothing was in flight: no box";

    PlugBackIn();
    ReadBlock();
    EXPECT_TRUE(core.view.messages.empty());
}

// Monitoring pauses while the device is gone, reading nothing, and resumes in the same run when
// it is back: its samples go on from where they stopped, and so does its recording, in the same
// file after a row that says so.
TEST_P(VanishingLine, MonitoringPausesAndResumesWithTheDeviceAndRecordsOn) {
    QtSingleShotTimer waitTimer;
    PollSchedule schedule(core.link, core.image, waitTimer);
    waitTimer.onExpired = [&] { schedule.WaitTimerExpired(); };
    QtSingleShotTimer flushTimer;
    CsvRecorder recorder(flushTimer);
    flushTimer.onExpired = [&] { recorder.FlushTimerExpired(); };
    long samples = 0;
    double lastSeconds = 0;
    schedule.onSample = [&](const MonitorSample& sample) {
        EXPECT_GE(sample.seconds, lastSeconds);
        lastSeconds = sample.seconds;
        ++samples;
        recorder.Append(sample);
    };
    schedule.onMissed = [&](const MissedRead& missed) { recorder.AppendStatus(missed.time, missed.seconds, missed.status); };
    core.recovery.pauseMonitoring = [&] {
        const bool sampling = schedule.IsRunning();
        schedule.Stop();
        return sampling;
    };
    core.recovery.resumeMonitoring = [&] { ResumeReconnected(schedule, recorder); };
    const std::string path = folder.filePath("run.csv").toStdString();
    ASSERT_TRUE(recorder.Open(path).ok);

    schedule.Start();
    ASSERT_TRUE(WaitUntil([&] { return samples >= 5; }, lineKind.deadline));
    Unplug();
    EXPECT_FALSE(schedule.IsRunning());
    const long samplesBefore = samples;
    const std::size_t sentWhileGone = core.line.sent.size();
    ASSERT_TRUE(core.Settle());
    EXPECT_EQ(core.line.sent.size(), sentWhileGone) << "no read while the device is gone";
    EXPECT_TRUE(recorder.IsOpen());

    PlugBackIn();
    EXPECT_TRUE(schedule.IsRunning());
    ASSERT_TRUE(WaitUntil([&] { return samples >= samplesBefore + 5; }, lineKind.deadline));
    EXPECT_EQ(schedule.Status().samples, samples);
    EXPECT_TRUE(core.view.messages.empty()) << "monitoring's own read ends without a box";
    schedule.Stop();
    ASSERT_TRUE(recorder.Close().ok);

    QFile record(QString::fromStdString(path));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = record.readAll().trimmed().split('\n');
    ASSERT_EQ(rows.size(), 1 + samples + schedule.Status().missedReplies + 1);
    EXPECT_EQ(rows[0].toStdString(), CsvHeader());
    EXPECT_TRUE(rows[1 + samplesBefore].endsWith(",reconnected")) << rows[1 + samplesBefore].toStdString();
    EXPECT_TRUE(rows.back().endsWith(",ok"));
}

TEST_P(VanishingLine, ReadAllCutOffEndsAtOnceWithOneTimeout) {
    ReadBlock();
    driver->Model().SetFault(FaultMode::Silent);  // the read-all repeats until the line goes
    core.ReadAll();
    ASSERT_TRUE(WaitUntil([&] { return core.line.sent.size() >= 4; }, lineKind.deadline));
    const std::size_t sentBeforeLoss = core.line.sent.size();
    Unplug();
    ASSERT_TRUE(core.Settle());
    // The repetition the port refused ends it, and at most one more went out before the loss was seen.
    EXPECT_LE(core.line.sent.size(), sentBeforeLoss + 2) << "not the rest of fifty repetitions";
    EXPECT_EQ(core.view.messages, std::vector<std::string>{Timeout});
    EXPECT_EQ(core.view.Gauge(), 0);
    EXPECT_EQ(core.commands.retryCount, 0);

    PlugBackIn();
    ReadBlock();
    EXPECT_EQ(core.view.messages.size(), 1u);
}

TEST_P(VanishingLine, UploadCutOffShowsATimeoutAndIsNotResumed) {
    const ParameterImage factory = driver->Model().Registers();
    const ParameterImage file = testing::UploadFileImage();
    const std::filesystem::path path = folder.filePath("drive.esp").toStdString();
    testing::WriteParameterFile(path, file);

    // The device disappears just before the tenth write leaves.
    constexpr std::size_t Vanishes = 10;
    core.line.beforeSend = [&](std::size_t number, const testing::Bytes&) {
        if (number == Vanishes) driver->Server().Close();
    };
    const ParameterImage before = core.image;
    core.upload.LoadAndUpload(path);
    ASSERT_TRUE(WaitUntil([&] { return core.recovery.Waiting(); }, lineKind.deadline));
    ASSERT_TRUE(core.Settle());
    EXPECT_EQ(core.line.sent.size(), Vanishes);
    EXPECT_EQ(core.upload.uploadIndex, static_cast<int>(Vanishes));
    EXPECT_EQ(core.view.messages, std::vector<std::string>{"上传中断: 已写入 9/24\n停在: 速度限制"});
    EXPECT_EQ(core.view.Gauge(), 0) << "not the step of the last write sent";
    const ParameterImage held = driver->Model().Registers();
    for (std::size_t k = 0; k < UploadTable.size(); ++k) {
        const Register word = UploadTable[k].word;
        if (IsSetting(word)) {
            EXPECT_EQ(held[word], (k < Vanishes - 1 ? file : factory)[word]) << "entry " << k;
            // With the port gone no read-back: the echoed writes over the image from before.
            EXPECT_EQ(core.image[word], (k < Vanishes - 1 ? file : before)[word]) << "entry " << k;
        }
    }

    // Back under the same name: the port opens by itself and the upload stays where it stopped.
    core.line.beforeSend = nullptr;
    PlugBackIn();
    ASSERT_TRUE(core.Settle());
    EXPECT_EQ(core.line.sent.size(), Vanishes);
    EXPECT_EQ(core.view.messages.size(), 1u);

    // Loading again starts the upload from the first entry and completes it.
    core.upload.LoadAndUpload(path);
    ASSERT_TRUE(WaitUntil([&] { return core.line.sent.size() == Vanishes + UploadTable.size(); }, lineKind.deadline));
    ASSERT_TRUE(WaitUntil([&] { return driver->Model().Register(ThresholdSpeed) == file[ThresholdSpeed]; },
                          lineKind.deadline));
    ASSERT_TRUE(core.Settle());
    EXPECT_EQ(core.view.Gauge(), 100);
    EXPECT_EQ(core.view.messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Line, VanishingLine, ::testing::ValuesIn(testing::LineKinds), testing::LineName);

}  // namespace
}  // namespace bldcfg
