// The core over SerialPort and the Qt reply timer against the virtual driver on its pseudo-terminal:
// every road of a transaction, from the operator's action to the driver's registers and back, on
// the instant line and on the paced half-duplex line at 9600 and 1200 baud.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "LineKind.h"
#include "ops/entry/SpeedDialog.h"
#include "sim/DriverSettings.h"
#include "sim/FaultInjector.h"
#include "sim/VirtualDriver.h"

namespace bldcfg {
namespace {

using testing::WaitUntil;

struct DriverSession : ::testing::TestWithParam<testing::LineKind> {
    const testing::LineKind& lineKind = GetParam();
    QTemporaryDir folder;
    std::unique_ptr<VirtualDriver> driver;
    testing::CoreOnPort core;

    void SetUp() override { Connect({}); }
    void TearDown() override { lineKind.ExpectNoCollision(*driver); }

    void Connect(const VirtualDriverOptions& options) {
        core.serialPort.Close();
        if (driver) lineKind.ExpectNoCollision(*driver);
        driver.reset();
        driver = std::make_unique<VirtualDriver>(lineKind.Options(options));
        core.Open(driver->PortName(), lineKind.PortBaud());
    }
    RegisterModel& Model() { return driver->Model(); }
    std::string StateFile() const { return folder.filePath("eeprom.txt").toStdString(); }
};

TEST_P(DriverSession, ReadAllFillsTheImageWithTheDriversBlock) {
    core.ReadAll();
    ASSERT_TRUE(WaitUntil([&] { return core.view.Gauge() == 100; }, lineKind.deadline));
    ASSERT_TRUE(core.Settle());

    // The driver's live values move only when it handles a request, so its block is still the
    // one it sent.
    EXPECT_EQ(core.image, Model().Registers());
    EXPECT_EQ(core.image[ModelCode], 0x0100);
    EXPECT_EQ(core.view.gauge, (std::vector<int>{50, 100}));
    EXPECT_EQ(core.view.displays, 1);
    EXPECT_TRUE(core.view.messages.empty());
    EXPECT_EQ(core.line.sent, std::vector<testing::Bytes>{testing::Hex("01 03 80 00 00 20 6D D2")});
    EXPECT_EQ(core.commands.retryCount, 0);
}

TEST_P(DriverSession, EnteredValueReachesTheImageWithTheDriversEcho) {
    core.entry.EnterPressed(EntryField::SpeedKp, "321");
    EXPECT_EQ(core.image[SpeedKp], 0) << "nothing is stored before the echo";
    ASSERT_TRUE(WaitUntil([&] { return core.image[SpeedKp] == 321; }, lineKind.deadline));
    ASSERT_TRUE(core.Settle());

    EXPECT_EQ(Model().Register(SpeedKp), 321);
    EXPECT_EQ(core.view.gauge, std::vector<int>{100});
    EXPECT_TRUE(core.view.messages.empty());

    // A selection list takes the same road.
    core.entry.SelectInputMode(4);
    ASSERT_TRUE(WaitUntil([&] { return core.image[InputMode] == 4; }, lineKind.deadline));
    EXPECT_EQ(Model().Register(InputMode), 4);
}

TEST_P(DriverSession, CommandsShowTheDriversNewStateThroughTheRefreshRead) {
    core.commands.DisableDrive();  // software disable
    ASSERT_TRUE(WaitUntil([&] { return (core.image[StatusWord] & SoftwareDisableBit) != 0; }, lineKind.deadline));
    ASSERT_TRUE(core.Settle());
    ASSERT_EQ(core.line.sent.size(), 2u);
    EXPECT_EQ(core.line.sent[0], testing::Hex("01 06 80 0C 00 40 61 F9"));
    EXPECT_EQ(core.line.sent[1], testing::Hex("01 03 80 00 00 20 6D D2"));
    EXPECT_EQ(core.image, Model().Registers()) << "the refresh brings every value, not only the status";
    EXPECT_EQ(core.view.displays, 1);

    // An alarm raised meanwhile goes with the enable, and the refresh shows it gone.
    Model().RaiseAlarm(2);
    core.commands.EnableDrive();  // software enable
    ASSERT_TRUE(WaitUntil([&] { return core.view.displays == 2; }, lineKind.deadline));
    EXPECT_EQ(core.image[StatusWord], 0);
    EXPECT_EQ(Model().Register(StatusWord), 0);
    EXPECT_TRUE(core.view.messages.empty());
    EXPECT_EQ(core.view.Gauge(), 100);
}

TEST_P(DriverSession, EepromSaveWaitsForTheDriveToStop) {
    VirtualDriverOptions options;
    options.driver.stateFile = StateFile();
    Connect(options);

    // Running: the save is refused after the read, and nothing is written.
    core.commands.SaveToEeprom();
    ASSERT_TRUE(WaitUntil([&] { return !core.view.messages.empty(); }, lineKind.deadline));
    ASSERT_TRUE(core.Settle());
    EXPECT_EQ(core.view.messages, std::vector<std::string>{"请按\"软件禁能\"停机后再保存EEPROM"});
    EXPECT_EQ(core.line.sent.size(), 1u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(StateFile())));

