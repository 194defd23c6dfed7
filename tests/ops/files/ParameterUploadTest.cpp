#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ops/commands/DriveCommands.h"
#include "ops/entry/SpeedDialog.h"
#include "ops/entry/ParameterEntry.h"
#include "ops/files/ParameterFile.h"
#include "ops/files/ParameterUpload.h"
#include "ops/ParameterTestSupport.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::ReadReply;
using testing::WriteFrame;

const Bytes ReadBlock = testing::Hex("01 03 80 00 00 20 6D D2");

const std::vector<std::uint16_t> UploadedRegisters = {
    0x8001, 0x8002, 0x8003, 0x8006, 0x8007, 0x800D, 0x800E, 0x800F, 0x8010, 0x8011, 0x8012, 0x8013,
    0x8014, 0x8015, 0x8016, 0x8017, 0x8018, 0x8019, 0x801A, 0x801B, 0x801C, 0x801D, 0x801E, 0x801F};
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
    ParameterUpload upload{link, image, view};
    std::filesystem::path file = folder / "drive.esp";

    Upload() { EXPECT_TRUE(SaveParameterFile(file, FileImage()).ok); }
    // Loads `words` and echoes every write: the upload reads the block back.
    void UploadUntilTheReadBack(const ParameterImage& words) {
        ASSERT_TRUE(SaveParameterFile(file, words).ok);
        upload.LoadAndUpload(file);
        for (std::size_t k = 0; k < UploadTable.size(); ++k) Echo();
        ASSERT_EQ(line.sent.back(), ReadBlock);
    }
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
        EXPECT_EQ(line.sent.back(), WriteFrame(address, static_cast<std::uint16_t>(0x5000 + address - 0x8000)));
        EXPECT_EQ(view.Gauge(), GaugeSteps[k]);
        EXPECT_EQ(upload.uploadIndex, static_cast<int>(k + 1));
        Echo();
    }
    EXPECT_EQ(image, FileImage()) << "the echoes store nothing";

    // The last echo reads the block back; the gauge stays full.
    ASSERT_EQ(line.sent.size(), 25u);
    EXPECT_EQ(line.sent.back(), ReadBlock);
    EXPECT_TRUE(master.Exchanging());
    EXPECT_EQ(view.Gauge(), 100);
    Answer(ReadReply(FileImage()));
    EXPECT_EQ(view.Gauge(), 100);
    EXPECT_EQ(view.displays, 1);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(line.sent.size(), 25u);

    // A new load starts again from the first entry.
    upload.LoadAndUpload(file);
    EXPECT_EQ(line.sent.back(), WriteFrame(0x8001, 0x5001));
    EXPECT_EQ(upload.uploadIndex, 1);
    EXPECT_EQ(view.Gauge(), 4);
}

// A driver that clamps or refuses a value still echoes the write; the read-back tells. Each
// setting that did not stick is named by its caption with both values in its unit; the
// monitoring registers and the words the upload leaves out are not compared.
TEST_F(Upload, ReadBackReportsEverySettingThatDidNotStick) {
    ParameterImage words{};
    words[CurrentLimit] = 850;    // 8.50 A
    words[InputMode] = 1;         // PWM输入
    words[SpeedLimit] = 5000;     // 3000 RPM
    words[ThresholdSpeed] = 500;  // 300 RPM
    UploadUntilTheReadBack(words);
    ParameterImage held = words;
    held[CurrentLimit] = 1000;
    held[InputMode] = 0;
    held[SpeedLimit] = 1000;
    held[ThresholdSpeed] = 250;
    held[AnalogInputVoltage] = 1234;
    held[FeedbackCurrent] = 56;
    held[ModelCode] = 0x0100;
    Answer(ReadReply(held));
    EXPECT_EQ(view.messages, std::vector<std::string>{"上传校验失败:\n"
                                                      "电流限制: 写入 8.50 A, 读回 10.00 A\n"
                                                      "输入选择: 写入 PWM输入, 读回 模拟输入\n"
                                                      "速度限制: 写入 3000 RPM, 读回 600 RPM\n"
                                                      "门限速度: 写入 300 RPM, 读回 150 RPM"});
    EXPECT_EQ(view.warnings, view.messages) << "with the warning icon";
    EXPECT_EQ(image, held) << "what the driver holds";
    EXPECT_EQ(view.displays, 1);
    EXPECT_EQ(view.Gauge(), 100);
}

