#pragma once
// Brings back a port whose device went away: while waiting it checks every 500 ms whether the
// device is there again and then reopens the port, at the rate the window holds by then. Only the
// adapter that went away is taken: one known by its /dev/serial/by-id link is followed to its new
// path, and another device at the port's path is not opened (ReturningDevice). Nothing runs while
// it is not waiting.

#include <QTimer>

#include <functional>

#include "serial/SerialPort.h"

namespace bldcfg {

class PortReopener {
public:
    static constexpr int CheckIntervalMs = 500;

    explicit PortReopener(SerialPort& port);

    void StartWaiting();
    void StopWaiting();

    // The rate to reopen at: the one the operator chose while waiting. Unset: the port's own.
    std::function<int()> currentBaudRate;
    // The port is open again; the waiting has ended.
    std::function<void()> onReopened;
    // Another device is at the port's path; the waiting goes on. Once a waiting.
    std::function<void()> onOtherDevice;

private:
    void Check();

    SerialPort& port_;
    QTimer timer_;
    QString lostById_;  // the adapter that went away, when the system names it
    bool otherReported_ = false;
};

}  // namespace bldcfg
