/*
 * Collects the port names the system reports, drops repeats, and sorts them with NaturalLess.
 */
#include "link/PortList.h"

#include <QSerialPortInfo>

#include <algorithm>

#include "link/NaturalOrder.h"

namespace bldcfg {

QStringList AvailablePortNames() {
    QStringList names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) names << port.portName();
    // A name listed twice keeps only its first entry.
    names.removeDuplicates();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return NaturalLess(a.toStdString(), b.toStdString()); });
    return names;
}

}  // namespace bldcfg
