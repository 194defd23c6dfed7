#pragma once
// The driver scan: finds drivers whose baud rate or address is not known by probing each step of
// a ScanPlan in turn, one probe at a time. It runs on the owner's event loop: the owner hands it
// the port's received bytes and the reply timer's expiries while it runs, and it reports each
// probe, each driver found and its end through the callbacks. The window and the command line
// drive it alike.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "modbus/Seams.h"
#include "ops/search/DriverProbe.h"
#include "ops/search/ScanPlan.h"

namespace bldcfg {

struct FoundDriver {
    unsigned baud;
    std::uint8_t address;
    std::uint16_t modelCode;  // ModelByte and ModelEdition tell model and edition
};

enum class ScanEnd {
    Completed,   // every step probed
    Stopped,     // Stop was called
    LineFailed,  // the port closed, or refused a baud rate
};

class DriverScan {
public:
    DriverScan(SerialLine& line, ReplyTimer& replyTimer);

    // Puts the port at `baud` before the first probe at that rate; false when the port cannot
    // be set to it, which ends the scan. Bytes of the old rate still on their way are harmless.
    std::function<bool(unsigned baud)> setBaudRate;
    // Each probe as it starts: the step and its position, from 0, among `total`.
    std::function<void(const ScanStep& step, std::size_t index, std::size_t total)> onProbe;
    std::function<void(const FoundDriver& driver)> onFound;
    std::function<void(ScanEnd end)> onFinished;  // once a scan, last

    // Starts the scan from its first step, ending one that runs (without a report). The first
    // probe always sets the baud rate, whatever the port was opened at. A plan without steps
    // completes at once.
    void Start(const ScanPlan& plan);
    // Ends the scan at once, the probe on the line included; nothing happens when none runs.
    // Any callback may call it.
    void Stop();

    void ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length);
    void ReplyTimerExpired();

    bool Running() const { return running_; }
    const std::vector<FoundDriver>& Found() const { return found_; }

private:
    void ProbeNext();
    void EndProbe(ProbeOutcome outcome);
    void Finish(ScanEnd end);

    DriverProbe probe_;
    ScanPlan plan_;
    std::size_t next_ = 0;
    unsigned portBaud_ = 0;  // 0: not set by this scan yet
    bool lineQuiet_ = false;  // the last probe ended in silence
    bool running_ = false;
    std::vector<FoundDriver> found_;
};

}  // namespace bldcfg
