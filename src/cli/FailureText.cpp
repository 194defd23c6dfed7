/*
 * Turns a failed operation into one English sentence for stderr. RequestText names the request by
 * its function and register range. FailureText builds the driver and attempts phrases once, then
 * picks the body by how the last attempt ended, and prefixes it when a command had already taken
 * effect. FileFailureText gives fixed words for the file problems it names and otherwise hands on
 * the system's own reason.
 */
#include "cli/FailureText.h"

#include "cli/ValueReport.h"

namespace bldcfg {
namespace {

// The standard Modbus exception codes.
const char* ExceptionName(std::uint8_t code) {
    // Only codes 1 to 6 get a name; 0 and every code above 6 get the fallback phrase.
    switch (code) {
    case 1: return "illegal function";
    case 2: return "illegal data address";
    case 3: return "illegal data value";
    case 4: return "slave device failure";
    case 5: return "acknowledge";
    case 6: return "slave device busy";
    default: return "an exception code Modbus does not name";
    }
}

// Two upper-case hex digits, zero-padded: code 2 gives "02" and code 11 gives "0B".
QString Hex2(std::uint8_t code) { return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

std::string RequestText(const Request& request) {
    // A read gets the short name only when it covers exactly the block from BlockStart; any other
    // read names its first and last register, the last being address + count - 1, so address
    // 0x8010 with count 4 ends at 0x8013.
    if (request.function == ReadHoldingRegisters)
        return request.count == BlockWords && request.address == BlockStart
                   ? "read of the register block"
                   : ("read of registers " + HexWord(request.address) + " to " +
                      HexWord(static_cast<std::uint16_t>(request.address + request.count - 1)))
                         .toStdString();
    // Any function other than these two is worded as a write of several registers.
    if (request.function == WriteSingleRegister) return "write of register " + HexWord(request.address).toStdString();
    return ("write of registers " + HexWord(request.address) + " to " +
            HexWord(static_cast<std::uint16_t>(request.address + request.count - 1)))
        .toStdString();
}

std::string FailureText(const OperationResult& result, const LinkSettings& link, std::chrono::milliseconds timeout) {
    const Outcome& failure = result.failure;
    const QString what = QString::fromStdString(RequestText(result.failedRequest));
    const QString driver = QStringLiteral("the driver at address %1 on %2").arg(link.address).arg(link.port);
    // The word is singular only for exactly one attempt, so 3 attempts with a 500 ms timeout read
    // "after 3 attempts of 500 ms"; the timeout is the one passed in, not taken from the link.
    const QString attempts = QStringLiteral("after %1 %2 of %3 ms")
                                 .arg(result.attempts)
                                 .arg(result.attempts == 1 ? QStringLiteral("attempt") : QStringLiteral("attempts"))
                                 .arg(timeout.count());
    QString text;
    switch (failure.kind) {
    case OutcomeKind::Exception:
        text = QStringLiteral("%1 refused the %2 with exception %3 (%4), %5")
                   .arg(driver, what, Hex2(failure.exceptionCode), QString::fromLatin1(ExceptionName(failure.exceptionCode)),
                        attempts);
        break;
    // Any damage other than a wrong byte count is reported as a failed CRC check.
    case OutcomeKind::Damaged:
        text = QStringLiteral("no valid reply from %1 to the %2 %3: the last one %4")
                   .arg(driver, what, attempts,
                        failure.damage == Damage::ByteCount ? QStringLiteral("held another number of registers than asked for")
                                                            : QStringLiteral("failed its CRC check"));
        break;
    // Both kinds get the same port-gone wording, with no attempt count.
    case OutcomeKind::NotSent:
    case OutcomeKind::LineLost:
        text = QStringLiteral("the port %1 closed, its device gone, before %2 answered the %3")
                   .arg(link.port, QStringLiteral("the driver"), what);
        break;
    // Reply is worded like NoReply; heardBytes alone decides whether the reply is called cut
    // short.
    case OutcomeKind::NoReply:
    case OutcomeKind::Reply:
        text = QStringLiteral("%1 from %2 to the %3 %4")
                   .arg(failure.heardBytes ? QStringLiteral("no whole reply (it stopped short)") : QStringLiteral("no reply"),
                        driver, what, attempts);
        break;
    }
    // The failure then belongs to the read that followed the echoed command, so the prefix keeps
    // the user from retrying a command that already worked.
    if (result.commandTookEffect)
        text = QStringLiteral("the command took effect (the driver echoed it); the read after it: ") + text;
    return text.toStdString();
}

std::string FileFailureText(const FileResult& result) {
    switch (result.problem) {
    case FileProblem::Missing:
        return "no such file";
    case FileProblem::Unreadable:
        return "cannot read it";
    case FileProblem::WrongLength:
        return "not a parameter file: it is not 64 bytes long";
    case FileProblem::NotRegular:
        return "it is not a regular file (a folder, a device, a pipe or a socket)";
    case FileProblem::DiskFull:
        return "the disk is full";
    // These two have no fixed wording, so the reason the operation stored is returned as it is.
    case FileProblem::None:
    case FileProblem::System:
        break;
    }
    return result.reason;
}

}  // namespace bldcfg
