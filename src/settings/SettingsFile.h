#pragma once
// The settings file "isp.ini": where it lives, and reading and writing the connection settings
// and the window's language in it as UTF-8 text.

#include <QString>

#include "params/FileResult.h"
#include "settings/ConnectionSettings.h"
#include "settings/Language.h"

namespace bldcfg {

// "isp.ini" beside the executable when that folder already holds one or may be written;
// otherwise in the user's configuration folder for this program, which is created. An installed
// program (in a folder named bin, as the install puts it) always uses the configuration folder.
QString SettingsFilePath(const QString& programFolder);
// The same for this program's folder.
QString SettingsFilePath();

// A missing or unreadable file gives the defaults.
ConnectionSettings LoadConnectionSettings(const QString& path);
// Keeps the file's other lines.
FileResult SaveConnectionSettings(const QString& path, const ConnectionSettings& settings);

// The same for the language: Chinese when the file or its section is missing.
Language LoadLanguage(const QString& path);
FileResult SaveLanguage(const QString& path, Language language);

}  // namespace bldcfg
