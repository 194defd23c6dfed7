#include <gtest/gtest.h>

#include <string>

#include "settings/ConnectionSettings.h"
#include "settings/IniFile.h"
#include "settings/Language.h"

namespace bldcfg {
namespace {

TEST(Language, CodesAreTheOnlyNamesAccepted) {
    EXPECT_EQ(LanguageOfCode("en"), Language::English);
    EXPECT_EQ(LanguageOfCode("zh"), Language::Chinese);
    for (const char* other : {"", "EN", "english", "zh_CN", " en", "de"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(LanguageOfCode(other).has_value());
    }
}

TEST(Language, ChoiceIsWrittenBesideTheConnectionSettingsAndReadBack) {
    const std::string connection = "[通信参数]\ncomnuber=1\nbps=4\n[终端地址]\nrtuno=5\n";
    IniFile ini(connection);
    WriteLanguage(ini, Language::English);
    EXPECT_EQ(ini.Text(), connection + "[Language]\nlanguage=en\n");
    EXPECT_EQ(ReadLanguage(IniFile(ini.Text())), Language::English);

    WriteLanguage(ini, Language::Chinese);
    EXPECT_EQ(ini.Text(), connection + "[Language]\nlanguage=zh\n");
    EXPECT_EQ(ReadLanguage(IniFile(ini.Text())), Language::Chinese);

    // Saving the connection settings at the window's close leaves the choice where it is.
    ConnectionSettings settings;
    settings.portIndex = 2;
    WriteConnectionSettings(ini, settings);
    EXPECT_EQ(ini.Text(), "[通信参数]\ncomnuber=2\nbps=3\n[终端地址]\nrtuno=1\n[Language]\nlanguage=zh\n");
}

TEST(Language, AnythingButEnglishIsChinese) {
    const char* const chinese[] = {
        "",                                          // a new file
        "[通信参数]\ncomnuber=1\n",                   // a file from before the choice existed
        "[Language]\n",                              // the section without its key
        "[Language]\nlanguage=fr\n",                 // a language this program does not know
        "[Language]\nlanguage=EN\n",
        "language=en\n[Language]\n",                 // the key outside its section
    };
    for (const char* text : chinese) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ReadLanguage(IniFile(text)), Language::Chinese);
    }
    EXPECT_EQ(ReadLanguage(IniFile("[language]\r\nLanguage = en \r\n")), Language::English);
}

}  // namespace
}  // namespace bldcfg
