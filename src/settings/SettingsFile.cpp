#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace bldcfg {
namespace {

const QString FileName = QStringLiteral("isp.ini");

// False when the file exists but cannot be read; a missing file is an empty one.
bool ReadIni(const QString& path, IniFile& ini) {
    QFile file(path);
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) return false;
    ini = IniFile(file.readAll().toStdString());
    return true;
}

// Reads the file, lets `edit` change it and writes it back with every other line kept.
template <class Edit>
FileResult EditIni(const QString& path, Edit edit) {
    IniFile ini;
    // A file that is there but cannot be read is not clobbered.
    if (!ReadIni(path, ini)) return Failed(QT_TRANSLATE_NOOP("OperatorText", "现有的文件无法读取"), FileProblem::Unreadable);
    edit(ini);
    const std::string text = ini.Text();
    QSaveFile file(path);
    file.setDirectWriteFallback(true);  // a writable file in a folder that is not
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit())
        return Failed(file.errorString().toStdString());
    return {};
}

IniFile LoadIni(const QString& path) {
    IniFile ini;
    ReadIni(path, ini);
    return ini;
}

}  // namespace

QString SettingsFilePath(const QString& programFolder) {
    // Root may write to /usr/bin, but an installed program must not leave files among the
    // system's programs. The build tree keeps its programs in the build folder itself.
    const bool installed = QFileInfo(programFolder).fileName() == QLatin1String("bin");
    const QString beside = QDir(programFolder).filePath(FileName);
    if (!installed && (QFileInfo::exists(beside) || QFileInfo(programFolder).isWritable())) return beside;
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(configDir);
    return QDir(configDir).filePath(FileName);
}

QString SettingsFilePath() { return SettingsFilePath(QCoreApplication::applicationDirPath()); }

ConnectionSettings LoadConnectionSettings(const QString& path) { return ReadConnectionSettings(LoadIni(path)); }

FileResult SaveConnectionSettings(const QString& path, const ConnectionSettings& settings) {
    return EditIni(path, [&settings](IniFile& ini) { WriteConnectionSettings(ini, settings); });
}

Language LoadLanguage(const QString& path) { return ReadLanguage(LoadIni(path)); }

FileResult SaveLanguage(const QString& path, Language language) {
    return EditIni(path, [language](IniFile& ini) { WriteLanguage(ini, language); });
}

}  // namespace bldcfg
