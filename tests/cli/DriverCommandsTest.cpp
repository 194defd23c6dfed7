// read, get, set and the command registers against the virtual driver.
#include <QJsonArray>

#include <filesystem>

#include "CliTestSupport.h"

namespace bldcfg {
namespace {

using testing::CliOnDriver;
using testing::CliResult;
using testing::Contains;
using testing::Json;

// Alarm 3 shows up as over-current, both in the alarm list and as a monitored value.
TEST_F(CliOnDriver, ReadShowsEveryValueInUnitsTheEditionAndTheAlarms) {
    driver.Model().RaiseAlarm(3);
    const CliResult text = Cli({"read"});
    EXPECT_EQ(text.exitCode, 0);
    // Names are padded so that every value starts in the same column.
    for (const char* row : {"speed-limit           3000 RPM\n", "current-limit         10.00 A\n", "input-mode            internal\n",
                            "hall-angle            120\n", "edition               A\n", "alarms                over-current\n"})
        EXPECT_TRUE(Contains(text.out, row)) << row;
    // The register dump appears only with --raw.
    EXPECT_FALSE(Contains(text.out, "# registers"));

    const CliResult json = Cli({"read", "--json", "--raw"});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonObject read = Json(json.out);
    EXPECT_EQ(read["edition"].toString(), "A");
    // A speed is shown as raw times 0.6: 5000 raw reads as 3000 RPM.
    EXPECT_EQ(read["settings"]["speed-limit"]["value"].toDouble(), 3000);
    EXPECT_EQ(read["settings"]["speed-limit"]["unit"].toString(), "RPM");
    EXPECT_EQ(read["settings"]["accel-time"]["value"].toDouble(), 1);
    EXPECT_EQ(read["settings"]["speed-limit"]["raw"].toInt(), 5000);
    // pole-pairs is a number, while input-mode is a name.
    EXPECT_EQ(read["settings"]["pole-pairs"]["value"].toInt(), 4);  // a number, as named
    EXPECT_EQ(read["settings"]["input-mode"]["value"].toString(), "internal");
    EXPECT_EQ(read["monitored"]["supply-voltage"]["unit"].toString(), "V");
    EXPECT_EQ(read["monitored"]["over-current"]["value"].toString(), "yes");
    EXPECT_EQ(read["alarms"].toArray(), QJsonArray{"over-current"});
    const QJsonArray registers = read["registers"].toArray();
    // All 32 registers in order. Word 0, 0x0100, is the model code of the 20 A model.
    ASSERT_EQ(registers.size(), 32);
    EXPECT_EQ(registers[0].toInt(), 0x0100);
    EXPECT_EQ(registers[SpeedLimit].toInt(), 5000);
}

TEST_F(CliOnDriver, GetShowsTheNamedValuesInOrder) {
    const CliResult text = Cli({"get", "threshold-speed", "enable-polarity", "supply-voltage"});
    EXPECT_EQ(text.exitCode, 0);
    // rfind at position 0 is a starts-with check. The rows must come in the asked order, and the
    // varying supply voltage is matched by name only.
    EXPECT_EQ(text.out.rfind("threshold-speed       100 RPM\nenable-polarity       high\nsupply-voltage", 0), 0u) << text.out;
    const QJsonObject json = Json(Cli({"get", "--json", "over-current-time"}).out);
    EXPECT_EQ(json["over-current-time"]["value"].toDouble(), 100);
    EXPECT_EQ(json["over-current-time"]["unit"].toString(), "ms");
}

// One set assignment and the register that must hold `raw` after it.
struct SetCase {
    const char* assignment;
    Register word;
    std::uint16_t raw;  // what the driver holds afterwards
};

// The window's conversions, field by field; list settings keep the other bits of their word.
TEST_F(CliOnDriver, SetWritesEachValueInItsUnitAsTheWindowConvertsIt) {
    // The cases share one driver and run in order. Speeds are written as RPM divided by 0.6, so
    // 750 becomes 1250. Times are in tenths of a second (1.5 becomes 15), currents in hundredths
    // of an ampere, and over-current time in units of 2 ms. pole-pairs=10 changes only the low
    // byte of 0x0204 and keeps the 0x02 left by hall-angle. enable-polarity=low turns 0x0003 into
    // 0x0002.
    const SetCase cases[] = {
        {"speed-limit=3000", SpeedLimit, 5000},
        {"threshold-speed=1", ThresholdSpeed, 2},
        {"accel-time=1.5", AccelTime, 15},
        {"decel-time=0.25", DecelTime, 2},
        {"current-limit=8.5", CurrentLimit, 850},
        {"over-current-time=101", OverCurrentTime, 50},
        {"speed-kp=70", SpeedKp, 70},
        {"hall-angle=300", MotorConfig, 0x0204},
        {"pole-pairs=10", MotorConfig, 0x020A},
        {"input-mode=pwm", InputMode, 1},
        {"brake-polarity=low", SignalPolarity, 0x0003},
        {"enable-polarity=low", SignalPolarity, 0x0002},
        {"segment-speed-3=750", Register(SegmentSpeed + 3), 1250},
        {"analog-pwm-max-speed=39321", AnalogPwmMaxSpeed, 65535},
    };
    for (const SetCase& c : cases) {
        const CliResult result = Cli({"set", c.assignment});
        // Shows the assignment and the program's stderr with any failure.
        SCOPED_TRACE(c.assignment + (" " + result.err));
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(driver.Model().Register(c.word), c.raw);
    }
    // The "written" entries follow the argument order. 1000 RPM divided by 0.6 is 1666.7, which
    // becomes 1667. direction-polarity=high sets bit 2, turning 0x0002 into 0x0006.
    const CliResult several = Cli({"set", "--json", "speed-limit=1000", "direction-polarity=high"});
    ASSERT_EQ(several.exitCode, 0);
    const QJsonArray written = Json(several.out)["written"].toArray();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0]["name"].toString(), "speed-limit");
    EXPECT_EQ(written[0]["value"].toDouble(), 1000);
    EXPECT_EQ(written[0]["raw"].toInt(), 1667);
    EXPECT_EQ(driver.Model().Register(SignalPolarity), 0x0006);
}

