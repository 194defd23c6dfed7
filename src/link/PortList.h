#pragma once
// The serial ports that the system reports, by their short names (ttyS0, ttyUSB0, COM3), in
// natural order. Nothing is opened.

#include <QStringList>

namespace bldcfg {

QStringList AvailablePortNames();

}  // namespace bldcfg
