#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ops/monitoring/CsvRecorder.h"
#include "ops/ParameterTestSupport.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    return fields;
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

MonitorSample SampleAt(double seconds) {
    MonitorSample sample{};
    sample.time = std::chrono::system_clock::time_point(1'700'000'000s);
    sample.seconds = seconds;
    return sample;
}

// Local time in a fixed zone, one hour east of UTC, for the duration of a test.
struct FixedZone {
    std::string saved;
    bool hadZone;
    FixedZone() : hadZone(std::getenv("TZ") != nullptr) {
        if (hadZone) saved = std::getenv("TZ");
        setenv("TZ", "CET-1", 1);
        tzset();
    }
    ~FixedZone() {
        if (hadZone)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

TEST(CsvRecorder, HeaderNamesEveryColumnOnceAndARowFillsEach) {
    FixedZone zone;
    const std::vector<std::string> header = Split(CsvHeader());
    EXPECT_EQ(std::set<std::string>(header.begin(), header.end()).size(), header.size());
    for (const std::string& name : header)
        for (const char c : name) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << name;
    EXPECT_EQ(header.front(), "local_time");
    EXPECT_EQ(header.back(), "reg_801f");

    MonitorSample sample = SampleAt(1234.5678);
    sample.time += 45ms;
    sample.words = testing::ImageFrom(0x0100);
    sample.words[FeedbackSpeed] = 2500;    // 1500 RPM
    sample.words[FeedbackCurrent] = 0xFF85;  // -1.23 A
    sample.words[SupplyVoltage] = 2450;
    sample.words[AdcOffset] = 32768;       // 2.5 V
    sample.words[InputState] = 0b101'001;
    sample.words[HallState] = 0b110;
    sample.words[StatusWord] = 0x0041;
    const std::vector<std::string> row = Split(CsvRow(sample));
    ASSERT_EQ(row.size(), header.size());
    std::map<std::string, std::string> value;
    for (std::size_t i = 0; i < header.size(); ++i) value[header[i]] = row[i];

    const std::map<std::string, std::string> expected = {
        {"local_time", "2023-11-14T23:13:20.045+01:00"},
        {"elapsed_s", "1234.568"},
        {"feedback_speed_rpm", "1500"},
        {"feedback_current_a", "-1.23"},
        {"supply_voltage_v", "24.5"},
        {"adc_offset_v", "2.50"},
        {"enable_input", "1"},
        {"brake_input", "0"},
        {"multi_speed_inputs", "101"},
        {"hall_signals", "110"},
        {"short_circuit", "1"},
        {"over_current", "0"},
        {"software_disabled", "1"},
        {"status_word", "0x0041"},
        {"reg_8000", "0x0100"},
        {"reg_8009", "0x09C4"},
    };
    for (const auto& [column, text] : expected) EXPECT_EQ(value[column], text) << column;
}

TEST(CsvRecorder, RowsReachTheFileOnceASecondOfSampleTime) {
    testing::ScratchFolder folder;
    const auto file = folder / "m.csv";
    CsvRecorder recorder;
    ASSERT_TRUE(recorder.Open(file).ok);
    EXPECT_EQ(Lines(file).size(), 1u);  // the header at once
    const struct {
        double seconds;
        std::size_t linesOnDisk;
    } steps[] = {{0.0, 2}, {0.4, 2}, {0.99, 2}, {1.0, 5}, {1.5, 5}, {2.1, 7}};
    for (const auto& step : steps) {
        ASSERT_TRUE(recorder.Append(SampleAt(step.seconds)).ok);
        EXPECT_EQ(Lines(file).size(), step.linesOnDisk) << step.seconds;
    }
    ASSERT_TRUE(recorder.Close().ok);
    EXPECT_EQ(Lines(file).size(), 7u);
    EXPECT_EQ(recorder.Rows(), 6);

    ASSERT_TRUE(recorder.Open(file).ok);  // a file chosen again starts over, with one header
    recorder.Append(SampleAt(0));
    recorder.Close();
    EXPECT_EQ(Lines(file), (std::vector<std::string>{CsvHeader(), CsvRow(SampleAt(0))}));
}

TEST(CsvRecorder, FileThatCannotBeOpenedOrWrittenSaysWhyAndStops) {
    testing::ScratchFolder folder;
    CsvRecorder recorder;
    const FileResult missingFolder = recorder.Open(folder / "no-such-folder" / "m.csv");
    EXPECT_FALSE(missingFolder.ok);
    EXPECT_EQ(missingFolder.reason, "No such file or directory");
    EXPECT_FALSE(recorder.IsOpen());
    // A device or a folder is never a record: refused, not truncated or replaced.
    for (const std::filesystem::path& notAFile : {std::filesystem::path("/dev/full"), folder.path}) {
        EXPECT_EQ(recorder.Open(notAFile).problem, FileProblem::NotRegular) << notAFile;
        EXPECT_FALSE(recorder.IsOpen());
    }

    // A file that may grow only so far: the row that passes the limit fails.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(recorder.Open(folder / "m.csv").ok);
    rlimit limit = saved;
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    FileResult appended;
    int rows = 0;
    while (appended.ok && rows < 100) appended = recorder.Append(SampleAt(++rows));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(appended.reason, "File too large");
    EXPECT_FALSE(recorder.IsOpen());
    EXPECT_TRUE(recorder.Append(SampleAt(200)).ok);  // closed: nothing happens
    EXPECT_LT(rows, 100);
}

}  // namespace
}  // namespace bldcfg
