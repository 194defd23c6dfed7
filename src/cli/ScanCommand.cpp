// scan: drivers whose baud rate or address is not known, found by probing each rate and address
// of a ScanPlan; a line per driver as it answers, then how long the scan took against the time
// the line itself needed.

#include <QElapsedTimer>
#include <QJsonArray>

#include <chrono>

#include "cli/CommandContext.h"
#include "cli/Progress.h"
#include "cli/ScanOnPort.h"
#include "cli/ValueReport.h"
#include "params/ModelTable.h"

namespace bldcfg {
namespace {

// Parses the value of `option` with `parse`, a ScanOptionError made a usage error that names it.
template <typename Parse>
auto ScanOption(const CommandLine& line, const char* option, Parse parse) {
    // A bad option value becomes a Usage error that names the option, for example "--bauds: "
    // followed by the parser's message.
    try {
        return parse(line.Value(option).toStdString());
    } catch (const ScanOptionError& error) {
        throw CliError(ExitCode::Usage, "--" + std::string(option) + ": " + error.what());
    }
}

ScanPlan PlanOf(const CommandLine& line) {
    // Without --bauds every rate is tried, whatever --baud says.
    const std::vector<unsigned> bauds = line.IsSet("bauds") ? ScanOption(line, "bauds", ParseBaudList) : ScanBaudRates;
    // Without --addresses, the default-constructed AddressRange is used.
    const AddressRange addresses = line.IsSet("addresses") ? ScanOption(line, "addresses", ParseAddressRange) : AddressRange{};
    // --turnaround must be within 0 to 10000 ms; without it, DefaultTurnaround is used.
    const int turnaroundMs = line.Integer("turnaround", 0, 10000, static_cast<int>(DefaultTurnaround.count()));
    return ScanPlan(bauds, addresses, std::chrono::milliseconds(turnaroundMs));
}

QString DriverLine(const FoundDriver& d) {
    return QStringLiteral("%1 baud, address %2: model code %3, edition %4")
        .arg(d.baud)
        .arg(d.address)
        .arg(HexWord(d.modelCode))
        .arg(QChar::fromLatin1(ModelEdition(d.modelCode)));
}

QJsonObject DriverJson(const FoundDriver& d) {
    return {{"baud", static_cast<int>(d.baud)},
            {"address", d.address},
            {"model-code", HexWord(d.modelCode)},
            {"edition", QString(QChar::fromLatin1(ModelEdition(d.modelCode)))}};
}

// Converts microseconds to seconds as a double; for example, 1500000 µs gives 1.5.
double Seconds(std::chrono::microseconds time) { return std::chrono::duration<double>(time).count(); }

}  // namespace

ExitCode RunScan(CommandContext& context) {
    const ScanPlan plan = PlanOf(context.line);
    const Output& out = context.out;
    ScanOnPort scanner;
    try {
        // Failing to open the port counts as NoReply, the same exit code as a driver that does not
        // answer.
        scanner.Open(context.line.link.port.toStdString());
    } catch (const SerialPortError& error) {
        throw CliError(ExitCode::NoReply, error.what());
    }
    // Signals are caught only once the port is open. From here on, Ctrl+C, SIGTERM or a closed
    // stdout stop the scan inside Run, and the summary below still prints.
    CatchStopSignals();

    Progress progress(QStringLiteral("probes"), static_cast<int>(plan.Steps().size()), out.Quiet());
    std::size_t probes = 0;
    std::chrono::microseconds lineLimited{0};  // of the probes made, so a stopped scan compares fairly
    // probes counts the probes made so far, including this one, because index starts at zero.
    // lineLimited adds the line-limited time for each probe's baud rate, so a stopped scan is
    // compared only against the probes it actually made.
    scanner.scan.onProbe = [&](const ScanStep& step, std::size_t index, std::size_t) {
        probes = index + 1;
        lineLimited += plan.TimingFor(step.baud).lineLimited;
        progress.Show(static_cast<int>(probes));
    };
    const bool first = context.line.IsSet("first");
    // In text, each driver prints as soon as it answers, after Break ends the progress line. In
    // JSON, drivers are held back for the final document. With --first, the first answer stops the
    // scan.
    scanner.scan.onFound = [&](const FoundDriver& driver) {
        if (!out.Json()) {
            progress.Break();
            out.Line(DriverLine(driver));
        }
        if (first) scanner.scan.Stop();
    };
    QElapsedTimer clock;
    clock.start();
    const ScanEnd end = scanner.Run(plan);
    // nsecsElapsed is divided by 1000 to give whole microseconds, the unit of lineLimited.
    const std::chrono::microseconds elapsed(clock.nsecsElapsed() / 1000);
    progress.Break();

    const std::vector<FoundDriver>& found = scanner.scan.Found();
    // The ratio is elapsed time over line-limited time; for example, 3 s against 1.5 s gives 2.00.
    // With no probe made, lineLimited is zero and the ratio is reported as 0 instead of dividing
    // by zero.
    const double ratio = lineLimited.count() > 0 ? Seconds(elapsed) / Seconds(lineLimited) : 0;
    if (out.Json()) {
        QJsonArray drivers;
        for (const FoundDriver& d : found) drivers.append(DriverJson(d));
        out.Document({{"drivers", drivers},
                      {"probes", static_cast<qint64>(probes)},
                      {"completed", end == ScanEnd::Completed},
                      {"elapsed-seconds", Seconds(elapsed)},
                      {"line-limited-seconds", Seconds(lineLimited)},
                      {"ratio", ratio}});
    }
    // Only a stopped scan under --first that found a driver says "stopped at the first driver
    // after"; any other stop says "stopped after".
    const QString how = end == ScanEnd::Completed ? QStringLiteral("scanned")
                        : first && !found.empty() ? QStringLiteral("stopped at the first driver after")
                                                  : QStringLiteral("stopped after");
    out.Confirm(QStringLiteral("%1 %2 probes in %3 s (line-limited %4 s, ratio %5)")
                    .arg(how)
                    .arg(probes)
                    .arg(Seconds(elapsed), 0, 'f', 2)
                    .arg(Seconds(lineLimited), 0, 'f', 2)
                    .arg(ratio, 0, 'f', 2));
    // The summary is printed before these exits, so a failed scan still reports its probes and
    // times. A line failure uses the port's refusal text when one was stored. A scan that
    // completed but found nothing also exits with NoReply.
    if (end == ScanEnd::LineFailed)
        throw CliError(ExitCode::NoReply, scanner.portError.empty() ? std::string("the port closed during the scan")
                                                                    : "the scan ended: " + scanner.portError);
    if (found.empty()) throw CliError(ExitCode::NoReply, "no driver answered");
    return ExitCode::Success;
}

}  // namespace bldcfg
