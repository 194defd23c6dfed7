/*
 * Checks SaveParameterFile and LoadParameterFile against a scratch folder. The image is stored as
 * 64 bytes with each word least significant byte first. Saving replaces the file or a link's
 * target and leaves no other entry, and loading accepts only a regular file of exactly 64 bytes.
 * Each call returns a FileResult whose ok, reason and problem fields the tests check, and a
 * refused load leaves the image as it was.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <sys/stat.h>

#include "fakes/FileTargets.h"
#include "ops/files/ParameterFile.h"
#include "ops/ParameterTestSupport.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::WriteBytes;

ParameterImage Pattern() {
    ParameterImage image{};
    // Word i is 0xA100 + 0x0102 × i, so every word differs; word 0 is 0xA100, stored as bytes 00
    // A1.
    for (std::size_t i = 0; i < BlockWords; ++i) image[i] = static_cast<std::uint16_t>(0xA100 + 0x0102 * i);
    return image;
}

struct ParameterFile : ::testing::Test {
    testing::ScratchFolder folder;
};

TEST_F(ParameterFile, ZeroImageIsSixtyFourZeroBytes) {
    const auto file = folder / "zero.esp";
    ASSERT_TRUE(SaveParameterFile(file, ParameterImage{}).ok);
    EXPECT_EQ(ReadBytes(file), Bytes(64, 0));
}

TEST_F(ParameterFile, WordsGoLeastSignificantByteFirstAndLoadBack) {
    ParameterImage image = Pattern();
    // CurrentLimitGain is word 1 and ThresholdSpeed is word 31, so their bytes sit at 2–3 and
    // 62–63.
    image[CurrentLimitGain] = 0x1234;
    image[ThresholdSpeed] = 0xBEEF;
    // A name without an extension is saved and loaded as given.
    const auto file = folder / "no-extension";
    ASSERT_TRUE(SaveParameterFile(file, image).ok);

    const Bytes bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xA1);
    EXPECT_EQ(bytes[2], 0x34);
    EXPECT_EQ(bytes[3], 0x12);
    EXPECT_EQ(bytes[62], 0xEF);
    EXPECT_EQ(bytes[63], 0xBE);

    ParameterImage loaded{};
    const FileResult result = LoadParameterFile(file, loaded);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.reason, "");
    EXPECT_EQ(loaded, image);
}

TEST_F(ParameterFile, SaveReplacesAnExistingFileAndLeavesNothingElseBehind) {
    const auto file = folder / "old.esp";
    // The 100-byte file must end up exactly 64 bytes long, or the load below would refuse it.
    WriteBytes(file, Bytes(100, 0x55));
    ASSERT_TRUE(SaveParameterFile(file, Pattern()).ok);
    ParameterImage loaded{};
    ASSERT_TRUE(LoadParameterFile(file, loaded).ok);
    EXPECT_EQ(loaded, Pattern());
    EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST_F(ParameterFile, SaveThroughALinkReplacesTheFileItPointsTo) {
    const auto file = folder / "real.esp";
    const auto link = folder / "link.esp";
    WriteBytes(file, Bytes(64, 0x55));
    std::filesystem::create_symlink(file, link);
    ASSERT_TRUE(SaveParameterFile(link, Pattern()).ok);
    // The link itself stays a link, and the folder holds just the file and the link.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ParameterImage loaded{};
    ASSERT_TRUE(LoadParameterFile(file, loaded).ok);
    EXPECT_EQ(loaded, Pattern());
    EXPECT_EQ(folder.EntryCount(), 2u);
}

// The window's "保存参数到文件" to each kind of name: a regular file or a link's target takes the 64
// bytes and the link stays; a FIFO, a device or a folder is refused as it is, and stays so.
TEST_F(ParameterFile, SaveToEachKindOfTarget) {
    for (const testing::FileTarget& target : testing::FileTargets()) {
        SCOPED_TRACE(target.name);
        testing::ScratchFolder scratch;
        const std::filesystem::path name = testing::MakeTarget(target.kind, scratch.path);
        const FileResult saved = SaveParameterFile(name, Pattern());
        EXPECT_EQ(saved.ok, target.written) << saved.reason;
        // KindKept checks that the name is still the kind of target it was made as.
        EXPECT_TRUE(testing::KindKept(target.kind, name));
        if (target.written) {
            ParameterImage loaded{};
            EXPECT_TRUE(LoadParameterFile(testing::WrittenFile(target.kind, name), loaded).ok);
            EXPECT_EQ(loaded, Pattern());
        }
        if (target.kind == testing::TargetKind::Fifo || target.kind == testing::TargetKind::Device) {
            EXPECT_EQ(saved.problem, FileProblem::NotRegular);
        }
        testing::Unlock(scratch.path);
    }
}

TEST_F(ParameterFile, FailedSaveReportsTheSystemReasonAndLeavesWhatWasThere) {
    // A folder under the chosen name: it stays with its content.
    const auto directory = folder / "taken.esp";
    std::filesystem::create_directory(directory);
    WriteBytes(directory / "inside", Bytes(3, 7));
    const FileResult onFolder = SaveParameterFile(directory, Pattern());
    EXPECT_FALSE(onFolder.ok);
    // The reason carries the system's own text, not a fixed one.
    EXPECT_FALSE(onFolder.reason.empty());
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    EXPECT_EQ(ReadBytes(directory / "inside"), Bytes(3, 7));

    // A path through a regular file cannot be created, whoever runs the program.
    const auto notAFolder = folder / "plain";
    WriteBytes(notAFolder, Bytes(64, 1));
    const FileResult throughFile = SaveParameterFile(notAFolder / "x.esp", Pattern());
    EXPECT_FALSE(throughFile.ok);
    // The reason is exactly the standard library's message for not_a_directory.
    EXPECT_EQ(throughFile.reason, std::make_error_code(std::errc::not_a_directory).message());
    EXPECT_EQ(ReadBytes(notAFolder), Bytes(64, 1));

    // Only the folder and the plain file remain.
    EXPECT_EQ(folder.EntryCount(), 2u) << "no temporary file is left";
}

TEST_F(ParameterFile, LoadRefusesAnyOtherLengthAndLeavesTheImage) {
    // One byte short, one byte over, and an empty file are all refused alike.
    for (std::size_t length : {0u, 63u, 65u}) {
        SCOPED_TRACE(length);
        const auto file = folder / ("f" + std::to_string(length));
        WriteBytes(file, Bytes(length, 0xFF));
        ParameterImage image = Pattern();
        const FileResult result = LoadParameterFile(file, image);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, "文件长度不是64字节");
        EXPECT_EQ(result.problem, FileProblem::WrongLength);
        EXPECT_EQ(image, Pattern());
    }
}

TEST_F(ParameterFile, LoadRefusesWhatIsNotAFile) {
    const auto fifo = folder / "pipe.esp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A missing path and a folder give the same reason text but different problem kinds, so
    // callers can tell them apart by problem.
    const std::tuple<std::filesystem::path, const char*, FileProblem> cases[] = {
        {folder / "missing.esp", "文件不存在", FileProblem::Missing},
        {folder.path, "文件不存在", FileProblem::NotRegular},
        {fifo, "无法打开文件", FileProblem::NotRegular},  // would block waiting for a writer if it were opened
        {"/dev/null", "无法打开文件", FileProblem::NotRegular},
    };
    for (const auto& [path, reason, problem] : cases) {
        SCOPED_TRACE(path);
        ParameterImage image = Pattern();
        const FileResult result = LoadParameterFile(path, image);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, reason);
        EXPECT_EQ(result.problem, problem);
        EXPECT_EQ(image, Pattern());
    }
}

}  // namespace
}  // namespace bldcfg
