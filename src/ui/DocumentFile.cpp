/*
 * Builds a default path for an output file: the documents folder, or the home folder, plus a
 * timestamped name.
 */
#include "ui/DocumentFile.h"

#include <QDir>
#include <QStandardPaths>

namespace bldcfg {

QString DefaultDocumentFile(const QString& suffix, const QDateTime& now) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists()) folder = QDir::homePath();  // a system without a documents folder
    // The quoted 'bldcfg-' is literal text in the QDateTime format. The trailing dot joins the
    // suffix, so "csv" gives bldcfg-yyyyMMdd-HHmmss.csv.
    return QDir(folder).filePath(now.toString(QStringLiteral("'bldcfg-'yyyyMMdd-HHmmss.")) + suffix);
}

}  // namespace bldcfg
