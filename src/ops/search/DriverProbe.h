#pragma once
// One probe of a driver scan: the read of the model code from one address and the wait for its
// reply. The reply is the driver's answer to a read of one register, from that address and with a
// good CRC; anything else the line brings, at a wrong baud rate for instance, is noise.

#include <array>
#include <cstdint>

#include "modbus/Seams.h"
#include "ops/search/ScanPlan.h"

namespace bldcfg {

enum class ProbeOutcome {
    Listening,   // the probe goes on
    Reply,       // the driver answered; ModelCode() holds its model code
    Silence,     // nothing was heard
    Noise,       // what was heard held no reply
    LineClosed,  // the port was closed when the request was due
};

class DriverProbe {
public:
    DriverProbe(SerialLine& line, ReplyTimer& replyTimer);

    // Sends the read, at once or, with quietFirst, after the inter-frame gap: after a reply,
    // noise or a change of rate the line has not been quiet long enough. The reply timer is the
    // probe's until it ends. Listening, or LineClosed when the request went nowhere.
    ProbeOutcome Start(std::uint8_t address, const ProbeTiming& timing, bool quietFirst);
    // Listening, or Reply once the reply is complete. The first byte heard after the request
    // starts the wait for the rest, timing.restOfReply.
    ProbeOutcome ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length);
    // Sends a request that waited for quiet, or ends the wait for the reply: Silence when
    // nothing was heard, Noise when what was heard held no reply.
    ProbeOutcome ReplyTimerExpired();
    void Cancel();

    bool Running() const { return step_ != Step::Idle; }
    std::uint16_t ModelCode() const { return modelCode_; }

private:
    enum class Step { Idle, Quiet, Listening };
    static constexpr std::size_t ReplyBytes = 7;

    ProbeOutcome SendRequest();
    void RestartTimer(std::chrono::microseconds period);
    ProbeOutcome End(ProbeOutcome outcome);
    bool HeardReply() const;

    SerialLine& line_;
    ReplyTimer& replyTimer_;
    Step step_ = Step::Idle;
    std::uint8_t address_ = 0;
    ProbeTiming timing_{};
    std::size_t bytesHeard_ = 0;
    // The last ReplyBytes bytes heard, oldest first: the reply is found wherever it begins, so a
    // stray byte before it does not hide it.
    std::array<std::uint8_t, ReplyBytes> lastBytes_{};
    std::uint16_t modelCode_ = 0;
};

}  // namespace bldcfg
