// The bldcfg-sim program: start, serve, stop on a signal, keep the settings across a restart, tell
// collisions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "params/Registers.h"
#include "SimTestSupport.h"

extern char** environ;

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::PortClient;
using testing::ReadRequest;
using testing::WriteManyRequest;
using testing::WriteRequest;

// bldcfg-sim running with the given options; its first output line is the device path. Its
// standard error goes to `errorFile` when one is named.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args, const std::string& errorFile = "") {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (!errorFile.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        args.insert(args.begin(), BLDCFG_SIM_PROGRAM);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, BLDCFG_SIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') device_ += c;
        ::close(out[0]);
    }
    ~SimProcess() {
        if (pid_ > 0) Stop(SIGKILL);
    }
    const std::string& Device() const { return device_; }
    // Sends the signal and returns the exit status, or -1 when the program did not exit normally.
    int Stop(int signal) {
        ::kill(pid_, signal);
        return Wait();
    }
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    std::string device_;
};

TEST(SimProgram, ServesUntilTerminatedAndKeepsSavedSettings) {
    testing::TempDir dir;
    const std::string state = dir.File("eeprom"), link = dir.File("port");
    {
        SimProcess sim({"--address", "3", "--state", state, "--link", link});
        ASSERT_EQ(sim.Device().rfind("/dev/pts/", 0), 0u) << sim.Device();
        PortClient client(link);
        EXPECT_EQ(client.Transact(WriteRequest(0x8006, 250, 3), 8), WriteRequest(0x8006, 250, 3));
        EXPECT_EQ(client.Transact(WriteRequest(0x8000, 1, 3), 8), WriteRequest(0x8000, 1, 3));
        EXPECT_EQ(sim.Stop(SIGTERM), 0);
        EXPECT_FALSE(std::filesystem::exists(sim.Device()));
        EXPECT_FALSE(std::filesystem::is_symlink(link));
    }
    SimProcess restarted({"--address=3", "--state=" + state, "--model", "0x0500"});
    PortClient client(restarted.Device());
    const Bytes reply = client.Transact(ReadRequest(0x8000, 7, 3), 19);
    ASSERT_EQ(reply.size(), 19u);
    EXPECT_EQ(WordAt(&reply[3]), 0x0500);
    EXPECT_EQ(WordAt(&reply[3 + 2 * SpeedKp]), 250);
    EXPECT_EQ(restarted.Stop(SIGINT), 0);
}

// Two requests in one write at 9600 baud: the 25-byte segment write is still on the line when the
// read's reply starts, 1 ms after the read.
TEST(SimProgram, TellsEachCollisionOnStandardError) {
    testing::TempDir dir;
    const std::string errors = dir.File("stderr");
    SimProcess sim({"--baud", "9600"}, errors);
    PortClient client(sim.Device());
    Bytes both = ReadRequest(0x8000, 32);
    const Bytes segments = WriteManyRequest(0x8014, {11, 22, 33, 44, 55, 66, 77, 88});
    both.insert(both.end(), segments.begin(), segments.end());
    EXPECT_EQ(client.Transact(both, 69).size(), 69u);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    std::ifstream log(errors);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "bldcfg-sim: collision: the driver began its reply while the master was still sending; "
              "request dropped, reply damaged\n");
}

TEST(SimProgram, RefusesBadOptionsAndAnUnusableStateFile) {
    testing::TempDir dir;
    EXPECT_EQ(SimProcess({"--baud", "fast"}).Wait(), 2);
    EXPECT_EQ(SimProcess({"--state", dir.path.string()}).Wait(), 1);
}

}  // namespace
}  // namespace bldcfg
