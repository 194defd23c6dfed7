// The driver scan against the virtual driver on a pseudo-terminal, over SerialPort and the Qt
// reply timer as a program wires them (the runner of the end-to-end tests). Measures
//   the time to find a driver at address 1: a full scan started with the driver at each of the
//   nine rates in turn, from the start to the driver reported;
//   a scan of a silent line (the driver at 14400 baud, a rate the scan never tries, so it never
//   answers) against the line time of its probes' bytes alone (request and one character) and
//   against their line-limited time, which adds the turnaround allowance of each probe:
//   addresses 1 to 16 at the nine rates, or 1 to 247 with --full (about three minutes).

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "cli/ScanOnPort.h"
#include "sim/VirtualDriver.h"

namespace bldcfg::bench {
namespace {

constexpr std::chrono::minutes Guard{5};
constexpr double FindGoalSeconds = 2.0;
constexpr double LineRatioGoal = 1.2;
constexpr unsigned SilentBaud = 14400;

double Seconds(Clock::time_point from, Clock::time_point to) { return MicrosecondsBetween(from, to) / 1e6; }
double Seconds(std::chrono::microseconds time) { return static_cast<double>(time.count()) / 1e6; }

VirtualDriverOptions DriverAt(unsigned baud) {
    VirtualDriverOptions options;
    options.line.baud = baud;
    return options;
}

// The virtual driver at address 1 and `baud`, and a scanner on its port.
struct DriverAndScanner {
    VirtualDriver driver;
    ScanOnPort scanner;
    explicit DriverAndScanner(unsigned baud) : driver(DriverAt(baud)) { scanner.Open(driver.DevicePath()); }
};

// Seconds from the start of a full scan until the driver at `baud`, address 1, is reported.
double TimeToFindAddressOne(unsigned baud) {
    DriverAndScanner line(baud);
    ScanOnPort& scanner = line.scanner;
    Clock::time_point found;
    scanner.scan.onFound = [&](const FoundDriver&) {
        found = Clock::now();
        scanner.scan.Stop();
    };
    const Clock::time_point start = Clock::now();
    scanner.Run(ScanPlan(), Guard);
    const std::vector<FoundDriver>& drivers = scanner.scan.Found();
    if (drivers.size() != 1 || drivers[0].baud != baud || drivers[0].address != 1)
        throw std::runtime_error("the driver at " + std::to_string(baud) + " baud was not found " + scanner.portError);
    return Seconds(start, found);
}

struct RateTime {
    int probes = 0;
    double seconds = 0;      // from each probe's start to the next one's: the rate switch counts to the rate before
    double bytes = 0;        // line time of the requests and one character each
    double lineLimited = 0;  // and the turnaround allowance
};

// The line time of a probe's bytes alone: its line-limited time without the allowance.
std::chrono::microseconds BytesLineTime(unsigned baud) { return ProbeTimingFor(baud, std::chrono::milliseconds(0)).lineLimited; }

// Seconds for a scan of `plan` on a silent line, with the time of each rate.
double ScanSilentLine(const ScanPlan& plan, std::map<unsigned, RateTime>& rates) {
    DriverAndScanner line(SilentBaud);
    ScanOnPort& scanner = line.scanner;
    Clock::time_point probeStart;
    unsigned probeBaud = 0;
    const auto endProbe = [&](Clock::time_point now) {
        if (probeBaud != 0) rates[probeBaud].seconds += Seconds(probeStart, now);
    };
    scanner.scan.onProbe = [&](const ScanStep& step, std::size_t, std::size_t) {
        const Clock::time_point now = Clock::now();
        endProbe(now);
        probeStart = now;
        probeBaud = step.baud;
        ++rates[step.baud].probes;
        rates[step.baud].bytes += Seconds(BytesLineTime(step.baud));
        rates[step.baud].lineLimited += Seconds(plan.TimingFor(step.baud).lineLimited);
    };
    const Clock::time_point start = Clock::now();
    const ScanEnd end = scanner.Run(plan, Guard);
    const Clock::time_point finish = Clock::now();
    endProbe(finish);
    if (end != ScanEnd::Completed) throw std::runtime_error("the scan of the silent line did not complete " + scanner.portError);
    if (!scanner.scan.Found().empty()) throw std::runtime_error("a driver answered on the silent line");
    return Seconds(start, finish);
}

int Run(bool quick, bool full) {
    const int findRuns = quick ? 1 : 5;
    const int silentRuns = quick || full ? 1 : 3;
    const AddressRange silentAddresses = full ? AddressRange{1, 247} : quick ? AddressRange{1, 2} : AddressRange{1, 16};

    std::printf("Driver scan over a pseudo-terminal, turnaround allowance %lld ms\n",
                static_cast<long long>(DefaultTurnaround.count()));
    std::printf("  finding a driver at address 1 from the start of a full scan (median of %d):\n", findRuns);
    double slowest = 0;
    for (unsigned baud : ScanBaudRates) {
        std::vector<double> times;
        for (int run = 0; run < findRuns; ++run) times.push_back(TimeToFindAddressOne(baud));
        slowest = std::max(slowest, Median(times));
        std::printf("    %6u baud: %6.3f s\n", baud, Median(times));
    }
    std::printf("  slowest: %.3f s   goal < %.0f s: %s\n", slowest, FindGoalSeconds, Verdict(slowest < FindGoalSeconds));

    const ScanPlan silentPlan(ScanBaudRates, silentAddresses);
    const double lineLimited = Seconds(silentPlan.LineLimitedTime());
    const double bytes = Seconds(ScanPlan(ScanBaudRates, silentAddresses, std::chrono::milliseconds(0)).LineLimitedTime());
    const std::size_t probes = silentPlan.Steps().size();
    std::printf("  silent line, addresses %d-%d at the nine rates, %zu probes (median of %d runs):\n",
                silentAddresses.first, silentAddresses.last, probes, silentRuns);
    std::vector<double> took;
    std::map<unsigned, RateTime> rates;
    for (int run = 0; run < silentRuns; ++run) {
        std::map<unsigned, RateTime> runRates;
        took.push_back(ScanSilentLine(silentPlan, runRates));
        if (run == 0) rates = runRates;
    }
    std::printf("    %6s %7s %10s %9s %11s %13s %7s   (first run)\n", "baud", "probes", "took", "bytes", "allowance",
                "line-limited", "ratio");
    for (unsigned baud : ScanBaudRates) {
        const RateTime& rate = rates[baud];
        std::printf("    %6u %7d %8.3f s %7.3f s %9.3f s %11.3f s %7.3f\n", baud, rate.probes, rate.seconds, rate.bytes,
                    rate.lineLimited - rate.bytes, rate.lineLimited, rate.seconds / rate.lineLimited);
    }
    const double scan = Median(took);
    // The allowance apart: a scan that waits longer than the bytes need shows here, however much
    // of that wait the allowance accounts for.
    std::printf("  scan %.3f s; line time of the bytes alone %.3f s (scan / bytes %.2f); turnaround allowance %zu x %lld ms = %.3f s\n",
                scan, bytes, scan / bytes, probes, static_cast<long long>(DefaultTurnaround.count()), lineLimited - bytes);
    std::printf("  beyond the bytes: %.1f ms a probe, against an allowance of %lld ms\n", 1e3 * (scan - bytes) / probes,
                static_cast<long long>(DefaultTurnaround.count()));
    const double ratio = scan / lineLimited;
    std::printf("  scan time / line-limited time (bytes and allowance): %.3f (line-limited %.3f s)   goal <= %.1f: %s\n",
                ratio, lineLimited, LineRatioGoal, Verdict(ratio <= LineRatioGoal));
    if (!full)
        std::printf("  a full scan, 1-247 at the nine rates, is line-limited to %.1f s; --full measures it\n",
                    Seconds(ScanPlan().LineLimitedTime()));
    return 0;
}

}  // namespace
}  // namespace bldcfg::bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool full = bldcfg::bench::HasOption(argc, argv, "--full");
    return bldcfg::bench::RunBench("scan_bench", argc, argv, [full](bool quick) { return bldcfg::bench::Run(quick, full); });
}
