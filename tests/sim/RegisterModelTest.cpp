/*
 * Tests RegisterModel::Handle, which takes one whole RTU request frame and returns the reply
 * bytes, or nothing when the driver stays silent. Registers returns the whole image, indexed by
 * offset from BlockStart, and Register reads one word. The tests cover reads of any range, factory
 * settings, exception replies and their order of checks, silently dropped frames, broadcasts, and
 * writes that echo without storing. They also cover status commands and alarms, and settings saved
 * to a state file by the save command at 0x8000 and read back by a new model.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/DriverSettings.h"
#include "sim/RegisterModel.h"
#include "SimTestSupport.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::Hex;
using testing::ReadRequest;
using testing::Sealed;
using testing::WriteManyRequest;
using testing::WriteRequest;

// Every range inside the block must be answered with matching words, whatever its start and
// length.
TEST(RegisterModelRead, AnyRangeInsideTheBlock) {
    RegisterModel model;
    EXPECT_EQ(model.Handle(Hex("01 03 80 00 00 01 AD CA")), Hex("01 03 02 01 00 B9 D4"));

    const ParameterImage block = model.Registers();
    // The ranges are the full block, the last word alone, and two spans inside the block.
    const struct { std::uint16_t start, count; } ranges[] = {{0x8000, 32}, {0x801F, 1}, {0x800C, 5}, {0x8014, 8}};
    for (const auto& range : ranges) {
        const Bytes reply = model.Handle(ReadRequest(range.start, range.count));
        // The reply is 5 bytes of address, function, byte count and CRC, plus 2 bytes per word.
        // For 5 words that is 15 bytes.
        ASSERT_EQ(reply.size(), 5u + 2 * range.count) << std::hex << range.start;
        EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 3), Bytes({1, 3, static_cast<std::uint8_t>(2 * range.count)}));
        for (std::uint16_t i = 0; i < range.count; ++i)
            EXPECT_EQ(WordAt(&reply[3 + 2 * i]), block[range.start - BlockStart + i]) << std::hex << range.start + i;
        EXPECT_TRUE(HasValidCrc(reply.data(), reply.size()));
    }
}

// modelCode from the options replaces the factory model code. The other words keep their factory
// values.
TEST(RegisterModelRead, FactorySettingsAndModelCodeOption) {
    DriverOptions options;
    options.modelCode = 0x0400;
    const ParameterImage block = RegisterModel(options).Registers();
    EXPECT_EQ(block[ModelCode], 0x0400);
    EXPECT_EQ(block[SpeedKp], 100);
    EXPECT_EQ(block[SpeedKi], 20);
    EXPECT_EQ(block[CurrentLimit], 1000);
    EXPECT_EQ(block[AccelTime], 10);
    EXPECT_EQ(block[MotorConfig], 0x0104);
    EXPECT_EQ(block[SpeedLimit], 5000);
    EXPECT_EQ(block[InternalSpeed], 1667);
    EXPECT_EQ(block[AdcOffset], 32768);
    EXPECT_EQ(block[SupplyVoltage], 2400);
    EXPECT_EQ(block[StatusWord], 0);
}

// A count of 0 or 126 breaks the Modbus read limit of 125 and gets IllegalDataValue. 33 is within
// that limit but overruns the block, so it gets IllegalDataAddress: the count is checked before
// the address.
TEST(RegisterModelExceptions, AddressesValuesAndFunctions) {
    RegisterModel model;
    const struct {
        const char* what;
        Bytes request;
        std::uint8_t function, code;
    } cases[] = {
        {"read of no register", ReadRequest(0x8000, 0), 0x03, IllegalDataValue},
        {"read beyond the Modbus limit", ReadRequest(0x8000, 126), 0x03, IllegalDataValue},
        {"read of 33 registers", ReadRequest(0x8000, 33), 0x03, IllegalDataAddress},
        {"read below the block", ReadRequest(0x7FFF, 1), 0x03, IllegalDataAddress},
        {"read across the block end", ReadRequest(0x801F, 2), 0x03, IllegalDataAddress},
        {"read far away", ReadRequest(0x0000, 1), 0x03, IllegalDataAddress},
        {"write past the block", WriteRequest(0x8020, 1), 0x06, IllegalDataAddress},
        {"write many across the end", WriteManyRequest(0x801E, {1, 2, 3, 4}), 0x10, IllegalDataAddress},
        {"write many of no register", Sealed(Hex("01 10 80 01 00 00 00")), 0x10, IllegalDataValue},
        {"byte count not twice the count", Sealed(Hex("01 10 80 01 00 02 02 00 05")), 0x10, IllegalDataValue},
        {"read input registers", Sealed(Hex("01 04 80 00 00 01")), 0x04, IllegalFunction},
        {"device identification", Sealed(Hex("01 2B 0E 01 00")), 0x2B, IllegalFunction},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.Handle(c.request), ExceptionReply(1, c.function, c.code)) << c.what;
    // These whole frames, CRC included, check the exception encoding without relying on
    // ExceptionReply.
    EXPECT_EQ(model.Handle(ReadRequest(0x8020, 1)), Hex("01 83 02 C0 F1"));
    EXPECT_EQ(model.Handle(WriteRequest(0x7000, 1)), Hex("01 86 02 C3 A1"));
    // CurrentLimitGain keeps its factory value after the refused write.
    EXPECT_EQ(model.Registers()[CurrentLimitGain], 100) << "a refused write changes nothing";
}

// The model's address is 5. Flipping a bit in byte 4 without resealing leaves the CRC wrong, and
// so does flipping a CRC bit.
TEST(RegisterModelSilence, DamagedForeignAndMalformedFrames) {
    DriverOptions options;
    options.address = 5;
    RegisterModel model(options);
    Bytes damaged = WriteRequest(0x8006, 7, 5);
    damaged[4] ^= 0x01;
    Bytes badCrc = WriteRequest(0x8006, 7, 5);
    badCrc.back() ^= 0x01;
    const Bytes silent[] = {
        WriteRequest(0x8006, 7, 1),                   // another slave
        damaged, badCrc,
        Hex("05 03 AB"),                              // too short for a frame
        Sealed(Hex("05 03 80 00 00 01 00")),          // read one byte too long
        Sealed(Hex("05 10 80 06 00 01 02 00 07 00")), // byte count and length disagree
    };
    for (std::size_t i = 0; i < std::size(silent); ++i) EXPECT_TRUE(model.Handle(silent[i]).empty()) << i;
    // SpeedKp still holds its factory 100, so no silent frame wrote anything.
    EXPECT_EQ(model.Registers()[SpeedKp], 100);
    EXPECT_EQ(model.Handle(WriteRequest(0x8006, 7, 5)), WriteRequest(0x8006, 7, 5));
}

// Address 0 is a broadcast. Writes are carried out with no reply, and the broadcast read gets no
// reply either.
TEST(RegisterModelSilence, BroadcastWritesAreCarriedOutWithoutReply) {
    RegisterModel model;
    EXPECT_TRUE(model.Handle(WriteRequest(0x8006, 77, 0)).empty());
    EXPECT_TRUE(model.Handle(WriteManyRequest(0x8012, {3, 4}, 0)).empty());
    EXPECT_TRUE(model.Handle(ReadRequest(0x8000, 1, 0)).empty());
    const ParameterImage block = model.Registers();
    EXPECT_EQ(block[SpeedKp], 77);
    EXPECT_EQ(block[AccelTime], 3);
    // The two words written at 0x8012 land in AccelTime and DecelTime.
    EXPECT_EQ(block[DecelTime], 4);
}

TEST(RegisterModelWrite, SingleAndMultipleWritesEchoAndStore) {
    RegisterModel model;
    EXPECT_EQ(model.Handle(WriteRequest(0x8006, 0x1234)), WriteRequest(0x8006, 0x1234));
    // A multiple write is answered with only its start address and count, 8 bytes in all.
    EXPECT_EQ(model.Handle(WriteManyRequest(0x8014, {10, 20, 30, 40})), Hex("01 10 80 14 00 04 A8 0E"));
    EXPECT_EQ(model.Handle(WriteManyRequest(0x8001, {7, 1500, 60})), Sealed(Hex("01 10 80 01 00 03")));
    const ParameterImage block = model.Registers();
    EXPECT_EQ(block[SpeedKp], 0x1234);
    EXPECT_EQ(block[SegmentSpeed + 0], 10);
    EXPECT_EQ(block[SegmentSpeed + 3], 40);
    // Only four segments were written, so the fifth keeps its factory 2500.
    EXPECT_EQ(block[SegmentSpeed + 4], 2500) << "untouched";
    EXPECT_EQ(block[CurrentLimitGain], 7);
    EXPECT_EQ(block[CurrentLimit], 1500);
    EXPECT_EQ(block[OverCurrentTime], 60);
}

// Each write to a read-only or measured register gets a normal echo, yet nothing is stored.
TEST(RegisterModelWrite, MeasuredRegistersAndModelCodeAreEchoedButKept) {
    RegisterModel model;
    const ParameterImage before = model.Registers();
    for (std::size_t word : {ModelCode, AdcOffset, SupplyVoltage, CommandSpeed, FeedbackSpeed, HallState,
                             InputState, AnalogInputVoltage, FeedbackCurrent}) {
        const Bytes request = WriteRequest(RegisterAddress(word), 0x1234);
        EXPECT_EQ(model.Handle(request), request) << word;
    }
    // The upload of a parameter file writes the two measured registers at its end.
    EXPECT_FALSE(model.Handle(WriteManyRequest(0x801C, {0x4000, 0xFF9C})).empty());
    // The whole image must equal the snapshot taken before any write.
    EXPECT_EQ(model.Registers(), before);
}

// RaiseAlarm(3) sets bit 3 (0x08), and the disable command adds 0x40, which gives 0x48. A value
// that is no command is ignored. The enable command clears the whole status word, alarms included.
// Alarms 0 to 5 are accepted and 6 throws.
TEST(RegisterModelCommands, DisableEnableAndClearAlarms) {
    RegisterModel model;
    model.RaiseAlarm(3);
    EXPECT_EQ(model.Handle(WriteRequest(0x800C, SoftwareDisableCommand)), WriteRequest(0x800C, 0x0040));
    EXPECT_EQ(model.Register(StatusWord), 0x0048) << "disabling keeps the alarms";
    model.Handle(WriteRequest(0x800C, 0x0123));
    EXPECT_EQ(model.Register(StatusWord), 0x0048) << "not a command";
    model.RaiseAlarm(0);
    model.RaiseAlarm(5);
    model.Handle(WriteRequest(0x800C, SoftwareEnableCommand));
    EXPECT_EQ(model.Register(StatusWord), 0);
    EXPECT_THROW(model.RaiseAlarm(6), std::out_of_range);
}

// Each test gets a fresh temporary directory, with the state file inside it.
struct EepromTest : ::testing::Test {
    testing::TempDir dir;
    DriverOptions options;
    EepromTest() { options.stateFile = dir.File("driver.state"); }
};

TEST_F(EepromTest, SavedSettingsComeBackAfterARestart) {
    {
        RegisterModel model(options);
        model.Handle(WriteManyRequest(0x8006, {55, 66}));
        model.Handle(WriteRequest(0x8010, 4));
        model.Handle(WriteRequest(0x800C, SoftwareDisableCommand));
        // The save command is echoed like a write, and as the next line checks it is not kept in
        // the word.
        EXPECT_EQ(model.Handle(WriteRequest(0x8000, SaveEepromCommand)), WriteRequest(0x8000, 1));
        EXPECT_EQ(model.Register(ModelCode), 0x0100) << "the save command is not stored";
        model.Handle(WriteRequest(0x8006, 99));  // not saved
    }
    // Exactly one entry is left in the directory: the state file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "no temporary file left";

    // The new model code shows that this word comes from the options, not from the file.
    options.modelCode = 0x0500;
    RegisterModel restarted(options);
    const ParameterImage block = restarted.Registers();
    EXPECT_EQ(block[SpeedKp], 55);
    EXPECT_EQ(block[SpeedKi], 66);
    EXPECT_EQ(block[InputMode], 4);
    EXPECT_EQ(block[ModelCode], 0x0500) << "the model code is an option, not a setting";
    EXPECT_EQ(block[StatusWord], 0) << "the drive state is not a setting";
    EXPECT_EQ(block[CurrentLimit], 1000);
}

// Without a save nothing persists and no file is created. Without a state file the save command is
// still echoed.
TEST_F(EepromTest, WithoutSaveOrStateFileTheFactorySettingsReturn) {
    { RegisterModel(options).Handle(WriteRequest(0x8006, 55)); }
    EXPECT_EQ(RegisterModel(options).Register(SpeedKp), 100);
    EXPECT_FALSE(std::filesystem::exists(options.stateFile));

    RegisterModel memoryOnly;
    EXPECT_EQ(memoryOnly.Handle(WriteRequest(0x8000, 1)), WriteRequest(0x8000, 1));
}

// When the folder is missing the save fails, and the write is answered with exception code 04.
TEST_F(EepromTest, AFailedSaveIsASlaveFailure) {
    options.stateFile = dir.File("missing-folder/driver.state");
    RegisterModel model(options);
    EXPECT_EQ(model.Handle(WriteRequest(0x8000, 1)), Hex("01 86 04 43 A3"));
}

// Lines in the state file hold a register and a value. Lines starting with # and blank lines are
// skipped. Each bad file must make the constructor throw StateFileError, and the message must name
// the reason.
TEST_F(EepromTest, UnusableStateFilesAreRefusedWithTheReason) {
    const struct { const char* text; const char* reason; } files[] = {
        {"8006 55 extra\n", "line 1"},
        {"# comment\n\n8005 2400\n", "line 3: not a setting"},
        {"8006 70000\n", "out of range"},
        {"hello\n", "expected a register"},
    };
    for (const auto& file : files) {
        std::ofstream(options.stateFile) << file.text;
        try {
            RegisterModel model(options);
            // Reached only if the constructor accepted the file.
            ADD_FAILURE() << file.text;
        } catch (const StateFileError& error) {
            EXPECT_NE(std::string(error.what()).find(file.reason), std::string::npos) << error.what();
        }
    }
    std::filesystem::remove(options.stateFile);
    // A directory at the state path is also refused.
    std::filesystem::create_directory(options.stateFile);
    EXPECT_THROW(RegisterModel model(options), StateFileError);
}

}  // namespace
}  // namespace bldcfg