TEST_F(CliOnDriver, OneRefusedValueWritesNothingAndTheCapOfTheModelApplies) {
    // speed-kp=5 is valid, but 40000 exceeds 39321, which is 65535 times 0.6. Exit 4 comes before
    // any write, so SpeedKp keeps its 100.
    const CliResult refused = Cli({"set", "speed-kp=5", "speed-limit=40000"});
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_TRUE(Contains(refused.err, "speed-limit=40000: out of range (0 ~ 39321)")) << refused.err;
    EXPECT_EQ(driver.Model().Register(SpeedKp), 100) << "nothing was written";

    // accel-time 6553.6 would be 65536 tenths, one past the largest 16-bit word. Negative times
    // and currents are refused too.
    for (const char* assignment : {"accel-time=6553.6", "over-current-time=-1", "current-limit=-0.01"})
        EXPECT_EQ(Cli({"set", assignment}).exitCode, 4) << assignment;
    // A malformed value is a usage error (exit 1), while an out-of-range one is refused (exit 4).
    EXPECT_EQ(Cli({"set", "speed-limit=1.5"}).exitCode, 1) << "a speed is a whole number";
    EXPECT_EQ(Cli({"set", "input-mode=fast"}).exitCode, 1);

    // The virtual driver is a 20 A model (0x0100): the window's cap writes 20 A and says so.
    const CliResult capped = Cli({"set", "current-limit=25"});
    // The cap still exits with 0 and warns on stderr. 2000 is 20.00 A in hundredths.
    EXPECT_EQ(capped.exitCode, 0);
    EXPECT_TRUE(Contains(capped.err, "at most 20.00 A")) << capped.err;
    EXPECT_EQ(driver.Model().Register(CurrentLimit), 2000);
}

TEST_F(CliOnDriver, CommandsReportTheStateTheDriverReadsBackAndSavingNeedsAStoppedDrive) {
    // The fixture sets this file as the driver's EEPROM state file, and it exists only after a
    // save.
    const std::filesystem::path eeprom = dir.File("eeprom");
    // The driver starts out running, so the save is refused with 4 and writes nothing.
    const CliResult running = Cli({"save-eeprom"});
    EXPECT_EQ(running.exitCode, 4);
    EXPECT_TRUE(Contains(running.err, "the drive is running")) << running.err;
    EXPECT_FALSE(std::filesystem::exists(eeprom));

    // Commands print the state read back after the write.
    const CliResult disabled = Cli({"disable"});
    EXPECT_EQ(disabled.exitCode, 0);
    EXPECT_TRUE(Contains(disabled.out, "software-disabled     yes")) << disabled.out;
    EXPECT_EQ(Json(Cli({"save-eeprom", "--json"}).out)["saved"].toBool(), true);
    EXPECT_TRUE(std::filesystem::exists(eeprom));

    // Alarm 0 is the short circuit. Clearing alarms also leaves software-disabled at no, although
    // the drive was disabled above.
    driver.Model().RaiseAlarm(0);
    const QJsonObject alarmed = Json(Cli({"get", "--json", "short-circuit"}).out);
    EXPECT_EQ(alarmed["short-circuit"]["value"].toString(), "yes");
    const QJsonObject cleared = Json(Cli({"clear-alarms", "--json"}).out);
    EXPECT_EQ(cleared["alarms"].toArray(), QJsonArray{});
    EXPECT_EQ(cleared["software-disabled"]["value"].toString(), "no");
    // --quiet prints nothing on success.
    EXPECT_EQ(Cli({"disable", "--quiet"}).out, "");
    EXPECT_EQ(Json(Cli({"enable", "--json"}).out)["software-disabled"].toObject()["value"].toString(), "no");

    // The drive is enabled again at this point, and --force saves even so.
    std::filesystem::remove(eeprom);
    const CliResult forced = Cli({"save-eeprom", "--force"});
    EXPECT_EQ(forced.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(eeprom));
}

}  // namespace
}  // namespace bldcfg
