#pragma once
// Two pseudo-terminals joined back to back, like two serial ports on a null-modem cable: the
// program on one end, an independent Modbus slave on the other.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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

// Two pseudo-terminals joined back to back by a relay thread for each direction, like two serial
// ports on a null-modem cable: what a client of one writes, the client of the other reads. Given a
// baud rate, each byte takes its line time, ten bits, on the cable behind the byte before it, and
// reaches the other end once it has crossed; without one, bytes pass at once.
class NullModem {
public:
    explicit NullModem(unsigned baud = 0) : byteTime_(ByteTime(baud)) {
        if (!a_.IsValid() || !b_.IsValid() || ::pipe2(wake_, O_CLOEXEC) != 0) return;
        toB_ = std::thread(&NullModem::Relay, this, a_.Master(), b_.Master());
        toA_ = std::thread(&NullModem::Relay, this, b_.Master(), a_.Master());
    }
    ~NullModem() {
        if (wake_[1] >= 0) {
            const char stop = 1;
            while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
            }
        }
        for (std::thread* relay : {&toB_, &toA_})
            if (relay->joinable()) relay->join();
        for (const int fd : wake_)
            if (fd >= 0) ::close(fd);
    }
    NullModem(const NullModem&) = delete;
    NullModem& operator=(const NullModem&) = delete;

    bool IsValid() const { return toB_.joinable() && toA_.joinable(); }
    const std::string& PathA() const { return a_.Path(); }
    const std::string& PathB() const { return b_.Path(); }

private:
    using Clock = std::chrono::steady_clock;

    // Start bit, 8 data bits and stop bit at `baud`; none without a rate.
    static std::chrono::nanoseconds ByteTime(unsigned baud) {
        return baud > 0 ? std::chrono::nanoseconds(std::chrono::seconds(10)) / baud : std::chrono::nanoseconds(0);
    }

    // Copies what the client of `from` writes to the client of `to`, until the modem stops.
    void Relay(int from, int to) const {
        Clock::time_point lineFree{};  // when the last byte relayed has crossed the cable
        std::uint8_t chunk[512];
        while (Await(from, nullptr)) {
            const ssize_t n = ::read(from, chunk, sizeof chunk);
            if (byteTime_.count() == 0) {
                Write(to, chunk, n);
                continue;
            }
            for (ssize_t i = 0; i < n; ++i) {
                lineFree = std::max(lineFree, Clock::now()) + byteTime_;
                if (!AwaitTime(lineFree)) return;
                Write(to, &chunk[i], 1);
            }
        }
    }
    // Waits until `fd` (unless negative) has bytes or, with a timeout, until it passes; false once
    // the modem stops.
    bool Await(int fd, const timespec* timeout) const {
        pollfd watched[2] = {{wake_[0], POLLIN, 0}, {fd, POLLIN, 0}};
        while (::ppoll(watched, 2, timeout, nullptr) < 0)
            if (errno != EINTR) return false;
        return watched[0].revents == 0;
    }
    bool AwaitTime(Clock::time_point when) const {
        const auto left = std::chrono::nanoseconds(std::max(Clock::duration::zero(), when - Clock::now()));
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec timeout{static_cast<time_t>(seconds.count()), static_cast<long>((left - seconds).count())};
        return Await(-1, &timeout);
    }
    static void Write(int to, const std::uint8_t* bytes, ssize_t length) {
        for (ssize_t done = 0; done < length;) {
            const ssize_t written = ::write(to, bytes + done, static_cast<std::size_t>(length - done));
            if (written > 0) done += written;
            else if (errno != EINTR) return;
        }
    }

    const std::chrono::nanoseconds byteTime_;
    Pty a_;
    Pty b_;
    int wake_[2] = {-1, -1};
    std::thread toB_;
    std::thread toA_;
};

}  // namespace bldcfg::testing