// A read-back without a reply is a time-out, whether or not a byte came; it waits as long as
// the exchange takes at the port's rate.
TEST_F(Upload, ReadBackWithoutAReplyTimesOut) {
    using std::chrono::milliseconds;
    for (const auto& [baud, timeout] : {std::pair{9600u, milliseconds(200)}, std::pair{1200u, milliseconds(742)}}) {
        SCOPED_TRACE(baud);
        view.messages.clear();
        master.SetBaudRate(baud);
        const ParameterImage before = image;
        UploadUntilTheReadBack(FileImage());
        EXPECT_EQ(timer.after, timeout);
        TimeOut();
        EXPECT_EQ(view.messages, std::vector<std::string>{"通信超时"});
        EXPECT_EQ(view.Gauge(), 0);
        EXPECT_FALSE(master.Busy());
        for (std::size_t word = 0; word < BlockWords; ++word) {
            const bool uploaded = std::any_of(UploadTable.begin(), UploadTable.end(),
                                              [&](const UploadEntry& entry) { return entry.word == word; });
            EXPECT_EQ(image[word], uploaded ? FileImage()[word] : before[word])
                << word << ": the echoed writes, and the rest as it was before the file";
        }
    }
}

// An upload interrupted after n echoed writes says so and names the register of the next one;
// the fields then show what the driver holds: the block read back while the port is there, else
// the image from before the file with the echoed writes. The file's other values never stay.
TEST_F(Upload, InterruptedUploadSaysHowFarItGotAndShowsWhatTheDriverHolds) {
    const ParameterImage driverBefore = testing::ImageFrom(0x0100);
    ParameterImage afterEchoes[3] = {driverBefore, driverBefore, driverBefore};
    for (std::size_t k = 0; k < 23; ++k) {
        const Register word = UploadTable[k].word;
        if (k < 5) afterEchoes[1][word] = FileImage()[word];
        afterEchoes[2][word] = FileImage()[word];
    }
    struct Case {
        int echoed;
        const char* message;
        const ParameterImage& held;  // the driver's block after the echoed writes
    };
    const Case cases[] = {
        {0, "上传中断: 已写入 0/24\n停在: 限流增益", afterEchoes[0]},
        {5, "上传中断: 已写入 5/24\n停在: 对应的最高转速", afterEchoes[1]},
        {23, "上传中断: 已写入 23/24\n停在: 门限速度", afterEchoes[2]},
    };
    enum class Failure { NoReplyThenReadBack, NoReplyAndNoReadBack, PortGone };
    for (const Failure failure : {Failure::NoReplyThenReadBack, Failure::NoReplyAndNoReadBack, Failure::PortGone}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "failure " << static_cast<int>(failure) << ", " << c.echoed << " echoed");
            image = driverBefore;
            view = {};
            line.sent.clear();
            line.open = true;
            upload.LoadAndUpload(file);
            EXPECT_EQ(image, FileImage()) << "the file's values on show while the upload runs";
            for (int k = 0; k < c.echoed; ++k) Echo();
            ASSERT_EQ(line.sent.size(), static_cast<std::size_t>(c.echoed + 1));
            const int displays = view.displays;
            switch (failure) {
            case Failure::NoReplyThenReadBack:
                TimeOut();
                ASSERT_EQ(line.sent.back(), ReadBlock) << "the block is read back";
                Answer(ReadReply(c.held));
                break;
            case Failure::NoReplyAndNoReadBack:
                TimeOut();
                ASSERT_EQ(line.sent.back(), ReadBlock);
                TimeOut();
                break;
            case Failure::PortGone:
                line.open = false;
                master.LineLost();
                Rest();
                EXPECT_NE(line.sent.back(), ReadBlock) << "no read on a port that is gone";
                break;
            }
            EXPECT_FALSE(master.Busy());
            EXPECT_EQ(view.warnings, std::vector<std::string>{c.message});
            EXPECT_EQ(view.messages, view.warnings);
            EXPECT_EQ(view.Gauge(), 0);
            EXPECT_GT(view.displays, displays) << "the fields show the image";
            EXPECT_EQ(image, c.held);
        }
    }
}

