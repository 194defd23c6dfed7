// Live monitoring for a long stretch against the virtual driver paced at 115200 baud: the poll
// schedule reads back to back and records every read to a CSV file, while the operator enters
// a value and sends a command every second, the driver spoils one of the monitor's reads each
// second, one fault kind after another, and twice its device goes away and comes back under the
// same name. The record goes on through all of it. At the end the port is closed under the
// running monitor.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "serial/QtSingleShotTimer.h"
#include "ops/monitoring/CsvRecorder.h"
#include "ops/monitoring/PollSchedule.h"
#include "ops/monitoring/ReconnectedRun.h"
#include "sim/VirtualDriver.h"

namespace bldcfg {
namespace {

constexpr int SoakSeconds = 90;
constexpr unsigned Baud = 115200;
constexpr FaultMode Faults[] = {FaultMode::Silent, FaultMode::BadCrc, FaultMode::ShortReply, FaultMode::Exception,
                                 FaultMode::WrongByteCount};
constexpr int OutageSeconds[] = {30, 60};  // the device goes away at their start and comes back

// The status each fault leaves in the record.
const char* StatusOf(FaultMode fault) {
    switch (fault) {
    case FaultMode::Silent: return "no-reply";
    case FaultMode::Exception: return "exception-04";
    default: return "damaged";
    }
}

VirtualDriverOptions PacedLine(const std::string& linkPath) {
    VirtualDriverOptions options;
    options.line.baud = Baud;
    options.line.linkPath = linkPath;
    return options;
}

// Both run the event loop without a pause: QTest::qWait sleeps 10 ms whenever no event is
// waiting, which would hold back every read that the line has not yet answered.
void RunFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Until `done` holds; false when it did not within the deadline.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    check.start(1);
    QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
    return done();
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    return fields;
}

bool IsNumber(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

bool IsHexWord(const std::string& text) {
    return text.size() == 6 && text.compare(0, 2, "0x") == 0 &&
           text.find_first_not_of("0123456789ABCDEF", 2) == std::string::npos;
}

struct MonitoredCore {
    QTemporaryDir links;
    const VirtualDriverOptions options = PacedLine(links.filePath(QStringLiteral("ttyDriver")).toStdString());
    std::unique_ptr<VirtualDriver> driver = std::make_unique<VirtualDriver>(options);
    testing::CoreOnPort core;
    QtSingleShotTimer waitTimer;
    PollSchedule schedule{core.link, core.image, waitTimer};
    QtSingleShotTimer flushTimer;
    CsvRecorder recorder{flushTimer};

    std::vector<std::string> recorderErrors;
    bool portClosed = false;
    std::optional<FaultMode> faultDue;  // spoils the read that follows the next sample
    long faultsInjected = 0;
    long samplesAtFault = 0;
    std::map<std::string, long> statusesInjected;
    int reconnections = 0;

    MonitoredCore() {
        core.Open(options.line.linkPath, Baud);
        waitTimer.onExpired = [this] { schedule.WaitTimerExpired(); };
        flushTimer.onExpired = [this] { recorder.FlushTimerExpired(); };
        recorder.onFailed = [this](const FileResult& failed) { recorderErrors.push_back(failed.reason); };
        schedule.onSample = [this](const MonitorSample& sample) {
            recorder.Append(sample);
            if (faultDue) {
                // The schedule's next read goes out after the quiet that follows this reply: the
                // fault spoils that read's reply.
                driver->Model().SetFault(*faultDue, 1);
                ++statusesInjected[StatusOf(*faultDue)];
                faultDue.reset();
                ++faultsInjected;
                samplesAtFault = schedule.Status().samples;
            }
        };
        schedule.onMissed = [this](const MissedRead& missed) { recorder.AppendStatus(missed.time, missed.seconds, missed.status); };
        schedule.onPortClosed = [this] {
            portClosed = true;
            const FileResult closed = recorder.Close();
            if (!closed.ok) recorderErrors.push_back(closed.reason);
        };
        // As both front ends do: the run pauses while the device is gone and resumes in the same file.
        core.recovery.pauseMonitoring = [this] {
            const bool sampling = schedule.IsRunning();
            schedule.Stop();
            return sampling;
        };
        core.recovery.resumeMonitoring = [this] {
            ++reconnections;
            ResumeReconnected(schedule, recorder);
        };
    }

    // The adapter is pulled out, and plugged in again a second later.
    void Outage() {
        driver->Server().Close();
        ASSERT_TRUE(RunUntil([&] { return core.recovery.Waiting(); }));
        EXPECT_FALSE(schedule.IsRunning());
        RunFor(1000);
        driver = std::make_unique<VirtualDriver>(options);
        ASSERT_TRUE(RunUntil([&] { return schedule.IsRunning(); }));
        const long samples = schedule.Status().samples;
        ASSERT_TRUE(RunUntil([&] { return schedule.Status().samples > samples; }));
    }
};

TEST(MonitorSoak, FaultsAndOperatorActionsNeitherStopNorSkewTheRecord) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string csv = folder.filePath(QStringLiteral("soak.csv")).toStdString();
    MonitoredCore m;
    ASSERT_TRUE(m.recorder.Open(csv).ok);
    m.schedule.Start();

    std::set<std::uint16_t> entered;
    for (int second = 0; second < SoakSeconds; ++second) {
        if (second > 0) {
            ASSERT_GT(m.schedule.Status().samples, m.samplesAtFault)
                << "no sample after the fault injected at second " << second - 1;
        }
        if (std::find(std::begin(OutageSeconds), std::end(OutageSeconds), second) != std::end(OutageSeconds)) {
            ASSERT_NO_FATAL_FAILURE(m.Outage()) << "second " << second;
        }
        // What the operator sends reaches the driver while monitoring goes on.
        const auto entry = static_cast<std::uint16_t>(100 + second);
        entered.insert(entry);
        m.core.entry.EnterPressed(EntryField::SpeedKp, std::to_string(entry));
        ASSERT_TRUE(RunUntil([&] { return m.driver->Model().Register(SpeedKp) == entry && m.core.image[SpeedKp] == entry; }))
            << "second " << second;
        RunFor(250);
        const bool disabled = second % 2 == 0;
        if (disabled)
            m.core.commands.DisableDrive();
        else
            m.core.commands.EnableDrive();
        ASSERT_TRUE(RunUntil([&] { return ((m.driver->Model().Register(StatusWord) & SoftwareDisableBit) != 0) == disabled; }))
            << "second " << second;
        // A fault well after the operator's operations and its time-out well before the next.
        RunFor(350);
        m.faultDue = Faults[second % std::size(Faults)];
        RunFor(400);
    }
    ASSERT_GT(m.schedule.Status().samples, m.samplesAtFault) << "no sample after the last fault";
    const PollStatus status = m.schedule.Status();
    const long rowsAtStatus = m.recorder.Rows();
    m.core.serialPort.Close();
    ASSERT_TRUE(testing::WaitUntil([&] { return m.portClosed; }));
    EXPECT_FALSE(m.schedule.IsRunning());
    EXPECT_FALSE(m.recorder.IsOpen());
    const PollStatus closed = m.schedule.Status();

    std::printf("  %ld samples in %d s (%.1f a second at the end), %ld replies missed, %ld faults injected, %d outages\n",
                status.samples, SoakSeconds, status.samplesPerSecond, status.missedReplies, m.faultsInjected,
                m.reconnections);
    EXPECT_TRUE(m.core.view.messages.empty());
    EXPECT_TRUE(m.recorderErrors.empty());
    // Every fault injected spoiled one reply, and nothing else did; every outage was followed.
    EXPECT_EQ(m.faultsInjected, SoakSeconds);
    EXPECT_EQ(status.missedReplies, m.faultsInjected);
    EXPECT_EQ(m.reconnections, static_cast<int>(std::size(OutageSeconds)));
    // Every read was recorded, up to the close and after it: the good samples, the status rows.
    const int reconnections = m.reconnections;
    EXPECT_EQ(rowsAtStatus, status.samples + status.missedReplies + reconnections);
    EXPECT_EQ(m.recorder.Rows(), closed.samples + closed.missedReplies + reconnections);

    // The file: one header, then a row per read, every field what its column says; a status row
    // has the time, the seconds and its status only.
    std::ifstream in(csv);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const std::vector<std::string> header = Split(line);
    ASSERT_EQ(line, CsvHeader());
    long rows = 0;
    std::map<std::string, long> statuses;
    double lastElapsed = -1;
    std::set<std::uint16_t> speedKpSeen;
    std::size_t speedKpColumn = 0;
    while (header[speedKpColumn] != "reg_8006") ++speedKpColumn;
    while (std::getline(in, line)) {
        ++rows;
        ASSERT_EQ(std::count(line.begin(), line.end(), ','), static_cast<long>(header.size() - 1)) << "row " << rows;
        const std::vector<std::string> fields = Split(line);
        const std::string& status = fields.back();
        ++statuses[status];
        ASSERT_EQ(fields[0].size(), 29u) << fields[0];  // 2026-12-15T09:06:12.345+01:00
        const double elapsed = std::strtod(fields[1].c_str(), nullptr);
        ASSERT_GE(elapsed, lastElapsed);
        lastElapsed = elapsed;
        for (std::size_t i = 2; i + 1 < fields.size(); ++i) {
            const bool hex = header[i] == "status_word" || header[i].compare(0, 4, "reg_") == 0;
            if (status != "ok")
                ASSERT_EQ(fields[i], "") << header[i] << " in a " << status << " row";
            else
                ASSERT_TRUE(hex ? IsHexWord(fields[i]) : IsNumber(fields[i])) << header[i] << " = " << fields[i];
        }
        if (status == "ok") speedKpSeen.insert(static_cast<std::uint16_t>(std::stoul(fields[speedKpColumn], nullptr, 16)));
    }
    EXPECT_EQ(rows, closed.samples + closed.missedReplies + reconnections);
    EXPECT_EQ(statuses["ok"], closed.samples);
    EXPECT_EQ(statuses["reconnected"], reconnections);
    // Closing the port may end the read on the line as one more read without a reply, or with a
    // reply cut short.
    const long endedByClose = closed.missedReplies - status.missedReplies;
    EXPECT_LE(endedByClose, 1);
    long cutByClose = 0;
    for (const auto& [text, injected] : m.statusesInjected) {
        const long surplus = statuses[text] - injected;
        if (text == "no-reply" || text == "damaged") {
            EXPECT_GE(surplus, 0) << text;
            cutByClose += surplus;
        } else {
            EXPECT_EQ(surplus, 0) << text;
        }
    }
    EXPECT_EQ(cutByClose, endedByClose);
    for (const std::uint16_t value : entered) EXPECT_TRUE(speedKpSeen.count(value)) << "speed kp " << value << " never sampled";
}

}  // namespace
}  // namespace bldcfg
