#pragma once
// The virtual driver paced as a real half-duplex line, at 115200 baud unless said otherwise: each
// byte takes its 10 bit times, each reply follows its request after 1 ms, and a master waits 3.5
// characters of quiet (1.75 ms, fixed by Modbus above 19200 baud) before each request; and the
// limits that sets.

#include "modbus/LineTime.h"
#include "sim/VirtualDriver.h"

namespace bldcfg::bench {

constexpr unsigned Baud = 115200;
constexpr double BitsPerByte = 10;
constexpr double TurnaroundSeconds = 0.001;
constexpr double ReadBytes = 8 + 69;  // request and reply of the block read

inline double LineSeconds(double bytes, unsigned baud = Baud) { return bytes * BitsPerByte / baud; }

// The quiet before each request.
inline double QuietSeconds(unsigned baud = Baud) { return static_cast<double>(InterFrameGap(baud).count()) / 1e6; }

// One exchange of `bytes` on the line, its turnaround and the quiet before the next.
inline double ExchangeSeconds(double bytes, unsigned baud = Baud) {
    return LineSeconds(bytes, baud) + TurnaroundSeconds + QuietSeconds(baud);
}

// Block reads a second when each follows the reply of the one before after the quiet: 106.0.
inline double ReadLimit() { return 1.0 / ExchangeSeconds(ReadBytes); }

inline VirtualDriverOptions PacedDriver() {
    VirtualDriverOptions options;
    options.line.baud = Baud;  // and its default 1 ms turnaround
    return options;
}

}  // namespace bldcfg::bench
