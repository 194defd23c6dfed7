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

constexpr std::size_t PendingLimit = 64 * 1024;  // bytes of rows gathered before they are written at once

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
    header += ",status";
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
        if (sample.Read(parameter->word)) row += FieldText(*parameter, sample.words[parameter->word]);
    }
    const auto appendWord = [&](std::size_t word) {
        if (sample.Read(word))
            AppendHexWord(row, sample.words[word]);
        else
            row += ',';
    };
    appendWord(StatusWord);
    for (std::size_t word = 0; word < BlockWords; ++word) appendWord(word);
    row += ",ok";
    return row;
}

std::string CsvStatusRow(std::chrono::system_clock::time_point time, double seconds, const RowStatus& status) {
    // The columns between the seconds and the status: the values, the status word and the registers.
    static const std::size_t emptyFields = RecordedParameters().size() + 1 + BlockWords;
    std::string row = LocalTimeText(time);
    row += ',';
    row += ElapsedText(seconds);
    row.append(emptyFields + 1, ',');
    row += StatusColumnText(status);
    return row;
}

CsvRecorder::CsvRecorder(SingleShotTimer& flushTimer, RecordFileOpener openFile)
    : flushTimer_(flushTimer), openFile_(std::move(openFile)) {}

CsvRecorder::~CsvRecorder() { Close(); }

FileResult CsvRecorder::Open(const std::filesystem::path& path) {
    Close();
    rows_ = 0;
    written_ = 0;
    const WriteTarget target = ResolveWriteTarget(path);
    if (!target.result.ok) return target.result;
    errno = 0;
    file_ = openFile_(target.path);
    if (!file_) return FailedWithErrno(errno);
    pending_ = CsvHeader() + '\n';
    // A file that cannot be written fails now, not at the first row.
    const FileResult written = WritePending();
    if (written.ok) flushTimer_.Start(FlushIntervalMs);
    return written;
}

void CsvRecorder::Append(const MonitorSample& sample) {
    if (IsOpen()) Take(CsvRow(sample));
}

void CsvRecorder::AppendStatus(std::chrono::system_clock::time_point time, double seconds, const RowStatus& status) {
    if (IsOpen()) Take(CsvStatusRow(time, seconds, status));
}

void CsvRecorder::Take(const std::string& row) {
    pending_ += row;
    pending_ += '\n';
    ++rows_;
    if (pending_.size() < PendingLimit) return;
    const FileResult written = WritePending();
    if (!written.ok) Fail(written);
}

void CsvRecorder::FlushTimerExpired() {
    if (!IsOpen()) return;
    const FileResult written = WritePending();
    if (!written.ok) return Fail(written);
    flushTimer_.Start(FlushIntervalMs);
}

// One write of whole rows. A write that got only part of the way leaves the rows it completed,
// and the file is cut back to the end of the last of them.
FileResult CsvRecorder::WritePending() {
    if (pending_.empty()) return {};
    errno = 0;
    const std::size_t taken = file_->Write(pending_.data(), pending_.size());
    if (taken == pending_.size()) {
        written_ += taken;
        pending_.clear();
        return {};
    }
    const FileResult failed = FailedWithErrno(errno);
    const std::size_t lineEnd = taken == 0 ? std::string::npos : pending_.rfind('\n', taken - 1);
    const std::size_t whole = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    if (whole != taken) file_->Truncate(written_ + whole);
    file_.reset();
    pending_.clear();
    flushTimer_.Stop();
    return failed;
}

void CsvRecorder::Fail(const FileResult& failed) {
    if (onFailed) onFailed(failed);
}

FileResult CsvRecorder::Close() {
    if (!IsOpen()) return {};
    const FileResult written = WritePending();
    file_.reset();
    flushTimer_.Stop();
    return written;
}

}  // namespace bldcfg
