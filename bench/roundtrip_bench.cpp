// Round trip of the block read (32 registers from 0x8000) over a pseudo-terminal against the
// virtual driver, which answers at once. Three clients take turns on the same driver, one at a
// time, each opening the device afresh:
//   ours       the program's master over SerialPort, waiting in the Qt event loop for the reply action;
//   libmodbus  modbus_read_registers over its RTU backend, the reference;
//   floor      a bare write, poll and read on the device: what the line and the driver cost alone.
// Prints the medians, the ratio ours / libmodbus against its goal, and where our time goes.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <modbus.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CoreOnPort.h"
#include "modbus/RequestFrames.h"
#include "sim/VirtualDriver.h"

namespace bldcfg::bench {
namespace {

constexpr int ReplyBytes = 3 + 2 * BlockWords + 2;
constexpr double RatioGoal = 1.0;
constexpr int StallMs = 5000;  // a read that takes this long means the measurement broke

// Processor time of the client's thread, per read; the driver's thread is left out.
struct CpuPerRead {
    double micros = 0;
    long reads = 0;
    double PerRead() const { return reads ? micros / static_cast<double>(reads) : 0.0; }
};

struct OursFigures {
    std::vector<double> roundTrips;    // request handed over to reply action run
    std::vector<double> toFirstBytes;  // request handed over to first bytes in the assembler
    long chunks = 0;
    CpuPerRead cpu;
};

// Reads back to back, each sent from the reply action of the one before, as the upload does.
void MeasureOurs(const std::string& device, int reads, int warmUp, OursFigures& figures) {
    CoreOnPort core;
    core.Open(device);
    QEventLoop loop;
    int done = 0;
    bool firstChunk = false;
    Clock::time_point sent;
    Clock::time_point firstBytes;
    std::function<void()> send;
    const auto counted = [&] { return done >= warmUp; };
    core.beforeChunk = [&] {
        if (firstChunk) firstBytes = Clock::now();
        firstChunk = false;
        if (counted()) ++figures.chunks;
    };
    const auto onReply = [&] {
        const Clock::time_point now = Clock::now();
        if (counted()) {
            figures.roundTrips.push_back(MicrosecondsBetween(sent, now));
            figures.toFirstBytes.push_back(MicrosecondsBetween(sent, firstBytes));
        }
        if (++done == warmUp + reads)
            loop.quit();
        else
            send();
    };
    send = [&] {
        firstChunk = true;
        sent = Clock::now();
        core.master.Send(core.master.NewChain(), ReadRequest(BlockStart, BlockWords), [&](const Outcome& outcome) {
            if (outcome.Replied()) onReply();
        });
    };
    QTimer::singleShot(0, &loop, send);
    const double cpuBefore = ThreadCpuMicroseconds();
    const bool finished = RunWhileProgressing(loop, [&] { return done; });
    figures.cpu.micros += ThreadCpuMicroseconds() - cpuBefore;
    figures.cpu.reads += done;
    core.serialPort.Close();
    if (!finished || core.view.messages != 0)
        throw std::runtime_error("our master stalled after " + std::to_string(done) + " reads");
}

void MeasureLibmodbus(const std::string& device, int reads, int warmUp, std::vector<double>& roundTrips,
                      CpuPerRead& cpu) {
    modbus_t* ctx = modbus_new_rtu(device.c_str(), 115200, 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        if (ctx) modbus_free(ctx);
        throw std::runtime_error("libmodbus cannot open " + device);
    }
    std::uint16_t registers[BlockWords];
    int failures = 0;
    const double cpuBefore = ThreadCpuMicroseconds();
    for (int i = 0; i < warmUp + reads; ++i) {
        const Clock::time_point start = Clock::now();
        const int got = modbus_read_registers(ctx, BlockStart, BlockWords, registers);
        const Clock::time_point end = Clock::now();
        if (got != static_cast<int>(BlockWords)) ++failures;
        else if (i >= warmUp) roundTrips.push_back(MicrosecondsBetween(start, end));
    }
    cpu.micros += ThreadCpuMicroseconds() - cpuBefore;
    cpu.reads += warmUp + reads;
    modbus_close(ctx);
    modbus_free(ctx);
    if (failures != 0) throw std::runtime_error("libmodbus: " + std::to_string(failures) + " reads failed");
}

void MeasureFloor(const std::string& device, int reads, int warmUp, std::vector<double>& roundTrips) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (fd < 0 || ::tcgetattr(fd, &settings) != 0) throw std::runtime_error("cannot open " + device);
    ::cfmakeraw(&settings);
    ::tcsetattr(fd, TCSANOW, &settings);
    const Frame request = ReadRegistersFrame(1, BlockStart, BlockWords);
    std::uint8_t reply[ReplyBytes];
    for (int i = 0; i < warmUp + reads; ++i) {
        const Clock::time_point start = Clock::now();
        if (::write(fd, request.bytes.data(), request.length) != request.length) break;
        int got = 0;
        while (got < ReplyBytes) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, StallMs) <= 0) break;
            const ssize_t n = ::read(fd, reply + got, sizeof reply - static_cast<std::size_t>(got));
            if (n <= 0) break;
            got += static_cast<int>(n);
        }
        const Clock::time_point end = Clock::now();
        if (got != ReplyBytes) {
            ::close(fd);
            throw std::runtime_error("the bare read got " + std::to_string(got) + " bytes");
        }
        if (i >= warmUp) roundTrips.push_back(MicrosecondsBetween(start, end));
    }
    ::close(fd);
}