    // Stopped by the software disable: the save command follows the read, and a restarted driver
    // comes up with the setting entered before.
    core.entry.EnterPressed(EntryField::SpeedKi, "77");
    ASSERT_TRUE(WaitUntil([&] { return core.image[SpeedKi] == 77; }, lineKind.deadline));
    core.commands.DisableDrive();
    ASSERT_TRUE(WaitUntil([&] { return core.view.displays == 2; }, lineKind.deadline));
    core.commands.SaveToEeprom();
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(QString::fromStdString(StateFile())); }, lineKind.deadline));
    ASSERT_TRUE(core.Settle());
    EXPECT_EQ(core.line.sent.back(), testing::Hex("01 06 80 00 00 01 61 CA"));
    EXPECT_EQ(core.view.messages.size(), 1u) << "no message confirms the save";
    EXPECT_EQ(core.image[ModelCode], 0x0100) << "the command does not change the image";

    Connect(options);
    EXPECT_EQ(Model().Register(SpeedKi), 77);
}

TEST_P(DriverSession, UploadFromAParameterFileLeavesTheDriverWithItsSettings) {
    const ParameterImage file = testing::UploadFileImage();
    const std::filesystem::path path = folder.filePath("drive.esp").toStdString();
    testing::WriteParameterFile(path, file);
    const ParameterImage before = Model().Registers();

    core.upload.LoadAndUpload(path);
    ASSERT_TRUE(WaitUntil([&] { return core.view.displays == 1; }, lineKind.deadline)) << "the block read back";
    ASSERT_TRUE(core.Settle());

    EXPECT_EQ(core.upload.uploadIndex, 24);
    ASSERT_EQ(core.line.sent.size(), UploadTable.size() + 1);
    EXPECT_EQ(core.line.sent.back()[1], 0x03);
    EXPECT_EQ(core.view.Gauge(), 100);
    EXPECT_TRUE(core.view.messages.empty()) << "every setting read back as written";
    const ParameterImage after = Model().Registers();
    EXPECT_EQ(core.image[ModelCode], after[ModelCode]) << "the image holds what the driver holds";
    for (std::size_t k = 0; k < UploadTable.size(); ++k) {
        const UploadEntry& entry = UploadTable[k];
        const testing::Bytes& request = core.line.sent[k];
        EXPECT_EQ(request[1], 0x06);
        EXPECT_EQ(request[2] << 8 | request[3], entry.address);
        EXPECT_EQ(request[4] << 8 | request[5], file[entry.word]);
        // The driver measures its live values itself and keeps them; it takes every setting.
        if (IsSetting(entry.word)) {
            EXPECT_EQ(after[entry.word], file[entry.word]) << "entry " << k;
            EXPECT_EQ(core.image[entry.word], file[entry.word]) << "entry " << k;
        }
    }
    EXPECT_EQ(after[ModelCode], before[ModelCode]);
    EXPECT_EQ(after[StatusWord], before[StatusWord]) << "the upload sends no command";
}

// A driver that keeps less than it was told while echoing every write: the read-back after the
// upload names each setting that did not stick, with both values in its unit, and the image
// then holds what the driver holds.
TEST_P(DriverSession, UploadVerificationReportsWhatAClampingDriverKept) {
    ParameterImage file = Model().Registers();
    file[AnalogPwmMaxSpeed] = 1000;
    file[InternalSpeed] = 1000;
    for (std::size_t n = 0; n < SegmentCount; ++n) file[SegmentSpeed + n] = static_cast<std::uint16_t>(100 * (n + 1));
    file[SpeedLimit] = 5000;      // 3000 RPM
    file[ThresholdSpeed] = 2000;  // 1200 RPM
    const std::filesystem::path path = folder.filePath("drive.esp").toStdString();
    testing::WriteParameterFile(path, file);
    Model().SetFault(FaultMode::Clamp);

    core.upload.LoadAndUpload(path);
    ASSERT_TRUE(WaitUntil([&] { return !core.view.messages.empty(); }, lineKind.deadline));
    ASSERT_TRUE(core.Settle());
    EXPECT_EQ(core.view.messages, std::vector<std::string>{"上传校验失败:\n"
                                                           "速度限制: 写入 3000 RPM, 读回 600 RPM\n"
                                                           "门限速度: 写入 1200 RPM, 读回 600 RPM"});
    EXPECT_EQ(core.image[SpeedLimit], ClampLimit);
    EXPECT_EQ(core.image[ThresholdSpeed], ClampLimit);
    EXPECT_EQ(core.image[SpeedKp], file[SpeedKp]);
    EXPECT_EQ(core.view.displays, 1);
    EXPECT_EQ(core.view.Gauge(), 100);
}

TEST_P(DriverSession, MultiSpeedConfirmWritesTheEightSegmentsInOneRequest) {
    SpeedDialog dialog(DecodedSegmentSpeeds, core.link, core.image, core.view);
    const std::vector<std::string> rpm = {"120", "240", "360", "480", "600", "720", "840", "960"};
    dialog.Confirm(rpm);
    ASSERT_TRUE(WaitUntil([&] { return core.view.Gauge() == 100; }, lineKind.deadline));
    ASSERT_TRUE(core.Settle());

    ASSERT_EQ(core.line.sent.size(), 1u);
    const testing::Bytes& request = core.line.sent[0];
    EXPECT_EQ(request[1], 0x10);
    EXPECT_EQ(request[2] << 8 | request[3], 0x8014);
    EXPECT_EQ(request[4] << 8 | request[5], 8);
    const std::uint16_t raw[] = {200, 400, 600, 800, 1000, 1200, 1400, 1600};  // RPM x 100 / 60
    for (std::size_t n = 0; n < SegmentCount; ++n) EXPECT_EQ(Model().Register(SegmentSpeed + n), raw[n]) << "segment " << n;
    EXPECT_TRUE(core.view.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Line, DriverSession, ::testing::ValuesIn(testing::LineKinds), testing::LineName);

}  // namespace
}  // namespace bldcfg
