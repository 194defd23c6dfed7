// Live monitoring's core against the virtual driver, each sample going into the sample ring and
// the CSV recorder as on the monitoring page:
//   sample rate: the poll schedule reading back to back on the driver paced at 115200 baud, as a
//   share of the line limit and against libmodbus's modbus_read_registers back to back on the
//   same driver, the two in turns, one client open at a time;
//   rows written = samples taken + replies missed (a status row each), in those runs;
//   memory: an hour's worth of samples at the full rate (the ring's capacity, 538,598), the first
//   5,000 taken from the driver answering at once through the same path and the rest handed on
//   as the schedule hands them, and the resident memory they add;
//   then stopping and starting with the ring cleared, which must add nothing.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CoreOnPort.h"
#include "LibmodbusPoll.h"
#include "PacedLine.h"
#include "serial/QtSingleShotTimer.h"
#include "ops/monitoring/CsvRecorder.h"
#include "ops/monitoring/PollSchedule.h"
#include "ops/monitoring/SampleRing.h"

namespace bldcfg::bench {
namespace {

constexpr double LineShareGoal = 0.97;
constexpr std::chrono::microseconds Quiet{1750};  // 3.5 characters, as Modbus fixes it above 19200 baud
constexpr double MemoryGoalMegabytes = 60;
constexpr std::size_t PathSamples = 5'000;
constexpr int SettleMs = 30;  // a read in flight has ended: a reply takes 7.7 ms

double Megabytes(long bytes) { return static_cast<double>(bytes) / 1e6; }

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

long FileLines(const std::string& path) {
    std::ifstream in(path);
    long lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

// The core with the schedule, the ring and the recorder, as the window holds them.
struct MonitorOnPort {
    CoreOnPort core;
    QtSingleShotTimer waitTimer;
    PollSchedule schedule{core.link, core.image, waitTimer};
    SampleRing& ring;
    QtSingleShotTimer flushTimer;
    CsvRecorder recorder{flushTimer};
    std::string recordFailure;
    long samples = 0;
    Clock::time_point lastSample;
    double recordingMicros = 0;  // in the ring and the recorder
    std::function<void()> afterSample;

    explicit MonitorOnPort(SampleRing& sharedRing) : ring(sharedRing) {
        waitTimer.onExpired = [this] { schedule.WaitTimerExpired(); };
        flushTimer.onExpired = [this] { recorder.FlushTimerExpired(); };
        recorder.onFailed = [this](const FileResult& failed) { recordFailure = failed.reason; };
        schedule.onSample = [this](const MonitorSample& sample) {
            Take(sample);
            if (afterSample) afterSample();
        };
        schedule.onMissed = [this](const MissedRead& missed) { recorder.AppendStatus(missed.time, missed.seconds, missed.status); };
    }

    // A sample into the ring and the recorder, as the page takes it.
    void Take(const MonitorSample& sample) {
        const Clock::time_point taken = Clock::now();
        ring.Push(sample);
        recorder.Append(sample);
        if (!recordFailure.empty()) throw std::runtime_error("recording failed: " + recordFailure);
        ++samples;
        lastSample = Clock::now();
        recordingMicros += MicrosecondsBetween(taken, lastSample);
        last = sample;
    }

    MonitorSample last{};

    // Monitoring from a stopped schedule and an empty ring, as the page starts it.
    void Start() {
        ring.Clear();
        schedule.Start();
    }
    // Stops and lets the read in flight end; the replies missed since the start.
    long Stop() {
        schedule.Stop();
        RunFor(SettleMs);
        if (core.view.messages != 0) throw std::runtime_error("the operator was shown: " + core.view.lastMessage);
        return schedule.Status().missedReplies;
    }
};

struct RateRun {
    double perSecond;
    double cpuShare;  // of one core, the client's thread
    long samples;
    long rows;
    long missed;
    double recordingMicros;  // per sample
};

RateRun OursRate(SampleRing& ring, const std::string& device, const std::string& csv, int milliseconds) {
    MonitorOnPort m(ring);
    m.core.Open(device);
    if (!m.recorder.Open(csv).ok) throw std::runtime_error("cannot record to " + csv);
    const double cpuBefore = ThreadCpuMicroseconds();
    const Clock::time_point start = Clock::now();
    m.Start();
    RunFor(milliseconds);
    const double cpu = ThreadCpuMicroseconds() - cpuBefore;
    const double seconds = MicrosecondsBetween(start, m.lastSample) / 1e6;
    const double wall = MicrosecondsBetween(start, Clock::now());
    const long missed = m.Stop();
    if (!m.recorder.Close().ok) throw std::runtime_error("the record could not be closed");
    m.core.serialPort.Close();
    return {m.samples / seconds, cpu / wall, m.samples, FileLines(csv) - 1, missed, m.recordingMicros / m.samples};
}

struct MemoryFigures {
    double hourMegabytes;     // resident memory added by an hour's worth of samples
    long restartBytes;        // added by the stops and starts after it, in whole pages
    double fillSeconds;       // time to take the hour's worth from the unpaced driver
    long samples;             // in every run
    long rows;
    long missed;
};

// Monitors until the ring holds `count` samples; the replies missed. The line takes at most
// PathSamples of them, 2 ms apart with the quiet before each read; the rest are the last sample
// again, handed to the ring and the recorder as the schedule hands them.
long FillRing(MonitorOnPort& m, std::size_t count) {
    QEventLoop loop;
    m.afterSample = [&] {
        if (m.ring.Size() >= std::min(count, PathSamples)) loop.quit();
    };
    m.Start();
    if (!RunWhileProgressing(loop, [&] { return static_cast<int>(m.samples); }))
        throw std::runtime_error("monitoring stalled");
    m.afterSample = nullptr;
    const long missed = m.Stop();
    while (m.ring.Size() < count) m.Take(m.last);
    return missed;
}

MemoryFigures Memory(SampleRing& ring, int restarts) {
    VirtualDriver driver;  // answering at once: an hour's samples in a minute or so
    MonitorOnPort m(ring);
    m.core.Open(driver.DevicePath());
    // A record is a regular file; this one is removed when the figures are taken.
    const std::filesystem::path record =
        std::filesystem::temp_directory_path() / ("bldcfg-monitor-bench-" + std::to_string(getpid()) + ".csv");
    if (!m.recorder.Open(record).ok) throw std::runtime_error("cannot record to " + record.string());
    long missed = FillRing(m, 100);  // everything but the samples is in place
    const long before = ResidentBytes();
    const Clock::time_point start = Clock::now();
    missed += FillRing(m, ring.Capacity());
    const double fillSeconds = MicrosecondsBetween(start, Clock::now()) / 1e6;
    const long afterHour = ResidentBytes();
    for (int n = 0; n < restarts; ++n) missed += FillRing(m, ring.Capacity() / 10);
    const long afterRestarts = ResidentBytes();
    m.recorder.Close();
    std::filesystem::remove(record);
    m.core.serialPort.Close();
    return {Megabytes(afterHour - before), afterRestarts - afterHour, fillSeconds, m.samples,
            m.recorder.Rows(), missed};
}

int Run(bool quick) {
    // Short rounds, so that a burst of load on the machine reaches both clients alike.
    const int rounds = quick ? 1 : 20;
    const int roundMs = quick ? 500 : 1500;
    const int restarts = quick ? 2 : 10;

    QTemporaryDir folder;
    if (!folder.isValid()) throw std::runtime_error("no temporary folder");
    const std::string csv = folder.filePath(QStringLiteral("monitor.csv")).toStdString();
    SampleRing ring(quick ? 20'000 : SampleRing::OneHourAtFullRate);

    VirtualDriver paced(PacedDriver());
    std::vector<double> ours;
    std::vector<double> oursCpu;
    std::vector<double> recording;
    std::vector<double> libmodbus;
    std::vector<double> libmodbusCpu;
    std::vector<double> ratios;  // ours / libmodbus within each round
    long samples = 0;
    long rows = 0;
    long missed = 0;
    // The order changes from round to round, so that neither client always follows the other.
    for (int round = 0; round < rounds; ++round) {
        const auto runOurs = [&] {
            const RateRun run = OursRate(ring, paced.DevicePath(), csv, roundMs);
            ours.push_back(run.perSecond);
            oursCpu.push_back(100 * run.cpuShare);
            recording.push_back(run.recordingMicros);
            samples += run.samples;
            rows += run.rows;
            missed += run.missed;
        };
        if (round % 2 == 0) runOurs();
        const PollRun reference = LibmodbusPoll(paced.DevicePath(), roundMs, Quiet);
        libmodbus.push_back(reference.perSecond);
        libmodbusCpu.push_back(100 * reference.cpuShare);
        if (round % 2 == 1) runOurs();
        ratios.push_back(ours.back() / libmodbus.back());
    }
    // For context: libmodbus talking as soon as each reply is in, without the quiet.
    const PollRun unpaused = LibmodbusPoll(paced.DevicePath(), roundMs);
    const unsigned long collisions = paced.Server().Collisions();
    const MemoryFigures memory = Memory(ring, restarts);

    const double limit = ReadLimit();
    const double oursMedian = Median(ours);
    const double libmodbusMedian = Median(libmodbus);
    std::printf("Live monitoring at %u baud on the half-duplex line, 10 bits a byte, 1 ms turnaround, 1.75 ms quiet\n"
                "before each request (%d rounds of %.1f s each)\n", Baud, rounds, roundMs / 1e3);
    std::printf("  line limit %.2f block reads/s\n", limit);
    PrintSpread("ours: samples a second", ours, "/s");
    PrintSpread("libmodbus, with the quiet: reads/s", libmodbus, "/s");
    std::printf("  %-34s %9.2f/s (one round, for context)\n", "libmodbus without the quiet", unpaused.perSecond);
    PrintSpread("ours: event loop thread busy", oursCpu, "% ");
    PrintSpread("libmodbus: its thread busy", libmodbusCpu, "% ");
    PrintSpread("ours: ring and recorder per sample", recording, "us");
    std::printf("  %-34s median %9.3f      p10 %9.3f   p90 %9.3f\n", "ours / libmodbus, round by round", Median(ratios),
                Percentile(ratios, 0.1), Percentile(ratios, 0.9));
    std::printf("  samples: %.1f %% of the line limit   goal >= %.0f %%: %s\n", 100 * oursMedian / limit,
                100 * LineShareGoal, Verdict(oursMedian >= LineShareGoal * limit));
    std::printf("  samples / libmodbus reads: %.3f   goal >= 1: %s\n", oursMedian / libmodbusMedian,
                Verdict(oursMedian >= libmodbusMedian));
    std::printf("  rows written %ld, samples taken %ld, replies missed %ld   goal rows = samples + missed: %s\n", rows, samples, missed,
                Verdict(rows == samples + missed));
    std::printf("  collisions on the line: %lu   goal 0: %s\n", collisions, Verdict(collisions == 0));
    std::printf("Memory: %zu samples (%s), %.1f s to take them, recorded to a scratch file\n",
                ring.Capacity(), quick ? "a short run" : "an hour at the full rate", memory.fillSeconds);
    std::printf("  resident memory added: %.1f MB   goal < %.0f MB: %s\n", memory.hourMegabytes, MemoryGoalMegabytes,
                Verdict(memory.hourMegabytes < MemoryGoalMegabytes));
    std::printf("  added by %d stops and starts after it: %ld kB   goal nothing added: %s\n", restarts,
                memory.restartBytes / 1024, Verdict(memory.restartBytes <= 0));
    std::printf("  rows written %ld, samples taken %ld, replies missed %ld   goal rows = samples + missed: %s\n", memory.rows,
                memory.samples, memory.missed, Verdict(memory.rows == memory.samples + memory.missed));
    return 0;
}

}  // namespace
}  // namespace bldcfg::bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bldcfg::bench::RunBench("monitor_bench", argc, argv, bldcfg::bench::Run);
}
