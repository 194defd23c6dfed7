// Start-up of the program against the smallest Qt Widgets program (minimal_window), both run as
// child processes on the offscreen platform, taking turns: the time from starting the process to
// its report of the first paint of its window, and its peak resident memory by then. The same
// window with one line of Chinese text runs beside them, to show what the font system alone adds.
//
//   startup_bench [--quick] [PROGRAM REFERENCE]   (the built bldcfg and minimal_window by default)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"

extern char** environ;

namespace bldcfg::bench {
namespace {

constexpr double TimeRatioGoal = 1.5;
constexpr double MemoryRatioGoal = 1.3;
constexpr int GiveUpMs = 30000;
constexpr const char* Report = "first paint";

struct Start {
    double milliseconds;
    double residentMegabytes;  // peak resident set of the whole run, which ends at the first paint
};

// The parent's environment with the offscreen platform and the report of the first paint.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        const std::string variable = *v;
        if (variable.rfind("QT_QPA_PLATFORM=", 0) != 0 && variable.rfind("BLDCFG_REPORT_FIRST_PAINT=", 0) != 0)
            variables.push_back(variable);
    }
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    variables.push_back("BLDCFG_REPORT_FIRST_PAINT=1");
    return variables;
}

Start RunOnce(const std::string& program, const char* argument = nullptr) {
    static const std::vector<std::string> environment = ChildEnvironment();
    std::vector<char*> envp;
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument), nullptr};

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
    }

    std::string output;
    Clock::time_point reported{};
    bool seen = false;
    while (!seen) {
        pollfd readable{out[0], POLLIN, 0};
        if (::poll(&readable, 1, GiveUpMs) <= 0) break;
        char chunk[256];
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0) break;
        output.append(chunk, static_cast<std::size_t>(n));
        if (output.find(Report) != std::string::npos) {
            reported = Clock::now();
            seen = true;
        }
    }
    ::close(out[0]);
    if (!seen) ::kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!seen) throw std::runtime_error(program + " never reported its first paint");
    return {MicrosecondsBetween(start, reported) / 1e3, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

struct Series {
    std::vector<double> milliseconds;
    std::vector<double> megabytes;
    void Add(const Start& s) {
        milliseconds.push_back(s.milliseconds);
        megabytes.push_back(s.residentMegabytes);
    }
};

int Run(bool quick, const std::string& program, const std::string& reference) {
    const int runs = quick ? 1 : 15;
    // The program keeps its settings beside itself; a measured run must not save them.
    const std::filesystem::path settings = std::filesystem::path(program).parent_path() / "isp.ini";
    const bool settingsExisted = std::filesystem::exists(settings);
    RunOnce(reference);  // both from the page cache from here on
    RunOnce(program);
    Series ours;
    Series minimal;
    Series withText;
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            ours.Add(RunOnce(program));
            minimal.Add(RunOnce(reference));
            withText.Add(RunOnce(reference, "--text"));
        } else {
            withText.Add(RunOnce(reference, "--text"));
            minimal.Add(RunOnce(reference));
            ours.Add(RunOnce(program));
        }
    }
    if (!settingsExisted && std::filesystem::exists(settings))
        throw std::runtime_error("the program saved its settings while being measured: " + settings.string());
    const double timeRatio = Median(ours.milliseconds) / Median(minimal.milliseconds);
    const double memoryRatio = Median(ours.megabytes) / Median(minimal.megabytes);
    std::printf("Start-up to the first paint, offscreen platform, %d runs each\n", runs);
    PrintSpread("program: time to first paint", ours.milliseconds, "ms");
    PrintSpread("minimal window: time", minimal.milliseconds, "ms");
    PrintSpread("minimal window with text: time", withText.milliseconds, "ms");
    PrintSpread("program: peak resident memory", ours.megabytes, "MB");
    PrintSpread("minimal window: peak resident", minimal.megabytes, "MB");
    PrintSpread("minimal window with text: resident", withText.megabytes, "MB");
    std::printf("  time ratio %.2f   goal <= %.1f: %s\n", timeRatio, TimeRatioGoal, Verdict(timeRatio <= TimeRatioGoal));
    std::printf("  memory ratio %.2f   goal <= %.1f: %s\n", memoryRatio, MemoryRatioGoal,
                Verdict(memoryRatio <= MemoryRatioGoal));
    std::printf("  against the window with text: time %.2f, memory %.2f\n",
                Median(ours.milliseconds) / Median(withText.milliseconds), Median(ours.megabytes) / Median(withText.megabytes));
    return 0;
}

}  // namespace
}  // namespace bldcfg::bench

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quick") != 0) paths.emplace_back(argv[i]);
    if (paths.empty()) paths = {BLDCFG_PROGRAM, BLDCFG_MINIMAL_WINDOW};
    if (paths.size() != 2) {
        std::fprintf(stderr, "usage: startup_bench [--quick] [PROGRAM REFERENCE]\n");
        return 2;
    }
    try {
        return bldcfg::bench::Run(bldcfg::bench::QuickRun(argc, argv), paths[0], paths[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup_bench: %s\n", error.what());
        return 1;
    }
}
