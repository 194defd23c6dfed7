/*
 * Exercises loading a parameter file into the image and showing it, then writing 24 registers one
 * at a time, each only after the previous echo, while the gauge rises. It also covers refused
 * loads and saving to a file. The fixture saves a file whose word i is 0x5000 + i, so each write
 * frame shows which image word it carries.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ops/ParameterFile.h"
#include "ops/ParameterUpload.h"
#include "ParameterTestSupport.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::WriteFrame;

// The registers written, in order, each 0x8000 plus a word index; 0x8000, 0x8004, 0x8005 and
// 0x8008 to 0x800C are skipped.
const std::vector<std::uint16_t> UploadedRegisters = {
    0x8001, 0x8002, 0x8003, 0x8006, 0x8007, 0x800D, 0x800E, 0x800F, 0x8010, 0x8011, 0x8012, 0x8013,
    0x8014, 0x8015, 0x8016, 0x8017, 0x8018, 0x8019, 0x801A, 0x801B, 0x801C, 0x801D, 0x801E, 0x801F};
// Each step is 100·(k+1)/24 with the fraction dropped: 5/24 gives 20, not 21.
const std::vector<int> GaugeSteps = {4,  8,  12, 16, 20, 25, 29, 33, 37, 41, 45, 50,
                                     54, 58, 62, 66, 70, 75, 79, 83, 87, 91, 95, 100};

// Word i of the file is 0x5000 + i: each write shows which word it carries.
ParameterImage FileImage() {
    ParameterImage image{};
    for (std::size_t i = 0; i < BlockWords; ++i) image[i] = static_cast<std::uint16_t>(0x5000 + i);
    return image;
}

struct Upload : ::testing::Test, testing::LineRig {
    testing::ScratchFolder folder;
    ParameterUpload upload{master, image, view};
    std::filesystem::path file = folder / "drive.esp";

    // Saving must succeed so that every test starts from the same file.
    Upload() { EXPECT_TRUE(SaveParameterFile(file, FileImage()).ok); }
};

TEST_F(Upload, SendsTheTableOneWriteAfterEachEchoWithTheProgress) {
    upload.LoadAndUpload(file);
    EXPECT_EQ(image, FileImage());
    EXPECT_EQ(view.settingsDisplays, 1);
    ASSERT_EQ(view.gauge.front(), 0);

    for (std::size_t k = 0; k < UploadedRegisters.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(line.sent.size(), k + 1) << "the next write waits for the echo";
        const std::uint16_t address = UploadedRegisters[k];
        // Register 0x8000 + i carries file word i; for example, 0x8006 carries 0x5006.
        EXPECT_EQ(line.sent.back(), WriteFrame(address, static_cast<std::uint16_t>(0x5000 + address - 0x8000)));
        EXPECT_EQ(view.Gauge(), GaugeSteps[k]);
        EXPECT_EQ(upload.uploadIndex, static_cast<int>(k + 1));
        Echo();
    }
    EXPECT_EQ(line.sent.size(), 24u);
    EXPECT_EQ(view.Gauge(), 100);
    EXPECT_EQ(image, FileImage()) << "the echoes store nothing";
    EXPECT_TRUE(view.messages.empty());

    // A further reply finds the upload complete.
    Echo();
    EXPECT_EQ(line.sent.size(), 24u);

    // A new load starts again from the first entry.
    upload.LoadAndUpload(file);
    EXPECT_EQ(line.sent.back(), WriteFrame(0x8001, 0x5001));
    EXPECT_EQ(upload.uploadIndex, 1);
    EXPECT_EQ(view.Gauge(), 4);
}

TEST_F(Upload, ValueIsTakenFromTheImageWhenItsEntryIsSent) {
    upload.LoadAndUpload(file);
    // CurrentLimit is the second entry, at 0x8002, so the echo of the first write sends the
    // changed word.
    image[CurrentLimit] = 0x0777;
    Echo();
    EXPECT_EQ(line.sent.back(), WriteFrame(0x8002, 0x0777));
}

TEST_F(Upload, ClosedPortLoadsAndShowsButStopsAtTheFirstStep) {
    line.open = false;
    upload.LoadAndUpload(file);
    EXPECT_EQ(image, FileImage());
    EXPECT_EQ(view.settingsDisplays, 1);
    EXPECT_TRUE(line.sent.empty());
    // The gauge shows 0 at load and 4 for the first step, even though no frame goes out.
    EXPECT_EQ(view.gauge, (std::vector<int>{0, 4}));
}

TEST_F(Upload, RefusedLoadTellsWhyAndChangesNothing) {
    // 63 bytes, one short of the 64 a file must have.
    testing::WriteBytes(file, Bytes(63, 0));
    image[SpeedKp] = 42;
    const ParameterImage before = image;
    upload.LoadAndUpload(file);
    EXPECT_EQ(view.messages, std::vector<std::string>{"参数文件装载失败: 文件长度不是64字节"});
    EXPECT_EQ(image, before);
    EXPECT_TRUE(line.sent.empty());
    EXPECT_TRUE(view.gauge.empty());
    EXPECT_EQ(view.settingsDisplays, 0);

    upload.LoadAndUpload(folder / "missing.esp");
    EXPECT_EQ(view.messages.back(), "参数文件装载失败: 文件不存在");
}

TEST_F(Upload, SaveWritesTheImageOrTellsWhyItFailed) {
    image = FileImage();
    image[StatusWord] = 0x0040;
    const auto target = folder / "saved";
    upload.SaveToFile(target);
    EXPECT_TRUE(view.messages.empty());
    ParameterImage loaded{};
    ASSERT_TRUE(LoadParameterFile(target, loaded).ok);
    EXPECT_EQ(loaded, image);

    // A path under a regular file fails with not_a_directory, whose system message follows the
    // prefix.
    upload.SaveToFile(file / "inside-a-file.esp");
    EXPECT_EQ(view.messages,
              std::vector<std::string>{"参数文件保存失败: " + std::make_error_code(std::errc::not_a_directory).message()});
}

}  // namespace
}  // namespace bldcfg
