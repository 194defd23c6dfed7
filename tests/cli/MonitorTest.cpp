// monitor: a line per sample, for a duration or until Ctrl+C.
#include <QJsonArray>

#include <fstream>
#include <functional>
#include <memory>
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

// Splits text into lines without their newline and drops any text after the last newline, so a row
// still being written is not counted. For example, "a\nb" gives {"a"}, and empty text gives no
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Samples fall on the interval's ticks within the duration; a slow read may skip a tick.
TEST_F(CliOnDriver, MonitorPrintsAHeaderAndALinePerSampleForTheDuration) {
    // With a 100 ms interval over 0.45 s, samples fall at 0, 0.1, 0.2, 0.3 and 0.4 s, so there are
    // at most six lines with the header. At least three lines allows for skipped ticks.
    const CliResult text = Cli({"monitor", "--interval", "100", "--duration", "0.45"});
    EXPECT_EQ(text.exitCode, 0);
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_GE(lines.size(), 3u) << text.out;
    ASSERT_LE(lines.size(), 6u) << text.out;  // at most the samples at 0, 0.1, 0.2, 0.3 and 0.4 s
    // rfind(x, 0) == 0 tests whether the line starts with x.
    EXPECT_EQ(lines[0].rfind("time_s ", 0), 0u);
    for (const char* column : {"feedback_speed_rpm", "feedback_current_a", "supply_voltage_v", "alarms"})
        EXPECT_TRUE(Contains(lines[0], column)) << column;
    EXPECT_EQ(lines[1].rfind("0.0", 0), 0u);

    // The alarm raised here must appear in every JSON sample as "bus-under-voltage".
    driver.Model().RaiseAlarm(4);
    // Ticks at 0, 0.05 and 0.10 s give at most three samples within 0.12 s.
    const CliResult json = Cli({"monitor", "--json", "--interval", "50", "--duration", "0.12"});
    ASSERT_EQ(json.exitCode, 0);
    const std::vector<std::string> samples = Lines(json.out);
    ASSERT_GE(samples.size(), 1u);
    ASSERT_LE(samples.size(), 3u) << json.out;
    // Starting at -1 lets the first sample, at 0 s, pass the strictly rising check.
    double previous = -1;
    for (const std::string& line : samples) {
        const QJsonObject sample = testing::Json(line);
        EXPECT_GT(sample["seconds"].toDouble(), previous);
        EXPECT_LT(sample["seconds"].toDouble(), 0.12);
        previous = sample["seconds"].toDouble();
        // The same shape as get's: the value, its unit and the raw field.
        EXPECT_EQ(sample["command-speed"]["value"].toDouble(), 1000);
        EXPECT_EQ(sample["command-speed"]["unit"].toString(), "RPM");
        // Raw 1667 is shown as 1000 RPM, on the same scale as the speed settings.
        EXPECT_EQ(sample["command-speed"]["raw"].toInt(), 1667);
        EXPECT_EQ(sample["alarms"].toArray(), QJsonArray{"bus-under-voltage"});
        EXPECT_EQ(sample["status"].toString(), "ok");
    }
}

// A read without a good reply is a line with its time and status, and the monitor goes on; back
// to back with --interval 0.
TEST_F(CliOnDriver, MonitorGoesOnThroughFaultsWithAStatusLineForEach) {
    const struct {
        FaultMode fault;
        const char* status;
    } cases[] = {
        {FaultMode::Silent, "no-reply"},          {FaultMode::BadCrc, "damaged"},
        {FaultMode::ShortReply, "damaged"},       {FaultMode::WrongByteCount, "damaged"},
        {FaultMode::Exception, "exception-04"},
    };
    for (const auto& c : cases) {
        // The fault lasts for two requests; after that the driver answers normally.
        driver.Model().SetFault(c.fault, 2);
        const CliResult json = Cli({"monitor", "--json", "--interval", "0", "--duration", "1"});
        ASSERT_EQ(json.exitCode, 0) << c.status << json.err;
        std::vector<std::string> statuses;
        for (const std::string& line : Lines(json.out)) statuses.push_back(testing::Json(line)["status"].toString().toStdString());
        // Interval 0 reads back to back, so one second yields at least ten samples.
        ASSERT_GE(statuses.size(), 10u) << c.status << ": back to back, " << json.out;
        EXPECT_EQ(std::vector<std::string>(statuses.begin(), statuses.begin() + 3),
                  (std::vector<std::string>{c.status, c.status, "ok"}));
        // Only the first two samples failed; every later one must be ok.
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "ok"), static_cast<long>(statuses.size() - 2)) << c.status;
    }

    // A single exception in text mode: the first sample line still carries its time 0.0 and ends
    // with the status.
    driver.Model().SetFault(FaultMode::Exception, 1);
    const CliResult text = Cli({"monitor", "--interval", "0", "--duration", "0.3"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[1].rfind("0.0", 0) == 0 && EndsWith(lines[1], " exception-04")) << lines[1];
}

