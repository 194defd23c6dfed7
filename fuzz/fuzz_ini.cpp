// The INI editor under arbitrary text. The text is kept as it is when nothing is written; the
// connection settings read from it (defaults where missing) are written back, each one changed,
// and must then read back as written. Every line that is neither one of the three keys nor one
// of the two section headers that writing may add stays byte for byte, in order, and writing
// the same settings again changes nothing.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/ConnectionSettings.h"

namespace bldcfg {
namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trimmed(const std::string& s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && IsBlank(s[begin])) ++begin;
    while (end > begin && IsBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The lines without their line feeds: only the last line may lack one, and writing adds it.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

bool WritingMayTouch(const std::string& line) {
    const std::string text = Trimmed(line);
    if (text == "[通信参数]" || text == "[终端地址]") return true;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = AsciiLower(Trimmed(line.substr(0, eq)));
    return key == "comnuber" || key == "comport" || key == "bps" || key == "rtuno";
}

std::vector<std::string> UntouchableLines(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    lines.erase(std::remove_if(lines.begin(), lines.end(), WritingMayTouch), lines.end());
    return lines;
}

// What a written value reads back as: on one line, without surrounding blanks.
std::string AsReadBack(std::string value) {
    std::replace(value.begin(), value.end(), '\r', ' ');
    std::replace(value.begin(), value.end(), '\n', ' ');
    return Trimmed(value);
}

}  // namespace
}  // namespace bldcfg

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace bldcfg;
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniFile ini(text);
    Require(ini.Text() == text);

    const ConnectionSettings read = ReadConnectionSettings(ini);
    ConnectionSettings changed;
    changed.portIndex = read.portIndex ^ 1;
    changed.baudIndex = ~read.baudIndex;
    changed.portName = "/dev/" + read.portName + "\r\nx ";  // kept only beside an index of -1 or less
    changed.terminalNumber = "7" + read.terminalNumber + "\r\n8 ";  // a line break inside, written as blanks, and a blank after
    WriteConnectionSettings(ini, changed);
    const std::string written = ini.Text();

    const ConnectionSettings reread = ReadConnectionSettings(IniFile(written));
    Require(reread.portIndex == changed.portIndex);
    Require(reread.baudIndex == changed.baudIndex);
    Require(reread.terminalNumber == AsReadBack(changed.terminalNumber));
    Require(reread.portName == (changed.portIndex < 0 ? AsReadBack(changed.portName) : std::string()));
    // A last line without a line break gains one, "\r\n" in a file that uses them.
    const std::vector<std::string> untouchable = UntouchableLines(written);
    Require(untouchable == UntouchableLines(text) || untouchable == UntouchableLines(text + "\r"));

    WriteConnectionSettings(ini, changed);
    Require(ini.Text() == written);
    return 0;
}
