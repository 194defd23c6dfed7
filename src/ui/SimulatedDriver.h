#pragma once
// The start of the window with --simulate: a virtual driver in this process, offered in the
// window's port list.

#include <QString>

#include <memory>

#include "sim/VirtualDriver.h"

namespace bldcfg {

class MainWindow;

// A virtual driver whose settings are kept in `stateFolder` (made when missing), so that
// "保存EEPROM" survives a restart of the program. Like a driver from the factory it answers at
// 9600 baud only, in the line time of that rate: a search finds it once, at its own rate.
// Throws as VirtualDriver does when it cannot start.
std::unique_ptr<VirtualDriver> StartVirtualDriver(const QString& stateFolder);

// The driver's port as an item of the window's port list, selected, for the operator to open.
void OfferVirtualDriver(MainWindow& window, const VirtualDriver& driver);

}  // namespace bldcfg
