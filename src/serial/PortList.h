#pragma once
// The serial ports that the system reports, by their short names (ttyS0, ttyUSB0, COM3), in
// natural order. Nothing is opened.

#include <QList>
#include <QSerialPortInfo>
#include <QStringList>

namespace bldcfg {

// One entry a port name, with what the system knows of it (description, USB ids).
QList<QSerialPortInfo> AvailablePorts();
QStringList AvailablePortNames();

}  // namespace bldcfg
