#include "serial/PortReopener.h"

#include "serial/ReturningDevice.h"

namespace bldcfg {

PortReopener::PortReopener(SerialPort& port) : port_(port) {
    timer_.setInterval(CheckIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Check(); });
}

void PortReopener::StartWaiting() {
    lostById_ = port_.ByIdLink();
    otherReported_ = false;
    timer_.start();
}

void PortReopener::StopWaiting() { timer_.stop(); }

// A device that has just come back may not open yet (its permissions not yet set, another
// program quicker); the next check tries again.
void PortReopener::Check() {
    const ReturningDevice device = FindReturningDevice(port_.portName, port_.DeviceExists(), lostById_);
    if (device.state == ReturningDevice::State::Other && !otherReported_) {
        otherReported_ = true;
        if (onOtherDevice) onOtherDevice();
    }
    if (device.state != ReturningDevice::State::Back) return;
    port_.portName = device.path;
    if (currentBaudRate) port_.baudRate = currentBaudRate();
    try {
        port_.Open();
    } catch (const SerialPortError&) {
        return;
    }
    timer_.stop();
    if (onReopened) onReopened();
}

}  // namespace bldcfg
