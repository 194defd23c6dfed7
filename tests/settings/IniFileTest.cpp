/*
 * Checks IniFile, which keeps INI text line by line and rewrites only the lines it must, and the
 * connection settings stored through it under two sections. Writes into existing text keep its
 * byte order mark, comments, blank lines, spacing and line-break style. Reads ignore case and
 * surrounding blanks and fall back to defaults for missing or unreadable values.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/ConnectionSettings.h"
#include "settings/IniFile.h"

namespace bldcfg {
namespace {

ConnectionSettings Settings(int comnuber, int bps, const std::string& rtuno) {
    ConnectionSettings s;
    s.portIndex = comnuber;
    s.baudIndex = bps;
    s.terminalNumber = rtuno;
    return s;
}

void ExpectSettings(const ConnectionSettings& actual, const ConnectionSettings& expected) {
    EXPECT_EQ(actual.portIndex, expected.portIndex);
    EXPECT_EQ(actual.portName, expected.portName);
    EXPECT_EQ(actual.baudIndex, expected.baudIndex);
    EXPECT_EQ(actual.terminalNumber, expected.terminalNumber);
}

TEST(IniFile, NewFileHoldsExactlyTheFiveLines) {
    IniFile ini;
    WriteConnectionSettings(ini, Settings(1, 4, "5"));
    EXPECT_EQ(ini.Text(), "[通信参数]\ncomnuber=1\nbps=4\n[终端地址]\nrtuno=5\n");
}

TEST(IniFile, UnselectedListsAreWrittenAsMinusOneAndReadBack) {
    IniFile ini;
    WriteConnectionSettings(ini, Settings(-1, -1, "1"));
    // The empty comport line appears because the index is -1; a selected index writes no comport.
    EXPECT_EQ(ini.Text(), "[通信参数]\ncomnuber=-1\ncomport=\nbps=-1\n[终端地址]\nrtuno=1\n");
    ExpectSettings(ReadConnectionSettings(IniFile(ini.Text())), Settings(-1, -1, "1"));
}

// A typed port is kept by name beside "comnuber=-1", which older readers take as no selection; a
// selected port is kept by its position alone, and a name left from before is not read then.
TEST(IniFile, TypedPortNameRoundTrips) {
    struct Case {
        const char* before;
        int index;
        const char* name;
        const char* text;
        const char* nameRead;
    };
    // In the second case the existing comport line is rewritten where it stands and comnuber
    // follows it; in the third, index 2 leaves the old name in the text and reading returns an
    // empty name.
    const Case cases[] = {
        {"", -1, "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "[通信参数]\ncomnuber=-1\n"
         "comport=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\nbps=3\n[终端地址]\nrtuno=1\n", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
        {"[通信参数]\ncomport=/dev/pts/4\n", -1, "/dev/ttyUSB1", "[通信参数]\ncomport=/dev/ttyUSB1\ncomnuber=-1\nbps=3\n"
         "[终端地址]\nrtuno=1\n", "/dev/ttyUSB1"},
        {"[通信参数]\ncomport=/dev/pts/4\n", 2, "", "[通信参数]\ncomport=/dev/pts/4\ncomnuber=2\nbps=3\n"
         "[终端地址]\nrtuno=1\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IniFile ini(c.before);
        ConnectionSettings settings = Settings(c.index, 3, "1");
        settings.portName = c.name;
        WriteConnectionSettings(ini, settings);
        EXPECT_EQ(ini.Text(), c.text);
        settings.portName = c.nameRead;
        ExpectSettings(ReadConnectionSettings(IniFile(ini.Text())), settings);
    }
}

TEST(IniFile, ExistingFileKeepsEveryOtherLineByteForByte) {
    const std::string text =
        "\xEF\xBB\xBF; written by hand\r\n"
        "[Other]\r\n"
        "comnuber=9\r\n"
        "\r\n"
        "[通信参数]\r\n"
        "bps = 7  \r\n"
        "# keep me\r\n"
        "\r\n"
        "[终端地址]\r\n"
        "note=x";  // no line break at the end
    IniFile ini(text);
    WriteConnectionSettings(ini, Settings(2, -1, "12"));
    // A bps of -1 replaces the 7 between the original blanks; comnuber goes after the section's
    // last non-blank line, ahead of the blank one, and the unterminated "note=x" gains the file's
    // own "\r\n" before rtuno.
    EXPECT_EQ(ini.Text(),
              "\xEF\xBB\xBF; written by hand\r\n"
              "[Other]\r\n"
              "comnuber=9\r\n"
              "\r\n"
              "[通信参数]\r\n"
              "bps = -1  \r\n"
              "# keep me\r\n"
              "comnuber=2\r\n"
              "\r\n"
              "[终端地址]\r\n"
              "note=x\r\n"
              "rtuno=12\r\n");
    EXPECT_EQ(ini.ReadInteger("Other", "comnuber", 0), 9);
}

TEST(IniFile, MissingSectionIsAppendedAfterTheLastLine) {
    IniFile ini("[通信参数]\ncomnuber=0\nbps=3");
    ini.WriteString("终端地址", "rtuno", "7");
    // A line break is added to the unterminated last line before the new section starts.
    EXPECT_EQ(ini.Text(), "[通信参数]\ncomnuber=0\nbps=3\n[终端地址]\nrtuno=7\n");
}

TEST(IniFile, ReadingFallsBackToTheDefaults) {
    struct Case {
        const char* text;
        ConnectionSettings expected;
    };
    // Defaults are index 0, baud index 3 and terminal "1"; the one readable case shows trimmed
    // section names, a key matched ignoring case, trimmed values and the first of two bps keys
    // winning.
    const Case cases[] = {
        {"", Settings(0, 3, "1")},
        {"[通信参数]\ncomnuber=abc\nbps=\n", Settings(0, 3, "1")},
        {"[通信参数]\nbps=99999999999\n", Settings(0, 3, "1")},
        {"comnuber=5\n[终端地址]\n", Settings(0, 3, "1")},          // a key outside its section
        {"[通信参数\ncomnuber=5\n", Settings(0, 3, "1")},             // no closing bracket: no section
        {"[通信参数]\n;comnuber=5\n", Settings(0, 3, "1")},           // a comment
        {"[ 通信参数 ]\nComNuber = -1 \r\nbps=4\nbps=5\n[终端地址]\nrtuno = 300 \n", Settings(-1, 4, "300")},
        {"[终端地址]\nrtuno=\n", Settings(0, 3, "")},                  // present but empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectSettings(ReadConnectionSettings(IniFile(c.text)), c.expected);
    }
}

TEST(IniFile, OnlyTheFirstOfTwoEqualKeysIsRewritten) {
    IniFile ini("[a]\nk=1\nk=2\n");
    // Key matching ignores case, yet the line keeps its own spelling "k".
    ini.WriteInteger("a", "K", 3);
    EXPECT_EQ(ini.Text(), "[a]\nk=3\nk=2\n");
}

TEST(IniFile, RewritingAValueWithTrailingBlanksKeepsTheLineAsItIs) {
    IniFile ini("[s]\r\nk=1 \r\n");
    // The value is trimmed before comparing, so repeated writes of "1 " leave the line as it is; "
    // 2\t" becomes "2" ahead of the old trailing blank.
    for (int i = 0; i < 3; ++i) ini.WriteString("s", "k", "1 ");
    EXPECT_EQ(ini.Text(), "[s]\r\nk=1 \r\n");
    ini.WriteString("s", "k", " 2\t");
    EXPECT_EQ(ini.Text(), "[s]\r\nk=2 \r\n");
}

TEST(IniFile, LineBreaksInAValueCannotSplitTheLine) {
    IniFile ini;
    ini.WriteString("s", "k", "a\r\nb");
    // CR and LF each become a space, so the value stays on one line.
    EXPECT_EQ(ini.Text(), "[s]\nk=a  b\n");
    EXPECT_EQ(IniFile(ini.Text()).ReadString("s", "k", ""), "a  b");
}

}  // namespace
}  // namespace bldcfg
