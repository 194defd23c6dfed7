#pragma once
// Two pseudo-terminals joined back to back, like two serial ports on a null-modem cable: the
// program on one end, an independent Modbus slave on the other.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <thread>

namespace bldcfg::testing {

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

}  // namespace bldcfg::testing
