#pragma once
// Serves a RegisterModel on a pseudo-terminal: a client opens DevicePath() like a serial port.
// The server keeps the terminal's slave side open itself, so that a client closing the device
// never hangs the line up. Start, Stop and Close are called from the owning thread.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "sim/RegisterModel.h"

namespace bldcfg {

struct PtyOptions {
    // Above 0: requests and replies take the line time of this baud rate, and the driver answers
    // only requests sent at it, as the master set the terminal. 0: no line time, any rate.
    unsigned baud = 0;
    // A request sent at another rate than baud's gets a burst of noise in place of silence.
    bool noiseAtOtherBaud = false;
    // Pause between a request and its reply; 1 ms when pacing, none otherwise, unless set.
    std::optional<std::chrono::milliseconds> turnaround;
    // Silence that ends a request of unknown length and drops an incomplete one.
    std::chrono::milliseconds silenceGap{10};
    std::string linkPath;  // kept as a symbolic link to the device while it exists
};

class PtyServer {
public:
    explicit PtyServer(RegisterModel& model, PtyOptions options = {});
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Opens the pseudo-terminal if it is not open and answers requests on a thread of its own.
    // Throws std::system_error or std::runtime_error when the device or the link cannot be made.
    void Start();
    // Stops answering; the device stays, and a client may keep it open.
    void Stop();
    // Stops and removes the device and the link: an open client sees the line hang up.
    void Close();

    bool Running() const { return thread_.joinable(); }
    bool IsOpen() const { return master_ >= 0; }
    // The slave side, such as /dev/pts/3; empty before the first Start.
    const std::string& DevicePath() const { return devicePath_; }
    const std::string& LinkPath() const { return options_.linkPath; }

private:
    using Clock = std::chrono::steady_clock;

    void OpenDevice();
    void MakeLink() const;
    void RemoveLink() const;
    void CloseDescriptors();
    void Serve();
    void Answer(const FrameBytes& request, Clock::time_point firstByte);
    void TickModel();
    bool WaitUntil(Clock::time_point deadline);  // false when stopping
    bool Send(const std::uint8_t* data, std::size_t length);
    bool SendPaced(const FrameBytes& reply, Clock::time_point start);
    Clock::duration ByteTime() const;
    std::chrono::milliseconds Turnaround() const;

    RegisterModel& model_;
    const PtyOptions options_;
    int master_ = -1;
    int slave_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::string devicePath_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    Clock::time_point lastTick_;
    Clock::time_point lineFree_;
};

}  // namespace bldcfg
