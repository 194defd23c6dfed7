// Throughput against the line: the virtual driver paced at 115200 baud, each byte taking its 10 bit
// times and each reply a 1 ms turnaround, as a real driver on a real line would. Measures
//   block reads back to back (the read of the whole block, each sent from the reply action of
//   the one before), as a share of the line limit 1 / (77 bytes of line time + 1 ms);
//   the upload of a parameter file, 24 single-register writes each waiting for its echo and the
//   read of the block that verifies them, as a share of its line limit 24 x (16 bytes of line
//   time + 1 ms) + (77 bytes + 1 ms).

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CoreOnPort.h"
#include "PacedLine.h"

namespace bldcfg::bench {
namespace {

constexpr double WriteBytes = 8 + 8;      // single-register write and its echo
constexpr int UploadWrites = static_cast<int>(UploadTable.size());
constexpr double ReadShareGoal = 0.95;
constexpr double UploadShareGoal = 0.90;

// Runs the loop until the exchange quits it; throws when it stalled.
void RunExchange(QEventLoop& loop, const std::function<int()>& progress) {
    if (!RunWhileProgressing(loop, progress)) throw std::runtime_error("the exchange stalled");
}

// Where the time of a read goes, each measured from the moment the request was handed over.
struct ReadTimeline {
    std::vector<double> firstBytes;  // first bytes of the reply in the assembler
    std::vector<double> lastBytes;   // last bytes of the reply in the assembler
    std::vector<double> replyDone;   // the reply action runs
};

// Seconds for `reads` block reads, the program's own read (ReadDriver) each time.
double TimeBlockReads(CoreOnPort& core, int reads, ReadTimeline& timeline) {
    QEventLoop loop;
    int done = 0;
    Clock::time_point sent;
    Clock::time_point firstBytes;
    Clock::time_point lastBytes;
    bool awaitingFirst = false;
    core.beforeChunk = [&] {
        lastBytes = Clock::now();
        if (awaitingFirst) firstBytes = lastBytes;
        awaitingFirst = false;
    };
    std::function<void()> read;
    read = [&] {
        awaitingFirst = true;
        sent = Clock::now();
        core.commands.ReadDriver(false);
    };
    // The display of each block read: the read-all's reply has been taken in.
    const int displaysBefore = core.view.displays;
    core.afterChunk = [&] {
        if (core.view.displays - displaysBefore == done) return;
        timeline.firstBytes.push_back(MicrosecondsBetween(sent, firstBytes));
        timeline.lastBytes.push_back(MicrosecondsBetween(sent, lastBytes));
        timeline.replyDone.push_back(MicrosecondsBetween(sent, Clock::now()));
        if (++done == reads)
            loop.exit(0);
        else
            read();
    };
    const Clock::time_point start = Clock::now();
    QTimer::singleShot(0, &loop, read);
    RunExchange(loop, [&] { return done; });
    core.beforeChunk = nullptr;
    core.afterChunk = nullptr;
    return MicrosecondsBetween(start, Clock::now()) / 1e6;
}

// Seconds for one upload of a parameter file, from the load to the read-back's reply.
double TimeUpload(CoreOnPort& core, const std::filesystem::path& file) {
    QEventLoop loop;
    const int displays = core.view.displays;
    core.afterChunk = [&] {
        if (core.view.displays > displays) loop.exit(0);
    };
    const Clock::time_point start = Clock::now();
    QTimer::singleShot(0, &loop, [&] { core.upload.LoadAndUpload(file); });
    RunExchange(loop, [&] { return core.upload.uploadIndex + core.view.displays; });
    const double seconds = MicrosecondsBetween(start, Clock::now()) / 1e6;
    core.afterChunk = nullptr;
    if (core.upload.uploadIndex != UploadWrites) throw std::runtime_error("the upload did not send every register");
    return seconds;
}

int Run(bool quick) {
    // Short runs, so that a burst of load on the machine spoils few of them.
    const int readRuns = quick ? 1 : 10;
    const int readsPerRun = quick ? 5 : 50;
    const int uploads = quick ? 1 : 20;

    VirtualDriver driver(PacedDriver());
    CoreOnPort core;
    core.Open(driver.DevicePath());

    const double readLimit = ReadLimit();
    std::vector<double> readShares;
    std::vector<double> readOverheads;  // microseconds a read took beyond its line time
    ReadTimeline timeline;
    for (int run = 0; run < readRuns; ++run) {
        const double seconds = TimeBlockReads(core, readsPerRun, timeline);
        const double rate = readsPerRun / seconds;
        readShares.push_back(100.0 * rate / readLimit);
        readOverheads.push_back(1e6 * (seconds / readsPerRun - 1.0 / readLimit));
    }

    QTemporaryDir folder;
    if (!folder.isValid()) throw std::runtime_error("no temporary folder");
    const std::filesystem::path file = QDir(folder.path()).filePath(QStringLiteral("upload.esp")).toStdString();
    core.upload.SaveToFile(file);  // the driver's own block, as a read left it in the image
    const double uploadLimit = UploadWrites * ExchangeSeconds(WriteBytes) + ExchangeSeconds(ReadBytes);
    std::vector<double> uploadShares;
    std::vector<double> uploadOverheads;  // microseconds per exchange beyond its line time
    for (int n = 0; n < uploads; ++n) {
        const double seconds = TimeUpload(core, file);
        uploadShares.push_back(100.0 * uploadLimit / seconds);
        uploadOverheads.push_back(1e6 * (seconds - uploadLimit) / (UploadWrites + 1));
    }
    core.serialPort.Close();
    if (core.view.messages != 0) throw std::runtime_error("the operator was shown: " + core.view.lastMessage);

    std::printf("Line throughput at %u baud, 10 bits a byte, 1 ms turnaround, 1.75 ms quiet before each request\n", Baud);
    std::printf("  block read: line limit %.2f reads/s (%.3f ms each)\n", readLimit, 1e3 / readLimit);
    PrintSpread("share of the line limit", readShares, "% ");
    PrintSpread("time beyond the line per read", readOverheads, "us");
    std::printf("  a read from the request handed over (on the line: first reply byte after %.0f us, last after %.0f us):\n",
                1e6 * (LineSeconds(8 + 1) + TurnaroundSeconds), 1e6 * (LineSeconds(ReadBytes) + TurnaroundSeconds));
    PrintSpread("  first reply bytes delivered", timeline.firstBytes, "us");
    PrintSpread("  last reply bytes delivered", timeline.lastBytes, "us");
    PrintSpread("  reply action run", timeline.replyDone, "us");
    std::printf("  a read of median length would give %.1f %% of the line limit\n",
                100.0 * 1e6 / Median(timeline.replyDone) / readLimit);
    std::printf("  block reads: %.1f %% of the line limit   goal >= %.0f %%: %s\n", Median(readShares),
                100 * ReadShareGoal, Verdict(Median(readShares) >= 100 * ReadShareGoal));
    std::printf("  upload of %d registers and its read-back: line limit %.3f ms\n", UploadWrites, 1e3 * uploadLimit);
    PrintSpread("share of the line limit", uploadShares, "% ");
    PrintSpread("time beyond the line per exchange", uploadOverheads, "us");
    std::printf("  upload: %.1f %% of the line limit   goal >= %.0f %%: %s\n", Median(uploadShares),
                100 * UploadShareGoal, Verdict(Median(uploadShares) >= 100 * UploadShareGoal));
    return 0;
}

}  // namespace
}  // namespace bldcfg::bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bldcfg::bench::RunBench("line_rate_bench", argc, argv, bldcfg::bench::Run);
}
