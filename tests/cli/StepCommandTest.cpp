/*
 * These tests exercise the tool's `step` command against the virtual driver on its paced
 * 115200-baud line, in both JSON and text output. `StepOnDriver` puts `--baud 115200` in front of
 * every invocation. `Prepare` leaves the drive disabled on the analog input with internal speed
 * 600, and `PutBackSettings` records the values each test expects to find again afterwards. The
 * runs cover how the speed gain changes the figures, the text layout, Ctrl+C during capture,
 * refusal without `--yes` when there is no terminal, and a stalled motor whose alarm blocks the
 * following run.
 */
#include <QJsonObject>

#include <signal.h>

#include <thread>

#include "cli/CliTestSupport.h"

namespace bldcfg::testing {
namespace {

// The virtual driver on its paced line at 115200 baud, where a sample takes a few milliseconds.
VirtualDriverOptions Paced(bool stalled = false) {
    VirtualDriverOptions options;
    options.line.baud = 115200;
    options.driver.stalled = stalled;
    return options;
}

class StepOnDriver : public CliOnDriver {
protected:
    // The `stalled` flag defaults to false, and `StepOnStalledDriver` passes true through `Paced`.
    explicit StepOnDriver(bool stalled = false) : CliOnDriver(Paced(stalled)) {}

