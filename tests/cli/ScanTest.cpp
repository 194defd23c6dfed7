// scan against a virtual driver that answers only at 4800 baud and at address 37.
#include <QJsonArray>

#include <csignal>

#include "CliTestSupport.h"

namespace bldcfg {
namespace {

using testing::CliOnDriver;
using testing::CliProcess;
using testing::CliResult;
using testing::Contains;
using testing::Json;

// Fixture whose virtual driver answers only at 4800 baud, address 37, with model code 0x0400;
// every `Cli` call in these tests runs the command-line tool against that driver.
class ScanOnDriver : public CliOnDriver {
protected:
    ScanOnDriver() : CliOnDriver(At4800Address37()) {}
    static VirtualDriverOptions At4800Address37() {
        VirtualDriverOptions options;
        options.line.baud = 4800;
        options.driver.address = 37;
        options.driver.modelCode = 0x0400;
        return options;
    }
};

// 9600 comes before 4800 whatever the order given: 11 probes of each.
TEST_F(ScanOnDriver, FindsTheDriverAtItsRateAndAddressAndNothingElse) {
    // Two rates times addresses 30 to 40 inclusive (11) gives the 22 probes. The driver is still
    // found at 4800 although `--baud 19200` is also given.
    const CliResult text = Cli({"scan", "--bauds", "4800,9600", "--addresses", "30-40", "--baud", "19200"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // An rfind at position 0 is a prefix test: the found line must be the first output line,
    // directly followed by the closing line, so no other rate or address reported anything.
    EXPECT_EQ(text.out.rfind("4800 baud, address 37: model code 0x0400, edition B\nscanned 22 probes in ", 0), 0u) << text.out;
    EXPECT_TRUE(Contains(text.out, "(line-limited ")) << text.out;

    const CliResult json = Cli({"scan", "--json", "--bauds", "4800,9600", "--addresses", "30-40"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const QJsonObject scan = Json(json.out);
    const QJsonArray drivers = scan["drivers"].toArray();
    ASSERT_EQ(drivers.size(), 1);
    EXPECT_EQ(drivers[0]["baud"].toInt(), 4800);
    EXPECT_EQ(drivers[0]["address"].toInt(), 37);
    EXPECT_EQ(drivers[0]["model-code"].toString(), "0x0400");
    EXPECT_EQ(drivers[0]["edition"].toString(), "B");
    EXPECT_EQ(scan["probes"].toInt(), 22);
    EXPECT_TRUE(scan["completed"].toBool());
    EXPECT_GT(scan["line-limited-seconds"].toDouble(), 0);
    // The elapsed time must reach at least 90% of the line-limited time, because the paced line
    // cannot carry 22 probes faster than its baud rate allows.
    EXPECT_GE(scan["elapsed-seconds"].toDouble(), scan["line-limited-seconds"].toDouble() * 0.9) << "faster than the line allows";
}

TEST_F(ScanOnDriver, NoDriverAnsweringExitsWith2AfterTheClosingLine) {
    // Two rates times addresses 1 to 3 gives 6 probes, none of them at address 37. The closing
    // line still goes to stdout, and the failure message goes to stderr with exit code 2.
    const CliResult result = Cli({"scan", "--bauds", "9600,4800", "--addresses", "1-3"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(Contains(result.out, "scanned 6 probes in ")) << result.out;
    EXPECT_TRUE(Contains(result.err, "no driver answered")) << result.err;
}

TEST_F(ScanOnDriver, BadOptionsAreUsageErrorsNamingTheOption) {
    // Each case is one option and its value: a reversed range, an address range starting at 0, a
    // rate not in the scan's list, an empty rate list and a negative turnaround. Each must exit 1,
    // name the option on stderr and print nothing on stdout.
    const std::vector<std::vector<std::string>> cases = {
        {"--addresses", "5-2"}, {"--addresses", "0-3"}, {"--bauds", "14400"}, {"--bauds", ""}, {"--turnaround", "-1"}};
    for (const std::vector<std::string>& options : cases) {
        std::vector<std::string> args{"scan"};
        args.insert(args.end(), options.begin(), options.end());
        const CliResult result = Cli(args);
        EXPECT_EQ(result.exitCode, 1) << options[0] << ' ' << options[1];
        EXPECT_TRUE(Contains(result.err, options[0])) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
}

// Ctrl+C stops the scan after the driver has answered; what was found is still reported.
TEST_F(ScanOnDriver, CtrlCStopsTheScanAndKeepsWhatWasFound) {
    // Run as a background process so the signal can be sent mid-scan. Addresses 37 to 247 make 211
    // probes at one rate, and the driver answers on the first, so `WaitForLines(1)` returns once
    // the found line is out.
    CliProcess scan({"--port", driver.DevicePath(), "scan", "--bauds", "4800", "--addresses", "37-247"});
    ASSERT_TRUE(scan.WaitForLines(1));
    scan.Signal(SIGINT);
    const CliResult result = scan.Finish();
    // Exit 0 even though the scan was interrupted, because a driver had already been found.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.rfind("4800 baud, address 37: model code 0x0400, edition B\nstopped after ", 0), 0u) << result.out;
    EXPECT_FALSE(Contains(result.out, "211 probes")) << "the scan ran to its end";
}

}  // namespace
}  // namespace bldcfg
