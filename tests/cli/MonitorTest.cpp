// monitor: a line per sample, for a duration or until Ctrl+C.
#include <QJsonArray>

#include <fstream>
#include <sstream>
#include <thread>

#include "CliTestSupport.h"
#include "ops/monitoring/CsvRecorder.h"

namespace bldcfg {
namespace {

using testing::CliOnDriver;
using testing::CliProcess;
using testing::CliResult;
using testing::Contains;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Samples fall on the interval's ticks within the duration; a slow read may skip a tick.
TEST_F(CliOnDriver, MonitorPrintsAHeaderAndALinePerSampleForTheDuration) {
    const CliResult text = Cli({"monitor", "--interval", "100", "--duration", "0.45"});
    EXPECT_EQ(text.exitCode, 0);
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_GE(lines.size(), 3u) << text.out;
    ASSERT_LE(lines.size(), 6u) << text.out;  // at most the samples at 0, 0.1, 0.2, 0.3 and 0.4 s
    EXPECT_EQ(lines[0].rfind("time_s ", 0), 0u);
    for (const char* column : {"feedback_speed_rpm", "feedback_current_a", "supply_voltage_v", "alarms"})
        EXPECT_TRUE(Contains(lines[0], column)) << column;
    EXPECT_EQ(lines[1].rfind("0.0", 0), 0u);

    driver.Model().RaiseAlarm(4);
    const CliResult json = Cli({"monitor", "--json", "--interval", "50", "--duration", "0.12"});
    ASSERT_EQ(json.exitCode, 0);
    const std::vector<std::string> samples = Lines(json.out);
    ASSERT_GE(samples.size(), 1u);
    ASSERT_LE(samples.size(), 3u) << json.out;
    double previous = -1;
    for (const std::string& line : samples) {
        const QJsonObject sample = testing::Json(line);
        EXPECT_GT(sample["seconds"].toDouble(), previous);
        EXPECT_LT(sample["seconds"].toDouble(), 0.12);
        previous = sample["seconds"].toDouble();
        // The same shape as get's: the value, its unit and the raw field.
        EXPECT_EQ(sample["command-speed"]["value"].toDouble(), 1000);
        EXPECT_EQ(sample["command-speed"]["unit"].toString(), "RPM");
        EXPECT_EQ(sample["command-speed"]["raw"].toInt(), 1667);
        EXPECT_EQ(sample["alarms"].toArray(), QJsonArray{"bus-under-voltage"});
    }
}

TEST_F(CliOnDriver, CtrlCStopsTheMonitorCleanly) {
    std::vector<std::string> args = PortArgs();
    args.insert(args.end(), {"monitor", "--interval", "50"});
    CliProcess monitor(args);
    ASSERT_TRUE(monitor.WaitForLines(3));
    monitor.Signal(SIGINT);
    const CliResult result = monitor.Finish();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    EXPECT_EQ(result.out.back(), '\n') << "the last line is whole";
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The recording is the monitoring page's: its header, a whole row a sample, closed on Ctrl+C.
TEST_F(CliOnDriver, CsvRecordsInTheMonitoringPagesFormatUntilCtrlC) {
    const std::string path = dir.File("run.csv");
    std::vector<std::string> args = PortArgs();
    args.insert(args.end(), {"monitor", "--interval", "20", "--csv", path});
    CliProcess monitor(args);
    // The first row is flushed at once; later ones once a second of samples.
    for (int i = 0; i < 500 && Lines(FileText(path)).size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    monitor.Signal(SIGINT);
    const CliResult result = monitor.Finish();
    EXPECT_EQ(result.exitCode, 0) << result.err;

    const std::vector<std::string> lines = Lines(FileText(path));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], CsvHeader());
    EXPECT_EQ(result.out, "recorded " + std::to_string(lines.size() - 1) + " samples in " + path + "\n");
    const auto commas = [](const std::string& line) { return std::count(line.begin(), line.end(), ','); };
    for (const std::string& row : lines) EXPECT_EQ(commas(row), commas(lines[0])) << row;

    const CliResult unwritable = Cli({"monitor", "--csv", dir.File("no-folder/run.csv")});
    EXPECT_EQ(unwritable.exitCode, 5);
    EXPECT_TRUE(Contains(unwritable.err, "cannot record to")) << unwritable.err;
}

}  // namespace
}  // namespace bldcfg
