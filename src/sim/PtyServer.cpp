#include "sim/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "sim/RequestFramer.h"
#include "sim/TerminalBaudRate.h"

namespace bldcfg {
namespace {

constexpr int BitsPerByte = 10;  // start bit, 8 data bits, stop bit

// What a receiver makes of a frame at another rate: its bits stretched or squeezed into runs of
// zeros and ones, and framing errors read as zero bytes. Never a frame with a good CRC.
constexpr std::uint8_t LineNoise[] = {0x00, 0xF8, 0x00, 0xFE, 0x80, 0xC0, 0x00};

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void CloseDescriptor(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void SetFlag(int fd, int getCommand, int setCommand, int flag, const char* what) {
    const int flags = ::fcntl(fd, getCommand);
    if (flags < 0 || ::fcntl(fd, setCommand, flags | flag) < 0) ThrowErrno(what);
}

std::string ReadLink(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

PtyServer::PtyServer(RegisterModel& model, PtyOptions options) : model_(model), options_(std::move(options)) {}

PtyServer::~PtyServer() { Close(); }

void PtyServer::Start() {
    if (Running()) return;
    if (!IsOpen()) OpenDevice();
    stopping_ = false;
    lastTick_ = lineFree_ = Clock::now();
    thread_ = std::thread(&PtyServer::Serve, this);
}

void PtyServer::Stop() {
    if (!Running()) return;
    stopping_ = true;
    const char wake = 1;
    while (::write(wakeWrite_, &wake, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    char drain[16];
    while (::read(wakeRead_, drain, sizeof drain) > 0) {
    }
}

void PtyServer::Close() {
    Stop();
    if (!IsOpen()) return;
    RemoveLink();
    CloseDescriptors();
}

void PtyServer::CloseDescriptors() {
    CloseDescriptor(slave_);
    CloseDescriptor(master_);
    CloseDescriptor(wakeRead_);
    CloseDescriptor(wakeWrite_);
}

void PtyServer::OpenDevice() {
    try {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0) ThrowErrno("cannot open a pseudo-terminal");
        SetFlag(master_, F_GETFD, F_SETFD, FD_CLOEXEC, "fcntl");
        if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) ThrowErrno("cannot unlock the pseudo-terminal");
        char name[PATH_MAX];
        if (::ptsname_r(master_, name, sizeof name) != 0) ThrowErrno("cannot name the pseudo-terminal");
        devicePath_ = name;
        // Held for the life of the device: without it, the master side hangs up whenever the
        // last client closes the device.
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) ThrowErrno("cannot open " + devicePath_);
        termios settings{};
        if (::tcgetattr(slave_, &settings) != 0) ThrowErrno("tcgetattr");
        ::cfmakeraw(&settings);
        if (::tcsetattr(slave_, TCSANOW, &settings) != 0) ThrowErrno("tcsetattr");
        SetFlag(master_, F_GETFL, F_SETFL, O_NONBLOCK, "fcntl");
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) ThrowErrno("pipe");
        wakeRead_ = wake[0];
        wakeWrite_ = wake[1];
        MakeLink();
    } catch (...) {
        CloseDescriptors();
        throw;
    }
}

void PtyServer::MakeLink() const {
    const std::string& link = options_.linkPath;
    if (link.empty()) return;
    struct stat status {};
    if (::lstat(link.c_str(), &status) == 0 && !S_ISLNK(status.st_mode))
        throw std::runtime_error(link + " exists and is not a symbolic link");
    // Made under a temporary name and renamed over the old link, so the link never goes missing.
    const std::string temp = link + ".tmp" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    if (::symlink(devicePath_.c_str(), temp.c_str()) != 0) ThrowErrno("cannot make the link " + link);
    if (::rename(temp.c_str(), link.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        errno = error;
        ThrowErrno("cannot make the link " + link);
    }
}

void PtyServer::RemoveLink() const {
    const std::string& link = options_.linkPath;
    if (!link.empty() && ReadLink(link) == devicePath_) ::unlink(link.c_str());
}

PtyServer::Clock::duration PtyServer::ByteTime() const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(BitsPerByte)) / options_.baud;
}

std::chrono::milliseconds PtyServer::Turnaround() const {
    if (options_.turnaround) return *options_.turnaround;
    return std::chrono::milliseconds(options_.baud > 0 ? 1 : 0);
}

void PtyServer::Serve() {
    RequestFramer framer;
    Clock::time_point frameStart;
    std::uint8_t chunk[512];
    while (!stopping_) {
        pollfd watched[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int timeout = framer.Pending() ? static_cast<int>(options_.silenceGap.count()) : -1;
        const int ready = ::poll(watched, 2, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || watched[1].revents != 0) break;
        if (ready == 0) {
            Answer(framer.Flush(), frameStart);
            continue;
        }
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // The line reports an error instead of data; do not spin on it.
            if (!WaitUntil(Clock::now() + options_.silenceGap)) break;
            continue;
        }
        const Clock::time_point now = Clock::now();
        const bool continuing = framer.Pending();
        const std::vector<FrameBytes> frames = framer.Push(chunk, static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < frames.size() && !stopping_; ++i)
            Answer(frames[i], i == 0 && continuing ? frameStart : now);
        if (framer.Pending() && !(continuing && frames.empty())) frameStart = now;
    }
}

void PtyServer::Answer(const FrameBytes& request, Clock::time_point firstByte) {
    if (request.empty()) return;
    if (options_.baud != 0 && TerminalBaudRate(slave_) != options_.baud) {
        // A driver at another rate than the master's hears only noise and does not answer; the
        // request's line time is the master's rate's, not the driver's, and is not counted.
        if (options_.noiseAtOtherBaud && WaitUntil(Clock::now() + Turnaround())) Send(LineNoise, sizeof LineNoise);
        return;
    }
    if (options_.baud == 0) {
        TickModel();
        const FrameBytes reply = model_.Handle(request);
        if (reply.empty()) return;
        if (Turnaround().count() > 0 && !WaitUntil(Clock::now() + Turnaround())) return;
        Send(reply.data(), reply.size());
        return;
    }
    // The request has been received when its last byte would have crossed the line.
    const Clock::time_point received = std::max(firstByte, lineFree_) + ByteTime() * request.size();
    lineFree_ = received;
    if (!WaitUntil(received)) return;
    TickModel();
    const FrameBytes reply = model_.Handle(request);
    if (reply.empty()) return;
    const Clock::time_point replyStart = received + Turnaround();
    lineFree_ = replyStart + ByteTime() * reply.size();
    SendPaced(reply, replyStart);
}

void PtyServer::TickModel() {
    const Clock::time_point now = Clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTick_).count();
    if (elapsed <= 0) return;
    const auto step = std::min<long long>(elapsed, UINT_MAX);
    model_.Tick(static_cast<unsigned>(step));
    lastTick_ += std::chrono::milliseconds(step);
}

