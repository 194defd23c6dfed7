#include "ops/monitoring/CsvRecorder.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "ops/files/WriteTarget.h"
#include "params/Conversions.h"
#include "params/ParameterTable.h"

namespace bldcfg {
namespace {

constexpr double FlushPeriodSeconds = 1.0;

// The table's rows that the record holds, in the order of its columns: the monitored values,
// then the fields of the inputs, the hall signals and the status word.
const std::vector<const ParameterInfo*>& RecordedParameters() {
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

// ",0x00FF"; by hand, since snprintf would take most of the time of a row.
void AppendHexWord(std::string& row, std::uint16_t word) {
    static const char digits[] = "0123456789ABCDEF";
    const char text[] = {',', '0', 'x', digits[word >> 12], digits[word >> 8 & 0xF], digits[word >> 4 & 0xF],
                         digits[word & 0xF]};
    row.append(text, sizeof text);
}

// ".045"
void AppendMillis(std::string& text, int millis) {
    const char digits[] = {'.', static_cast<char>('0' + millis / 100), static_cast<char>('0' + millis / 10 % 10),
                           static_cast<char>('0' + millis % 10)};
    text.append(digits, sizeof digits);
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
    const auto whole = floor<seconds>(sinceEpoch);
    const std::time_t seconds = static_cast<std::time_t>(whole.count());
    const std::tm local = *std::localtime(&seconds);
    char dateTime[32];
    char offset[8];
    std::strftime(dateTime, sizeof dateTime, "%Y-%m-%dT%H:%M:%S", &local);
    std::strftime(offset, sizeof offset, "%z", &local);  // +0100
    std::string text = dateTime;
    AppendMillis(text, static_cast<int>((sinceEpoch - whole).count()));
    text += offset;
    if (text.size() >= 2) text.insert(text.size() - 2, ":");
    return text;
}

std::string ElapsedText(double seconds) {
    const long long millis = std::llround(seconds * 1000);
    std::string text = IntegerText(millis / 1000);
    AppendMillis(text, static_cast<int>(millis % 1000));
    return text;
}

}  // namespace

std::string CsvHeader() {
    std::string header = "local_time,elapsed_s";
    for (const ParameterInfo* parameter : RecordedParameters()) header += ',' + CsvColumnName(*parameter);
    header += ",status_word";
    for (std::size_t i = 0; i < BlockWords; ++i) {
        char column[16];
        std::snprintf(column, sizeof column, ",reg_%04x", static_cast<unsigned>(RegisterAddress(i)));
        header += column;
    }
    return header;
}

std::string CsvRow(const MonitorSample& sample) {
    constexpr std::size_t RowBytes = 400;  // about 330: no growth on the way
    std::string row;
    row.reserve(RowBytes);
    row += LocalTimeText(sample.time);
    row += ',';
    row += ElapsedText(sample.seconds);
    for (const ParameterInfo* parameter : RecordedParameters()) {
        row += ',';
        row += FieldText(*parameter, sample.words[parameter->word]);
    }
    AppendHexWord(row, sample.words[StatusWord]);
    for (const std::uint16_t word : sample.words) AppendHexWord(row, word);
    return row;
}

CsvRecorder::~CsvRecorder() { Close(); }

FileResult CsvRecorder::Open(const std::filesystem::path& path) {
    Close();
    rows_ = 0;
    const WriteTarget target = ResolveWriteTarget(path);
    if (!target.result.ok) return target.result;
    errno = 0;
    file_.open(target.path, std::ios::binary | std::ios::trunc);
    if (!file_) return FailedWithErrno(errno);
    file_ << CsvHeader() << '\n';
    const FileResult flushed = Flush();  // a file that cannot be written fails now, not at the first flush
    lastFlushSeconds_ = -FlushPeriodSeconds;
    return flushed;
}

FileResult CsvRecorder::Append(const MonitorSample& sample) {
    if (!IsOpen()) return {};
    file_ << CsvRow(sample) << '\n';
    ++rows_;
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
