#pragma once
// The virtual driver paced as a real line at 115200 baud: each byte takes its 10 bit times and
// each reply follows its request after 1 ms, and the limits that line sets.

#include "sim/VirtualDriver.h"

namespace bldcfg::bench {

constexpr unsigned Baud = 115200;
constexpr double BitsPerByte = 10;
constexpr double TurnaroundSeconds = 0.001;
constexpr double ReadBytes = 8 + 69;  // request and reply of the block read

inline double LineSeconds(double bytes) { return bytes * BitsPerByte / Baud; }

// Block reads a second when each follows the reply of the one before at once: 130.1.
inline double ReadLimit() { return 1.0 / (LineSeconds(ReadBytes) + TurnaroundSeconds); }

inline VirtualDriverOptions PacedDriver() {
    VirtualDriverOptions options;
    options.line.baud = Baud;  // and its default 1 ms turnaround
    return options;
}

}  // namespace bldcfg::bench
