/*
 * Walks the plan's steps with one DriverProbe. ProbeNext sets the baud rate when the step's rate
 * differs from the port's, reports the probe and starts it. EndProbe records a reply as a found
 * driver and moves on to the next step. Finish cancels the probe and reports the end. Any callback
 * may call Stop, so running_ is checked after each one.
 */
#include "ops/search/DriverScan.h"

namespace bldcfg {

DriverScan::DriverScan(SerialLine& line, ReplyTimer& replyTimer) : probe_(line, replyTimer), plan_(std::vector<unsigned>{}) {}

void DriverScan::Start(const ScanPlan& plan) {
    probe_.Cancel();
    plan_ = plan;
    next_ = 0;
    portBaud_ = 0;
    found_.clear();
    running_ = true;
    ProbeNext();
}

void DriverScan::Stop() {
    if (running_) Finish(ScanEnd::Stopped);
}

void DriverScan::ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length) {
    if (running_) EndProbe(probe_.ReceiveBytes(bytes, length));
}

void DriverScan::ReplyTimerExpired() {
    if (running_) EndProbe(probe_.ReplyTimerExpired());
}

void DriverScan::ProbeNext() {
    const std::vector<ScanStep>& steps = plan_.Steps();
    if (next_ == steps.size()) return Finish(ScanEnd::Completed);
    const ScanStep step = steps[next_];
    const bool rateChanges = step.baud != portBaud_;
    if (rateChanges) {
        if (!setBaudRate || !setBaudRate(step.baud)) return Finish(ScanEnd::LineFailed);
        // setBaudRate may have called Stop; going on would start a probe after onFinished.
        if (!running_) return;
        portBaud_ = step.baud;
    }
    if (onProbe) onProbe(step, next_, steps.size());
    if (!running_) return;
    // A silent probe ends with the line quiet for the inter-frame gap; after anything else, and
    // for a driver at a new rate, that quiet must come first.
    EndProbe(probe_.Start(step.address, plan_.TimingFor(step.baud), rateChanges || !lineQuiet_));
}

void DriverScan::EndProbe(ProbeOutcome outcome) {
    if (outcome == ProbeOutcome::Listening) return;
    if (outcome == ProbeOutcome::LineClosed) return Finish(ScanEnd::LineFailed);
    // Only a silent probe leaves the line quiet for the gap; after a reply or noise the next probe
    // waits for quiet first.
    lineQuiet_ = outcome == ProbeOutcome::Silence;
    const ScanStep step = plan_.Steps()[next_++];
    if (outcome == ProbeOutcome::Reply) {
        found_.push_back({step.baud, step.address, probe_.ModelCode()});
        if (onFound) onFound(found_.back());
        if (!running_) return;
    }
    ProbeNext();
}

void DriverScan::Finish(ScanEnd end) {
    probe_.Cancel();
    running_ = false;
    if (onFinished) onFinished(end);
}

}  // namespace bldcfg
