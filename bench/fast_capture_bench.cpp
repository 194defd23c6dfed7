// Fast capture against the block read: the poll schedule reading back to back on the virtual
// driver paced at 9600 and at 115200 baud (1 ms turnaround), once reading the whole block and once
// only the speeds and the status word (0x8008 to 0x800C, one read), and libmodbus's
// modbus_read_registers of the same span with the same quiet before each request, the three in
// turns, one client open at a time. Reported: samples a second, fast capture / block read, fast
// capture / libmodbus, and the line limits that bound each.

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "BenchSupport.h"
#include "CoreOnPort.h"
#include "LibmodbusPoll.h"
#include "PacedLine.h"
#include "ops/monitoring/PollSchedule.h"
#include "ops/monitoring/ReadSpans.h"
#include "serial/QtSingleShotTimer.h"

namespace bldcfg::bench {
namespace {

constexpr int SettleMs = 100;  // a read in flight has ended: a block reply takes 72 ms at 9600 baud
const ReadSpan Speeds{0x8008, 5};

struct LineGoal {
    unsigned baud;
    double goal;  // fast capture / block read
    int roundMs;
};
constexpr LineGoal Lines[] = {{9600, 2.8, 3000}, {115200, 2.3, 1500}};

// The request and the reply of a read of `words` registers.
double ReadBytesOf(int words) { return 8 + 5 + 2 * words; }

// Samples a second of the schedule reading `words` back to back for `milliseconds`, from the
// first sample to the last: a run begins with the block whatever it reads after it.
double OursRate(const std::string& device, unsigned baud, WordSet words, int milliseconds) {
    CoreOnPort core;
    core.Open(device, baud);
    QtSingleShotTimer waitTimer;
    PollSchedule schedule(core.link, core.image, waitTimer);
    waitTimer.onExpired = [&] { schedule.WaitTimerExpired(); };
    long samples = 0;
    Clock::time_point first;
    Clock::time_point last;
    schedule.onSample = [&](const MonitorSample&) {
        if (++samples == 1) first = Clock::now();
        last = Clock::now();
    };
    schedule.SetCapture(words);
    schedule.Start();
    RunFor(milliseconds);
    schedule.Stop();
    RunFor(SettleMs);
    const PollStatus status = schedule.Status();
    if (status.missedReplies != 0 || status.partialReadRefused || core.view.messages != 0)
        throw std::runtime_error("a read went unanswered at " + std::to_string(baud) + " baud");
    core.serialPort.Close();
    return (samples - 1) / (MicrosecondsBetween(first, last) / 1e6);
}

int Run(bool quick) {
    const int rounds = quick ? 1 : 8;
    const WordSet speeds = CaptureWords({ParameterId::CommandSpeed, ParameterId::FeedbackSpeed});
    if (ReadSpans(speeds) != std::vector<ReadSpan>{Speeds}) throw std::runtime_error("the speeds are not one span");
    std::printf("Fast capture (the speeds and the status word, 0x8008-0x800C, one read of 5 registers) against\n"
                "the block read (32 registers), back to back on the half-duplex line, 10 bits a byte, 1 ms\n"
                "turnaround, 3.5 characters of quiet (1.75 ms above 19200 baud) before each request\n");
    for (const LineGoal& line : Lines) {
        VirtualDriverOptions options;
        options.line.baud = line.baud;
        VirtualDriver paced(options);
        const int roundMs = quick ? 500 : line.roundMs;
        const auto quiet = InterFrameGap(line.baud);
        std::vector<double> block, fast, libmodbus, fastOverBlock, fastOverLibmodbus;
        // The order turns from round to round, so that no client always follows another.
        for (int round = 0; round < rounds; ++round) {
            const auto runBlock = [&] { block.push_back(OursRate(paced.DevicePath(), line.baud, AllWords, roundMs)); };
            const auto runFast = [&] { fast.push_back(OursRate(paced.DevicePath(), line.baud, speeds, roundMs)); };
            const auto runLibmodbus = [&] {
                libmodbus.push_back(
                    LibmodbusPoll(paced.DevicePath(), roundMs, quiet, line.baud, Speeds.address, Speeds.count).perSecond);
            };
            if (round % 2 == 0) {
                runBlock();
                runFast();
                runLibmodbus();
            } else {
                runLibmodbus();
                runFast();
                runBlock();
            }
            fastOverBlock.push_back(fast.back() / block.back());
            fastOverLibmodbus.push_back(fast.back() / libmodbus.back());
        }
        const double blockLimit = 1 / ExchangeSeconds(ReadBytesOf(BlockWords), line.baud);
        const double fastLimit = 1 / ExchangeSeconds(ReadBytesOf(Speeds.count), line.baud);
        const double ratio = Median(fastOverBlock);
        std::printf("\n%u baud (%d rounds of %.1f s each client)\n", line.baud, rounds, roundMs / 1e3);
        std::printf("  line limits: block %.2f/s, span %.2f/s, ratio %.2f (the most any master gets)\n", blockLimit,
                    fastLimit, fastLimit / blockLimit);
        PrintSpread("ours, block read: samples/s", block, "/s");
        PrintSpread("ours, fast capture: samples/s", fast, "/s");
        PrintSpread("libmodbus, same span: reads/s", libmodbus, "/s");
        std::printf("  block read: %.1f %% of its limit; fast capture: %.1f %% of its limit\n",
                    100 * Median(block) / blockLimit, 100 * Median(fast) / fastLimit);
        std::printf("  fast capture / block read, round by round: median %.2f  p10 %.2f  p90 %.2f   goal >= %.1f: %s\n",
                    ratio, Percentile(fastOverBlock, 0.1), Percentile(fastOverBlock, 0.9), line.goal,
                    Verdict(ratio >= line.goal));
        std::printf("  fast capture / libmodbus, round by round: median %.3f  p10 %.3f  p90 %.3f   goal >= 1: %s\n",
                    Median(fastOverLibmodbus), Percentile(fastOverLibmodbus, 0.1), Percentile(fastOverLibmodbus, 0.9),
                    Verdict(Median(fastOverLibmodbus) >= 1));
        std::printf("  collisions on the line: %u   goal 0: %s\n", paced.Server().Collisions(),
                    Verdict(paced.Server().Collisions() == 0));
    }
    return 0;
}

}  // namespace
}  // namespace bldcfg::bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bldcfg::bench::RunBench("fast_capture_bench", argc, argv, bldcfg::bench::Run);
}