bool PtyServer::SendPaced(const FrameBytes& reply, Clock::time_point start) {
    // Each byte is handed over once its character time has passed, as a UART would deliver it.
    std::size_t sent = 0;
    while (sent < reply.size()) {
        const Clock::time_point now = Clock::now();
        const std::size_t due = now < start ? 0 : static_cast<std::size_t>((now - start) / ByteTime());
        const std::size_t ready = std::min(reply.size(), due);
        if (ready > sent) {
            if (!Send(reply.data() + sent, ready - sent)) return false;
            sent = ready;
        } else if (!WaitUntil(start + ByteTime() * (sent + 1))) {
            return false;
        }
    }
    return true;
}

bool PtyServer::WaitUntil(Clock::time_point deadline) {
    for (;;) {
        if (stopping_) return false;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return true;
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count();
        const timespec timeout{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        pollfd wake{wakeRead_, POLLIN, 0};
        if (::ppoll(&wake, 1, &timeout, nullptr) > 0) return false;
    }
}

bool PtyServer::Send(const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(master_, data, length);
        if (n > 0) {
            data += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        // The client is not reading: wait for room, or for Stop.
        pollfd watched[2] = {{master_, POLLOUT, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) return false;
        if (watched[1].revents != 0) return false;
    }
    return true;
}

}  // namespace bldcfg