TEST_F(CliOnDriver, CtrlCStopsTheMonitorCleanly) {
    std::vector<std::string> args = PortArgs();
    args.insert(args.end(), {"monitor", "--interval", "50"});
    CliProcess monitor(args);
    // Waits for the header and two samples, so SIGINT lands while the monitor is running.
    ASSERT_TRUE(monitor.WaitForLines(3));
    monitor.Signal(SIGINT);
    const CliResult result = monitor.Finish();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    // The output ends with a newline, so the interrupted monitor never leaves half a line.
    EXPECT_EQ(result.out.back(), '\n') << "the last line is whole";
}

// Reads the whole file as bytes; a file not yet created gives an empty string, which Lines turns
// into no lines.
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
    // Rows reach the file once a second.
    for (int i = 0; i < 500 && Lines(FileText(path)).size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    monitor.Signal(SIGINT);
    const CliResult result = monitor.Finish();
    EXPECT_EQ(result.exitCode, 0) << result.err;

    const std::vector<std::string> lines = Lines(FileText(path));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], CsvHeader());
    // The summary counts rows without the header line.
    EXPECT_EQ(result.out, "recorded " + std::to_string(lines.size() - 1) + " rows in " + path + "\n");
    const auto commas = [](const std::string& line) { return std::count(line.begin(), line.end(), ','); };
    // Every row has as many commas as the header, so no row is cut short or has extra cells.
    for (const std::string& row : lines) EXPECT_EQ(commas(row), commas(lines[0])) << row;

    // A second recording to the same path starts the file over: its first row, right after the
    // header, is the unanswered read.
    driver.Model().SetFault(FaultMode::Silent, 1);
    const CliResult failed = Cli({"monitor", "--interval", "0", "--duration", "0.5", "--csv", path});
    ASSERT_EQ(failed.exitCode, 0) << failed.err;
    const std::vector<std::string> rows = Lines(FileText(path));
    ASSERT_GE(rows.size(), 3u);
    EXPECT_TRUE(EndsWith(rows[1], ",no-reply")) << rows[1];
    EXPECT_TRUE(EndsWith(rows[2], ",ok")) << rows[2];

    // A CSV path in a missing directory fails with the file-error code 5.
    const CliResult unwritable = Cli({"monitor", "--csv", dir.File("no-folder/run.csv")});
    EXPECT_EQ(unwritable.exitCode, 5);
    EXPECT_TRUE(Contains(unwritable.err, "cannot record to")) << unwritable.err;
}

// The half-duplex line at 9600 baud, where a block read takes 84 ms and the speeds' span 30 ms.
class FastCaptureLine : public CliOnDriver {
protected:
    FastCaptureLine() : CliOnDriver(Paced()) {}
    static VirtualDriverOptions Paced() {
        VirtualDriverOptions options;
        options.line.baud = 9600;
        options.line.turnaround = std::chrono::milliseconds(5);
        return options;
    }
    CliResult At9600(std::vector<std::string> args) {
        // The baud option is put in front of the command's arguments.
        args.insert(args.begin(), {"--baud", "9600"});
        return Cli(args);
    }
};