int Run(bool quick) {
    // Short rounds, so that a change in the machine's load reaches every client alike.
    const int rounds = quick ? 1 : 50;
    const int readsPerRound = quick ? 20 : 40;
    const int warmUp = quick ? 2 : 5;

    VirtualDriver driver;
    const std::string device = driver.DevicePath();
    OursFigures ours;
    std::vector<double> libmodbus;
    CpuPerRead libmodbusCpu;
    std::vector<double> floor;
    // The order changes from round to round, so that no client always follows the same one.
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            MeasureOurs(device, readsPerRound, warmUp, ours);
            MeasureLibmodbus(device, readsPerRound, warmUp, libmodbus, libmodbusCpu);
        } else {
            MeasureLibmodbus(device, readsPerRound, warmUp, libmodbus, libmodbusCpu);
            MeasureOurs(device, readsPerRound, warmUp, ours);
        }
        MeasureFloor(device, readsPerRound, warmUp, floor);
    }

    const double oursMedian = Median(ours.roundTrips);
    const double libmodbusMedian = Median(libmodbus);
    const double floorMedian = Median(floor);
    const double ratio = oursMedian / libmodbusMedian;
    std::printf("Block read round trip over a pseudo-terminal, virtual driver unpaced (%d rounds of %d reads)\n",
                rounds, readsPerRound);
    PrintSpread("ours (master, SerialPort, Qt loop)", ours.roundTrips, "us");
    PrintSpread("  of which request to first bytes", ours.toFirstBytes, "us");
    std::printf("  %-34s %.2f\n", "  received chunks per reply", static_cast<double>(ours.chunks) / ours.roundTrips.size());
    PrintSpread("libmodbus modbus_read_registers", libmodbus, "us");
    PrintSpread("floor (write, poll, read)", floor, "us");
    std::printf("  processor time of the client's thread per read: ours %.1f us, libmodbus %.1f us\n",
                ours.cpu.PerRead(), libmodbusCpu.PerRead());
    std::printf("  above the floor: ours %+.1f us, libmodbus %+.1f us\n", oursMedian - floorMedian,
                libmodbusMedian - floorMedian);
    std::printf("  ratio ours / libmodbus: %.3f   goal <= %.1f: %s\n", ratio, RatioGoal, Verdict(ratio <= RatioGoal));
    return 0;
}

}  // namespace
}  // namespace bldcfg::bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bldcfg::bench::RunBench("roundtrip_bench", argc, argv, bldcfg::bench::Run);
}
