#pragma once
// The plan of a driver scan: the baud rates and addresses to probe, in the order they are tried,
// and how long a probe at each rate listens for a reply.

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace bldcfg {

// The baud rates of the window's list in the order the scan tries them: 9600 first, the window's
// default and the rate drivers are most often left at; 19200, the Modbus default; then the fast
// rates chosen for quick polling; the slow rates after them; and last 56000, which is not a
// standard rate and which few drivers offer.
inline const std::vector<unsigned> ScanBaudRates = {9600, 19200, 115200, 38400, 57600, 4800, 2400, 1200, 56000};

constexpr std::uint8_t FirstSlaveAddress = 1;
constexpr std::uint8_t LastSlaveAddress = 247;
// How long a driver may take from the end of a request to the start of its reply. Drivers take
// from a few to some tens of milliseconds, and one that takes longer than the allowance is never
// found; each millisecond of allowance adds 2.2 s to a full scan of 2223 probes.
constexpr std::chrono::milliseconds DefaultTurnaround{50};

struct AddressRange {
    std::uint8_t first = FirstSlaveAddress;
    std::uint8_t last = LastSlaveAddress;
};

// Whether a search ends with the first driver that answers or goes through the whole plan.
enum class SearchExtent { FirstDriver, WholeRange };

struct ScanStep {
    unsigned baud;
    std::uint8_t address;
};

// A byte reaches the program some time after it has crossed the line: a USB adapter hands on
// what it received about once a millisecond, and the kernel and the event loop take their turn,
// up to some 10 ms when every core is busy with other work. A probe listens this much beyond the
// line time of a reply that starts at the end of the turnaround allowance; with less, a driver
// that takes the whole allowance is missed now and then.
constexpr std::chrono::milliseconds ReceiveLatency{10};

// The times of a probe at one baud rate. A character is 10 bits (start, 8 data, stop).
struct ProbeTiming {
    // The quiet a driver needs before a request to take it as a new frame: 3.5 characters, and
    // 1.75 ms above 19200 baud, where Modbus fixes it. Without it the request is lost to the
    // frame before it, or to the noise a driver at another rate heard.
    std::chrono::microseconds interFrameGap;
    // From the request handed over until the first reply byte must have come: the request's
    // line time, then the turnaround allowance, one character and the time the byte takes from
    // the line to the program (ReceiveLatency), or the inter-frame gap when that is longer, so
    // that the next request may follow a silent probe at once.
    std::chrono::microseconds silence;
    // From the first byte heard until the whole reply must be in. That byte may be noise heard
    // before the reply began, so it allows for a whole silence and the reply's other 6 bytes.
    std::chrono::microseconds restOfReply;
    // The request's line time, the turnaround allowance and one character: the line-limited
    // time of a probe of a silent address, which the time of a scan is measured against.
    std::chrono::microseconds lineLimited;
};

ProbeTiming ProbeTimingFor(unsigned baud, std::chrono::milliseconds turnaround);

// The reply timer's period for a probe's wait: whole milliseconds, rounded up so that the timer
// never fires early, and at least one.
std::chrono::milliseconds TimerPeriod(std::chrono::microseconds wait);

class ScanOptionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class ScanPlan {
public:
    // bauds: rates of ScanBaudRates, tried in its order whatever the order given. Throws
    // ScanOptionError for another rate, an address range outside 1 to 247 or a negative
    // turnaround allowance.
    explicit ScanPlan(const std::vector<unsigned>& bauds = ScanBaudRates,
                      AddressRange addresses = {}, std::chrono::milliseconds turnaround = DefaultTurnaround);

    const std::vector<ScanStep>& Steps() const { return steps_; }
    ProbeTiming TimingFor(unsigned baud) const { return ProbeTimingFor(baud, turnaround_); }
    // The sum of every probe's line-limited time.
    std::chrono::microseconds LineLimitedTime() const;
    // How long the scan takes on a line where nothing answers: every probe's silence, and the
    // inter-frame gap before the first probe at each rate, each as the timer waits it. The
    // search of the whole range announces it.
    std::chrono::microseconds SilentLineTime() const;

private:
    std::vector<ScanStep> steps_;
    std::chrono::milliseconds turnaround_;
};

// "9600,19200": rates of ScanBaudRates separated by commas. Throws ScanOptionError.
std::vector<unsigned> ParseBaudList(const std::string& text);
// "1-16", or "37" for one address; 1 to 247, the first not above the last. Throws ScanOptionError.
AddressRange ParseAddressRange(const std::string& text);

}  // namespace bldcfg