// Another act of the operator while the upload runs ends it after the write on the line: the
// upload stays where it was, the echo of that write advances nothing, and the act's request
// goes out after it and ends as its own.
TEST_F(Upload, AnotherActEndsTheUploadAfterTheWriteOnTheLine) {
    ParameterEntry entry{link, image, view};
    DriveCommands commands{link, image, view};
    SpeedDialog dialog{InternalSetpointSpeeds, link, image, view};
    ParameterImage driverWords = FileImage();
    driverWords[FeedbackSpeed] = 1234;
    struct Act {
        const char* name;
        std::function<void()> act;
        Bytes request;
        std::function<void()> answered;  // what the act's own reply leaves
    };
    const Act acts[] = {
        {"entry", [&] { entry.EnterPressed(EntryField::SpeedKp, "77"); }, WriteFrame(0x8006, 77),
         [&] { EXPECT_EQ(image[SpeedKp], 77); }},
        {"command", [&] { commands.DisableDrive(); }, WriteFrame(0x800C, 0x0040),
         [&] { EXPECT_EQ(line.sent.back(), ReadBlock) << "the command's refresh"; }},
        {"read-all", [&] { commands.ReadDriver(false); }, ReadBlock, [&] { EXPECT_EQ(image, driverWords); }},
        {"dialog's confirm", [&] { dialog.Confirm({"1000"}); }, WriteFrame(0x800E, 1667),
         [&] { EXPECT_EQ(image[InternalSpeed], 1667); }},
    };
    for (const Act& a : acts) {
        SCOPED_TRACE(a.name);
        line.sent.clear();
        upload.LoadAndUpload(file);
        for (int k = 0; k < 3; ++k) Echo();
        ASSERT_EQ(line.sent.size(), 4u);
        a.act();
        EXPECT_EQ(line.sent.size(), 4u) << "the act waits for the echo of the write on the line";
        Echo();  // the upload's fourth write
        EXPECT_EQ(upload.uploadIndex, 4);
        ASSERT_EQ(line.sent.size(), 5u);
        EXPECT_EQ(line.sent.back(), a.request);
        Answer(a.request == ReadBlock ? ReadReply(driverWords) : a.request);
        a.answered();
        if (master.Exchanging()) Answer(ReadReply(driverWords));
        EXPECT_EQ(upload.uploadIndex, 4);
        for (const Bytes& frame : line.sent) EXPECT_NE(frame, WriteFrame(0x8007, 0x5007)) << "the fifth write never goes";
    }
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(Upload, ValueIsTakenFromTheImageWhenItsEntryIsSent) {
    upload.LoadAndUpload(file);
    image[CurrentLimit] = 0x0777;
    Echo();
    EXPECT_EQ(line.sent.back(), WriteFrame(0x8002, 0x0777));
}

TEST_F(Upload, ClosedPortLoadsAndShowsButStopsAtTheFirstStep) {
    line.open = false;
    upload.LoadAndUpload(file);
    EXPECT_EQ(view.settingsDisplays, 1);
    EXPECT_TRUE(line.sent.empty());
    EXPECT_EQ(view.gauge, (std::vector<int>{0, 4, 0}));
    EXPECT_EQ(view.messages, std::vector<std::string>{"上传中断: 已写入 0/24\n停在: 限流增益"});
    EXPECT_EQ(image, ParameterImage{}) << "nothing was written";
}

TEST_F(Upload, RefusedLoadTellsWhyAndChangesNothing) {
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

    upload.SaveToFile(file / "inside-a-file.esp");
    EXPECT_EQ(view.messages,
              std::vector<std::string>{"参数文件保存失败: " + std::make_error_code(std::errc::not_a_directory).message()});
}

}  // namespace
}  // namespace bldcfg
