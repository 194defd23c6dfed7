// The driver's faults against each kind of transaction: the read of the block with its
// repetitions, a single write, a command with its refresh read, and the upload after a load.
// The driver starts failing just before a chosen request leaves, for a bounded number of replies.
// Each case waits for its outcome, then lets the core come to rest, so that a repetition, a
// message or a commit that must not come has had its chance to show. Every case runs on the
// instant line and on the paced half-duplex line at 9600 and 1200 baud.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "E2eSupport.h"
#include "LineKind.h"
#include "sim/DriverSettings.h"
#include "sim/VirtualDriver.h"

namespace bldcfg {
namespace {

const std::string Timeout = "通信超时";
const std::string SingleEchoCrcError = "返回帧格式错误!";
const std::string UploadInterrupted = "上传中断: 已写入 5/24\n停在: 对应的最高转速";

// What the operator is left with.
struct Seen {
    std::vector<std::string> messages;
    std::optional<int> gauge;  // the last value shown; none when nothing set the gauge
    std::size_t frames;        // requests sent
};

bool operator==(const Seen& a, const Seen& b) {
    return a.messages == b.messages && a.gauge == b.gauge && a.frames == b.frames;
}

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "{messages:";
    for (const std::string& message : seen.messages) *out << " \"" << message << "\"";
    *out << ", gauge: " << (seen.gauge ? std::to_string(*seen.gauge) : "untouched") << ", frames: " << seen.frames << "}";
}

// A fault from request `atFrame` on (counting from 1), for `count` replies (0: all).
struct Fault {
    FaultMode mode;
    unsigned count;
    std::size_t atFrame;
};

// A table's case on a line.
template <typename Case>
struct FaultFixture : ::testing::TestWithParam<std::tuple<Case, testing::LineKind>> {
    const testing::LineKind& lineKind = std::get<1>(this->GetParam());
    VirtualDriver driver{lineKind.Options()};
    testing::CoreOnPort core;

    FaultFixture() { core.Open(driver.PortName(), lineKind.PortBaud()); }
    void TearDown() override { lineKind.ExpectNoCollision(driver); }

    void Inject(const Fault& fault) {
        core.line.beforeSend = [this, fault](std::size_t number, const testing::Bytes&) {
            if (number == fault.atFrame) driver.Model().SetFault(fault.mode, fault.count);
        };
    }

    Seen Observed() const {
        const testing::FakeView& view = core.view;
        return {view.messages, view.gauge.empty() ? std::nullopt : std::optional<int>(view.gauge.back()), core.line.sent.size()};
    }

