/*
 * Talks to the driver through the master directly, without the operation core. The constructor
 * sets the master's address and rate, and routes port bytes and the line timer into it. ReadBlock
 * and WriteRegister both go through Exchange. Exchange applies the operator's time-out, repeats
 * attempts, and throws a no-reply error describing the last failure. Attempt waits on a local
 * event loop that the reply handler or a stop request ends.
 */
#include "cli/DriverSession.h"

#include <memory>

#include "cli/ExitCode.h"
#include "cli/StopSignals.h"
#include "cli/ValueReport.h"
#include "link/LineTime.h"

namespace bldcfg {

DriverSession::DriverSession(const LinkSettings& settings) : settings_(settings) {
    master_.SetSlaveAddress(settings_.address);
    master_.SetBaudRate(static_cast<unsigned>(settings_.baud));
    port_.onReceived = [this](const std::uint8_t* bytes, std::uint16_t length) { master_.ReceiveBytes(bytes, length); };
    lineTimer_.onExpired = [this] { master_.TimerExpired(); };
}

void DriverSession::Open() {
    port_.portName = settings_.port;
    port_.baudRate = settings_.baud;
    try {
        port_.Open();
    } catch (const SerialPortError& error) {
        throw CliError(ExitCode::NoReply, error.what());
    }
}

const ParameterImage& DriverSession::ReadBlock() {
    const Outcome reply = Exchange(ReadRequest(BlockStart, BlockWords), QStringLiteral("read of the register block"));
    // Only the first BlockWords words of the reply are copied into the image.
    std::copy(reply.words.begin(), reply.words.begin() + BlockWords, image_.begin());
    return image_;
}

void DriverSession::WriteRegister(std::uint16_t address, std::uint16_t value) {
    Exchange(WriteRequest(address, value), QStringLiteral("write of register ") + HexWord(address));
}

Outcome DriverSession::Exchange(Request request, const QString& what) {
    // The operator's time-out stands as given, unless the exchange's bytes alone take longer.
    if (settings_.timeoutMs) {
        request.shortestTimeout = std::chrono::milliseconds(*settings_.timeoutMs);
        request.turnaroundAllowance = std::chrono::milliseconds(0);
    }
    Outcome last;
    // The attempt counter runs from 0 to retries inclusive, so retries 3 gives 4 attempts and
    // retries 0 gives one.
    for (int attempt = 0; attempt <= settings_.retries; ++attempt) {
        last = Attempt(request);
        if (last.Replied()) return last;
    }
    // Only the last attempt's kind picks the wording.
    const QString failure = last.kind == OutcomeKind::Damaged ? QStringLiteral("no valid reply (the last one was damaged)")
                                                              : QStringLiteral("no reply");
    const int attempts = settings_.retries + 1;
    // The time-out in the message is recomputed from the request frame length, the reply length
    // and the current rate. A message reads, for example: "no reply from the driver at address 1
    // on ttyUSB0 to the read of the register block after 4 attempts of N ms".
    const auto timeout = ExchangeTimeout(RequestFrame(settings_.address, request).length, ReplyBytes(request),
                                         master_.BaudRate(), request.shortestTimeout, request.turnaroundAllowance);
    throw CliError(ExitCode::NoReply, QStringLiteral("%1 from the driver at address %2 on %3 to the %4 after %5 %6 of %7 ms")
                                          .arg(failure)
                                          .arg(settings_.address)
                                          .arg(settings_.port, what)
                                          .arg(attempts)
                                          .arg(attempts == 1 ? QStringLiteral("attempt") : QStringLiteral("attempts"))
                                          .arg(timeout.count())
                                          .toStdString());
}

// The outcome lives beside the handler: a stop request may leave the wait before the exchange has
// ended, and the handler may still run later.
Outcome DriverSession::Attempt(const Request& request) {
    // Checking before each send means a pending stop ends the retries without sending another
    // request.
    if (StopRequested()) throw ExchangeInterrupted{};
    struct Wait {
        std::optional<Outcome> outcome;
        QEventLoop loop;
    };
    // The handler holds a shared_ptr, so Wait outlives this call if the handler runs after a stop.
    const auto wait = std::make_shared<Wait>();
    QuitOnStop(wait->loop);
    master_.Send(master_.NewChain(), request, [wait](const Outcome& outcome) {
        wait->outcome = outcome;
        wait->loop.quit();
    });
    // The handler may already have run before Send returned, and then there is no wait.
    if (!wait->outcome) wait->loop.exec();
    if (!wait->outcome) throw ExchangeInterrupted{};  // a stop request ended the wait
    return *wait->outcome;
}

}  // namespace bldcfg
