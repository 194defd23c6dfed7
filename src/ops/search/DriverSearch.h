#pragma once
// The search for a driver that does not answer at the window's baud rate and address: the driver
// scan on the open port, then the driver it settles on. The scan ends with the first driver that
// answers unless the operator asked for the whole range; the operator may also take a driver
// found while it goes on. Only a driver that answered changes anything; without one the port
// goes back to the rate it had.
//
// The owner hands the scan the port's received bytes and its timer's expiries while it runs,
// shows its progress through the scan's onProbe and the search's onFound, and calls Conclude
// once the scan has ended.

#include <functional>
#include <optional>
#include <vector>

#include "modbus/Seams.h"
#include "ops/OperatorView.h"
#include "ops/search/DriverScan.h"
#include "ops/search/ScanPlan.h"

namespace bldcfg {

class DriverSearch {
public:
    DriverSearch(SerialLine& line, ReplyTimer& replyTimer, OperatorView& view);

    DriverScan scan;
    ScanPlan plan;  // every rate of the list, addresses 1 to 247

    // Puts the port at `baud`; false when the port refuses it. The scan sets each rate with it.
    std::function<bool(unsigned baud)> setBaudRate;
    // Several drivers answered: the index of the one the operator picks, -1 for none of them.
    std::function<int(const std::vector<FoundDriver>& found)> pickDriver;
    // The driver settled on: the owner takes its rate and address and reads the block.
    std::function<void(const FoundDriver& driver)> useDriver;
    // Each driver found, while the scan goes on.
    std::function<void(const FoundDriver& driver)> onFound;
    // The scan has ended, before Conclude.
    std::function<void()> onScanEnded;

    // Starts the scan of `plan` on the port, which is at `portBaud` now.
    void Start(unsigned portBaud, SearchExtent extent);
    bool Running() const { return scan.Running(); }
    // The operator takes the driver found at `index` while the scan goes on: the scan stops, and
    // Conclude uses that driver.
    void Pick(std::size_t index);
    // The driver found, or the one the operator picks among several, is used. With none the port
    // goes back to its rate and, unless the operator stopped the scan, the operator is told.
    void Conclude();

private:
    std::optional<FoundDriver> Chosen() const;

    OperatorView& view_;
    unsigned portBaud_ = 0;
    SearchExtent extent_ = SearchExtent::FirstDriver;
    std::optional<std::size_t> picked_;
    ScanEnd end_ = ScanEnd::Completed;
};

}  // namespace bldcfg
