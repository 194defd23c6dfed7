#pragma once
// A small line-preserving INI editor for UTF-8 text. Reading looks up a key in a section;
// writing rewrites the value of an existing key in place, adds a missing key at the end of its
// section and a missing section at the end of the text. Every other line is kept byte for byte,
// so comments, blank lines and sections of other programs survive a rewrite.
//
// Section and key names match with ASCII letters compared case-insensitively. Lines starting
// with ';' or '#' are comments. When a section or a key occurs twice, the first one counts.

#include <cstddef>
#include <string>
#include <vector>

namespace bldcfg {

class IniFile {
public:
    explicit IniFile(const std::string& text = {});

    // The integer under section/key; defaultValue when it is missing or not a decimal integer.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    // The value under section/key without surrounding blanks; defaultValue when it is missing.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    void WriteInteger(const std::string& section, const std::string& key, int value);
    // Line breaks in the value would split the line; they are written as spaces.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

    // The whole text, ready to be written to the file.
    std::string Text() const;

private:
    struct Location {
        std::size_t sectionEnd;  // index of the first line after the section's last non-blank line
        std::size_t keyLine;     // index of the key's line, or npos
        bool sectionFound;
    };
    Location Find(const std::string& section, const std::string& key) const;
    std::string NewLine() const;
    void TerminateLastLine();

    std::vector<std::string> lines_;  // each with its own line break, the last one perhaps without
};

}  // namespace bldcfg
