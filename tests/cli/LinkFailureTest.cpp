// A driver that does not answer, or answers badly: retries, time-outs by baud rate, exit code 2.
#include <algorithm>

#include "CliTestSupport.h"

namespace bldcfg {
namespace {

using testing::CliOnDriver;
using testing::CliResult;
using testing::Contains;

TEST_F(CliOnDriver, NoReplyAfterEveryRetryExitsWith2AndSaysWhatWentUnanswered) {
    driver.Model().SetFault(FaultMode::Silent);
    const CliResult read = Cli({"read", "--retries", "1", "--timeout", "100"});
    EXPECT_EQ(read.exitCode, 2);
    EXPECT_TRUE(Contains(read.err, "no reply from the driver at address 1")) << read.err;
    EXPECT_TRUE(Contains(read.err, "read of the register block after 2 attempts of 100 ms")) << read.err;
    EXPECT_TRUE(read.out.empty());

    // A silent driver carries writes out but their echoes are lost: set reports no success.
    driver.Model().SetFault(FaultMode::None);
    CliResult set = Cli({"set", "speed-kp=7", "--retries", "0"});
    EXPECT_EQ(set.exitCode, 0);
    driver.Model().SetFault(FaultMode::Silent);
    set = Cli({"set", "speed-kp=8", "--retries", "0"});
    EXPECT_EQ(set.exitCode, 2);
    EXPECT_TRUE(set.out.empty()) << "nothing is reported done without the echo";

    EXPECT_EQ(Cli({"read", "--address", "9", "--retries", "0"}).exitCode, 2) << "another slave's address";
    EXPECT_EQ(testing::RunCli({"--port", dir.File("no-such-port"), "read"}).exitCode, 2);
}

// Each kind of bad reply once: the request is repeated and the command succeeds.
TEST_F(CliOnDriver, ADamagedReplyIsRepeatedAndTheNextOneCounts) {
    for (FaultMode fault : {FaultMode::Silent, FaultMode::BadCrc, FaultMode::ShortReply, FaultMode::Exception,
                            FaultMode::WrongByteCount}) {
        SCOPED_TRACE(static_cast<int>(fault));
        driver.Model().SetFault(fault, 1);
        EXPECT_EQ(Cli({"get", "speed-limit"}).exitCode, 0);
        driver.Model().SetFault(fault, 1);
        EXPECT_EQ(Cli({"set", "speed-kp=9"}).exitCode, 0);
        EXPECT_EQ(driver.Model().Register(SpeedKp), 9);
        driver.Model().SetFault(fault, 4);
        EXPECT_EQ(Cli({"get", "speed-limit", "--retries", "3", "--timeout", "100"}).exitCode, 2) << "four in a row";
    }
}

// The half-duplex line at 1200 baud, with a driver that takes 45 ms to turn around.
class SlowLine : public CliOnDriver {
protected:
    SlowLine() : CliOnDriver(Paced(1200)) {}
    static VirtualDriverOptions Paced(unsigned baud) {
        VirtualDriverOptions options;
        options.line.baud = baud;
        options.line.turnaround = std::chrono::milliseconds(45);
        return options;
    }
};

// At 1200 baud the reply to a block read alone lasts 575 ms: the time-out follows the baud
// rate, and a reply still arriving is never cut off, even with a shorter --timeout.
TEST_F(SlowLine, TheTimeoutCoversTheExchangesLineTime) {
    EXPECT_EQ(Cli({"get", "speed-limit", "--baud", "1200"}).exitCode, 0);
    EXPECT_EQ(Cli({"get", "speed-limit", "--baud", "1200", "--retries", "0", "--timeout", "200"}).exitCode, 0);
    EXPECT_EQ(driver.Server().Collisions(), 0u);
}

// Writes, an upload with its read-back and monitoring on the slow line: every request waits for
// the reply before it and nothing is talked over.
TEST_F(SlowLine, SetUploadAndMonitorAreRightAndCollideWithNothing) {
    const std::vector<std::string> slow = {"--baud", "1200"};
    const auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), slow.begin(), slow.end());
        return Cli(args);
    };
    EXPECT_EQ(with({"set", "speed-limit=2000", "accel-time=2.5"}).exitCode, 0);
    EXPECT_EQ(driver.Model().Register(SpeedLimit), 3333);
    EXPECT_EQ(driver.Model().Register(AccelTime), 25);

    ParameterImage file = driver.Model().Registers();
    file[SpeedKp] = 222;
    file[DecelTime] = 31;
    const CliResult upload = with({"upload", File("slow.esp", file), "--verify"});
    EXPECT_EQ(upload.exitCode, 0) << upload.err;
    EXPECT_EQ(driver.Model().Register(SpeedKp), 222);
    EXPECT_EQ(driver.Model().Register(DecelTime), 31);

    const CliResult monitor = with({"monitor", "--interval", "1", "--duration", "2.5"});
    EXPECT_EQ(monitor.exitCode, 0) << monitor.err;
    EXPECT_GE(std::count(monitor.out.begin(), monitor.out.end(), '\n'), 3) << "a header and samples";
    EXPECT_EQ(driver.Server().Collisions(), 0u);
}

}  // namespace
}  // namespace bldcfg
