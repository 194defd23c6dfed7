/*
 * Keeps the text as a list of lines, each holding its own line break, and parses a line only when
 * asked. Find walks the lines with Analyse to locate a section and a key, ReadString and
 * WriteString take the value span from Analyse again, and Text joins the lines unchanged. Writes
 * change only the affected line or insert new ones.
 */
#include "settings/IniFile.h"

#include <algorithm>

#include "params/Conversions.h"

namespace bldcfg {
namespace {

constexpr std::size_t npos = std::string::npos;
const std::string Utf8Bom = "\xEF\xBB\xBF";

// Counting '\r' as blank trims a CRLF line's carriage return away from names and values.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::string Trimmed(const std::string& s, std::size_t begin, std::size_t end) {
    while (begin < end && IsBlank(s[begin])) ++begin;
    while (end > begin && IsBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

// One line taken apart. Positions index the line itself; its line break and, on the first line,
// a byte order mark lie outside [begin, end).
struct LineParts {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool isSection = false;
    bool isKey = false;
    std::string name;          // section or key name
    std::size_t valueBegin = 0;  // the value without surrounding blanks
    std::size_t valueEnd = 0;
};

LineParts Analyse(const std::string& line, bool first) {
    LineParts p;
    // Only the first line can carry a byte order mark; skipping it keeps the first name from
    // starting with those bytes.
    p.begin = (first && line.compare(0, Utf8Bom.size(), Utf8Bom) == 0) ? Utf8Bom.size() : 0;
    p.end = line.size();
    if (p.end > p.begin && line[p.end - 1] == '\n') --p.end;
    const std::string text = Trimmed(line, p.begin, p.end);
    if (text.empty() || text[0] == ';' || text[0] == '#') return p;
    if (text[0] == '[') {
        // A '[' line without ']' is neither section nor key, and text after ']' is ignored, so
        // "[A] x" names section A.
        const std::size_t close = text.find(']');
        if (close != npos) {
            p.isSection = true;
            p.name = Trimmed(text, 1, close);
        }
        return p;
    }
    // Positions come from the stored line, not the trimmed copy, so valueBegin and valueEnd index
    // that line directly for an in-place replacement.
    const std::size_t eq = line.find('=', p.begin);
    if (eq == npos || eq >= p.end) return p;
    p.isKey = true;
    p.name = Trimmed(line, p.begin, eq);
    p.valueBegin = eq + 1;
    p.valueEnd = p.end;
    while (p.valueBegin < p.valueEnd && IsBlank(line[p.valueBegin])) ++p.valueBegin;
    while (p.valueEnd > p.valueBegin && IsBlank(line[p.valueEnd - 1])) --p.valueEnd;
    return p;
}

}  // namespace

IniFile::IniFile(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        // A text not ending in '\n' leaves its last line without a break; an empty text gives no
        // lines, and no stored line is ever empty.
        const std::size_t lf = text.find('\n', start);
        const std::size_t next = lf == npos ? text.size() : lf + 1;
        lines_.push_back(text.substr(start, next - start));
        start = next;
    }
}

IniFile::Location IniFile::Find(const std::string& section, const std::string& key) const {
    Location loc{lines_.size(), npos, false};
    bool inside = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const LineParts p = Analyse(lines_[i], i == 0);
        if (p.isSection) {
            if (inside) break;  // the first section of that name has ended
            if (SameName(p.name, section)) {
                inside = true;
                loc.sectionFound = true;
                loc.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside) continue;
        // Blank lines do not extend sectionEnd, so a new key lands right after the section's last
        // non-blank line: for "[A]\nx=1\n\n[B]\n" sectionEnd is 2 and the entry goes before the
        // blank line.
        if (!Trimmed(lines_[i], p.begin, p.end).empty()) loc.sectionEnd = i + 1;
        if (p.isKey && loc.keyLine == npos && SameName(p.name, key)) loc.keyLine = i;
    }
    return loc;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    const Location loc = Find(section, key);
    if (loc.keyLine == npos) return defaultValue;
    const std::string& line = lines_[loc.keyLine];
    const LineParts p = Analyse(line, loc.keyLine == 0);
    return line.substr(p.valueBegin, p.valueEnd - p.valueBegin);
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
    const Location loc = Find(section, key);
    // Any text that StrToInt rejects with ConversionError gives the default, the same as a missing
    // key.
    if (loc.keyLine == npos) return defaultValue;
    try {
        return StrToInt(ReadString(section, key, {}));
    } catch (const ConversionError&) {
        return defaultValue;
    }
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, IntegerText(value));
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    std::string oneLine = value;
    std::replace(oneLine.begin(), oneLine.end(), '\r', ' ');
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    // Blanks around a value are never read back; written, they would pile up next to the blanks
    // that an existing line keeps after its value.
    oneLine = Trimmed(oneLine, 0, oneLine.size());

    const Location loc = Find(section, key);
    if (loc.keyLine != npos) {
        std::string& line = lines_[loc.keyLine];
        const LineParts p = Analyse(line, loc.keyLine == 0);
        // Only the value span changes, so the key's spelling, the blanks around '=' and the line
        // break stay: "Bps = 3 \r\n" written with 5 becomes "Bps = 5 \r\n".
        line.replace(p.valueBegin, p.valueEnd - p.valueBegin, oneLine);
        return;
    }
    const std::string entry = key + "=" + oneLine + NewLine();
    if (loc.sectionFound) {
        // When the section's last line is also the text's last line it may lack a break;
        // terminating it keeps the entry from joining it.
        if (loc.sectionEnd == lines_.size()) TerminateLastLine();
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(loc.sectionEnd), entry);
        return;
    }
    TerminateLastLine();
    lines_.push_back("[" + section + "]" + NewLine());
    lines_.push_back(entry);
}

std::string IniFile::Text() const {
    std::string text;
    for (const std::string& line : lines_) text += line;
    return text;
}

// New lines follow the file's own convention, taken from its first line.
std::string IniFile::NewLine() const {
    // An empty text, or a first line ending in a bare '\n' or in no break at all, gives "\n".
    const bool crlf = !lines_.empty() && lines_[0].size() >= 2 &&
                      lines_[0].compare(lines_[0].size() - 2, 2, "\r\n") == 0;
    return crlf ? "\r\n" : "\n";
}

void IniFile::TerminateLastLine() {
    // No stored line is empty, since the constructor's slices and every added line hold at least
    // one character, so back() always has a character to test.
    if (!lines_.empty() && lines_.back().back() != '\n') lines_.back() += NewLine();
}

}  // namespace bldcfg
