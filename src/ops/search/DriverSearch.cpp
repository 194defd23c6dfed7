/*
 * Wires the scan's callbacks to the search: each found driver is reported and, in a FirstDriver
 * search, stops the scan, and the scan's end is kept for Conclude. Pick records the operator's
 * choice, and Conclude settles on a driver through Chosen or puts the port back at Start's rate.
 */
#include "ops/search/DriverSearch.h"

namespace bldcfg {

DriverSearch::DriverSearch(SerialLine& line, ReplyTimer& replyTimer, OperatorView& view)
    : scan(line, replyTimer), view_(view) {
    // With no setBaudRate handler the lambda returns false, so the scan finds every rate refused.
    scan.setBaudRate = [this](unsigned baud) { return setBaudRate && setBaudRate(baud); };
    scan.onFound = [this](const FoundDriver& driver) {
        if (onFound) onFound(driver);
        if (extent_ == SearchExtent::FirstDriver) scan.Stop();
    };
    scan.onFinished = [this](ScanEnd end) {
        end_ = end;
        if (onScanEnded) onScanEnded();
    };
}

void DriverSearch::Start(unsigned portBaud, SearchExtent extent) {
    portBaud_ = portBaud;
    extent_ = extent;
    picked_.reset();
    scan.Start(plan);
}

void DriverSearch::Pick(std::size_t index) {
    if (!Running() || index >= scan.Found().size()) return;
    picked_ = index;
    scan.Stop();
}

std::optional<FoundDriver> DriverSearch::Chosen() const {
    const std::vector<FoundDriver>& found = scan.Found();
    if (picked_) return found[*picked_];
    if (found.size() == 1) return found.front();
    if (found.empty() || !pickDriver) return std::nullopt;
    const int picked = pickDriver(found);
    // A pickDriver answer outside the list, such as -1, yields no driver, the same as having no
    // pickDriver.
    if (picked < 0 || static_cast<std::size_t>(picked) >= found.size()) return std::nullopt;
    return found[static_cast<std::size_t>(picked)];
}

// A scan stopped or cut short still offers the drivers it found: each of them answered.
void DriverSearch::Conclude() {
    if (const std::optional<FoundDriver> driver = Chosen()) {
        if (useDriver) useDriver(*driver);
        return;
    }
    if (setBaudRate) setBaudRate(portBaud_);  // a closed port keeps the rate for its next opening
    // No message when drivers were found but none was chosen, or when the operator stopped the
    // scan.
    if (!scan.Found().empty() || end_ == ScanEnd::Stopped) return;
    view_.ShowMessage(end_ == ScanEnd::Completed
                          ? QT_TRANSLATE_NOOP("OperatorText", "未找到驱动器。波特率和终端号未改变。")
                          : QT_TRANSLATE_NOOP("OperatorText", "搜索中断，未找到驱动器。波特率和终端号未改变。"));
}

}  // namespace bldcfg
