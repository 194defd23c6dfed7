#pragma once
// Brings back a port whose device went away: while waiting it checks every 500 ms whether the
// device is there again and then reopens the port with its name and baud rate unchanged. Nothing
// runs while it is not waiting.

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

    // The port is open again; the waiting has ended.
    std::function<void()> onReopened;

private:
    void Check();

    SerialPort& port_;
    QTimer timer_;
};

}  // namespace bldcfg
