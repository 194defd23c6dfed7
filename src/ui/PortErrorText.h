#pragma once
// A port that would not open, or would not take a rate, in the window's language: what went
// wrong, and for a device the user may not open, how to be let in.

#include <QString>

#include "serial/SerialPort.h"

namespace bldcfg {

QString PortErrorText(const SerialPortError& error);

}  // namespace bldcfg