// --channels reads the spans its values need after the block that begins a run: the lines show
// those values only, and a recording keeps every column with those of the registers not read empty.
TEST_F(FastCaptureLine, ChannelsReadOnlyTheirSpans) {
    const CliResult text = At9600({"monitor", "--channels", "feedback-speed,command-speed", "--interval", "0",
                                   "--duration", "0.5"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_GE(lines.size(), 3u) << text.out;
    std::istringstream header(lines[0]);
    std::vector<std::string> columns;
    for (std::string column; header >> column;) columns.push_back(column);
    // Besides the requested channels, the lines keep software_disabled and alarms, and the columns
    // come in this order whatever order the channels were given in.
    EXPECT_EQ(columns, (std::vector<std::string>{"time_s", "command_speed_rpm", "feedback_speed_rpm",
                                                 "software_disabled", "alarms"}));

    const std::string path = dir.File("fast.csv");
    const CliResult recorded = At9600({"monitor", "--channels", "feedback-current", "--interval", "0", "--duration",
                                       "0.5", "--csv", path});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::vector<std::string> rows = Lines(FileText(path));
    ASSERT_GE(rows.size(), 2u);
    const auto cells = [](const std::string& line) {
        std::vector<std::string> split;
        // For example, "a,," becomes "a,,,", which splits into {"a", "", ""}; without the added
        // comma the last empty cell would be lost.
        std::istringstream in(line + ',');  // getline would drop a last empty cell
        for (std::string cell; std::getline(in, cell, ',');) split.push_back(cell);
        return split;
    };
    const std::vector<std::string> names = cells(rows[0]);
    const auto field = [&](const std::string& row, const std::string& name) {
        const std::vector<std::string> values = cells(row);
        // A name not in the header gives an index past the cells, so the result says which column
        // was missing instead of reading out of range.
        const auto at = static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        return at < values.size() ? values[at] : "(no column " + name + ")";
    };
    ASSERT_GE(rows.size(), 3u);
    // The first row comes from the whole block read that starts a run, so even columns outside the
    // channels are filled.
    EXPECT_NE(field(rows[1], "supply_voltage_v"), "") << "a run begins with the block";
    for (std::size_t i = 2; i < rows.size(); ++i) {
        EXPECT_NE(field(rows[i], "feedback_current_a"), "") << rows[i];
        EXPECT_NE(field(rows[i], "reg_801d"), "") << rows[i];
        // The status word is read on every sample, so the alarms can be shown.
        EXPECT_EQ(field(rows[i], "reg_800c"), "0x0000") << "the status word, for the alarms";
        EXPECT_EQ(field(rows[i], "reg_8009"), "") << "not read";
        EXPECT_EQ(field(rows[i], "supply_voltage_v"), "") << "not read";
        EXPECT_EQ(field(rows[i], "status"), "ok");
    }
    EXPECT_EQ(driver.Server().Collisions(), 0u);
}

// A driver that serves only whole-block reads: the run's first read, the block, is answered and
// the span after it refused; blocks from then to the end, with a line on stderr that says so.
TEST_F(FastCaptureLine, DriverRefusingPartialReadsIsReadByBlocks) {
    driver.Model().SetFault(FaultMode::BlockOnly);
    const CliResult json =
        At9600({"monitor", "--json", "--channels", "feedback-speed", "--interval", "0", "--duration", "1"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    std::vector<std::string> statuses;
    for (const std::string& line : Lines(json.out)) statuses.push_back(testing::Json(line)["status"].toString().toStdString());
    ASSERT_GE(statuses.size(), 5u) << json.out;
    // The block read answers, the partial read that follows is refused, and whole blocks are read
    // from then on.
    EXPECT_EQ(std::vector<std::string>(statuses.begin(), statuses.begin() + 3),
              (std::vector<std::string>{"ok", "exception-02", "ok"}));
    // Only the refused partial read is not ok.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "ok"), static_cast<long>(statuses.size() - 1));
    EXPECT_TRUE(Contains(json.err, "the driver refused a partial read (exception-02); reading the whole block")) << json.err;
    EXPECT_EQ(driver.Server().Collisions(), 0u);
}

// The port's device goes away under a recording monitor and comes back under the same name: a
// line on stderr each time, and the recording goes on in the same file after a reconnected row.
TEST(CliMonitor, WaitsForALostDeviceAndRecordsOnInTheSameFile) {
    // This test has no fixture: the driver is built here around a link path, so the port's name
    // can vanish and come back.
    testing::TempDir dir;
    VirtualDriverOptions options;
    options.line.linkPath = dir.File("ttyDriver");
    // The driver is held by pointer so it can be destroyed and built again under the same link
    // path.
    auto driver = std::make_unique<VirtualDriver>(options);
    const std::string path = dir.File("run.csv");
    CliProcess monitor({"--port", options.line.linkPath, "monitor", "--interval", "20", "--csv", path});
    const auto rowsOnDisk = [&](const std::function<bool(const std::vector<std::string>&)>& done) {
        for (int i = 0; i < 500; ++i) {
            if (done(Lines(FileText(path)))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    // More than five lines must be on disk before the port goes away.
    ASSERT_TRUE(rowsOnDisk([](const std::vector<std::string>& lines) { return lines.size() > 5; }));

    driver->Server().Close();
    ASSERT_TRUE(monitor.WaitForError("bldcfg-cli: the port " + options.line.linkPath + " is gone; waiting for it to come back\n"));
    // The port stays gone for a while, so the monitor really has to wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    driver = std::make_unique<VirtualDriver>(options);
    ASSERT_TRUE(monitor.WaitForError("bldcfg-cli: the port " + options.line.linkPath + " is back; monitoring goes on\n"));
    ASSERT_TRUE(rowsOnDisk([](const std::vector<std::string>& lines) {
        const auto back = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return EndsWith(line, ",reconnected"); });
        // The wait ends once there is a reconnected row with at least two rows after it.
        return back != lines.end() && lines.end() - back > 2;
    }));
    // SIGTERM must end the monitor as cleanly as SIGINT, with exit 0.
    monitor.Signal(SIGTERM);
    const CliResult result = monitor.Finish();
    EXPECT_EQ(result.exitCode, 0) << result.err;

    const std::vector<std::string> lines = Lines(FileText(path));
    EXPECT_EQ(lines[0], CsvHeader());
    EXPECT_EQ(result.out, "recorded " + std::to_string(lines.size() - 1) + " rows in " + path + "\n");
    const auto back = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return EndsWith(line, ",reconnected"); });
    ASSERT_NE(back, lines.end());
    // More than five rows come before the reconnected row, so the rows recorded before the loss
    // were kept in the same file.
    EXPECT_GT(back - lines.begin(), 5);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return EndsWith(line, ",reconnected"); }), 1);
    // Every row after the reconnection is ok.
    EXPECT_TRUE(std::all_of(back + 1, lines.end(), [](const std::string& line) { return EndsWith(line, ",ok"); }));
    // Exactly two stderr lines are expected: one when the port is gone and one when it is back.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
}

}  // namespace
}  // namespace bldcfg
