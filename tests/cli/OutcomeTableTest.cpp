// What a production script sees: for each command line against the virtual driver under a
// fault, the exit code, the requests that reached the driver, what the driver holds afterwards
// and a word of the message. Arguments that are wrong fail before anything is sent.
#include <algorithm>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

#include "CliTestSupport.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::CliResult;
using testing::Contains;
using testing::Hex;
using testing::WriteRequest;

const Bytes BlockRead = Hex("01 03 80 00 00 20 6D D2");

VirtualDriverOptions Recording(std::function<void(const FrameBytes&)> onRequest) {
    VirtualDriverOptions options;
    options.line.onRequest = std::move(onRequest);
    return options;
}

// The driver records every request it takes in, and starts failing at a chosen one.
class RecordedDriver : public testing::CliOnDriver {
protected:
    RecordedDriver() : CliOnDriver(Recording([this](const FrameBytes& request) { Took(request); })) {}

    void FailFrom(FaultMode mode, std::size_t request) {
        const std::lock_guard<std::mutex> lock(mutex_);
        fault_ = mode;
        faultFrom_ = request;
    }
    std::vector<Bytes> Requests() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void Took(const FrameBytes& request) {
        const std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        if (requests_.size() == faultFrom_) driver.Model().SetFault(fault_);
    }

    std::mutex mutex_;
    std::vector<Bytes> requests_;
    FaultMode fault_ = FaultMode::None;
    std::size_t faultFrom_ = 0;
};

struct Row {
    const char* name;
    std::vector<std::string> args;
    FaultMode fault;
    std::size_t faultFrom;  // the request the driver starts failing at, from 1; 0: never
    std::function<void(RegisterModel&)> before;
    int exitCode;
    std::vector<Bytes> requests;
    std::function<bool(const RegisterModel&)> holds;
    std::string word;  // in the message on stderr
};
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class OutcomeTable : public RecordedDriver, public ::testing::WithParamInterface<Row> {};

TEST_P(OutcomeTable, ExitRequestsRegistersAndMessage) {
    const Row& row = GetParam();
    if (row.before) row.before(driver.Model());
    if (row.faultFrom > 0) FailFrom(row.fault, row.faultFrom);
    const CliResult result = Cli(row.args);
    EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
    EXPECT_EQ(Requests(), row.requests);
    if (row.holds) {
        EXPECT_TRUE(row.holds(driver.Model()));
    }
    EXPECT_TRUE(Contains(result.err, row.word)) << result.err;
}

bool Disabled(const RegisterModel& model) { return (model.Register(StatusWord) & SoftwareDisableBit) != 0; }

const Row Rows[] = {
    // Wrong arguments: exit 1 or 4 at once, whatever the driver, nothing sent.
    {"BadValue", {"set", "speed-limit=abc"}, FaultMode::Silent, 1, {}, 1, {}, {}, "speed-limit"},
    {"OutOfRange", {"set", "speed-limit=50000"}, FaultMode::Silent, 1, {}, 4, {}, {}, "out of range (0 ~ 39321)"},
    {"GivenTwice", {"set", "speed-limit=2000", "speed-limit=2100"}, FaultMode::None, 0, {}, 1, {}, {}, "given twice"},
    {"BaudNotOfTheList", {"--baud", "1", "get", "model-code"}, FaultMode::None, 0, {}, 1, {}, {}, "--baud takes one of"},
    {"UnknownName", {"get", "speed"}, FaultMode::Silent, 1, {}, 1, {}, {}, "unknown name 'speed'"},
    // Each outcome named, exit 2, after the first request and its repetition.
    {"Exception", {"get", "speed-limit", "--retries", "1"}, FaultMode::Exception, 1, {}, 2, {BlockRead, BlockRead}, {},
     "exception 04 (slave device failure)"},
    {"BadCrc", {"get", "speed-limit", "--retries", "1"}, FaultMode::BadCrc, 1, {}, 2, {BlockRead, BlockRead}, {},
     "failed its CRC check"},
    {"WrongByteCount", {"get", "speed-limit", "--retries", "0"}, FaultMode::WrongByteCount, 1, {}, 2, {BlockRead}, {},
     "another number of registers"},
    {"CutShort", {"get", "speed-limit", "--retries", "0"}, FaultMode::ShortReply, 1, {}, 2, {BlockRead}, {},
     "stopped short"},
    {"Silent", {"get", "speed-limit", "--retries", "0"}, FaultMode::Silent, 1, {}, 2, {BlockRead}, {}, "no reply from"},
    // Writes: confirmed by their echo; --verify catches a driver that keeps something else.
    {"Set", {"set", "speed-limit=2000"}, FaultMode::None, 0, {}, 0, {BlockRead, WriteRequest(0x8011, 3333)},
     [](const RegisterModel& m) { return m.Register(SpeedLimit) == 3333; }, ""},
    {"SetVerifiedClamped", {"set", "speed-limit=3000", "--verify"}, FaultMode::Clamp, 1, {}, 3,
     {BlockRead, WriteRequest(0x8011, 5000), BlockRead}, [](const RegisterModel& m) { return m.Register(SpeedLimit) == 1000; },
     "verify failed: 1 setting"},
    // A command whose echo came took effect, though the read after it got no reply.
    {"CommandTookEffect", {"disable", "--retries", "0"}, FaultMode::Silent, 2, {}, 2,
     {WriteRequest(0x800C, 0x0040), BlockRead}, Disabled, "the command took effect"},
    // Clearing the alarms enables the drive, unless it is disabled again at once.
    {"ClearAlarmsKeepDisabled", {"clear-alarms", "--keep-disabled"}, FaultMode::None, 0,
     [](RegisterModel& m) {
         m.Handle(WriteRequest(0x800C, SoftwareDisableCommand));
         m.RaiseAlarm(3);
     },
     0, {WriteRequest(0x800C, 0), BlockRead, WriteRequest(0x800C, 0x0040), BlockRead},
     [](const RegisterModel& m) { return m.Register(StatusWord) == SoftwareDisableBit; }, ""},
    {"ClearAlarmsEnables", {"clear-alarms"}, FaultMode::None, 0, [](RegisterModel& m) { m.RaiseAlarm(3); }, 0,
     {WriteRequest(0x800C, 0), BlockRead}, [](const RegisterModel& m) { return m.Register(StatusWord) == 0; },
     "also enables the drive"},
    // A save refused on a running drive is known before anything is written.
    {"SaveWhileRunning", {"save-eeprom"}, FaultMode::None, 0, {}, 4, {BlockRead}, {}, "the drive is running"},
};

INSTANTIATE_TEST_SUITE_P(Commands, OutcomeTable, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The upload that is to save checks the drive first: on a running drive it writes nothing.
TEST_F(RecordedDriver, UploadThatWouldSaveOnARunningDriveWritesNothing) {
    const std::string file = File("f.esp", driver.Model().Registers());
    const CliResult result = Cli({"upload", file, "--save-eeprom"});
    EXPECT_EQ(result.exitCode, 4) << result.err;
    EXPECT_EQ(Requests(), std::vector<Bytes>{BlockRead});
}

// Output that never reached stdout is no success.
TEST_F(RecordedDriver, OutputToAFullDeviceIsExit5) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"read"}, std::vector<std::string>{"monitor", "--interval", "0", "--duration", "1"}}) {
        const CliResult result = Cli(args, "/dev/full");
        EXPECT_EQ(result.exitCode, 5) << args.front() << ": " << result.err;
        EXPECT_TRUE(Contains(result.err, "No space left on device")) << result.err;
    }
}

}  // namespace
}  // namespace bldcfg