    CliResult At115200(std::vector<std::string> args) {
        // The arguments are inserted at the front, so `--baud` precedes the subcommand. `args` is
        // taken by value, so the caller's vector is not changed.
        args.insert(args.begin(), {"--baud", "115200"});
        return Cli(args);
    }
    // Always adds `--json` and `--yes`, so no confirmation is asked. The exit code is checked with
    // EXPECT rather than ASSERT, so the output is still parsed and returned when the code differs.
    QJsonObject Step(const std::vector<std::string>& options, int exitCode = 0) {
        std::vector<std::string> args = {"--json", "step", "--yes"};
        args.insert(args.end(), options.begin(), options.end());
        const CliResult result = At115200(args);
        EXPECT_EQ(result.exitCode, exitCode) << result.err;
        return Json(result.out);
    }
    // What the test puts back, as `read --json` shows it.
    QJsonObject PutBackSettings() {
        const QJsonObject read = Json(At115200({"--json", "read"}).out);
        const QJsonObject settings = read["settings"].toObject();
        return {{"input-mode", settings["input-mode"]},
                {"internal-speed", settings["internal-speed"]},
                {"software-disabled", read["monitored"].toObject()["software-disabled"]}};
    }
    // A drive found disabled, on the analog input, with its own internal setpoint.
    void Prepare() {
        // `accel-time` is set here but is not one of the values `PutBackSettings` compares.
        ASSERT_EQ(At115200({"set", "input-mode=analog", "internal-speed=600", "accel-time=0.1"}).exitCode, 0);
        ASSERT_EQ(At115200({"disable"}).exitCode, 0);
        // The snapshot is taken after the disable, so tests compare against the disabled state as
        // read back.
        found = PutBackSettings();
    }
    QJsonObject found;
};

// A missing figure or value field reads as 0, since Qt returns an empty object and a default
// double for absent keys.
double Value(const QJsonObject& document, const char* figure) { return document[figure].toObject()["value"].toDouble(); }

TEST_F(StepOnDriver, ALargerProportionalGainRisesFasterAndOvershootsMore) {
    Prepare();
    // `speed-kp` is not among the compared settings, so changing it between runs does not upset
    // the final comparison at the end of the test.
    ASSERT_EQ(At115200({"set", "speed-kp=60"}).exitCode, 0);
    const QJsonObject soft = Step({"--to", "1000", "--duration", "1"});
    ASSERT_EQ(At115200({"set", "speed-kp=400"}).exitCode, 0);
    const QJsonObject stiff = Step({"--to", "1000", "--duration", "1"});

    for (const QJsonObject& run : {soft, stiff}) {
        EXPECT_EQ(run["result"].toString(), "measured");
        EXPECT_TRUE(run["settings-restored"].toBool());
        for (const char* figure : {"rise-time", "overshoot", "steady-state-error", "peak", "sample-rate"})
            EXPECT_TRUE(run[figure].isObject()) << figure;
        EXPECT_EQ(run["rise-time"].toObject()["unit"].toString(), "s");
        // More than 100 samples in a 1 s run means a sample rate above 100 Hz.
        EXPECT_GT(run["samples"].toInt(), 100);
    }
    EXPECT_EQ(soft["speed-kp"].toObject()["value"].toInt(), 60);
    EXPECT_EQ(stiff["speed-kp"].toObject()["value"].toInt(), 400);
    EXPECT_LT(Value(stiff, "rise-time"), Value(soft, "rise-time"));
    EXPECT_GT(Value(stiff, "overshoot"), Value(soft, "overshoot"));
    // A peak above the 1000 RPM target shows that the stiffer gain actually overshoots.
    EXPECT_GT(Value(stiff, "peak"), 1000);
    EXPECT_EQ(PutBackSettings(), found);
}

TEST_F(StepOnDriver, TextShowsEveryFigureWithItsUnit) {
    const CliResult result = At115200({"step", "--to", "800", "--from", "200", "--duration", "0.5", "--back", "--yes"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The first row is matched exactly, padding included; the other rows are matched by their
    // label followed by a space.
    for (const char* row : {"step                  200 -> 800 RPM, 0.5 s", "rise-time ", "overshoot ", "settling-time ",
                            "steady-state-error ", "peak ", "samples ", "sample-rate ", "speed-kp ", "accel-time "})
        EXPECT_TRUE(Contains(result.out, row)) << row << "\n" << result.out;
    EXPECT_TRUE(Contains(result.out, " RPM\n"));
}

// Ctrl+C during the capture: the drive is disabled, the settings go back, and the result says so.
TEST_F(StepOnDriver, CtrlCStopsTheTestDisabledWithTheSettingsBack) {
    Prepare();
    // `PortArgs` and `CliProcess` are used instead of `At115200`, because the process must keep
    // running to receive the signal.
    std::vector<std::string> args = PortArgs();
    args.insert(args.end(), {"--baud", "115200", "--json", "step", "--to", "1000", "--duration", "10", "--yes"});
    CliProcess step(args);
    // Waits 800 ms so the signal arrives well inside the 10 s capture.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    step.Signal(SIGINT);
    const CliResult result = step.Finish();
    EXPECT_EQ(result.exitCode, 6) << result.err;
    EXPECT_EQ(Json(result.out)["result"].toString(), "stopped");
    EXPECT_TRUE(Contains(result.err, "stopped before the end"));
    EXPECT_EQ(PutBackSettings(), found);
}

TEST_F(StepOnDriver, WithoutYesAndNoTerminalNothingIsWritten) {
    Prepare();
    std::vector<std::string> args = PortArgs();
    args.insert(args.end(), {"--baud", "115200", "step", "--to", "1000"});
    // `/dev/null` takes the place of a terminal, so without `--yes` there is no one to ask; the
    // call must exit 1 and leave the settings as `Prepare` left them.
    const CliResult result = RunCli(args, {}, "/dev/null");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "give --yes"));
    EXPECT_EQ(PutBackSettings(), found);
}

class StepOnStalledDriver : public StepOnDriver {
protected:
    StepOnStalledDriver() : StepOnDriver(true) {}
};

// A motor that never turns: the test runs, exits 6 and leaves the settings as it found them.
TEST_F(StepOnStalledDriver, ExitsWith6AndLeavesTheSettingsAsFound) {
    Prepare();
    // Exit code 6 is expected here, and `Step` checks it.
    const QJsonObject run = Step({"--to", "1000", "--duration", "1"}, 6);
    // The stalled motor may end either as a missed target or as an alarm, so both results are
    // accepted.
    EXPECT_TRUE(run["result"].toString() == "target-not-reached" || run["result"].toString() == "alarm")
        << run["result"].toString().toStdString();
    // With no rise ever measured, `rise-time` is null rather than an object.
    EXPECT_TRUE(run["rise-time"].isNull());
    EXPECT_TRUE(run["settings-restored"].toBool());
    EXPECT_EQ(PutBackSettings(), found);

    // The over-current alarm it tripped stays until cleared: the next test is refused.
    const CliResult refused = At115200({"step", "--to", "1000", "--yes"});
    // A refusal because of a set alarm exits with 4, distinct from the usage error 1 and the
    // failed-test code 6.
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_TRUE(Contains(refused.err, "an alarm is set")) << refused.err;
}

}  // namespace
}  // namespace bldcfg::testing
