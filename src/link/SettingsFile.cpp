#include "link/SettingsFile.h"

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

}  // namespace

QString SettingsFilePath() {
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString beside = QDir(programDir).filePath(FileName);
    if (QFileInfo::exists(beside) || QFileInfo(programDir).isWritable()) return beside;
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(configDir);
    return QDir(configDir).filePath(FileName);
}

ConnectionSettings LoadConnectionSettings(const QString& path) {
    IniFile ini;
    ReadIni(path, ini);
    return ReadConnectionSettings(ini);
}

QString SaveConnectionSettings(const QString& path, const ConnectionSettings& settings) {
    IniFile ini;
    if (!ReadIni(path, ini)) return QStringLiteral("the existing file cannot be read");  // do not clobber it
    WriteConnectionSettings(ini, settings);
    const std::string text = ini.Text();
    QSaveFile file(path);
    file.setDirectWriteFallback(true);  // a writable file in a folder that is not
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit())
        return file.errorString();
    return {};
}

}  // namespace bldcfg
