#include "ops/ConnectionRecovery.h"

namespace bldcfg {

ConnectionRecovery::ConnectionRecovery(ModbusMaster& master) : master_(master) {}

// The state is shown before the time-out's modal message: the device may come back while it is open.
void ConnectionRecovery::DeviceLost() {
    waiting_ = true;
    resumeMonitoring_ = pauseMonitoring && pauseMonitoring();
    if (onLost) onLost();
    // As a time-out would; a read-all finds its repetition refused and gives up.
    master_.LineLost();
}

void ConnectionRecovery::Reconnected(std::uint8_t address, unsigned baud) {
    waiting_ = false;
    master_.SetSlaveAddress(address);
    master_.SetBaudRate(baud);
    if (onReconnected) onReconnected();
    if (resumeMonitoring_ && resumeMonitoring) resumeMonitoring();
    resumeMonitoring_ = false;
}

void ConnectionRecovery::CancelWaiting() {
    const bool abandoned = waiting_ && resumeMonitoring_;
    waiting_ = false;
    resumeMonitoring_ = false;
    if (abandoned && abandonMonitoring) abandonMonitoring();
}

}  // namespace bldcfg
