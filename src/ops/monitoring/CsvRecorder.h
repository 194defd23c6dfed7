#pragma once
// Records monitoring samples to a CSV file: one header line of ASCII column names with their
// units, then one row per sample. UTF-8, comma-separated, '.' as the decimal point whatever the
// locale. Rows are flushed once a second of sample time, so a crash loses at most the last second.
//
// Columns: local_time (ISO 8601 with milliseconds and the UTC offset), elapsed_s (seconds since
// monitoring started), every monitored value in its unit, the input bits, the hall signals, the
// alarm bits, status_word, and the 32 register words reg_8000 to reg_801f in hex, so that nothing
// the driver said is lost. Names and units come from the parameter table.

#include <filesystem>
#include <fstream>
#include <string>

#include "params/FileResult.h"
#include "ops/monitoring/MonitorSample.h"

namespace bldcfg {

std::string CsvHeader();               // without the line end
std::string CsvRow(const MonitorSample& sample);  // without the line end

class CsvRecorder {
public:
    ~CsvRecorder();

    // Creates the file, or empties an existing one, and writes the header. On failure the
    // recorder stays closed and the reason says why.
    FileResult Open(const std::filesystem::path& path);
    // Appends one row. When it cannot be written the file is closed and the reason says why.
    // Nothing happens while closed.
    FileResult Append(const MonitorSample& sample);
    // Writes what is buffered and closes; the reason when that failed. Nothing happens while closed.
    FileResult Close();

    bool IsOpen() const { return file_.is_open(); }
    long Rows() const { return rows_; }  // rows appended since the last Open

private:
    FileResult Flush();

    std::ofstream file_;
    long rows_ = 0;
    double lastFlushSeconds_ = 0;
};

}  // namespace bldcfg
