#pragma once
// The language of the window, kept in "isp.ini" under [Language] as language=zh or language=en.
// Chinese is the window's own language: a file without the section, or with a value this
// program does not know, means Chinese.

#include <optional>
#include <string>

#include "settings/IniFile.h"

namespace bldcfg {

enum class Language { Chinese, English };

// "zh" or "en", as on the command line and in the file.
std::string LanguageCode(Language language);
// The language of a code; nothing for any other text.
std::optional<Language> LanguageOfCode(const std::string& code);

Language ReadLanguage(const IniFile& ini);
void WriteLanguage(IniFile& ini, Language language);

}  // namespace bldcfg
