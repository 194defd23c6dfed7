// The master on the virtual driver's half-duplex RS-485 line, paced at the baud rate, where bytes
// sent while the other side speaks collide and are lost: whatever the operator does while
// monitoring reads back to back reaches the driver, no exchange is talked over, and monitoring
// resumes; the read-all and monitoring work with slow turnarounds at the slow rates.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <string>

#include "E2eSupport.h"
#include "serial/QtSingleShotTimer.h"
#include "ops/entry/SpeedDialog.h"
#include "ops/monitoring/PollSchedule.h"
#include "sim/DriverSettings.h"
#include "sim/SimTestSupport.h"
#include "sim/VirtualDriver.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;

// Builds the virtual driver's line options: the baud rate it is paced at, the delay before it
// starts a reply, and the spacing of the chunks a reply is handed over in (0 ms: in one piece).
VirtualDriverOptions Line(unsigned baud, std::chrono::milliseconds turnaround, std::chrono::milliseconds chunks = 0ms) {
    VirtualDriverOptions options;
    options.line.baud = baud;
    options.line.turnaround = turnaround;
    options.line.chunkInterval = chunks;
    return options;
}

// The core at the driver's rate, with the monitor reading back to back when started.
struct MonitoredLine {
    VirtualDriver driver;
    testing::CoreOnPort core;
    QtSingleShotTimer waitTimer;
    // Declared after core and waitTimer because it binds to both when it is constructed, and
    // members are built in the order they are declared.
    PollSchedule schedule{core.link, core.image, waitTimer};
    long samples = 0;
    long missed = 0;

    // The driver is declared first, so it exists before the constructor body opens the core's port
    // on its device path at the driver's own rate.
    explicit MonitoredLine(const VirtualDriverOptions& options) : driver(options) {
        core.Open(driver.DevicePath(), options.line.baud);
        waitTimer.onExpired = [this] { schedule.WaitTimerExpired(); };
        schedule.onSample = [this](const MonitorSample&) { ++samples; };
        schedule.onMissed = [this](const MissedRead&) { ++missed; };
    }
    // The target is measured from the current count, so the wait is for `more` new samples: with 5
    // seen and more = 2, it waits until 7 or gives up after 20 s.
    bool SamplesGrowBy(long more) {
        const long target = samples + more;
        return testing::WaitUntil([&] { return samples >= target; }, 20s);
    }
    // Counts the bytes that met while both ends were speaking, as tallied by the driver's server.
    unsigned long Collisions() { return driver.Server().Collisions(); }
};

// An act of the operator and what the driver holds once it has arrived.
struct Act {
    const char* name;
    std::function<void(MonitoredLine&)> prepare;  // the driver's state before, as the act needs it
    std::function<void(MonitoredLine&)> act;
    std::function<bool(MonitoredLine&)> arrived;
};

// Reads the driver's own register, not the core's image, so an act counts as arrived only once the
// driver took it.
std::uint16_t Held(MonitoredLine& line, std::size_t word) { return line.driver.Model().Register(word); }

// The file the upload act sends: every setting differs from the driver's factory block.
const ParameterImage& UploadFile() {
    // Built once and shared by the upload act and HoldsUploadFile, so both compare against the
    // same words.
    static const ParameterImage file = testing::UploadFileImage();
    return file;
}

bool HoldsUploadFile(MonitoredLine& line) {
    // Only settings are compared; the entries whose words are not settings are skipped, as the
    // upload does not send them.
    for (const UploadEntry& entry : UploadTable)
        if (IsSetting(entry.word) && Held(line, entry.word) != UploadFile()[entry.word]) return false;
    return true;
}

const Act Acts[] = {
    {"Entry", {}, [](MonitoredLine& l) { l.core.entry.EnterPressed(EntryField::SpeedKp, "321"); },
     [](MonitoredLine& l) { return Held(l, SpeedKp) == 321 && l.core.image[SpeedKp] == 321; }},
    {"ListPick", {}, [](MonitoredLine& l) { l.core.entry.SelectInputMode(2); },
     [](MonitoredLine& l) { return Held(l, InputMode) == 2 && l.core.image[InputMode] == 2; }},
    {"SoftwareDisable", {}, [](MonitoredLine& l) { l.core.commands.DisableDrive(); },
     [](MonitoredLine& l) { return (Held(l, StatusWord) & SoftwareDisableBit) != 0; }},
    {"SoftwareEnable", [](MonitoredLine& l) { l.driver.Model().Handle(testing::WriteRequest(0x800C, SoftwareDisableCommand)); },
     [](MonitoredLine& l) { l.core.commands.EnableDrive(); },
     [](MonitoredLine& l) { return Held(l, StatusWord) == 0; }},
    {"ClearAlarms", [](MonitoredLine& l) { l.driver.Model().RaiseAlarm(3); },
     [](MonitoredLine& l) { l.core.commands.ClearAlarms(); }, [](MonitoredLine& l) { return Held(l, StatusWord) == 0; }},
    {"SaveEeprom", [](MonitoredLine& l) { l.driver.Model().Handle(testing::WriteRequest(0x800C, SoftwareDisableCommand)); },
     [](MonitoredLine& l) { l.core.commands.SaveToEeprom(); },
     [](MonitoredLine& l) { return l.core.line.sent.back() == testing::WriteRequest(0x8000, SaveEepromCommand); }},
    {"ReadAll", [](MonitoredLine& l) { l.driver.Model().Handle(testing::WriteRequest(0x8011, 4321)); },
     [](MonitoredLine& l) { l.core.commands.ReadDriver(false); },
     [](MonitoredLine& l) { return l.core.image[SpeedLimit] == 4321; }},
    {"Upload", {},
     [](MonitoredLine& l) {
         // Static, so the folder outlives the act, and the file stays in place while the upload
         // reads it; each run rewrites the same file.
         static QTemporaryDir folder;
         const std::filesystem::path path = folder.filePath("drive.esp").toStdString();
         testing::WriteParameterFile(path, UploadFile());
         l.core.upload.LoadAndUpload(path);
     },
     [](MonitoredLine& l) { return HoldsUploadFile(l) && l.core.upload.uploadIndex == 24; }},
    {"DialogConfirm", {},
     [](MonitoredLine& l) { SpeedDialog(InternalSetpointSpeeds, l.core.link, l.core.image, l.core.view).Confirm({"1000"}); },
     [](MonitoredLine& l) { return Held(l, InternalSpeed) == 1667; }},
};

