#pragma once
// Records monitoring to a CSV file: one header line of ASCII column names with their units, then
// a row for each read, good or not. UTF-8, comma-separated, '.' as the decimal point whatever the
// locale.
//
// Columns: local_time (ISO 8601 with milliseconds and the UTC offset), elapsed_s (seconds since
// monitoring started), every monitored value in its unit, the input bits, the hall signals, the
// alarm bits, status_word, the 32 register words reg_8000 to reg_801f in hex, so that nothing the
// driver said is lost (a fast capture's sample leaves the words it did not read empty, values and
// registers alike), and last `status`: "ok" for a sample; "no-reply", "damaged" or
// "exception-02" for a read without a good reply and "reconnected" where the port came back after
// its device went away, both with the time and the seconds and every value empty.
//
// Rows are collected in memory and handed to the file whole, in one write, by the flush timer
// once a second (whether or not reads end meanwhile), when 64 KiB have gathered, and at Close.
// When the disk fills up in the middle of a write, the file is cut back to its last whole row: it
// never ends in half a row.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "modbus/SingleShotTimer.h"
#include "ops/monitoring/MonitorSample.h"
#include "ops/monitoring/RecordFile.h"
#include "ops/monitoring/RowStatus.h"
#include "params/FileResult.h"

namespace bldcfg {

std::string CsvHeader();               // without the line end
std::string CsvRow(const MonitorSample& sample);  // without the line end
// A row without values: a read that got no good reply, or the port back.
std::string CsvStatusRow(std::chrono::system_clock::time_point time, double seconds, const RowStatus& status);

class CsvRecorder {
public:
    static constexpr int FlushIntervalMs = 1000;

    // The flush timer's expiry must be passed to FlushTimerExpired.
    explicit CsvRecorder(SingleShotTimer& flushTimer, RecordFileOpener openFile = OpenRecordFile);
    ~CsvRecorder();
    CsvRecorder(const CsvRecorder&) = delete;
    CsvRecorder& operator=(const CsvRecorder&) = delete;

    // Creates the file, or empties an existing one, and writes the header. On failure the
    // recorder stays closed and the reason says why.
    FileResult Open(const std::filesystem::path& path);
    // Add a row: a sample, or a status row. Nothing happens while closed.
    void Append(const MonitorSample& sample);
    void AppendStatus(std::chrono::system_clock::time_point time, double seconds, const RowStatus& status);
    void FlushTimerExpired();
    // Writes the rows still in memory and closes; the reason when that failed. Nothing happens
    // while closed.
    FileResult Close();

    bool IsOpen() const { return file_ != nullptr; }
    long Rows() const { return rows_; }  // rows appended since the last Open, of every status

    // A write failed while recording: the file is closed, ending in a whole row, and the
    // recording is over.
    std::function<void(const FileResult& failed)> onFailed;

private:
    void Take(const std::string& row);
    FileResult WritePending();
    void Fail(const FileResult& failed);

    SingleShotTimer& flushTimer_;
    RecordFileOpener openFile_;
    std::unique_ptr<RecordFile> file_;
    std::string pending_;           // whole rows not yet handed to the file
    std::uintmax_t written_ = 0;    // bytes in the file, all of them whole lines
    long rows_ = 0;
};

}  // namespace bldcfg
