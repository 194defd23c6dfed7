// Each operation of the core run by the window's runner (started from the event loop, its end
// awaited there) and by the command line's (CliDriver::Run, which waits for the end itself),
// against the virtual driver under each fault: the same requests reach the driver, and the
// operation ends the same way.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "cli/CliDriver.h"
#include "serial/QtLineTimer.h"
#include "serial/QtReplyTimer.h"
#include "serial/QtSingleShotTimer.h"
#include "ops/DriverCore.h"
#include "sim/VirtualDriver.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;
using Operation = std::function<void(DriverCore& core, Repetitions repetitions, OperationEnd end)>;

constexpr unsigned Baud = 115200;
constexpr int Retries = 2;

// The file the upload sends: every setting differs from the driver's factory block, and the
// speed limit is above what a clamping driver keeps.
const ParameterImage& UploadFile() {
    static const ParameterImage file = testing::UploadFileImage();
    return file;
}

struct NamedOperation {
    const char* name;
    Operation start;
};

const NamedOperation Operations[] = {
    {"ReadBlock", [](DriverCore& core, Repetitions r, OperationEnd end) { core.commands.ReadBlock(r, std::move(end)); }},
    {"Command", [](DriverCore& core, Repetitions r, OperationEnd end) {
         core.commands.Command(SoftwareDisableCommand, r, std::move(end));
     }},
    {"SaveToEeprom", [](DriverCore& core, Repetitions r, OperationEnd end) {
         core.commands.SaveToEeprom(false, r, std::move(end));
     }},
    {"WriteWord", [](DriverCore& core, Repetitions r, OperationEnd end) {
         core.entry.WriteWord(SpeedLimit, 4500, r, std::move(end));
     }},
    {"Upload", [](DriverCore& core, Repetitions r, OperationEnd end) {
         core.upload.Upload(UploadFile(), UploadOptions{}, r, std::move(end));
     }},
};

// What a run shows: the requests the driver took in, and how the operation ended.
struct RunSeen {
    std::vector<testing::Bytes> requests;
    OperationResult result;
};

// The virtual driver, disabled so that a save may go ahead, failing from the first request on.
struct FailingDriver {
    std::mutex mutex;
    std::vector<testing::Bytes> requests;
    VirtualDriver driver;

    explicit FailingDriver(FaultMode fault) : driver(Options()) {
        driver.Model().Handle(WriteRequestBytes(0x800C, SoftwareDisableCommand));
        driver.Model().SetFault(fault);
    }
    VirtualDriverOptions Options() {
        VirtualDriverOptions options;
        options.line.onRequest = [this](const FrameBytes& request) {
            const std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(request);
        };
        return options;
    }
    static FrameBytes WriteRequestBytes(std::uint16_t address, std::uint16_t value) {
        const Frame frame = RequestFrame(1, WriteRequest(address, value));
        return FrameBytes(frame.bytes.begin(), frame.bytes.begin() + frame.length);
    }
    std::vector<testing::Bytes> Requests() {
        const std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
};

// The window's way: the core on its seams, the operation started and its end awaited on the
// event loop.
RunSeen RunAsTheWindow(const Operation& operation, FaultMode fault) {
    FailingDriver line(fault);
    SerialPort port;
    QtLineTimer lineTimer;
    QtReplyTimer searchTimer;
    QtSingleShotTimer waitTimer;
    QtSingleShotTimer flushTimer;
    testing::FakeView view;
    DriverCore core({port, lineTimer, searchTimer, waitTimer, flushTimer, view}, 1);
    port.onReceived = [&](const std::uint8_t* bytes, std::uint16_t length) { core.ReceiveBytes(bytes, length); };
    lineTimer.onExpired = [&] { core.LineTimerExpired(); };
    port.portName = QString::fromStdString(line.driver.DevicePath());
    port.baudRate = static_cast<int>(Baud);
    port.Open();
    core.UseDriver(1, Baud);
    std::optional<OperationResult> result;
    operation(core, {Retries, nullptr}, [&](const OperationResult& end) { result = end; });
    EXPECT_TRUE(testing::WaitUntil([&] { return result.has_value(); }, 20s));
    return {line.Requests(), result.value_or(OperationResult{})};
}

// The command line's way: its runner waits for the end.
RunSeen RunAsTheCommandLine(const Operation& operation, FaultMode fault) {
    FailingDriver line(fault);
    LinkSettings settings;
    settings.port = QString::fromStdString(line.driver.DevicePath());
    settings.baud = static_cast<int>(Baud);
    settings.retries = Retries;
    CliDriver driver(settings);
    driver.Open();
    const OperationResult result =
        driver.Run([&](OperationEnd end) { operation(driver.Core(), driver.Retries(), std::move(end)); });
    return {line.Requests(), result};
}

struct RunnerCase {
    const NamedOperation* operation;
    FaultMode fault;
    const char* faultName;
};
void PrintTo(const RunnerCase& c, std::ostream* out) { *out << c.operation->name << " " << c.faultName; }

struct TwoRunners : ::testing::TestWithParam<RunnerCase> {};

TEST_P(TwoRunners, SendTheSameRequestsAndEndAlike) {
    const RunnerCase& c = GetParam();
    const RunSeen window = RunAsTheWindow(c.operation->start, c.fault);
    const RunSeen commandLine = RunAsTheCommandLine(c.operation->start, c.fault);
    EXPECT_FALSE(window.requests.empty());
    EXPECT_EQ(window.requests, commandLine.requests);
    EXPECT_EQ(window.result.end, commandLine.result.end);
    EXPECT_EQ(window.result.failure.kind, commandLine.result.failure.kind);
    EXPECT_EQ(window.result.failure.exceptionCode, commandLine.result.failure.exceptionCode);
    EXPECT_EQ(window.result.attempts, commandLine.result.attempts);
    EXPECT_EQ(window.result.mismatches.size(), commandLine.result.mismatches.size());
    EXPECT_EQ(window.result.saved, commandLine.result.saved);
    EXPECT_EQ(window.result.commandTookEffect, commandLine.result.commandTookEffect);
    // Where the driver answered well, the operation ended well; where it failed every reply,
    // after the first request and its repetitions.
    if (c.fault == FaultMode::None) {
        EXPECT_EQ(window.result.end, OperationResult::End::Done);
    }
    if (c.fault == FaultMode::Silent || c.fault == FaultMode::BadCrc || c.fault == FaultMode::Exception) {
        EXPECT_EQ(window.result.end, OperationResult::End::NoGoodReply);
        EXPECT_EQ(window.result.attempts, Retries + 1);
    }
}

std::vector<RunnerCase> RunnerCases() {
    const std::pair<FaultMode, const char*> faults[] = {{FaultMode::None, "None"},
                                                        {FaultMode::Silent, "Silent"},
                                                        {FaultMode::BadCrc, "BadCrc"},
                                                        {FaultMode::Exception, "Exception"},
                                                        {FaultMode::Clamp, "Clamp"}};
    std::vector<RunnerCase> cases;
    for (const NamedOperation& operation : Operations)
        for (const auto& [fault, name] : faults) cases.push_back({&operation, fault, name});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, TwoRunners, ::testing::ValuesIn(RunnerCases()),
                         [](const ::testing::TestParamInfo<RunnerCase>& info) {
                             return std::string(info.param.operation->name) + info.param.faultName;
                         });

}  // namespace
}  // namespace bldcfg
