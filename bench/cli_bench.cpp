// bldcfg-cli as a production line runs it, started as a child process each time:
//   start to the answer of `ports` (QtCore, the port scan, the list on stdout), against the same
//   program answering --version (QtCore alone) and a bare process that does nothing (/bin/true);
//   `upload --verify --save-eeprom` of one parameter file against the virtual driver paced at
//   115200 baud (10 bits a byte, 1 ms turnaround), from start to exit, against the line limit of
//   its 26 exchanges: 24 writes and the save, 25 x (16 bytes + 1 ms), and one block read,
//   77 bytes + 1 ms. `get model-code` (start, open, one block read) taken in turns with it shows
//   what the 25 writes cost beyond it, against their own line limit.
//
//   cli_bench [--quick]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ops/files/ParameterFile.h"
#include "sim/VirtualDriver.h"

extern char** environ;

namespace bldcfg::bench {
namespace {

constexpr unsigned Baud = 115200;
constexpr double BitsPerByte = 10;
constexpr double TurnaroundMs = 1;
constexpr int Writes = 24 + 1;  // the upload and the save
constexpr double WriteBytes = 8 + 8;
constexpr double ReadBytes = 8 + 69;
constexpr double PortsGoalMs = 30;
constexpr double UploadRatioGoal = 1.1;

double LineMs(double bytes) { return bytes * BitsPerByte * 1000 / Baud; }

// Milliseconds from starting the program to its exit; throws unless it exits with 0.
double RunMs(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(spawned));
    int status = 0;
    ::waitpid(child, &status, 0);
    const double ms = MicrosecondsBetween(start, Clock::now()) / 1000;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " " + args[1] + " failed");
    return ms;
}

std::vector<double> Repeat(int runs, const std::vector<std::string>& args) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) ms.push_back(RunMs(args));
    return ms;
}

int Run(bool quick) {
    const std::string cli = BLDCFG_CLI_PROGRAM;
    const int runs = quick ? 2 : 30;

    std::printf("start to the answer of ports, %d runs each\n", runs);
    const std::vector<double> ports = Repeat(runs, {cli, "ports"});
    const std::vector<double> version = Repeat(runs, {cli, "--version"});
    const std::vector<double> bare = Repeat(runs, {"/bin/true"});
    PrintSpread("bldcfg-cli ports", ports, "ms");
    PrintSpread("bldcfg-cli --version (QtCore only)", version, "ms");
    PrintSpread("/bin/true (a bare process)", bare, "ms");
    std::printf("  goal: ports in under %.0f ms: %s\n\n", PortsGoalMs, Verdict(Median(ports) < PortsGoalMs));

    VirtualDriverOptions options;
    options.line.baud = Baud;
    VirtualDriver driver(options);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("cli_bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "line.esp").string();
    if (!SaveParameterFile(file, driver.Model().Registers()).ok) throw std::runtime_error("cannot write " + file);
    const std::vector<std::string> link = {cli, "--port", driver.DevicePath(), "--baud", std::to_string(Baud)};
    std::vector<std::string> disable = link;
    disable.push_back("disable");  // the save needs a stopped drive
    RunMs(disable);
    std::vector<std::string> upload = link;
    upload.insert(upload.end(), {"--quiet", "upload", file, "--verify", "--save-eeprom"});
    std::vector<std::string> get = link;
    get.insert(get.end(), {"get", "model-code"});

    const double writesLimitMs = Writes * (LineMs(WriteBytes) + TurnaroundMs);
    const double limitMs = writesLimitMs + LineMs(ReadBytes) + TurnaroundMs;
    std::printf("upload --verify --save-eeprom at %u baud, %d runs; line limit %.2f ms\n", Baud, runs, limitMs);
    std::vector<double> uploads;
    std::vector<double> gets;
    for (int i = 0; i < runs; ++i) {  // in turns, so that both see the same load
        uploads.push_back(RunMs(upload));
        gets.push_back(RunMs(get));
    }
    std::filesystem::remove_all(folder);
    PrintSpread("start to exit", uploads, "ms");
    PrintSpread("get model-code: start, open, a read", gets, "ms");
    const double ratio = Median(uploads) / limitMs;
    std::printf("  ratio to the line limit %.3f; the 25 writes beyond get, to their line limit %.3f\n", ratio,
                (Median(uploads) - Median(gets)) / writesLimitMs);
    std::printf("  goal: at most %.1f x the line limit: %s\n", UploadRatioGoal, Verdict(ratio <= UploadRatioGoal));
    return 0;
}

}  // namespace
}  // namespace bldcfg::bench

int main(int argc, char** argv) { return bldcfg::bench::RunBench("cli_bench", argc, argv, bldcfg::bench::Run); }
