// Speed of the table-driven CRC against a bit-by-bit CRC, and of the master's exchange of a
// block read: the request sent, its whole reply assembled, checked and handed over. Prints the ratios against
// the reference and the goals after the usual benchmark table.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "modbus/ModbusCrc16.h"
#include "modbus/ModbusMaster.h"
#include "params/Registers.h"

namespace bldcfg {
namespace {

constexpr std::uint8_t Slave = 1;
constexpr std::size_t ReadReplyBytes = 69;
constexpr std::size_t LargeBytes = 4096;
constexpr double CrcSpeedUpGoal = 4.0;
constexpr double ReplyNanosecondsGoal = 1000.0;

// The reference: CRC-16/MODBUS one bit at a time.
std::uint16_t BitwiseCrc16(const std::uint8_t* data, std::size_t length) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t n = 0; n < length; ++n) {
        crc ^= data[n];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

std::vector<std::uint8_t> ReadReply() {
    std::vector<std::uint8_t> frame = {Slave, ReadHoldingRegisters, 2 * BlockWords};
    for (std::size_t i = 0; i < 2 * BlockWords; ++i) frame.push_back(static_cast<std::uint8_t>(0x11 * i + 7));
    frame.resize(ReadReplyBytes);
    AppendCrc(frame.data(), ReadReplyBytes - 2);
    return frame;
}

std::vector<std::uint8_t> NoiseBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t state = 0x2545F491u;
    for (auto& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<std::uint8_t>(state);
    }
    return bytes;
}

const std::vector<std::uint8_t>& CrcInput(std::size_t size) {
    static const std::vector<std::uint8_t> reply = ReadReply();
    static const std::vector<std::uint8_t> large = NoiseBytes(LargeBytes);
    return size == ReadReplyBytes ? reply : large;
}

template <std::uint16_t (*Crc)(const std::uint8_t*, std::size_t)>
void CrcOver(benchmark::State& state) {
    const auto& input = CrcInput(static_cast<std::size_t>(state.range(0)));
    // DoNotOptimize clobbers memory, so every pass reads the input again.
    for (auto _ : state) benchmark::DoNotOptimize(Crc(input.data(), input.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void TableCrc(benchmark::State& state) { CrcOver<ModbusCrc16>(state); }
void BitwiseCrc(benchmark::State& state) { CrcOver<BitwiseCrc16>(state); }
BENCHMARK(TableCrc)->Arg(ReadReplyBytes)->Arg(LargeBytes);
BENCHMARK(BitwiseCrc)->Arg(ReadReplyBytes)->Arg(LargeBytes);

// Seams that do as little as the program's own would do without a window; a clock that moves
// on 10 ms at every look, so that the line is always quiet for the next request.
struct IdleLine : SerialLine {
    bool WriteFrame(const std::uint8_t*, std::uint16_t) override { return true; }
};
struct IdleTimer : LineTimer {
    void Start(std::chrono::microseconds) override {}
    void Stop() override {}
};

template <bool OneBytePerCall>
void ReadReplyIn(benchmark::State& state) {
    const std::vector<std::uint8_t> reply = ReadReply();
    IdleLine line;
    IdleTimer timer;
    std::chrono::steady_clock::time_point now{};
    ModbusMaster master(line, timer, [&now] { return now += std::chrono::milliseconds(10); });
    master.SetSlaveAddress(Slave);
    const Request read = ReadRequest(BlockStart, BlockWords);
    std::int64_t replies = 0;
    std::uint16_t firstWord = 0;
    const OutcomeHandler count = [&](const Outcome& outcome) {
        replies += outcome.Replied();
        firstWord = outcome.words[0];
    };
    for (auto _ : state) {
        master.Send(master.NewChain(), read, count);
        if (OneBytePerCall) {
            for (const std::uint8_t& b : reply) master.ReceiveBytes(&b, 1);
        } else {
            master.ReceiveBytes(reply.data(), static_cast<std::uint16_t>(reply.size()));
        }
        benchmark::ClobberMemory();
    }
    // Only a reply that passed its checks and was handed over is the path worth timing.
    if (replies != static_cast<std::int64_t>(state.iterations()) || firstWord != 0x0718)
        state.SkipWithError("the read reply was not accepted");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void ReadReplyOneChunk(benchmark::State& state) { ReadReplyIn<false>(state); }
void ReadReplyBytewise(benchmark::State& state) { ReadReplyIn<true>(state); }
BENCHMARK(ReadReplyOneChunk);
BENCHMARK(ReadReplyBytewise);

// Shows the usual table and keeps each benchmark's CPU time per iteration in nanoseconds; with
// repetitions, the median of the repetitions.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does by default.
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                errors_.push_back(run.benchmark_name() + ": " + run.error_message);
                continue;
            }
            const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            const double ns = run.GetAdjustedCPUTime() * NanosecondsPer(run.time_unit);
            // The median of a set of repetitions comes after the repetitions themselves.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") times_[name] = ns;
        }
    }
    const double* Nanoseconds(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? nullptr : &found->second;
    }
    // The runs that reported an error instead of a time.
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    static double NanosecondsPer(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1.0;
        }
    }
    std::map<std::string, double> times_;
    std::vector<std::string> errors_;
};

// Each prints its figure; false, with the reason, when a time it needs was not measured.
bool PrintSpeedUp(const CollectingReporter& reporter, std::size_t size, const char* label) {
    const std::string arg = "/" + std::to_string(size);
    const double* table = reporter.Nanoseconds("TableCrc" + arg);
    const double* bitwise = reporter.Nanoseconds("BitwiseCrc" + arg);
    if (!table || !bitwise) {
        std::cout << "table CRC speed-up over bitwise, " << label << ": NOT MEASURED\n";
        return false;
    }
    std::cout << "table CRC speed-up over bitwise, " << label << ": " << std::fixed << std::setprecision(1)
              << *bitwise / *table << "x (goal >= " << std::setprecision(0) << CrcSpeedUpGoal << "x)\n";
    return true;
}

bool PrintReplyTime(const CollectingReporter& reporter, const char* name, const char* label) {
    const double* ns = reporter.Nanoseconds(name);
    if (!ns) {
        std::cout << "read reply processed, " << label << ": NOT MEASURED\n";
        return false;
    }
    std::cout << "read reply processed in " << std::fixed << std::setprecision(0) << *ns << " ns, " << label
              << " (goal < " << ReplyNanosecondsGoal << " ns)\n";
    return true;
}

}  // namespace
}  // namespace bldcfg

int main(int argc, char** argv) {
    using namespace bldcfg;
    // A ratio against a reference that computes something else would mean nothing.
    for (const std::size_t size : {ReadReplyBytes, LargeBytes}) {
        const auto& input = CrcInput(size);
        if (ModbusCrc16(input.data(), input.size()) != BitwiseCrc16(input.data(), input.size())) {
            std::cerr << "the table CRC and the bitwise CRC differ over " << size << " bytes\n";
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::cout << '\n';
    // Every figure, even after one is missing: a run that left any out has not measured the goals.
    bool measured = PrintSpeedUp(reporter, ReadReplyBytes, "69-byte read reply");
    measured = PrintSpeedUp(reporter, LargeBytes, "4 KiB") && measured;
    measured = PrintReplyTime(reporter, "ReadReplyOneChunk", "one chunk") && measured;
    measured = PrintReplyTime(reporter, "ReadReplyBytewise", "one byte per call") && measured;
    for (const std::string& error : reporter.Errors()) std::cout << "error: " << error << '\n';
    std::cout << std::flush;
    return measured && reporter.Errors().empty() ? 0 : 1;
}
