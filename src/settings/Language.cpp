/*
 * Converts between Language and its two-letter code, and reads or writes that code under a single
 * key of an IniFile.
 */
#include "settings/Language.h"

namespace bldcfg {
namespace {

const char* const LanguageSection = "Language";
const char* const LanguageKey = "language";

}  // namespace

std::string LanguageCode(Language language) { return language == Language::English ? "en" : "zh"; }

std::optional<Language> LanguageOfCode(const std::string& code) {
    // Tries each enumerator's code in turn, so only an exact match counts: "EN" gives nothing.
    for (const Language language : {Language::Chinese, Language::English})
        if (code == LanguageCode(language)) return language;
    return std::nullopt;
}

Language ReadLanguage(const IniFile& ini) {
    return LanguageOfCode(ini.ReadString(LanguageSection, LanguageKey, "")).value_or(Language::Chinese);
}

void WriteLanguage(IniFile& ini, Language language) {
    ini.WriteString(LanguageSection, LanguageKey, LanguageCode(language));
}

}  // namespace bldcfg
