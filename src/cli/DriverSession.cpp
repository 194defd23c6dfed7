#include "cli/DriverSession.h"

#include "cli/ExitCode.h"
#include "cli/StopSignals.h"
#include "cli/ValueReport.h"
#include "link/LineTime.h"

namespace bldcfg {
namespace {

constexpr int RequestBytes = 8;  // a block read and a single write alike
constexpr int EchoBytes = 8;
constexpr int BlockReplyBytes = 5 + 2 * static_cast<int>(BlockWords);

}  // namespace

DriverSession::DriverSession(const LinkSettings& settings) : settings_(settings) {
    master_.slaveAddress = settings_.address;
    port_.onReceived = [this](const std::uint8_t* bytes, std::uint16_t length) { ReceiveBytes(bytes, length); };
    replyTimer_.onExpired = [this] { master_.ReplyTimerExpired(); };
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
    Exchange([this] { master_.ReadRegisters(BlockStart, BlockWords); }, true, RequestBytes, BlockReplyBytes,
             QStringLiteral("read of the register block"));
    return image_;
}

void DriverSession::WriteRegister(std::uint16_t address, std::uint16_t value) {
    Exchange([this, address, value] { master_.WriteRegister(address, value); }, false, RequestBytes, EchoBytes,
             QStringLiteral("write of register ") + HexWord(address));
}

void DriverSession::Exchange(const std::function<void()>& request, bool expectsBlock, int requestBytes,
                             int replyBytes, const QString& what) {
    const int timeoutMs = settings_.timeoutMs.value_or(ReplyTimeoutMs(requestBytes, replyBytes, static_cast<unsigned>(settings_.baud)));
    Outcome last = Outcome::TimedOut;
    for (int attempt = 0; attempt <= settings_.retries; ++attempt) {
        last = Attempt(request, expectsBlock, timeoutMs);
        if (last == Outcome::Replied) return;
    }
    const QString failure = last == Outcome::Damaged ? QStringLiteral("no valid reply (the last one was damaged)")
                                                     : QStringLiteral("no reply");
    const int attempts = settings_.retries + 1;
    throw CliError(ExitCode::NoReply, QStringLiteral("%1 from the driver at address %2 on %3 to the %4 after %5 %6 of %7 ms")
                                          .arg(failure)
                                          .arg(settings_.address)
                                          .arg(settings_.port, what)
                                          .arg(attempts)
                                          .arg(attempts == 1 ? QStringLiteral("attempt") : QStringLiteral("attempts"))
                                          .arg(timeoutMs)
                                          .toStdString());
}

// The time-out runs from the request, not from the first byte of the reply as in the window, so a
// driver that stays silent is noticed too.
DriverSession::Outcome DriverSession::Attempt(const std::function<void()>& request, bool expectsBlock, int timeoutMs) {
    if (StopRequested()) throw ExchangeInterrupted{};
    master_.DiscardPartialReply();
    replyTimer_.SetEnabled(false);
    replyTimer_.SetInterval(timeoutMs);
    const int blocksBefore = view_.blocksShown;
    request();
    // An echo that answers a block read, or a block that answers a write, is a late reply to an
    // earlier attempt: not this request's reply.
    master_.replyAction = [this, expectsBlock, blocksBefore] {
        Finish((view_.blocksShown != blocksBefore) == expectsBlock ? Outcome::Replied : Outcome::Damaged);
    };
    master_.timeoutAction = [this] { Finish(Outcome::TimedOut); };
    replyTimer_.SetEnabled(true);

    QEventLoop loop;
    QuitOnStop(loop);
    waiting_ = &loop;
    outcome_ = Outcome::Waiting;
    loop.exec();
    waiting_ = nullptr;
    if (outcome_ == Outcome::Waiting) {  // a stop request ended the wait
        replyTimer_.SetEnabled(false);
        throw ExchangeInterrupted{};
    }
    return outcome_;
}

void DriverSession::ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length) {
    master_.ReceiveBytes(bytes, length);
    // The master switches the timer off at the end of every complete frame; when no action has
    // ended the wait, the frame was dropped as damaged and waiting longer brings nothing.
    if (outcome_ == Outcome::Waiting && !replyTimer_.Enabled()) Finish(Outcome::Damaged);
}

void DriverSession::Finish(Outcome outcome) {
    if (outcome_ != Outcome::Waiting) return;  // a late reply or expiry after the exchange ended
    replyTimer_.SetEnabled(false);
    outcome_ = outcome;
    if (waiting_) waiting_->quit();
}

}  // namespace bldcfg