struct ActCase {
    unsigned baud;
    // Points into Acts, which has static storage, so the pointer stays valid for every case.
    const Act* act;
};
void PrintTo(const ActCase& c, std::ostream* out) { *out << c.act->name << " at " << c.baud; }

struct ActWhileMonitoring : ::testing::TestWithParam<ActCase> {};

TEST_P(ActWhileMonitoring, ReachesTheDriverWithoutACollisionAndMonitoringResumes) {
    const ActCase& c = GetParam();
    MonitoredLine line(Line(c.baud, 1ms));
    if (c.act->prepare) c.act->prepare(line);
    line.schedule.Start();
    // Two fresh samples show that back-to-back monitoring is running before the act is made, so
    // the act has to share the line with it.
    ASSERT_TRUE(line.SamplesGrowBy(2));
    c.act->act(line);
    ASSERT_TRUE(testing::WaitUntil([&] { return c.act->arrived(line); }, 30s))
        << "collisions " << line.Collisions() << ", messages " << line.core.view.messages.size();
    // New samples after arrival show that the schedule picked up again after the act's exchanges.
    EXPECT_TRUE(line.SamplesGrowBy(2)) << "monitoring resumes";
    line.schedule.Stop();
    // Stopping, then settling, lets any exchange still in flight end before collisions, messages
    // and retries are counted.
    ASSERT_TRUE(line.core.Settle(300ms));
    EXPECT_EQ(line.Collisions(), 0u);
    // gtest builds the streamed text only when the expectation fails, so front() is read only when
    // there is a message.
    EXPECT_TRUE(line.core.view.messages.empty()) << line.core.view.messages.front();
    EXPECT_EQ(line.missed, 0);
    // A retry count of 0 means no read had to be repeated during the act.
    EXPECT_EQ(line.core.commands.retryCount, 0);
}

std::vector<ActCase> ActCases() {
    std::vector<ActCase> cases;
    // Three rates times nine acts make 27 cases.
    for (unsigned baud : {1200u, 9600u, 115200u})
        for (const Act& act : Acts) cases.push_back({baud, &act});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Line, ActWhileMonitoring, ::testing::ValuesIn(ActCases()),
                         [](const ::testing::TestParamInfo<ActCase>& info) {
                             return std::string(info.param.act->name) + "At" + std::to_string(info.param.baud);
                         });

struct SlowDriverCase {
    unsigned baud;
    std::chrono::milliseconds turnaround;
    std::chrono::milliseconds chunks;
};
void PrintTo(const SlowDriverCase& c, std::ostream* out) {
    *out << c.baud << " baud, turnaround " << c.turnaround.count() << " ms, chunks " << c.chunks.count() << " ms";
}

struct SlowDriver : ::testing::TestWithParam<SlowDriverCase> {};

// Every request is answered, however slowly: the read-all succeeds at its first read and
// monitoring misses nothing.
TEST_P(SlowDriver, ReadAllAndMonitoringMissNothing) {
    const SlowDriverCase& c = GetParam();
    MonitoredLine line(Line(c.baud, c.turnaround, c.chunks));
    // A value the image cannot already hold, so image[SpeedLimit] == 4321 proves that the
    // read-all's reply arrived.
    line.driver.Model().Handle(testing::WriteRequest(0x8011, 4321));
    line.core.commands.ReadDriver(false);
    ASSERT_TRUE(testing::WaitUntil([&] { return line.core.image[SpeedLimit] == 4321; }, 20s));
    // Zero means the first read was answered despite the turnaround, with no repetition.
    EXPECT_EQ(line.core.commands.retryCount, 0);
    line.schedule.Start();
    EXPECT_TRUE(line.SamplesGrowBy(3));
    line.schedule.Stop();
    ASSERT_TRUE(line.core.Settle(300ms));
    EXPECT_EQ(line.missed, 0);
    EXPECT_EQ(line.Collisions(), 0u);
    EXPECT_TRUE(line.core.view.messages.empty());
}

std::vector<SlowDriverCase> SlowDriverCases() {
    std::vector<SlowDriverCase> cases;
    for (unsigned baud : {1200u, 2400u, 9600u})
        for (auto turnaround : {0ms, 15ms, 45ms, 100ms}) cases.push_back({baud, turnaround, 0ms});
    // A USB adapter that hands the reply over in chunks 16 ms apart.
    cases.push_back({115200, 1ms, 16ms});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Line, SlowDriver, ::testing::ValuesIn(SlowDriverCases()),
                         [](const ::testing::TestParamInfo<SlowDriverCase>& info) {
                             const SlowDriverCase& c = info.param;
                             // Yields names such as 1200Baud45MsTurnaround, or
                             // 115200Baud1MsTurnaround16MsChunks for the chunked case.
                             return std::to_string(c.baud) + "Baud" + std::to_string(c.turnaround.count()) + "MsTurnaround" +
                                    (c.chunks.count() ? std::to_string(c.chunks.count()) + "MsChunks" : "");
                         });

}  // namespace
}  // namespace bldcfg
