#pragma once
// Reading the driver's register block and the commands on its command registers: software
// disable and enable, clear alarms, save to EEPROM, and the test write of the input mode.
// Each is a chain of requests, each next one sent from the outcome of the one before.

#include <functional>

#include "ops/OperatorLink.h"
#include "params/Registers.h"

namespace bldcfg {

// Any set bit of StatusWord, an alarm or the software disable, means the drive is stopped, and
// only a stopped drive may save its parameters to EEPROM.
bool DriveStopped(const ParameterImage& image);

class DriveCommands {
public:
    DriveCommands(OperatorLink& link, ParameterImage& image, OperatorView& view);

    // Read the whole block, repeated until a reply is whole and good: a read that gets no good
    // reply in its time is sent again, up to 50 times. The port counts as closed when the port
    // toggle offers to open it, whatever the port itself says.
    void ReadDriver(bool portToggleShowsClosed);

    void DisableDrive();  // software disable
    void EnableDrive();   // software enable
    void ClearAlarms();   // clear alarms

    void SaveToEeprom();  // save to EEPROM, only with the drive stopped

    void WriteTestInputMode();  // an input mode that the lists do not offer

    // Reads that got no good reply since the last give-up; a read-all does not reset it.
    int retryCount = 0;
    // Searches the line for the driver's baud rate and address. When set, a read-all that got no
    // reply at all offers the search instead of the plain time-out message.
    std::function<void()> searchDriver;

private:
    void ReadAllWithRetries();
    void RetryReadAll(const Outcome& failure);
    void OfferSearch();
    void CommandStatusWord(std::uint16_t command);
    void RefreshParameters();
    void SaveEepromIfStopped();

    OperatorLink& link_;
    ParameterImage& image_;
    OperatorView& view_;
    OperatorLink::Chain chain_ = 0;
};

}  // namespace bldcfg
