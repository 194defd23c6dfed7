/*
 * Lists the system's serial ports once per name and sorts them so that runs of digits compare as
 * numbers (ttyS2 before ttyS10); AvailablePortNames takes its names from that same list.
 */
#include "serial/PortList.h"

#include <QSerialPortInfo>

#include <algorithm>

#include "serial/NaturalOrder.h"

namespace bldcfg {

QList<QSerialPortInfo> AvailablePorts() {
    QList<QSerialPortInfo> ports;
    QStringList seen;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        // When the system reports a name twice, only its first entry is kept.
        if (seen.contains(port.portName())) continue;
        seen << port.portName();
        ports << port;
    }
    std::sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return NaturalLess(a.portName().toStdString(), b.portName().toStdString());
    });
    return ports;
}

QStringList AvailablePortNames() {
    QStringList names;
    for (const QSerialPortInfo& port : AvailablePorts()) names << port.portName();
    return names;
}

}  // namespace bldcfg
