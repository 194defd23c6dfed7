#pragma once
// bldcfg-cli as a child process with its stdout, stderr and exit code, and a virtual driver in
// this process for it to talk to. Deadlines only guard against a hanging test.

#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ops/files/ParameterFile.h"
#include "sim/SimTestSupport.h"
#include "sim/VirtualDriver.h"

extern char** environ;

namespace bldcfg::testing {

struct CliResult {
    int exitCode = -1;  // -1: killed or did not exit normally
    std::string out;
    std::string err;
};

class CliProcess {
public:
    // With `stdoutTo`, standard output is that file (such as /dev/full) instead of a pipe; with
    // `stdinFrom`, standard input is that file.
    explicit CliProcess(std::vector<std::string> args, const std::string& stdoutTo = {}, const std::string& stdinFrom = {}) {
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (!stdoutTo.empty()) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutTo.c_str(), O_WRONLY, 0);
        if (!stdinFrom.empty()) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdinFrom.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        args.insert(args.begin(), BLDCFG_CLI_PROGRAM);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, BLDCFG_CLI_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        outFd_ = out[0];
        errFd_ = err[0];
    }
    ~CliProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {outFd_, errFd_})
            if (fd >= 0) ::close(fd);
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // Reads until stdout holds `lines` lines; false when it did not within the deadline.
    bool WaitForLines(std::size_t lines, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (Count(result_.out, '\n') < lines) {
            if (std::chrono::steady_clock::now() > until || !ReadSome(50)) return false;
        }
        return true;
    }

    // Reads until stderr holds `part`; false when it did not within the deadline.
    bool WaitForError(const std::string& part, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (result_.err.find(part) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until || !ReadSome(50)) return false;
        }
        return true;
    }

    void Signal(int signal) { ::kill(pid_, signal); }

    // Reads to the end and waits for the exit.
    CliResult Finish(std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        while ((outFd_ >= 0 || errFd_ >= 0) && std::chrono::steady_clock::now() < until) ReadSome(100);
        if (outFd_ >= 0 || errFd_ >= 0) ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result_;
    }

private:
    static std::size_t Count(const std::string& text, char c) {
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
    }

    // False once both pipes are closed.
    bool ReadSome(int timeoutMs) {
        pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) <= 0) return outFd_ >= 0 || errFd_ >= 0;
        Drain(fds[0], outFd_, result_.out);
        Drain(fds[1], errFd_, result_.err);
        return outFd_ >= 0 || errFd_ >= 0;
    }
    static void Drain(const pollfd& polled, int& fd, std::string& into) {
        if (fd < 0 || !(polled.revents & (POLLIN | POLLHUP))) return;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
        } else {
            ::close(fd);
            fd = -1;
        }
    }

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    CliResult result_;
};

inline CliResult RunCli(const std::vector<std::string>& args, const std::string& stdoutTo = {},
                        const std::string& stdinFrom = {}) {
    return CliProcess(args, stdoutTo, stdinFrom).Finish();
}

inline QJsonObject Json(const std::string& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A virtual driver on a pseudo-terminal, and the program run against it.
class CliOnDriver : public ::testing::Test {
protected:
    explicit CliOnDriver(VirtualDriverOptions options = {}) : driver(WithState(options, dir)) {}

    CliResult Cli(std::vector<std::string> args, const std::string& stdoutTo = {}) {
        args.insert(args.begin(), {"--port", driver.DevicePath()});
        return RunCli(args, stdoutTo);
    }
    std::vector<std::string> PortArgs() const { return {"--port", driver.DevicePath()}; }

    // A parameter file in the scratch folder, in the window's format.
    std::string File(const std::string& name, const ParameterImage& image) const {
        const std::string path = dir.File(name);
        EXPECT_TRUE(SaveParameterFile(path, image).ok);
        return path;
    }

    TempDir dir;  // before the driver, whose EEPROM file lives in it
    VirtualDriver driver;

private:
    static VirtualDriverOptions WithState(VirtualDriverOptions options, const TempDir& dir) {
        options.driver.stateFile = dir.File("eeprom");
        return options;
    }
};

}  // namespace bldcfg::testing
