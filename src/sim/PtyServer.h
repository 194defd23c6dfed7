#pragma once
// Serves a RegisterModel on a pseudo-terminal: a client opens DevicePath() like a serial port.
// The server keeps the terminal's slave side open itself, so that a client closing the device
// never hangs the line up. Start, Stop and Close are called from the owning thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "sim/HalfDuplexLine.h"
#include "sim/RegisterModel.h"
#include "sim/RequestFramer.h"

namespace bldcfg {

struct PtyOptions {
    // Above 0: the line is a half-duplex RS-485 pair at this baud rate (HalfDuplexLine), where
    // requests and replies take their line time and collide when the master talks over the
    // driver; the driver answers only requests sent at this rate, as the master set the terminal.
    // 0: no line time, any rate, no collisions.
    unsigned baud = 0;
    // A request sent at another rate than baud's gets a burst of noise in place of silence.
    bool noiseAtOtherBaud = false;
    // Pause between the last byte of a request and its reply; 1 ms when pacing, none otherwise,
    // unless set.
    std::optional<std::chrono::milliseconds> turnaround;
    // Above 0, when pacing: the reply's bytes are handed to the master only this often from the
    // reply's start, as a USB adapter's latency timer does. 0: each byte once it has crossed the
    // line.
    std::chrono::milliseconds chunkInterval{0};
    // Silence that ends a request of unknown length and drops an incomplete one.
    std::chrono::milliseconds silenceGap{10};
    std::string linkPath;  // kept as a symbolic link to the device while it exists
    // Given a line of text for each collision on the paced line, on the server's thread.
    std::function<void(const std::string&)> log;
    // Given each request the driver takes in at its rate, before it answers, on the server's thread.
    std::function<void(const FrameBytes& request)> onRequest;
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
    // Collisions on the paced line since the server was made; any thread may ask.
    unsigned Collisions() const { return collisions_; }

private:
    using Clock = std::chrono::steady_clock;

    void OpenDevice();
    void MakeLink() const;
    void RemoveLink() const;
    void CloseDescriptors();
    void Serve();
    // Moves the line on to `now`: hears the master's bytes that have crossed it, takes held bytes
    // as a request after a silence, and hands over the reply bytes due.
    void CatchUp(Clock::time_point now);
    void Receive(const std::uint8_t* data, std::size_t length, Clock::time_point arrival);
    void Hear(const HalfDuplexLine::HeardByte& byte);
    void FlushAfterSilence(Clock::time_point silentUntil);
    void Respond(const FrameBytes& request, Clock::time_point requestEnd);
    void CountCollision(const std::string& report);
    std::optional<Clock::time_point> NextEvent() const;
    void TickModel();
    bool WaitUntil(Clock::time_point deadline);  // false when stopping
    bool Send(const std::uint8_t* data, std::size_t length);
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
    std::atomic<unsigned> collisions_{0};
    // Owned by the serving thread while it runs.
    RequestFramer framer_;
    std::optional<HalfDuplexLine> line_;  // when pacing
    Clock::time_point lastHeard_;         // when the master's last byte reached the driver
    Clock::time_point lastTick_;
};

}  // namespace bldcfg
