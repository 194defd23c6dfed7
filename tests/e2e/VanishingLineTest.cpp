// The line goes away in the middle of an upload, as when the adapter is pulled out: the program
// goes on, claims nothing it has not done, and works again once the port is opened anew.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "E2eSupport.h"
#include "sim/DriverSettings.h"
#include "sim/VirtualDriver.h"

namespace bldcfg {
namespace {

using testing::WaitUntil;

TEST(VanishingLine, UploadStopsQuietlyAndTheReopenedPortWorks) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    VirtualDriverOptions options;
    options.line.linkPath = folder.filePath("ttyDriver").toStdString();
    auto driver = std::make_unique<VirtualDriver>(options);
    const ParameterImage factory = driver->Model().Registers();

    testing::CoreOnPort core;
    core.Open(options.line.linkPath);
    const ParameterImage file = testing::UploadFileImage();
    const std::filesystem::path path = folder.filePath("drive.esp").toStdString();
    testing::WriteParameterFile(path, file);

    // The device disappears just before the tenth write leaves.
    constexpr std::size_t Vanishes = 10;
    core.line.beforeSend = [&](std::size_t number, const testing::Bytes&) {
        if (number == Vanishes) driver->Server().Close();
    };
    core.upload.LoadAndUpload(path);
    ASSERT_TRUE(WaitUntil([&] { return core.line.sent.size() == Vanishes; }));
    ASSERT_TRUE(core.Settle());

    EXPECT_EQ(core.upload.uploadIndex, static_cast<int>(Vanishes));
    EXPECT_EQ(core.view.Gauge(), 41) << "the step of the last write sent, not a success";
    EXPECT_TRUE(core.view.messages.empty()) << "no byte came back, so no timer ran";
    EXPECT_EQ(core.image, file);
    const ParameterImage held = driver->Model().Registers();
    for (std::size_t k = 0; k < UploadTable.size(); ++k) {
        const Register word = UploadTable[k].word;
        if (IsSetting(word)) {
            EXPECT_EQ(held[word], (k < Vanishes - 1 ? file : factory)[word]) << "entry " << k;
        }
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(options.line.linkPath)));
    // A port left open on the vanished device would retry the unsent write at every turn of the
    // event loop; given up, it sends nothing, as a closed port.
    EXPECT_FALSE(core.serialPort.IsOpen());
    const std::uint8_t frame[] = {0x01, 0x03, 0x80, 0x00, 0x00, 0x20, 0x6D, 0xD2};
    EXPECT_FALSE(core.serialPort.WriteFrame(frame, sizeof frame));

    // The operator closes the port, the driver comes back under the same name, the port opens.
    core.line.beforeSend = nullptr;
    core.serialPort.Close();
    driver = std::make_unique<VirtualDriver>(options);
    core.Open(options.line.linkPath);
    core.ReadAll();
    ASSERT_TRUE(WaitUntil([&] { return core.view.displays == 1; }));
    EXPECT_EQ(core.image, driver->Model().Registers());
    EXPECT_EQ(core.view.Gauge(), 100);

    // Loading again starts the upload from the first entry and completes it.
    const std::size_t before = core.line.sent.size();
    core.upload.LoadAndUpload(path);
    ASSERT_TRUE(WaitUntil([&] { return core.line.sent.size() == before + UploadTable.size(); }));
    ASSERT_TRUE(WaitUntil([&] { return driver->Model().Register(ThresholdSpeed) == file[ThresholdSpeed]; }));
    ASSERT_TRUE(core.Settle());
    EXPECT_EQ(core.view.Gauge(), 100);
    EXPECT_TRUE(core.view.messages.empty());
}

}  // namespace
}  // namespace bldcfg
