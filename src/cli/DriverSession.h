#pragma once
// One driver on one port, with exchanges that wait for their outcome: the core's master over
// SerialPort and the Qt reply timer, each request followed by a local event loop that runs until
// the reply action or the time-out action ends it. A request that gets no valid reply in time is
// sent again, up to the number of retries; then the command fails with ExitCode::NoReply.

#include <QEventLoop>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "cli/StderrView.h"
#include "link/ModbusMaster.h"
#include "link/QtReplyTimer.h"
#include "link/SerialPort.h"
#include "params/Registers.h"

namespace bldcfg {

struct LinkSettings {
    QString port;
    int baud = 9600;
    std::uint8_t address = 1;
    std::optional<int> timeoutMs;  // empty: by the exchange's line time at the baud rate
    int retries = 3;
};

// Thrown when a stop request ended or forestalled a wait: the exchange has no outcome.
struct ExchangeInterrupted {};

class DriverSession {
public:
    explicit DriverSession(const LinkSettings& settings);
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    // Throws CliError(NoReply) with the system's reason when the port cannot be opened.
    void Open();

    // Reads the whole block; the image is the driver's as last read.
    const ParameterImage& ReadBlock();
    // Writes one register and waits for its echo. The image is left as it is: a command register
    // changes what the driver shows only on the next read.
    void WriteRegister(std::uint16_t address, std::uint16_t value);

private:
    enum class Outcome { Waiting, Replied, TimedOut, Damaged };

    void Exchange(const std::function<void()>& request, bool expectsBlock, int requestBytes, int replyBytes,
                  const QString& what);
    Outcome Attempt(const std::function<void()>& request, bool expectsBlock, int timeoutMs);
    void ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length);
    void Finish(Outcome outcome);

    const LinkSettings settings_;
    ParameterImage image_{};
    StderrView view_;
    SerialPort port_;
    QtReplyTimer replyTimer_;
    ModbusMaster master_{image_, port_, replyTimer_, view_};
    QEventLoop* waiting_ = nullptr;
    Outcome outcome_ = Outcome::Replied;
};

}  // namespace bldcfg
