#pragma once
// Reading the driver's register block and the commands on its command registers: software
// disable and enable, clear alarms, save to EEPROM, and the test write of the input mode. Each
// operation is a chain of requests, each sent from the outcome of the one before, and ends with
// its result; the window's acts tell the operator about it in the window's words.

#include <chrono>
#include <functional>

#include "ops/OperationResult.h"
#include "ops/OperatorLink.h"
#include "ops/search/ScanPlan.h"
#include "params/Registers.h"

namespace bldcfg {

// Any set bit of StatusWord, an alarm or the software disable, means the drive is stopped, and
// only a stopped drive may save its parameters to EEPROM.
bool DriveStopped(const ParameterImage& image);

class DriveCommands {
public:
    DriveCommands(OperatorLink& link, ParameterImage& image, OperatorView& view);

    // The operations, for either front end.
    // The block read into the image; the gauge shows 50 while a read waits.
    void ReadBlock(Repetitions repetitions, OperationEnd end);
    // A command written to StatusWord, confirmed by its echo, then the block read again: the image
    // learns the driver's new state only from that read.
    void Command(std::uint16_t command, Repetitions repetitions, OperationEnd end);
    // The block read, then the save command written only when the drive stands still, unless
    // `force`: Refused otherwise.
    void SaveToEeprom(bool force, Repetitions repetitions, OperationEnd end);

    // The window's acts.
    // Read the whole block, repeated up to 50 times, the count shared with earlier read-alls. The
    // port counts as closed when the port toggle offers to open it, whatever the port itself says.
    void ReadDriver(bool portToggleShowsClosed);
    void DisableDrive();  // software disable
    void EnableDrive();   // software enable
    void ClearAlarms();   // clear alarms
    void SaveToEeprom();  // save to EEPROM, only with the drive stopped
    void WriteTestInputMode();  // an input mode that the lists do not offer

    // Reads of the read-all that got no good reply since the last give-up.
    int retryCount = 0;
    // Searches the line for the driver's baud rate and address. When set, a read-all that got no
    // reply at all offers the search instead of the plain time-out message: "搜索" up to the first
    // driver that answers, "全部搜索" through the whole range, whose time the question tells.
    std::function<void(SearchExtent extent)> searchDriver;
    std::function<std::chrono::microseconds()> wholeSearchTime;

private:
    void ReadBlockOn(OperatorLink::Chain chain, Repetitions repetitions, OperationEnd end);
    void ReadAllGaveUp(const OperationResult& result);
    void CommandByWindow(std::uint16_t command);

    OperatorLink& link_;
    ParameterImage& image_;
    OperatorView& view_;
};

}  // namespace bldcfg
