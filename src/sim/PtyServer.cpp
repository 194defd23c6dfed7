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

#include "sim/TerminalBaudRate.h"

namespace bldcfg {
namespace {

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

// The time left until `deadline`, as ppoll takes it; zero once it has passed.
timespec TimeLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    const long long nanoseconds = std::max<long long>(0, left.count());
    return {static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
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
    framer_ = RequestFramer();
    lastTick_ = lastHeard_ = Clock::now();
    line_.reset();
    if (options_.baud > 0) {
        const LineTiming timing{options_.baud, Turnaround(), options_.chunkInterval};
        line_.emplace(timing, [this](const std::string& report) { CountCollision(report); });
    }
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

std::chrono::milliseconds PtyServer::Turnaround() const {
    if (options_.turnaround) return *options_.turnaround;
    return std::chrono::milliseconds(options_.baud > 0 ? 1 : 0);
}

// The line is moved on to the present, then the thread sleeps until the master writes or the
// line's next byte is due, so that the server hears the master even while it replies.
void PtyServer::Serve() {
    std::uint8_t chunk[512];
    while (!stopping_) {
        CatchUp(Clock::now());
        pollfd watched[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const std::optional<Clock::time_point> next = NextEvent();
        const timespec timeout = next ? TimeLeft(*next) : timespec{};
        const int ready = ::ppoll(watched, 2, next ? &timeout : nullptr, nullptr);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || watched[1].revents != 0) break;
        if (ready == 0) continue;
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // The line reports an error instead of data; do not spin on it.
            if (!WaitUntil(Clock::now() + options_.silenceGap)) break;
            continue;
        }
        Receive(chunk, static_cast<std::size_t>(n), Clock::now());
    }
}

void PtyServer::CatchUp(Clock::time_point now) {
    if (!line_) {
        FlushAfterSilence(now);
        return;
    }
    for (;;) {
        const std::optional<Clock::time_point> nextByte = line_->NextMasterByteStart();
        FlushAfterSilence(nextByte ? std::min(now, *nextByte) : now);
        const std::optional<HalfDuplexLine::HeardByte> byte = line_->NextHeard(now);
        if (!byte) break;
        Hear(*byte);
    }
    const FrameBytes due = line_->Deliver(now);
    if (!due.empty()) Send(due.data(), due.size());
}

void PtyServer::Receive(const std::uint8_t* data, std::size_t length, Clock::time_point arrival) {
    if (line_ && TerminalBaudRate(slave_) == options_.baud) {
        line_->MasterSent(data, length, arrival);
        return;
    }
    // Heard at once: at baud 0 the line takes no time, and a request at another rate reaches the
    // driver as noise whose line time is the master's rate's, not the driver's, and is not counted.
    FlushAfterSilence(arrival);
    lastHeard_ = arrival;
    for (const FrameBytes& request : framer_.Push(data, length)) Respond(request, arrival);
}

void PtyServer::Hear(const HalfDuplexLine::HeardByte& byte) {
    lastHeard_ = byte.end;
    if (byte.lost) {
        framer_.Drop();
        return;
    }
    for (const FrameBytes& request : framer_.Push(&byte.value, 1)) Respond(request, byte.end);
}

void PtyServer::FlushAfterSilence(Clock::time_point silentUntil) {
    // The driver knows such a request has ended only once the silence has lasted.
    if (framer_.Pending() && silentUntil - lastHeard_ >= options_.silenceGap)
        Respond(framer_.Flush(), lastHeard_ + options_.silenceGap);
}

std::optional<PtyServer::Clock::time_point> PtyServer::NextEvent() const {
    std::optional<Clock::time_point> next = line_ ? line_->NextEvent() : std::nullopt;
    if (!framer_.Pending()) return next;
    // The held bytes are a request once the line has been silent for the gap, unless the master
    // spoke again before that.
    const Clock::time_point silence = lastHeard_ + options_.silenceGap;
    const std::optional<Clock::time_point> nextByte = line_ ? line_->NextMasterByteStart() : std::nullopt;
    if ((!nextByte || *nextByte >= silence) && (!next || silence < *next)) next = silence;
    return next;
}

void PtyServer::Respond(const FrameBytes& request, Clock::time_point requestEnd) {
    if (options_.baud != 0 && TerminalBaudRate(slave_) != options_.baud) {
        // A driver at another rate than the master's hears only noise and does not answer.
        if (options_.noiseAtOtherBaud && WaitUntil(Clock::now() + Turnaround())) Send(LineNoise, sizeof LineNoise);
        return;
    }
    if (options_.onRequest) options_.onRequest(request);
    TickModel();
    FrameBytes reply = model_.Handle(request);
    if (reply.empty()) return;
    if (line_) {
        line_->Reply(std::move(reply), requestEnd);
        return;
    }
    if (Turnaround().count() > 0 && !WaitUntil(Clock::now() + Turnaround())) return;
    Send(reply.data(), reply.size());
}

void PtyServer::CountCollision(const std::string& report) {
    ++collisions_;
    if (options_.log) options_.log(report);
}

void PtyServer::TickModel() {
    const Clock::time_point now = Clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTick_).count();
    if (elapsed <= 0) return;
    const auto step = std::min<long long>(elapsed, UINT_MAX);
    model_.Tick(static_cast<unsigned>(step));
    lastTick_ += std::chrono::milliseconds(step);
}

bool PtyServer::WaitUntil(Clock::time_point deadline) {
    for (;;) {
        if (stopping_) return false;
        if (Clock::now() >= deadline) return true;
        const timespec timeout = TimeLeft(deadline);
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
