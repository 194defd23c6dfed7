#pragma once
// What happens when the port's device goes away while the port is open (an adapter pulled out)
// and when it comes back. The loss asks nothing, as the operator may be away: the port counts as
// closed, monitoring pauses, and a request still awaiting its reply ends as its time-out does,
// with its message, if it has one, shown once. Once the port is open again on the returned device,
// monitoring resumes if it was sampling; an interrupted upload is not resumed, the operator
// loads the file again.

#include <cstdint>
#include <functional>

#include "modbus/ModbusMaster.h"

namespace bldcfg {

class ConnectionRecovery {
public:
    explicit ConnectionRecovery(ModbusMaster& master);

    // The port has closed itself because its device went away; waiting for it starts.
    void DeviceLost();
    // The port is open again on the returned device, at `baud`; the waiting ends. The driver is
    // asked at the address and rate the operator holds now, which he may have changed meanwhile.
    void Reconnected(std::uint8_t address, unsigned baud);
    // The operator opens or closes the port himself: the waiting ends and monitoring stays paused.
    void CancelWaiting();
    bool Waiting() const { return waiting_; }

    // What the window shows and does: the port's caption, the title, the check for the device.
    std::function<void()> onLost;
    std::function<void()> onReconnected;
    // Monitoring: pauseMonitoring stops sampling and says whether it was sampling; once the
    // device is back resumeMonitoring goes on with that run, or, when the waiting is cancelled,
    // abandonMonitoring ends it (a recording that waited for the device).
    std::function<bool()> pauseMonitoring;
    std::function<void()> resumeMonitoring;
    std::function<void()> abandonMonitoring;

private:
    ModbusMaster& master_;
    bool waiting_ = false;
    bool resumeMonitoring_ = false;
};

}  // namespace bldcfg