    // Waits until `reached` holds, then until the core is at rest. 20 s on every line: four times
    // the slowest case, the upload with its read-back at 1200 baud.
    void Finish(const std::function<bool()>& reached) {
        ASSERT_TRUE(testing::WaitUntil(reached, std::chrono::seconds(20)))
            << "stuck at " << ::testing::PrintToString(Observed());
        ASSERT_TRUE(core.Settle());
    }
};

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Case, testing::LineKind>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// Each case of a table on every line.
template <typename... Cases>
auto OnEveryLine(const Cases&... cases) {
    return ::testing::Combine(::testing::Values(cases...), ::testing::ValuesIn(testing::LineKinds));
}

// The read of the block, "将数据读入计算机".

struct ReadAllCase {
    const char* name;
    Fault fault;
    Seen seen;
    bool filled;  // the image holds the driver's block
    int retryCount;
    int retriesBefore = 0;  // repetitions already counted when the read-all starts
};
void PrintTo(const ReadAllCase& c, std::ostream* out) { *out << c.name; }

struct ReadAllUnderFault : FaultFixture<ReadAllCase> {};

TEST_P(ReadAllUnderFault, EndsAsTheProtocolSays) {
    const ReadAllCase& c = std::get<0>(GetParam());
    Inject(c.fault);
    core.commands.retryCount = c.retriesBefore;
    core.ReadAll();
    const auto filled = [&] { return core.image == driver.Model().Registers(); };
    Finish([&] { return Observed() == c.seen && filled() == c.filled; });

    EXPECT_EQ(Observed(), c.seen);
    if (c.filled) {
        EXPECT_EQ(core.image, driver.Model().Registers());
        EXPECT_EQ(core.view.displays, 1);
    } else {
        EXPECT_EQ(core.image, ParameterImage{});
        EXPECT_EQ(core.view.displays, 0);
    }
    EXPECT_EQ(core.commands.retryCount, c.retryCount);
    for (const testing::Bytes& request : core.line.sent) EXPECT_EQ(request, testing::Hex("01 03 80 00 00 20 6D D2"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReadAllUnderFault,
    OnEveryLine(
        // Two reads lost, the third answered: the repetitions count on.
        ReadAllCase{"SilentTwice", {FaultMode::Silent, 2, 1}, {{}, 100, 3}, true, 2},
        // The last repetitions, then one message; the count starts again. From a count of 48 the
        // last three of the fifty-one reads are left, which DriveCommandsTest counts whole with a
        // fake timer.
        ReadAllCase{"SilentForGood", {FaultMode::Silent, 0, 1}, {{Timeout}, 0, 3}, false, 0, 48},
        // A damaged reply counts as none: the read is repeated as after silence.
        ReadAllCase{"DamagedCrc", {FaultMode::BadCrc, 1, 1}, {{}, 100, 2}, true, 1},
        ReadAllCase{"WrongByteCount", {FaultMode::WrongByteCount, 1, 1}, {{}, 100, 2}, true, 1},
        // A line that damages every reply ends in the message, as one that stays silent does.
        ReadAllCase{"DamagedForGood", {FaultMode::BadCrc, 0, 1}, {{Timeout}, 0, 3}, false, 0, 48},
        // The half reply ends after its silence and leaves nothing behind in the assembler: the
        // repetition is answered.
        ReadAllCase{"CutShort", {FaultMode::ShortReply, 1, 1}, {{}, 100, 2}, true, 1},
        // The exception ends the read as no good reply would; the repetition is answered.
        ReadAllCase{"Exception", {FaultMode::Exception, 1, 1}, {{}, 100, 2}, true, 1}),
    CaseName<ReadAllCase>);

// A single write from an entry field: Enter in the speed-proportional field writes SpeedKp.

struct WriteCase {
    const char* name;
    Fault fault;
    Seen seen;
    bool committed;   // the image took the value
    bool carriedOut;  // the driver took it
};
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

struct SingleWriteUnderFault : FaultFixture<WriteCase> {};

TEST_P(SingleWriteUnderFault, CommitsOnlyAValidEcho) {
    const WriteCase& c = std::get<0>(GetParam());
    Inject(c.fault);
    const std::uint16_t factory = driver.Model().Register(SpeedKp);
    core.entry.EnterPressed(EntryField::SpeedKp, "321");
    const auto committed = [&] { return core.image[SpeedKp] == 321; };
    const auto carriedOut = [&] { return driver.Model().Register(SpeedKp) == 321; };
    Finish([&] { return Observed() == c.seen && committed() == c.committed && carriedOut() == c.carriedOut; });

    EXPECT_EQ(Observed(), c.seen);
    EXPECT_EQ(core.image[SpeedKp], c.committed ? 321 : 0);
    EXPECT_EQ(driver.Model().Register(SpeedKp), c.carriedOut ? 321 : factory);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SingleWriteUnderFault,
    OnEveryLine(
        // No byte back: the write ends at its time-out without a word.
        WriteCase{"Silent", {FaultMode::Silent, 1, 1}, {{}, std::nullopt, 1}, false, true},
        WriteCase{"DamagedCrc", {FaultMode::BadCrc, 1, 1}, {{SingleEchoCrcError}, std::nullopt, 1}, false, true},
        WriteCase{"CutShort", {FaultMode::ShortReply, 1, 1}, {{Timeout}, 0, 1}, false, true},
        WriteCase{"Exception", {FaultMode::Exception, 1, 1}, {{Timeout}, 0, 1}, false, false},
        // A fault of read replies leaves the echo alone.
        WriteCase{"WrongByteCount", {FaultMode::WrongByteCount, 1, 1}, {{}, 100, 1}, true, true}),
    CaseName<WriteCase>);

// A command and its refresh read: "软件禁能" (software disable).

struct CommandCase {
    const char* name;
    Fault fault;
    Seen seen;
    bool carriedOut;  // the driver is disabled
};
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

struct CommandUnderFault : FaultFixture<CommandCase> {};

TEST_P(CommandUnderFault, TheImageLearnsNothingWithoutAValidRefresh) {
    const CommandCase& c = std::get<0>(GetParam());
    Inject(c.fault);
    core.commands.DisableDrive();
    const auto carriedOut = [&] { return (driver.Model().Register(StatusWord) & SoftwareDisableBit) != 0; };
    Finish([&] { return Observed() == c.seen && carriedOut() == c.carriedOut; });

    EXPECT_EQ(Observed(), c.seen);
    EXPECT_EQ(carriedOut(), c.carriedOut);
    EXPECT_EQ(core.image, ParameterImage{}) << "the command itself never writes the image";
    EXPECT_EQ(core.view.displays, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CommandUnderFault,
    OnEveryLine(
        // The echo fails: no refresh read goes out.
        CommandCase{"EchoSilent", {FaultMode::Silent, 1, 1}, {{}, std::nullopt, 1}, true},
        CommandCase{"EchoDamagedCrc", {FaultMode::BadCrc, 1, 1}, {{SingleEchoCrcError}, std::nullopt, 1}, true},
        CommandCase{"EchoCutShort", {FaultMode::ShortReply, 1, 1}, {{Timeout}, 0, 1}, true},
        CommandCase{"EchoException", {FaultMode::Exception, 1, 1}, {{Timeout}, 0, 1}, false},
        // The echo passes and the refresh read fails; the refresh is not repeated. Only silence
        // passes without a message.
        CommandCase{"RefreshSilent", {FaultMode::Silent, 1, 2}, {{}, 100, 2}, true},
        CommandCase{"RefreshCutShort", {FaultMode::ShortReply, 1, 2}, {{Timeout}, 0, 2}, true},
        CommandCase{"RefreshDamagedCrc", {FaultMode::BadCrc, 1, 2}, {{Timeout}, 0, 2}, true},
        CommandCase{"RefreshWrongByteCount", {FaultMode::WrongByteCount, 1, 2}, {{Timeout}, 0, 2}, true}),
    CaseName<CommandCase>);

// The upload after a load, failing at its sixth write (entry 5, register 0x800D).

struct UploadCase {
    const char* name;
    FaultMode mode;
    Seen seen;
    std::size_t driverHolds;  // the leading entries the driver took
};
void PrintTo(const UploadCase& c, std::ostream* out) { *out << c.name; }

struct UploadUnderFault : FaultFixture<UploadCase> {
    QTemporaryDir folder;
    const ParameterImage file = testing::UploadFileImage();
    const ParameterImage factory = driver.Model().Registers();

    // The settings of the first `n` entries come from the file, the others are as they were.
    bool DriverHoldsFirst(std::size_t n) {
        const ParameterImage now = driver.Model().Registers();
        for (std::size_t k = 0; k < UploadTable.size(); ++k) {
            const Register word = UploadTable[k].word;
            if (IsSetting(word) && now[word] != (k < n ? file : factory)[word]) return false;
        }
        return true;
    }
};

// The upload stops at its step and says how far it got; the fields then hold what the driver
// holds, never the file's values it did not take.
TEST_P(UploadUnderFault, StopsAndShowsWhatTheDriverHolds) {
    const UploadCase& c = std::get<0>(GetParam());
    const std::filesystem::path path = folder.filePath("drive.esp").toStdString();
    testing::WriteParameterFile(path, file);
    Inject({c.mode, 1, 6});
    core.upload.LoadAndUpload(path);
    Finish([&] { return Observed() == c.seen && DriverHoldsFirst(c.driverHolds); });

    EXPECT_EQ(Observed(), c.seen);
    EXPECT_TRUE(DriverHoldsFirst(c.driverHolds));
    const bool everyWriteSent = c.seen.frames > UploadTable.size();  // else up to the failing sixth
    EXPECT_EQ(core.upload.uploadIndex, everyWriteSent ? static_cast<int>(UploadTable.size()) : 6);
    const ParameterImage held = driver.Model().Registers();
    for (const UploadEntry& entry : UploadTable)
        if (IsSetting(entry.word)) {
            EXPECT_EQ(core.image[entry.word], held[entry.word]) << "register " << entry.address;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UploadUnderFault,
    OnEveryLine(
        // Without a good echo the upload stops at its step and reads the block back; the write
        // may have arrived all the same.
        UploadCase{"Silent", FaultMode::Silent, {{UploadInterrupted}, 0, 7}, 6},
        UploadCase{"DamagedCrc", FaultMode::BadCrc, {{UploadInterrupted}, 0, 7}, 6},
        UploadCase{"CutShort", FaultMode::ShortReply, {{UploadInterrupted}, 0, 7}, 6},
        UploadCase{"Exception", FaultMode::Exception, {{UploadInterrupted}, 0, 7}, 5},
        // Every echo is whole; the read-back's reply, a register short, is no reply: the fields
        // show the echoed writes.
        UploadCase{"WrongByteCount", FaultMode::WrongByteCount, {{Timeout}, 0, 25}, 24}),
    CaseName<UploadCase>);

}  // namespace
}  // namespace bldcfg
