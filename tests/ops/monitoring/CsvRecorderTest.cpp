#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/Fakes.h"
#include "fakes/FileTargets.h"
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
    EXPECT_EQ(header[header.size() - 2], "reg_801f");
    EXPECT_EQ(header.back(), "status");  // last: the columns before it keep their places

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
        {"status", "ok"},
    };
    for (const auto& [column, text] : expected) EXPECT_EQ(value[column], text) << column;
}

// A fast capture's sample: the columns of the words it did not read are empty, not their last values.
TEST(CsvRecorder, WordsASampleDidNotReadAreEmpty) {
    const std::vector<std::string> header = Split(CsvHeader());
    MonitorSample sample = SampleAt(1);
    sample.words = testing::ImageFrom(0x0100);
    sample.read = WordBit(FeedbackSpeed) | WordBit(StatusWord);
    std::vector<std::string> row = Split(CsvRow(sample));
    ASSERT_EQ(row.size(), header.size());
    std::set<std::string> filled;
    for (std::size_t i = 2; i + 1 < header.size(); ++i)
        if (!row[i].empty()) filled.insert(header[i]);
    const std::set<std::string> statusBits = {"short_circuit",     "hall_value_alarm",   "hall_phase_alarm",
                                              "over_current",      "bus_under_voltage", "bus_over_voltage",
                                              "software_disabled", "status_word",       "reg_800c"};
    std::set<std::string> expected = statusBits;
    expected.insert({"feedback_speed_rpm", "reg_8009"});
    EXPECT_EQ(filled, expected);
    EXPECT_EQ(row.back(), "ok");
}

// A read without a good reply and the port's return: the time, the seconds, every value empty
// and the status, in as many fields as the header has.
TEST(CsvRecorder, StatusRowsHoldTheTimeTheSecondsAndTheStatusOnly) {
    FixedZone zone;
    const std::size_t columns = Split(CsvHeader()).size();
    const struct {
        RowStatus status;
        const char* text;
    } cases[] = {
        {{RowStatus::Kind::NoReply}, "no-reply"},
        {{RowStatus::Kind::Damaged}, "damaged"},
        {{RowStatus::Kind::Exception, 0x02}, "exception-02"},
        {{RowStatus::Kind::Exception, 0x0B}, "exception-0B"},
        {{RowStatus::Kind::Reconnected}, "reconnected"},
    };
    for (const auto& c : cases) {
        const std::string row = CsvStatusRow(SampleAt(0).time + 250ms, 12.25, c.status);
        std::vector<std::string> fields = Split(row);
        fields.resize(columns);  // getline drops nothing but a trailing empty field; none is left
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), static_cast<long>(columns - 1)) << c.text;
        EXPECT_EQ(fields[0], "2023-11-14T23:13:20.250+01:00");
        EXPECT_EQ(fields[1], "12.250");
        for (std::size_t i = 2; i + 1 < columns; ++i) EXPECT_EQ(fields[i], "") << c.text << " column " << i;
        EXPECT_EQ(fields.back(), c.text);
    }
}

// The flush timer hands the rows to the file once a second, whether reads end or not; so do
// 64 KiB of rows gathered, and Close.
TEST(CsvRecorder, RowsReachTheFileByTheFlushTimer) {
    testing::ScratchFolder folder;
    const auto file = folder / "m.csv";
    testing::FakeWaitTimer flushTimer;
    CsvRecorder recorder(flushTimer);
    ASSERT_TRUE(recorder.Open(file).ok);
    EXPECT_EQ(Lines(file).size(), 1u);  // the header at once
    ASSERT_TRUE(flushTimer.pending);
    EXPECT_LE(flushTimer.milliseconds, 1000);

    // The driver falls silent after one sample: its missed read reaches the disk at the next
    // expiry, within a second of the start.
    recorder.Append(SampleAt(0.1));
    recorder.AppendStatus(SampleAt(0.3).time, 0.3, {RowStatus::Kind::NoReply});
    EXPECT_EQ(Lines(file).size(), 1u);
    flushTimer.pending = false;
    recorder.FlushTimerExpired();
    EXPECT_EQ(Lines(file).size(), 3u);
    EXPECT_EQ(Lines(file).back(), CsvStatusRow(SampleAt(0.3).time, 0.3, {RowStatus::Kind::NoReply}));
    ASSERT_TRUE(flushTimer.pending) << "the timer goes on while nothing arrives";
    recorder.FlushTimerExpired();
    EXPECT_EQ(Lines(file).size(), 3u);

    // Back to back at a high rate the rows go out in batches of whole rows before the timer.
    std::size_t appended = 0;
    while (Lines(file).size() == 3u && appended < 1000) recorder.Append(SampleAt(1.0 + 0.001 * static_cast<double>(++appended)));
    EXPECT_GT(appended, 100u);
    EXPECT_LT(appended, 1000u);
    EXPECT_EQ(Lines(file).size(), 3u + appended);

    recorder.Append(SampleAt(9));
    ASSERT_TRUE(recorder.Close().ok);
    EXPECT_FALSE(flushTimer.pending);
    EXPECT_EQ(Lines(file).back(), CsvRow(SampleAt(9)));
    EXPECT_EQ(recorder.Rows(), static_cast<long>(appended) + 3);

    ASSERT_TRUE(recorder.Open(file).ok);  // a file chosen again starts over, with one header
    recorder.Append(SampleAt(0));
    recorder.Close();
    EXPECT_EQ(Lines(file), (std::vector<std::string>{CsvHeader(), CsvRow(SampleAt(0))}));
}

