#pragma once
// Which adapter a port's device is, where the system tells: the link in /dev/serial/by-id that
// udev names after the adapter's vendor, model and serial number, and that follows the adapter to
// whatever ttyUSB number it gets when it comes back. A port without one (a built-in ttyS, a
// pseudo-terminal) is known only by its path.

#include <QString>

namespace bldcfg {

// The link in `byIdFolder` (the system's is /dev/serial/by-id) that leads to `deviceFile`; empty
// when none does.
QString ByIdLinkOf(const QString& deviceFile, const QString& byIdFolder);

// Whether the device of a lost port is back, and where to open it.
struct ReturningDevice {
    enum class State {
        Absent,  // nothing to open yet
        Back,    // open `path`
        Other,   // a device is at the port's path, and it is not the adapter that was lost
    };
    State state;
    QString path;
};

// A port lost with by-id link `lostById` comes back where that link leads, whatever its path; a
// device at the port's own path meanwhile is another one. A port without a link comes back at
// its path, whatever device is there.
ReturningDevice FindReturningDevice(const QString& portName, bool deviceAtPath, const QString& lostById);

}  // namespace bldcfg
