/*
 * Checks ParseSimCommandLine, which turns an argument list into a SimCommandLine of help and
 * version flags plus options split into a driver part and a line part. It covers the defaults for
 * an empty list, every option in both the "--name value" and "--name=value" forms, the fault names
 * with an optional ":count", and the UsageError raised for each kind of bad input. The error cases
 * check only how each message begins, so a message may go on with more detail.
 */
#include <gtest/gtest.h>

#include "sim/SimCommandLine.h"

namespace bldcfg {
namespace {

TEST(SimCommandLine, DefaultsAndEveryOption) {
    const SimCommandLine defaults = ParseSimCommandLine({});
    EXPECT_FALSE(defaults.help);
    EXPECT_EQ(defaults.options.driver.address, 1);
    EXPECT_EQ(defaults.options.driver.modelCode, 0x0100);
    EXPECT_EQ(defaults.options.line.baud, 0u);
    EXPECT_FALSE(defaults.options.line.turnaround.has_value());
    EXPECT_FALSE(defaults.options.line.noiseAtOtherBaud);
    EXPECT_EQ(defaults.options.line.chunkInterval, std::chrono::milliseconds(0));

    // Mixes the separated and the "=" forms, and gives --model and --seed in hex; 0xFFFFFFFF shows
    // the seed takes the whole 32-bit unsigned range, and "short:4" sets both the fault mode and
    // its count.
    const SimCommandLine line = ParseSimCommandLine({"--address", "247", "--model=0x05FF", "--baud", "9600",
                                                     "--turnaround-ms", "3", "--chunk-ms=16", "--state", "s.txt", "--link=/tmp/p",
                                                     "--fault", "short:4", "--seed", "0xFFFFFFFF",
                                                     "--noise-at-other-baud", "--stalled"});
    EXPECT_EQ(line.options.driver.address, 247);
    EXPECT_EQ(line.options.driver.modelCode, 0x05FF);
    EXPECT_EQ(line.options.line.baud, 9600u);
    EXPECT_EQ(line.options.line.turnaround, std::chrono::milliseconds(3));
    EXPECT_EQ(line.options.line.chunkInterval, std::chrono::milliseconds(16));
    EXPECT_EQ(line.options.driver.stateFile, "s.txt");
    EXPECT_EQ(line.options.line.linkPath, "/tmp/p");
    EXPECT_EQ(line.options.driver.fault, FaultMode::ShortReply);
    EXPECT_EQ(line.options.driver.faultCount, 4u);
    EXPECT_EQ(line.options.driver.seed, 0xFFFFFFFFu);
    EXPECT_TRUE(line.options.line.noiseAtOtherBaud);
    EXPECT_TRUE(line.options.driver.stalled);
    // Compared against the empty-list result, which shows --stalled is off unless given.
    EXPECT_FALSE(defaults.options.driver.stalled);
    EXPECT_TRUE(ParseSimCommandLine({"--help"}).help);
    EXPECT_TRUE(ParseSimCommandLine({"--version"}).version);
    EXPECT_FALSE(defaults.version);
}

TEST(SimCommandLine, FaultNames) {
    // A name without ":count" leaves the count at 0; for example "short" gives ShortReply with
    // count 0, while "clamp:3" gives Clamp with count 3.
    const struct { const char* text; FaultMode mode; unsigned count; } cases[] = {
        {"none", FaultMode::None, 0},          {"silent", FaultMode::Silent, 0},
        {"bad-crc:1", FaultMode::BadCrc, 1},   {"short", FaultMode::ShortReply, 0},
        {"exception", FaultMode::Exception, 0}, {"byte-count:2", FaultMode::WrongByteCount, 2},
        {"clamp:3", FaultMode::Clamp, 3},
        {"block-only", FaultMode::BlockOnly, 0},
    };
    for (const auto& c : cases) {
        const DriverOptions driver = ParseSimCommandLine({"--fault", c.text}).options.driver;
        EXPECT_EQ(driver.fault, c.mode) << c.text;
        EXPECT_EQ(driver.faultCount, c.count) << c.text;
    }
}

TEST(SimCommandLine, ErrorsNameTheOptionAndTheProblem) {
    // Each message is a prefix of the expected text. The pairs 0 and 248 mark the address range 1
    // to 247, "012x" shows trailing junk is refused, and "short:0" shows an explicit count must be
    // at least 1.
    const struct { std::vector<std::string> args; const char* message; } cases[] = {
        {{"--address", "0"}, "--address takes a number from 1 to 247, not '0'"},
        {{"--address", "248"}, "--address takes a number from 1 to 247, not '248'"},
        {{"--address", "012x"}, "--address takes a number"},
        {{"--model", "0x10000"}, "--model takes a number from 0 to 65535"},
        {{"--baud", "-9600"}, "--baud takes a number"},
        {{"--turnaround-ms", ""}, "--turnaround-ms takes a number"},
        {{"--turnaround-ms", "10001"}, "--turnaround-ms takes a number from 0 to 10000, not '10001'"},
        {{"--chunk-ms", "1001"}, "--chunk-ms takes a number from 0 to 1000, not '1001'"},
        {{"--chunk-ms"}, "--chunk-ms needs a value"},
        {{"--baud"}, "--baud needs a value"},
        {{"--state="}, "--state needs a file name"},
        {{"--fault", "noisy"}, "--fault takes none, silent, bad-crc, short, exception, byte-count, clamp or block-only, not 'noisy'"},
        {{"--fault", "short:0"}, "--fault count takes a number from 1"},
        {{"--noise-at-other-baud=1"}, "--noise-at-other-baud takes no value"},
        {{"--version=2"}, "--version takes no value"},
        {{"--speed", "3"}, "unknown option --speed"},
        {{"extra"}, "unexpected argument 'extra'"},
    };
    for (const auto& c : cases) {
        try {
            ParseSimCommandLine(c.args);
            // Reached only when the arguments were accepted; the failure names the message that
            // was expected, and the loop goes on with the next case.
            ADD_FAILURE() << c.message;
        } catch (const UsageError& error) {
            // rfind with position 0 can only find a match at the very start, so the result is 0
            // exactly when what() begins with the expected message.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

}  // namespace
}  // namespace bldcfg
