// download, upload with verification and saving, diff, and the file errors.
#include <QJsonArray>

#include <filesystem>
#include <fstream>

#include "CliTestSupport.h"
#include "fakes/FileTargets.h"
#include "ops/files/ParameterUpload.h"
#include "sim/DriverSettings.h"

namespace bldcfg {
namespace {

using testing::CliOnDriver;
using testing::CliResult;
using testing::Contains;
using testing::Json;

// A file whose settings all differ from the driver's factory settings.
ParameterImage OtherSettings() {
    // Starts from FactoryBlock and overwrites single words, so the file stays a whole block; the
    // diff test below still finds five settings equal to the driver's.
    ParameterImage image = FactoryBlock(0x0100);
    image[CurrentLimitGain] = 120;
    image[CurrentLimit] = 850;
    image[SpeedKp] = 300;
    image[MotorConfig] = 0x0208;
    image[InputMode] = 3;
    image[SpeedLimit] = 2500;
    image[AccelTime] = 25;
    // Segment speeds become 100, 200, 300 and so on, one step of 100 per segment.
    for (std::size_t n = 0; n < SegmentCount; ++n) image[SegmentSpeed + n] = static_cast<std::uint16_t>(100 * (n + 1));
    image[SignalPolarity] = 0x0006;
    image[ThresholdSpeed] = 334;
    return image;
}

// The downloaded file is read back with LoadParameterFile, the same parser upload and diff use,
// and is compared with the model's registers word by word.
TEST_F(CliOnDriver, DownloadSavesTheDriversBlockInTheWindowsFormat) {
    const std::string path = dir.File("driver.esp");
    const CliResult result = Cli({"download", path});
    EXPECT_EQ(result.exitCode, 0);
    ParameterImage saved{};
    ASSERT_TRUE(LoadParameterFile(path, saved).ok);
    const ParameterImage now = driver.Model().Registers();
    for (std::size_t word = 0; word < BlockWords; ++word) {
        // These words change between the download and this read of the model, so they cannot be
        // compared.
        if (word == SupplyVoltage || word == HallState || word == FeedbackCurrent) continue;  // they move
        EXPECT_EQ(saved[word], now[word]) << word;
    }
}

// download to each kind of name: the file or a link's target takes the driver's block and the link
// stays; anything but a regular file is refused with exit 5 and left as it was.
TEST_F(CliOnDriver, DownloadToEachKindOfTarget) {
    // Each target carries a name for the trace, a kind to build, and whether download is expected
    // to write through it.
    for (const testing::FileTarget& target : testing::FileTargets()) {
        SCOPED_TRACE(target.name);
        testing::TempDir scratch;
        const std::filesystem::path name = testing::MakeTarget(target.kind, scratch.path);
        const CliResult result = Cli({"download", name.string()});
        // Only targets marked written may succeed; every other kind must fail with the file-error
        // code 5.
        EXPECT_EQ(result.exitCode, target.written ? 0 : 5) << result.err;
        EXPECT_TRUE(testing::KindKept(target.kind, name));
        if (target.written) {
            // For a link, WrittenFile is the file the link points to; it must hold the whole
            // 64-byte block.
            EXPECT_EQ(testing::ReadWhole(testing::WrittenFile(target.kind, name)).size(), 64u);
        }
        testing::Unlock(scratch.path);
    }
}

// "-" is standard output for download, and standard input for upload and diff.
TEST_F(CliOnDriver, DashIsStandardOutputAndInput) {
    const CliResult download = Cli({"download", "-"});
    ASSERT_EQ(download.exitCode, 0) << download.err;
    ASSERT_EQ(download.out.size(), 64u);
    // Byte 2 × SpeedLimit of the image is the low byte of that word, so the low byte comes first.
    // The factory value 5000 is 0x1388, and its low byte is 0x88.
    EXPECT_EQ(static_cast<std::uint8_t>(download.out[2 * SpeedLimit]), 5000 & 0xFF);
    const std::string file = dir.File("from-stdout.esp");
    std::ofstream(file, std::ios::binary) << download.out;
    // The downloaded bytes go to the CLI's standard input; exit 0 from diff means they match the
    // driver exactly.
    EXPECT_EQ(testing::RunCli({"--port", driver.DevicePath(), "diff", "-"}, {}, file).exitCode, 0);
}

TEST_F(CliOnDriver, UploadVerifySaveThenReadShowsTheFilesValues) {
    const ParameterImage file = OtherSettings();
    const std::string path = File("line.esp", file);
    // The drive is disabled first, because a save on a running drive is refused before anything is
    // written.
    ASSERT_EQ(Cli({"disable"}).exitCode, 0);
    const CliResult upload = Cli({"upload", path, "--verify", "--save-eeprom", "--json"});
    ASSERT_EQ(upload.exitCode, 0) << upload.err;
    const QJsonObject report = Json(upload.out);
    // "uploaded" counts the registers written, one per UploadTable entry here.
    EXPECT_EQ(report["uploaded"].toInt(), 24);
    EXPECT_EQ(report["verified"].toBool(), true);
    EXPECT_EQ(report["saved"].toBool(), true);
    // The virtual driver's EEPROM file appears only once a save has reached it.
    EXPECT_TRUE(std::filesystem::exists(dir.File("eeprom")));

    const QJsonObject read = Json(Cli({"read", "--json", "--raw"}).out);
    const QJsonArray registers = read["registers"].toArray();
    for (const UploadEntry& entry : UploadTable) {
        if (entry.word == AnalogInputVoltage || entry.word == FeedbackCurrent) continue;  // measured
        // The trace names the register address, so a failure points at the Modbus register rather
        // than at the word index.
        EXPECT_EQ(registers[static_cast<qsizetype>(entry.word)].toInt(), file[entry.word]) << entry.address;
    }
    // Raw 2500 reads back as 1500 RPM; by the same scale, the factory 5000 is 3000 RPM.
    EXPECT_EQ(read["settings"]["speed-limit"]["value"].toDouble(), 1500);
    EXPECT_EQ(read["settings"]["input-mode"]["value"].toString(), "multi-speed-1");
    EXPECT_EQ(Cli({"diff", path}).exitCode, 0);
}

TEST_F(CliOnDriver, VerifyListsEveryRegisterTheDriverKeptOtherwiseAndSavesNothing) {
    ParameterImage file = OtherSettings();
    // Raw 5000 is above the Clamp fault's ceiling of 1000, so the driver keeps something else.
    file[SpeedLimit] = 5000;  // 3000 RPM
    file[InternalSpeed] = 900;
    // Above the clamp: AnalogPwmMaxSpeed 5000 and SpeedLimit 5000.
    const std::string path = File("clamped.esp", file);
    ASSERT_EQ(Cli({"disable"}).exitCode, 0);
    // Because the echo repeats the request, every write looks confirmed; only the --verify
    // read-back can find the difference.
    driver.Model().SetFault(FaultMode::Clamp);  // keeps at most 1000 of each setting, echoes the request

    const CliResult text = Cli({"upload", path, "--verify", "--save-eeprom"});
    // A verify mismatch exits with 3, not 2, because the link itself worked.
    EXPECT_EQ(text.exitCode, 3);
    // The first mismatch line must start right after the "uploaded 24 registers from <path>" line
    // and its newline; the sum is that line's start, its prefix length, the path length, plus 1.
    EXPECT_EQ(text.out.find("mismatch 0x800D analog-pwm-max-speed: written 3000 RPM, read back 600 RPM"),
              text.out.find("uploaded 24 registers") + std::string("uploaded 24 registers from ").size() + path.size() + 1)
        << text.out;
    // The hex pair shows the raw words: 0x1388 is 5000 written, and 0x03E8 is 1000 kept, which is
    // 600 RPM.
    EXPECT_TRUE(Contains(text.out, "mismatch 0x8011 speed-limit: written 3000 RPM, read back 600 RPM (0x1388 / 0x03E8)")) << text.out;
    EXPECT_TRUE(Contains(text.err, "not saved to EEPROM")) << text.err;
    // A failed verify keeps the save from running, so the EEPROM file is never created.
    EXPECT_FALSE(std::filesystem::exists(dir.File("eeprom")));

    // This run has no --save-eeprom, and the Clamp fault is still set, so the same two mismatches
    // come back as JSON.
    const QJsonObject json = Json(Cli({"upload", path, "--verify", "--json"}).out);
    EXPECT_EQ(json["verified"].toBool(), false);
    const QJsonArray mismatches = json["mismatches"].toArray();
    // Only the two settings above the clamp differ, listed in register order.
    ASSERT_EQ(mismatches.size(), 2);
    EXPECT_EQ(mismatches[0]["register"].toString(), "0x800D");
    EXPECT_EQ(mismatches[1]["register"].toString(), "0x8011");
    EXPECT_EQ(mismatches[1]["name"].toString(), "speed-limit");
    EXPECT_EQ(mismatches[1]["written"]["unit"].toString(), "RPM");
    EXPECT_EQ(mismatches[1]["written"]["value"].toDouble(), 3000);
    EXPECT_EQ(mismatches[1]["read-back"]["value"].toDouble(), 600);
    EXPECT_EQ(mismatches[1]["read-back"]["raw"].toInt(), 1000);
}

TEST_F(CliOnDriver, DiffShowsEachDifferingSettingInUnits) {
    const ParameterImage file = OtherSettings();
    const std::string path = File("other.esp", file);
    const CliResult text = Cli({"diff", path});
    // Any difference makes diff exit 3.
    EXPECT_EQ(text.exitCode, 3);
    EXPECT_TRUE(Contains(text.out, "speed-limit: file 1500 RPM, driver 3000 RPM\n")) << text.out;
    EXPECT_TRUE(Contains(text.out, "pole-pairs: file 8, driver 4\n"));
    // AccelTime 25 is shown as 2.5 s, in tenths of a second.
    EXPECT_TRUE(Contains(text.out, "accel-time: file 2.5 s, driver 1 s\n"));
    EXPECT_FALSE(Contains(text.out, "supply-voltage")) << "monitored values are no settings";

    const QJsonObject json = Json(Cli({"diff", path, "--json"}).out);
    EXPECT_EQ(json["equal"].toBool(), false);
    EXPECT_EQ(json["differences"].toArray().size(), 20);  // all but five settings differ
}

// An upload without an echo says how far it got and where it stopped, then what went unanswered.
TEST_F(CliOnDriver, AnInterruptedUploadSaysHowFarItGot) {
    const std::string path = File("other.esp", OtherSettings());
    // No driver answers at address 9, and with no retries the very first write goes unanswered.
    const CliResult upload = Cli({"upload", path, "--address", "9", "--retries", "0"});
    EXPECT_EQ(upload.exitCode, 2);
    // The count 0/24 and the name of the first upload entry show that the upload stopped before
    // anything was written.
    EXPECT_TRUE(Contains(upload.err, "upload interrupted: 0/24 written, stopped at current-limit-gain (0x8001): no reply "
                                     "from the driver at address 9"))
        << upload.err;
    // The driver still holds its factory speed limit, so nothing reached it.
    EXPECT_EQ(driver.Model().Register(SpeedLimit), 5000);
}

TEST_F(CliOnDriver, FileErrorsExitWith5BeforeTheDriverIsTouched) {
    // A directory exists under this name, so diff must refuse it as not a regular file.
    std::filesystem::create_directory(dir.File("folder"));
    {
        std::ofstream shortFile(dir.File("short.esp"), std::ios::binary);
        // A file shorter than the 64-byte block.
        shortFile << "not 64 bytes";
    }
    // Each case pairs a command line with a word its stderr must contain. /dev/null is a device,
    // not a regular file, and no-folder does not exist, so download cannot create the file.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"upload", dir.File("missing.esp")}, "no such file"},
        {{"upload", dir.File("short.esp")}, "not a parameter file"},
        {{"diff", dir.File("folder")}, "not a regular file"},
        {{"upload", "/dev/null"}, "not a regular file"},
        {{"download", dir.File("no-folder/x.esp")}, "cannot save"},
    };
    for (const auto& [args, reason] : cases) {
        const CliResult result = Cli(args);
        SCOPED_TRACE(result.err);
        EXPECT_EQ(result.exitCode, 5);
        EXPECT_TRUE(Contains(result.err, reason));
    }
    // None of the cases wrote to the driver; its factory speed limit is unchanged.
    EXPECT_EQ(driver.Model().Register(SpeedLimit), 5000);
}

}  // namespace
}  // namespace bldcfg
