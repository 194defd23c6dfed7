/*
 * Runs one model-code read as a state machine driven by its owner. Start sends at once or first
 * waits out the inter-frame gap in Quiet. SendRequest moves to Listening under the silence
 * timeout. ReceiveBytes slides each byte into a seven-byte window and tests it for a reply. A
 * timer expiry sends the delayed request or ends the wait, and End and Cancel return to Idle with
 * the timer stopped.
 */
#include "ops/search/DriverProbe.h"

#include <algorithm>

#include "modbus/RequestFrames.h"
#include "params/Registers.h"

namespace bldcfg {

DriverProbe::DriverProbe(SerialLine& line, ReplyTimer& replyTimer) : line_(line), replyTimer_(replyTimer) {}

ProbeOutcome DriverProbe::Start(std::uint8_t address, const ProbeTiming& timing, bool quietFirst) {
    Cancel();
    address_ = address;
    timing_ = timing;
    modelCode_ = 0;
    if (!quietFirst) return SendRequest();
    step_ = Step::Quiet;
    RestartTimer(timing.interFrameGap);
    return ProbeOutcome::Listening;
}

ProbeOutcome DriverProbe::SendRequest() {
    const Frame request = ReadRegistersFrame(address_, BlockStart + Register::ModelCode, 1);
    if (!line_.WriteFrame(request.bytes.data(), request.length)) return End(ProbeOutcome::LineClosed);
    step_ = Step::Listening;
    bytesHeard_ = 0;
    RestartTimer(timing_.silence);
    return ProbeOutcome::Listening;
}

ProbeOutcome DriverProbe::ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length) {
    // Bytes before the request belong to nothing this probe asked for.
    if (step_ != Step::Listening || length == 0) return ProbeOutcome::Listening;
    // The first byte swaps the silence timeout for the restOfReply wait; this happens once per
    // request, since only SendRequest zeroes bytesHeard_.
    if (bytesHeard_ == 0) RestartTimer(timing_.restOfReply);
    for (std::uint16_t i = 0; i < length; ++i) {
        std::rotate(lastBytes_.begin(), lastBytes_.begin() + 1, lastBytes_.end());
        lastBytes_.back() = bytes[i];
        ++bytesHeard_;
        if (HeardReply()) {
            // The reply is address, function, byte count 2, the register's high and low bytes,
            // then the CRC, so bytes 3 and 4 hold the model code, high byte first.
            modelCode_ = static_cast<std::uint16_t>(lastBytes_[3] << 8 | lastBytes_[4]);
            return End(ProbeOutcome::Reply);
        }
    }
    return ProbeOutcome::Listening;
}

ProbeOutcome DriverProbe::ReplyTimerExpired() {
    if (step_ == Step::Quiet) return SendRequest();
    // A stray expiry while idle reports Listening, which the scan takes as nothing happened.
    if (step_ == Step::Idle) return ProbeOutcome::Listening;
    return End(bytesHeard_ == 0 ? ProbeOutcome::Silence : ProbeOutcome::Noise);
}

void DriverProbe::Cancel() {
    // An idle probe leaves the timer alone, since it owns the timer only while running.
    if (step_ != Step::Idle) replyTimer_.SetEnabled(false);
    step_ = Step::Idle;
}

ProbeOutcome DriverProbe::End(ProbeOutcome outcome) {
    Cancel();
    return outcome;
}

bool DriverProbe::HeardReply() const {
    return bytesHeard_ >= ReplyBytes && lastBytes_[0] == address_ && lastBytes_[1] == ReadHoldingRegisters &&
           lastBytes_[2] == 2 && HasValidCrc(lastBytes_.data(), ReplyBytes);
}

// Off and on again, so that the period always starts now, whatever the timer did before.
void DriverProbe::RestartTimer(std::chrono::microseconds period) {
    replyTimer_.SetEnabled(false);
    replyTimer_.SetInterval(static_cast<int>(TimerPeriod(period).count()));
    replyTimer_.SetEnabled(true);
}

}  // namespace bldcfg
