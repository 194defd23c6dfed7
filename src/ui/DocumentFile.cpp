#include "ui/DocumentFile.h"

#include <QDir>
#include <QStandardPaths>

namespace bldcfg {

QString DefaultDocumentFile(const QString& suffix, const QDateTime& now) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(now.toString(QStringLiteral("'bldcfg-'yyyyMMdd-HHmmss.")) + suffix);
}

}  // namespace bldcfg
