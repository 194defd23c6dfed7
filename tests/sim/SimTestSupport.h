/*
 * Builds Modbus request frames as plain byte vectors, makes a temporary folder that is deleted
 * with its contents, and opens a device path the way a master opens a serial port. Tests take file
 * names from TempDir, start the simulator, then drive it through PortClient, whose Transact writes
 * a whole request and then collects a reply of a known length. Reads and writes use a non-blocking
 * descriptor, so waiting is done only by poll inside Read.
 */
#pragma once
// Request frames, a temporary folder and a serial-port client for the virtual driver's tests.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/Fakes.h"
#include "modbus/RequestFrames.h"
#include "sim/SlaveReplies.h"

namespace bldcfg::testing {

// Only the first `length` bytes of the frame's buffer belong to the frame, so the copy stops
// there.
inline Bytes ToBytes(const Frame& frame) { return Bytes(frame.bytes.begin(), frame.bytes.begin() + frame.length); }

inline Bytes ReadRequest(std::uint16_t address, std::uint16_t count, std::uint8_t slave = 1) {
    return ToBytes(ReadRegistersFrame(slave, address, count));
}

inline Bytes WriteRequest(std::uint16_t address, std::uint16_t value, std::uint8_t slave = 1) {
    return ToBytes(WriteRegisterFrame(slave, address, value));
}

inline Bytes WriteManyRequest(std::uint16_t address, const std::vector<std::uint16_t>& values, std::uint8_t slave = 1) {
    return ToBytes(WriteRegistersFrame(slave, address, values.data(), static_cast<std::uint16_t>(values.size())));
}

// Any bytes with their CRC appended.
inline Bytes Sealed(Bytes frame) {
    // Seals the by-value copy, so the caller's bytes stay unchanged.
    SealFrame(frame);
    return frame;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the name is a mutable
        // string.
        std::string name = (std::filesystem::temp_directory_path() / "bldcfg-sim-XXXXXX").string();
        path = ::mkdtemp(name.data());
    }
    // remove_all deletes the folder and everything the test wrote into it.
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

// The master's end of the line: the device opened and set up the way a serial port is.
class PortClient {
public:
    // O_NONBLOCK makes a write return EAGAIN instead of blocking; O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    explicit PortClient(const std::string& path, speed_t speed = B9600)
        : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        // Raw mode turns off line editing and byte translation, so binary frames, zero bytes
        // included, pass unchanged.
        termios settings{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &settings) == 0) {
            ::cfmakeraw(&settings);
            ::tcsetattr(fd_, TCSANOW, &settings);
        }
        SetSpeed(speed);
    }
    ~PortClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    PortClient(const PortClient&) = delete;
    PortClient& operator=(const PortClient&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    // The baud rate, as a master sets it on an open port.
    void SetSpeed(speed_t speed) const {
        termios settings{};
        // Does nothing when the port is closed or its attributes cannot be read; cfsetspeed sets
        // the input and output speeds together.
        if (fd_ >= 0 && ::tcgetattr(fd_, &settings) == 0) {
            ::cfsetspeed(&settings, speed);
            ::tcsetattr(fd_, TCSANOW, &settings);
        }
    }

    void Write(const Bytes& bytes) const {
        std::size_t done = 0;
        // Retries on EAGAIN and EINTR until every byte has gone, and stops silently on any other
        // error.
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        }
    }

    // Collects bytes until `length` have come; gives up after `patience` (a guard against a
    // hanging test, not a measurement).
    Bytes Read(std::size_t length, std::chrono::milliseconds patience = std::chrono::seconds(5)) const {
        Bytes bytes;
        const auto giveUp = std::chrono::steady_clock::now() + patience;
        while (bytes.size() < length) {
            // The time left is worked out again on each pass, so the whole call waits no longer
            // than `patience`.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd readable{fd_, POLLIN, 0};
            // On a timeout or a poll error, returns whatever has arrived, which may be short;
            // callers compare the size.
            if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
            std::uint8_t chunk[256];
            // Reads no more than the bytes still missing, so anything beyond `length` stays on the
            // line for the next Read.
            const ssize_t n = ::read(fd_, chunk, std::min(sizeof chunk, length - bytes.size()));
            if (n <= 0) break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        return bytes;
    }

    Bytes Transact(const Bytes& request, std::size_t replyLength) const {
        Write(request);
        return Read(replyLength);
    }

private:
    int fd_;
};

}  // namespace bldcfg::testing
