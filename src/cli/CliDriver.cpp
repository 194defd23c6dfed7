/*
 * Puts the operation core behind the command line and makes its asynchronous operations blocking.
 * The constructor gives the core the port, four Qt timers and this object as its operator view,
 * then routes received bytes and each timer's expiry into the matching core entry. Run starts an
 * operation and runs a local event loop until the operation reports its end. RunAnswered turns a
 * no-good-reply end into the exit-code error. FollowLostDevice ties port loss and reopening to the
 * core's recovery.
 */
#include "cli/CliDriver.h"

#include <QEventLoop>

#include "cli/ExitCode.h"
#include "cli/FailureText.h"

namespace bldcfg {
namespace {

constexpr std::size_t NoSampleRing = 1;  // the command line keeps no samples

}  // namespace

CliDriver::CliDriver(const LinkSettings& settings)
    : settings_(settings), core_({port_, lineTimer_, searchTimer_, monitorWaitTimer_, recordFlushTimer_, *this}, NoSampleRing) {
    core_.UseDriver(settings_.address, static_cast<unsigned>(settings_.baud));
    // Without --timeout the master keeps its own reply time-out.
    if (settings_.timeoutMs) core_.master.SetReplyTimeout(std::chrono::milliseconds(*settings_.timeoutMs));
    port_.onReceived = [this](const std::uint8_t* bytes, std::uint16_t length) { core_.ReceiveBytes(bytes, length); };
    lineTimer_.onExpired = [this] { core_.LineTimerExpired(); };
    searchTimer_.onExpired = [this] { core_.SearchTimerExpired(); };
    monitorWaitTimer_.onExpired = [this] { core_.MonitorWaitExpired(); };
    recordFlushTimer_.onExpired = [this] { core_.RecordFlushExpired(); };
}

void CliDriver::Open() {
    port_.portName = settings_.port;
    port_.baudRate = settings_.baud;
    try {
        port_.Open();
    } catch (const SerialPortError& error) {
        // A port that cannot be opened ends the command with exit code 2, carrying the system's
        // reason.
        throw CliError(ExitCode::NoReply, error.what());
    }
}

// Every operation ends: each of its requests gets a reply, a damaged one, or its time-out.
OperationResult CliDriver::Run(const std::function<void(OperationEnd end)>& operation) {
    std::optional<OperationResult> result;
    QEventLoop loop;
    operation([&](const OperationResult& end) {
        result = end;
        loop.quit();
    });
    // The operation may report its end before it returns. Then result is already set, and the loop
    // must not run, because a quit() that came before exec() would not stop it.
    if (!result) loop.exec();
    return *result;
}

OperationResult CliDriver::RunAnswered(const std::function<void(OperationEnd end)>& operation) {
    const OperationResult result = Run(operation);
    // Only NoGoodReply throws. Other ends, such as Refused, go back to the caller to handle.
    if (result.end == OperationResult::End::NoGoodReply) throw NoReplyError(result);
    return result;
}

std::string CliDriver::FailureOf(const OperationResult& result) const {
    // The time-out named in the text is the one the master applies to the request that failed.
    return FailureText(result, settings_, core_.master.ReplyTimeout(result.failedRequest));
}

CliError CliDriver::NoReplyError(const OperationResult& result) const {
    return CliError(ExitCode::NoReply, FailureOf(result));
}

const ParameterImage& CliDriver::ReadBlock() {
    RunAnswered([this](OperationEnd end) { core_.commands.ReadBlock(Retries(), std::move(end)); });
    return core_.image;
}

void CliDriver::FollowLostDevice() {
    port_.onDeviceLost = [this] {
        core_.recovery.DeviceLost();
        reopener_.StartWaiting();
    };
    // The command line keeps its rate and address: nobody changes them while it waits.
    reopener_.onReopened = [this] { core_.recovery.Reconnected(settings_.address, static_cast<unsigned>(settings_.baud)); };
}

}  // namespace bldcfg
