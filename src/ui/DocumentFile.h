#pragma once
// Where a file the program writes for the operator goes by default: the user's documents folder
// (the home folder when there is none), named after the program and the moment, as
// bldcfg-20240131-142501.csv.

#include <QDateTime>
#include <QString>

namespace bldcfg {

QString DefaultDocumentFile(const QString& suffix, const QDateTime& now = QDateTime::currentDateTime());

}  // namespace bldcfg
