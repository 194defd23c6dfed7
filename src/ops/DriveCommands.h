#pragma once
// Reading the driver's register block and the commands on its command registers: software
// disable and enable, clear alarms, save to EEPROM, and the test write of the input mode.
// Each is one request of the master followed by the action it places in one of the slots.

#include <functional>
#include <string>

#include "link/ModbusMaster.h"
#include "link/Seams.h"
#include "params/Registers.h"

namespace bldcfg {

// Any set bit of StatusWord, an alarm or the software disable, means the drive is stopped, and
// only a stopped drive may save its parameters to EEPROM.
bool DriveStopped(const ParameterImage& image);

class DriveCommands {
public:
    DriveCommands(ModbusMaster& master, ParameterImage& image, ReplyTimer& timer, OperatorView& view);

    // Read the whole block; repeated by RetryReadAll until a reply is complete. The port counts
    // as closed when the port toggle offers to open it, whatever the port itself says.
    void ReadDriver(bool portToggleShowsClosed);
    void RetryReadAll();

    void DisableDrive();  // software disable
    void EnableDrive();  // software enable
    void ClearAlarms();  // clear alarms
    void RefreshParameters();

    void SaveToEeprom();  // save to EEPROM, only with the drive stopped
    void SaveEepromIfStopped();

    void WriteTestInputMode();  // an input mode that the lists do not offer

    // Timer expiries handled by RetryReadAll since the last give-up; a read-all does not reset it.
    int retryCount = 0;
    // Searches the line for the driver's baud rate and address. When set, a read-all that got no
    // reply at all offers the search instead of the plain time-out message.
    std::function<void()> searchDriver;

private:
    bool ReadAll();  // false when the port refused the request
    bool ReadAllWithRetries();
    void OfferSearch();
    void CommandStatusWord(std::uint16_t command);

    ModbusMaster& master_;
    ParameterImage& image_;
    ReplyTimer& replyTimer_;
    OperatorView& view_;
};

}  // namespace bldcfg
