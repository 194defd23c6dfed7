// A driver that does not answer, or answers badly: retries, time-outs by baud rate, exit code 2.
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

class SlowLine : public CliOnDriver {
protected:
    SlowLine() : CliOnDriver(Paced(1200)) {}
    static VirtualDriverOptions Paced(unsigned baud) {
        VirtualDriverOptions options;
        options.line.baud = baud;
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

}  // namespace
}  // namespace bldcfg
