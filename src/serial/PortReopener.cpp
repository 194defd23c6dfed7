#include "serial/PortReopener.h"

namespace bldcfg {

PortReopener::PortReopener(SerialPort& port) : port_(port) {
    timer_.setInterval(CheckIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Check(); });
}

void PortReopener::StartWaiting() { timer_.start(); }

void PortReopener::StopWaiting() { timer_.stop(); }

// A device that has just come back may not open yet (its permissions not yet set, another
// program quicker); the next check tries again.
void PortReopener::Check() {
    if (!port_.DeviceExists()) return;
    try {
        port_.Open();
    } catch (const SerialPortError&) {
        return;
    }
    timer_.stop();
    if (onReopened) onReopened();
}

}  // namespace bldcfg