// A disk with room for so many bytes of the file: a write that would pass it writes up to it,
// as the system does, and fails with ENOSPC.
struct FullDisk {
    std::uintmax_t room;
    struct File : RecordFile {
        std::FILE* file;
        std::filesystem::path path;
        std::uintmax_t& room;
        File(std::FILE* f, std::filesystem::path p, std::uintmax_t& r) : file(f), path(std::move(p)), room(r) {}
        ~File() override { std::fclose(file); }
        std::size_t Write(const char* data, std::size_t size) override {
            const std::size_t taken = static_cast<std::size_t>(std::min<std::uintmax_t>(size, room));
            std::fwrite(data, 1, taken, file);
            std::fflush(file);
            room -= taken;
            if (taken < size) errno = ENOSPC;
            return taken;
        }
        void Truncate(std::uintmax_t size) override {
            room += std::filesystem::file_size(path) - size;
            std::filesystem::resize_file(path, size);
        }
    };
    RecordFileOpener Opener() {
        return [this](const std::filesystem::path& path) -> std::unique_ptr<RecordFile> {
            std::FILE* file = std::fopen(path.c_str(), "wb");
            return std::make_unique<File>(file, path, room);
        };
    }
};

// However far into a row the disk fills up, the file ends with the last whole row, the recorder
// closes, and the reason names the full disk in the operator's words.
TEST(CsvRecorder, FullDiskLeavesTheFileEndingWithAWholeRow) {
    const std::size_t header = CsvHeader().size() + 1;
    const std::size_t row = CsvRow(SampleAt(0)).size() + 1;
    const struct {
        const char* name;
        std::uintmax_t room;
        std::size_t rowsKept;
    } cases[] = {
        {"in the header", header / 2, 0},
        {"in the first row", header + row / 3, 0},
        {"at the end of a row", header + 2 * row, 2},
        {"one byte short of a row's end", header + 3 * row - 1, 2},
        {"in a later row", header + 4 * row + 7, 4},
    };
    for (const auto& c : cases) {
        testing::ScratchFolder folder;
        const auto file = folder / "m.csv";
        FullDisk disk{c.room};
        testing::FakeWaitTimer flushTimer;
        CsvRecorder recorder(flushTimer, disk.Opener());
        std::vector<FileResult> failures;
        recorder.onFailed = [&](const FileResult& failed) { failures.push_back(failed); };
        const FileResult opened = recorder.Open(file);
        if (c.room < header) {
            EXPECT_EQ(opened.problem, FileProblem::DiskFull) << c.name;
            EXPECT_FALSE(recorder.IsOpen());
            EXPECT_EQ(std::filesystem::file_size(file), 0u) << c.name;
            continue;
        }
        ASSERT_TRUE(opened.ok) << c.name;
        for (int n = 0; n < 6; ++n) recorder.Append(SampleAt(n));
        recorder.FlushTimerExpired();
        ASSERT_EQ(failures.size(), 1u) << c.name;
        EXPECT_EQ(failures[0].problem, FileProblem::DiskFull);
        EXPECT_EQ(ReasonText(failures[0]).Chinese(), "磁盘已满");
        EXPECT_FALSE(recorder.IsOpen());
        EXPECT_FALSE(flushTimer.pending);
        const std::string text = testing::ReadWhole(file);
        EXPECT_EQ(text.size(), header + c.rowsKept * row) << c.name;
        EXPECT_EQ(text.back(), '\n') << c.name;
        EXPECT_EQ(Lines(file).size(), 1 + c.rowsKept) << c.name;

        recorder.Append(SampleAt(7));  // closed: nothing happens
        EXPECT_TRUE(recorder.Close().ok);
        EXPECT_EQ(failures.size(), 1u);
    }
}

TEST(CsvRecorder, FileThatCannotBeOpenedOrWrittenSaysWhyAndStops) {
    testing::ScratchFolder folder;
    testing::FakeWaitTimer flushTimer;
    CsvRecorder recorder(flushTimer);
    std::vector<FileResult> failures;
    recorder.onFailed = [&](const FileResult& failed) { failures.push_back(failed); };
    const FileResult missingFolder = recorder.Open(folder / "no-such-folder" / "m.csv");
    EXPECT_FALSE(missingFolder.ok);
    EXPECT_EQ(missingFolder.reason, "No such file or directory");
    EXPECT_FALSE(recorder.IsOpen());
    // A device or a folder is never a record: refused, not truncated or replaced.
    for (const std::filesystem::path& notAFile : {std::filesystem::path("/dev/full"), folder.path}) {
        EXPECT_EQ(recorder.Open(notAFile).problem, FileProblem::NotRegular) << notAFile;
        EXPECT_FALSE(recorder.IsOpen());
    }

    // A file that may grow only so far: the write that passes the limit fails with the system's
    // reason, and the file keeps its whole rows.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(recorder.Open(folder / "m.csv").ok);
    rlimit limit = saved;
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    for (int n = 0; n < 100; ++n) recorder.Append(SampleAt(n));
    recorder.FlushTimerExpired();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].reason, "File too large");
    EXPECT_FALSE(recorder.IsOpen());
    const std::string text = testing::ReadWhole(folder / "m.csv");
    EXPECT_EQ(text.back(), '\n');
    EXPECT_LE(text.size(), 4096u);
    EXPECT_GT(Lines(folder / "m.csv").size(), 2u);
}

}  // namespace
}  // namespace bldcfg
