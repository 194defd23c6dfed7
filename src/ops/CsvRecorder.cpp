/*
 * Turns monitor samples into CSV lines and writes them to a file. A header names the columns, and
 * each sample becomes a row: local time, elapsed seconds, the chosen parameters in the form the
 * window shows, the status word, and then every word of the sample in hex. Open must come first.
 * Append writes a row and flushes at most about once per second of sample time, and a failed flush
 * closes the file.
 */
#include "ops/CsvRecorder.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "params/Conversions.h"
#include "params/ParameterTable.h"

namespace bldcfg {
namespace {

constexpr double FlushPeriodSeconds = 1.0;

// The table's rows that the record holds, in the order of its columns: the monitored values,
// then the fields of the inputs, the hall signals and the status word.
const std::vector<const ParameterInfo*>& RecordedParameters() {
    // Built once on first use and shared by the header and every row, so both list the same
    // columns in the same order.
    static const std::vector<const ParameterInfo*> rows = [] {
        std::vector<const ParameterInfo*> chosen;
        for (const ParameterInfo& p : ParameterTable())
            if (p.kind == ParameterKind::Monitored && *p.unit) chosen.push_back(&p);
        for (const Register word : {InputState, HallState, StatusWord})
            for (const ParameterInfo& p : ParameterTable())
                if (p.word == word) chosen.push_back(&p);
        return chosen;
    }();
    return rows;
}

std::string HexWord(std::uint16_t word) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(word));
    return text;
}

// A flag as 0 or 1, a group of bits as the digits the window shows, a value in its unit.
std::string FieldText(const ParameterInfo& parameter, std::uint16_t word) {
    if (parameter.scale == Scale::Choice) return IntegerText(FieldValue(parameter, word));
    return ValueText(parameter, word);
}

// 2026-12-15T09:06:12.345+01:00
std::string LocalTimeText(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(time.time_since_epoch());
    // The time is truncated to milliseconds first, then split into whole seconds and a 0 to 999
    // remainder for the fraction.
    const auto whole = floor<seconds>(sinceEpoch);
    const std::time_t seconds = static_cast<std::time_t>(whole.count());
    const std::tm local = *std::localtime(&seconds);
    char dateTime[32];
    char offset[8];
    std::strftime(dateTime, sizeof dateTime, "%Y-%m-%dT%H:%M:%S", &local);
    std::strftime(offset, sizeof offset, "%z", &local);  // +0100
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03d", static_cast<int>((sinceEpoch - whole).count()));
    std::string text = std::string(dateTime) + millis + offset;
    // A colon goes in two characters before the end, turning the offset into +01:00.
    if (text.size() >= 2) text.insert(text.size() - 2, ":");
    return text;
}

std::string ElapsedText(double seconds) {
    // Seconds are rounded to whole milliseconds before the split: 12.3456 s gives 12346 ms and the
    // text 12.346.
    const long long millis = std::llround(seconds * 1000);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(millis % 1000));
    return IntegerText(millis / 1000) + fraction;
}

}  // namespace

std::string CsvHeader() {
    std::string header = "local_time,elapsed_s";
    for (const ParameterInfo* parameter : RecordedParameters()) header += ',' + CsvColumnName(*parameter);
    header += ",status_word";
    // There is one reg_ column per block word, named by its register address in four lowercase hex
    // digits; CsvRow fills these columns from sample.words in the same order.
    for (std::size_t i = 0; i < BlockWords; ++i) {
        char column[16];
        std::snprintf(column, sizeof column, ",reg_%04x", static_cast<unsigned>(RegisterAddress(i)));
        header += column;
    }
    return header;
}

std::string CsvRow(const MonitorSample& sample) {
    std::string row = LocalTimeText(sample.time);
    row += ',';
    row += ElapsedText(sample.seconds);
    for (const ParameterInfo* parameter : RecordedParameters()) {
        row += ',';
        row += FieldText(*parameter, sample.words[parameter->word]);
    }
    row += ',';
    row += HexWord(sample.words[StatusWord]);
    for (const std::uint16_t word : sample.words) {
        row += ',';
        row += HexWord(word);
    }
    return row;
}

CsvRecorder::~CsvRecorder() { Close(); }

FileResult CsvRecorder::Open(const std::filesystem::path& path) {
    Close();
    rows_ = 0;
    // errno is cleared before each file operation, so the failure reported carries that
    // operation's code and not a stale one.
    errno = 0;
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) return FailedWithErrno(errno);
    file_ << CsvHeader() << '\n';
    const FileResult flushed = Flush();  // a file that cannot be written fails now, not at the first flush
    // Setting the last flush one period before zero makes the first sample flush: at 0.0 s the gap
    // is 1.0, which is not under the period.
    lastFlushSeconds_ = -FlushPeriodSeconds;
    return flushed;
}

FileResult CsvRecorder::Append(const MonitorSample& sample) {
    if (!IsOpen()) return {};
    file_ << CsvRow(sample) << '\n';
    ++rows_;
    // A stream already in error skips the wait and goes to Flush, which reports the failure and
    // closes the file.
    if (sample.seconds - lastFlushSeconds_ < FlushPeriodSeconds && file_) return {};
    lastFlushSeconds_ = sample.seconds;
    return Flush();
}

FileResult CsvRecorder::Flush() {
    errno = 0;
    file_.flush();
    if (file_) return {};
    const FileResult failed = FailedWithErrno(errno);
    file_.close();
    return failed;
}

FileResult CsvRecorder::Close() {
    if (!IsOpen()) return {};
    errno = 0;
    file_.close();
    if (file_.fail()) return FailedWithErrno(errno);
    return {};
}

}  // namespace bldcfg
