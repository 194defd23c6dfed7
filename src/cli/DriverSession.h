#pragma once
// One driver on one port, with exchanges that wait for their outcome: the core's master over
// SerialPort and its line timer, each request followed by a local event loop that runs until the
// request's outcome comes. A request that gets no good reply in time is sent again, up to the
// number of retries; then the command fails with ExitCode::NoReply.

#include <QEventLoop>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "link/ModbusMaster.h"
#include "link/QtLineTimer.h"
#include "link/SerialPort.h"
#include "params/Registers.h"

namespace bldcfg {

struct LinkSettings {
    QString port;
    int baud = 9600;
    std::uint8_t address = 1;
    // The wait for a reply; longer only where the exchange's bytes alone take longer. Empty: the
    // master's own, which allows for the driver's turnaround too.
    std::optional<int> timeoutMs;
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
    Outcome Exchange(Request request, const QString& what);
    Outcome Attempt(const Request& request);

    const LinkSettings settings_;
    ParameterImage image_{};
    SerialPort port_;
    QtLineTimer lineTimer_;
    ModbusMaster master_{port_, lineTimer_};
};

}  // namespace bldcfg
