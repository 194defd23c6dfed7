// An independent Modbus RTU slave, libmodbus, on the other end of a pseudo-terminal line: the
// core reads the block and writes single and multiple registers to it as it does to the driver.
#include <gtest/gtest.h>
#include <modbus.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "E2eSupport.h"
#include "ops/InputModeDialogs.h"
#include "params/Conversions.h"

namespace bldcfg {
namespace {

using testing::WaitUntil;

// A pseudo-terminal whose slave side a client opens by name. The slave side is held open here
// too, so that the line never hangs up while no client has it open.
class Pty {
public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[PATH_MAX];
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0)
            return;
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios settings{};
        if (slave_ < 0 || ::tcgetattr(slave_, &settings) != 0) return;
        ::cfmakeraw(&settings);
        if (::tcsetattr(slave_, TCSANOW, &settings) == 0) path_ = name;
    }
    ~Pty() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool IsValid() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    int Master() const { return master_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Two pseudo-terminals joined back to back by a relay thread, like two serial ports on a
// null-modem cable: what a client of one writes, the client of the other reads.
class NullModem {
public:
    NullModem() {
        if (!a_.IsValid() || !b_.IsValid() || ::pipe2(wake_, O_CLOEXEC) != 0) return;
        relay_ = std::thread(&NullModem::Relay, this);
    }
    ~NullModem() {
        if (relay_.joinable()) {
            const char stop = 1;
            while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
            }
            relay_.join();
        }
        for (const int fd : wake_)
            if (fd >= 0) ::close(fd);
    }
    NullModem(const NullModem&) = delete;
    NullModem& operator=(const NullModem&) = delete;

    bool IsValid() const { return relay_.joinable(); }
    const std::string& PathA() const { return a_.Path(); }
    const std::string& PathB() const { return b_.Path(); }

private:
    void Relay() {
        for (;;) {
            pollfd watched[3] = {{a_.Master(), POLLIN, 0}, {b_.Master(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(watched, 3, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (watched[2].revents != 0) return;
            if ((watched[0].revents & POLLIN) != 0) Copy(a_.Master(), b_.Master());
            if ((watched[1].revents & POLLIN) != 0) Copy(b_.Master(), a_.Master());
        }
    }
    static void Copy(int from, int to) {
        std::uint8_t chunk[512];
        const ssize_t n = ::read(from, chunk, sizeof chunk);
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = ::write(to, chunk + done, static_cast<std::size_t>(n - done));
            if (written > 0) done += written;
            else if (errno != EINTR) return;
        }
    }

    Pty a_;
    Pty b_;
    int wake_[2] = {-1, -1};
    std::thread relay_;
};

// libmodbus serving holding registers 0x8000 to 0x801F as slave 1 on a thread of its own.
class LibmodbusSlave {
public:
    explicit LibmodbusSlave(const std::string& device)
        : mapping_(modbus_mapping_new_start_address(0, 0, 0, 0, BlockStart, BlockWords, 0, 0)),
          context_(modbus_new_rtu(device.c_str(), 115200, 'N', 8, 1)) {
        if (mapping_ == nullptr || context_ == nullptr || modbus_set_slave(context_, 1) != 0) return;
        // The serving loop looks at the stop flag whenever no request has come for this long.
        modbus_set_indication_timeout(context_, 0, 50000);
        if (modbus_connect(context_) != 0) return;
        connected_ = true;
        server_ = std::thread(&LibmodbusSlave::Serve, this);
    }
    ~LibmodbusSlave() {
        stopping_ = true;
        if (server_.joinable()) server_.join();
        if (connected_) modbus_close(context_);
        if (context_ != nullptr) modbus_free(context_);
        if (mapping_ != nullptr) modbus_mapping_free(mapping_);
    }
    LibmodbusSlave(const LibmodbusSlave&) = delete;
    LibmodbusSlave& operator=(const LibmodbusSlave&) = delete;

    bool IsServing() const { return server_.joinable(); }

    ParameterImage Registers() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        ParameterImage words{};
        std::copy(mapping_->tab_registers, mapping_->tab_registers + BlockWords, words.begin());
        return words;
    }
    void SetRegisters(const ParameterImage& words) {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::copy(words.begin(), words.end(), mapping_->tab_registers);
    }

private:
    void Serve() {
        std::uint8_t request[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!stopping_) {
            // -1: no request within the indication timeout, or a damaged one; 0: another slave's.
            const int length = modbus_receive(context_, request);
            if (length <= 0) continue;
            const std::lock_guard<std::mutex> lock(mutex_);
            modbus_reply(context_, request, length, mapping_);
        }
    }

    modbus_mapping_t* mapping_;
    modbus_t* context_;
    bool connected_ = false;
    mutable std::mutex mutex_;
    std::atomic<bool> stopping_{false};
    std::thread server_;
};

// Every word different, both bytes of each word different, so that an order mix-up shows.
ParameterImage DistinctWords() {
    ParameterImage words{};
    for (std::size_t i = 0; i < BlockWords; ++i) words[i] = static_cast<std::uint16_t>(0x1100 * (i % 15 + 1) + 2 * i + 1);
    return words;
}

struct LibmodbusAsSlave : ::testing::Test {
    NullModem line;
    LibmodbusSlave slave{line.PathB()};
    testing::CoreOnPort core;

    void SetUp() override {
        ASSERT_TRUE(line.IsValid());
        ASSERT_TRUE(slave.IsServing()) << modbus_strerror(errno);
        slave.SetRegisters(DistinctWords());
        core.Open(line.PathA());
    }
};

TEST_F(LibmodbusAsSlave, ReadAllFillsTheImageWithTheSlavesRegisters) {
    core.ReadAll();
    ASSERT_TRUE(WaitUntil([&] { return core.view.Gauge() == 100; }));
    ASSERT_TRUE(core.Settle());
    EXPECT_EQ(core.image, DistinctWords());
    EXPECT_EQ(core.view.displays, 1);
    EXPECT_TRUE(core.view.messages.empty());
    EXPECT_EQ(core.line.sent.size(), 1u) << "no repetition";
}

TEST_F(LibmodbusAsSlave, SingleWriteEchoCommitsTheValueAndACommandRefreshes) {
    core.entry.EnterPressed(EntryField::SpeedKi, "4660");  // SpeedKi, 0x1234
    ASSERT_TRUE(WaitUntil([&] { return core.image[SpeedKi] == 0x1234; }));
    EXPECT_EQ(slave.Registers()[SpeedKi], 0x1234);

    core.commands.DisableDrive();  // software disable, then the read of the block
    ASSERT_TRUE(WaitUntil([&] { return core.view.displays == 1; }));
    ASSERT_TRUE(core.Settle());
    EXPECT_EQ(core.image[StatusWord], SoftwareDisableBit);
    EXPECT_EQ(core.image, slave.Registers());
    EXPECT_TRUE(core.view.messages.empty());
}

TEST_F(LibmodbusAsSlave, MultipleWriteEchoIsAccepted) {
    SpeedDialog dialog(DecodedSegmentSpeeds, core.master, core.image, core.view);
    const std::vector<std::string> rpm = {"60", "600", "1200", "1800", "2400", "3000", "3600", "39321"};
    dialog.Confirm(rpm);
    ASSERT_TRUE(WaitUntil([&] { return core.view.Gauge() == 100; }));
    ASSERT_TRUE(core.Settle());

    EXPECT_EQ(core.line.sent.at(0).at(1), 0x10);
    const ParameterImage registers = slave.Registers();
    for (std::size_t n = 0; n < SegmentCount; ++n)
        EXPECT_EQ(registers[SegmentSpeed + n], RpmToRaw(std::stoll(rpm[n]))) << "segment " << n;
    EXPECT_EQ(registers[SegmentSpeed - 1], DistinctWords()[SegmentSpeed - 1]) << "nothing written before the segments";
    EXPECT_EQ(registers[SegmentSpeed + SegmentCount], DistinctWords()[SegmentSpeed + SegmentCount]) << "nor after them";
    EXPECT_TRUE(core.view.messages.empty()) << "a correct echo is not a checksum error";
}

}  // namespace
}  // namespace bldcfg
