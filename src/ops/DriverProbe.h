#pragma once
// One probe of a driver scan: the read of the model code from one address and the wait for its
// reply. The reply is the driver's answer to a read of one register, from that address and with a
// good CRC; anything else the line brings, at a wrong baud rate for instance, is noise.

#include <array>
#include <cstdint>

#include "link/Seams.h"
#include "ops/ScanPlan.h"

namespace bldcfg {

enum class ProbeOutcome { Listening, Reply, Silence, Noise };

class DriverProbe {
public:
    DriverProbe(SerialLine& line, ReplyTimer& replyTimer);

    // Sends the read and waits for the first reply byte for timing.silence; false, and no probe
    // started, when the port is closed. The reply timer is the probe's until it ends.
    bool Start(std::uint8_t address, const ProbeTiming& timing);
    // Listening, or Reply once the reply is complete; the first byte heard starts the wait for
    // the rest, timing.restOfReply.
    ProbeOutcome ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length);
    // Ends the probe: Silence when nothing was heard, Noise when what was heard held no reply.
    ProbeOutcome ReplyTimerExpired();
    void Cancel();

    bool Listening() const { return listening_; }
    std::uint16_t ModelCode() const { return modelCode_; }  // after a Reply

private:
    static constexpr std::size_t ReplyBytes = 7;

    void RestartTimer(std::chrono::microseconds period);
    void End();
    bool HeardReply() const;

    SerialLine& line_;
    ReplyTimer& replyTimer_;
    std::uint8_t address_ = 0;
    ProbeTiming timing_{};
    bool listening_ = false;
    std::size_t bytesHeard_ = 0;
    // The last ReplyBytes bytes heard, oldest first: the reply is found wherever it begins, so a
    // stray byte before it does not hide it.
    std::array<std::uint8_t, ReplyBytes> lastBytes_{};
    std::uint16_t modelCode_ = 0;
};

}  // namespace bldcfg
