// The operator's latency while monitoring reads back to back on the virtual driver's half-duplex
// line, paced at 9600 and at 115200 baud with a 1 ms turnaround: from Enter in an entry field to
// the write handed to the line, at moments scattered over the monitor's exchanges. The write waits
// for the read on the line and the quiet after it, so the goal is one block exchange (request,
// turnaround, reply, as the emulated line delivers it, measured in the same run) and 3.5
// characters. Every write must reach the driver, with no collision.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CoreOnPort.h"
#include "modbus/LineTime.h"
#include "serial/QtSingleShotTimer.h"
#include "ops/entry/ParameterEntry.h"
#include "ops/monitoring/PollSchedule.h"
#include "sim/VirtualDriver.h"

namespace bldcfg::bench {
namespace {

constexpr double BlockExchangeBytes = 8 + 69;
constexpr double TurnaroundMs = 1;

struct LatencyRun {
    std::vector<double> milliseconds;
    std::vector<double> exchanges;  // the monitor's block reads, written to their last reply byte in
    unsigned long collisions;
    long samples;
    bool allArrived;
};

// The monitored core with an entry field, and the time each single write reaches the port.
struct MonitoredEntry {
    CoreOnPort core;
    ParameterEntry entry{core.link, core.image, core.view};
    QtSingleShotTimer waitTimer;
    PollSchedule schedule{core.link, core.image, waitTimer};
    long samples = 0;

    MonitoredEntry() {
        waitTimer.onExpired = [this] { schedule.WaitTimerExpired(); };
        schedule.onSample = [this](const MonitorSample&) { ++samples; };
    }
};

LatencyRun Measure(unsigned baud, int entries, double spreadMs) {
    VirtualDriverOptions options;
    options.line.baud = baud;
    options.line.turnaround = std::chrono::milliseconds(static_cast<int>(TurnaroundMs));
    VirtualDriver driver(options);
    MonitoredEntry m;
    m.core.Open(driver.DevicePath(), baud);
    LatencyRun run{{}, {}, 0, 0, false};
    Clock::time_point entered;
    Clock::time_point readWritten;
    bool waiting = false;
    bool reading = false;
    m.core.onFrameWritten = [&](const std::uint8_t* frame) {
        reading = frame[1] == ReadHoldingRegisters;
        if (reading) readWritten = Clock::now();
        if (!waiting || frame[1] != WriteSingleRegister) return;
        waiting = false;
        run.milliseconds.push_back(MicrosecondsBetween(entered, Clock::now()) / 1e3);
    };
    m.core.afterChunk = [&] {
        if (!reading || m.core.master.Exchanging()) return;
        reading = false;
        run.exchanges.push_back(MicrosecondsBetween(readWritten, Clock::now()) / 1e3);
    };

    std::mt19937 random(7);
    std::uniform_real_distribution<double> pause(2 * spreadMs, 3 * spreadMs);  // so that each write is out before the next Enter
    QEventLoop loop;
    int made = 0;
    std::function<void()> enter = [&] {
        if (made == entries) {
            loop.quit();
            return;
        }
        ++made;
        waiting = true;
        entered = Clock::now();
        m.entry.EnterPressed(EntryField::SpeedKp, std::to_string(100 + made));
        QTimer::singleShot(static_cast<int>(pause(random)), Qt::PreciseTimer, &loop, enter);
    };
    m.schedule.Start();
    QTimer::singleShot(static_cast<int>(spreadMs), Qt::PreciseTimer, &loop, enter);
    if (!RunWhileProgressing(loop, [&] { return made; })) throw std::runtime_error("the entries stalled");
    RunFor(static_cast<int>(4 * spreadMs));  // the last write's echo
    m.schedule.Stop();
    run.collisions = driver.Server().Collisions();
    run.samples = m.samples;
    run.allArrived = driver.Model().Register(SpeedKp) == 100 + entries && m.core.view.messages == 0 &&
                     static_cast<int>(run.milliseconds.size()) == entries;
    return run;
}

int Run(bool quick) {
    std::printf("The operator's latency while monitoring back to back, Enter to the write on the line\n");
    bool met = true;
    for (const unsigned baud : {9600u, 115200u}) {
        const double lineMs = BlockExchangeBytes * 10 * 1e3 / baud + TurnaroundMs;
        const double gapMs = std::chrono::duration<double, std::milli>(InterFrameGap(baud)).count();
        const LatencyRun run = Measure(baud, quick ? 5 : (baud == 9600 ? 60 : 300), 1.2 * lineMs);
        // The reference: a block exchange as this emulated line delivers it, measured in the run.
        const double exchangeMs = Percentile(run.exchanges, 0.99);
        const double goalMs = exchangeMs + gapMs;
        const double p50 = Median(run.milliseconds);
        const double p99 = Percentile(run.milliseconds, 0.99);
        met = met && p99 <= goalMs && run.collisions == 0 && run.allArrived;
        std::printf("  %6u baud: %zu entries, %ld samples meanwhile; quiet %.2f ms\n", baud, run.milliseconds.size(),
                    run.samples, gapMs);
        std::printf("    block exchange: %.2f ms on the line; written to last byte in, p50 %.2f ms, p99 %.2f ms\n",
                    lineMs, Median(run.exchanges), exchangeMs);
        std::printf("    latency p50 %.2f ms, p99 %.2f ms, most %.2f ms   goal p99 <= exchange p99 + quiet = %.2f ms: %s\n",
                    p50, p99, Percentile(run.milliseconds, 1.0), goalMs, Verdict(p99 <= goalMs));
        std::printf("    every write reached the driver: %s, collisions %lu\n", run.allArrived ? "yes" : "NO",
                    run.collisions);
    }
    return 0;
}

}  // namespace
}  // namespace bldcfg::bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bldcfg::bench::RunBench("operator_latency_bench", argc, argv, bldcfg::bench::Run);
}
