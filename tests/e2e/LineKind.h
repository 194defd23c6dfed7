#pragma once
// The lines an end-to-end suite runs its transactions on: the instant pseudo-terminal, and the
// paced half-duplex RS-485 line at 9600 and at 1200 baud, where every byte takes its line time and
// a byte the master sends while the other end speaks collides. The core's port runs at the line's
// rate, as the driver on a paced line answers no other.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "sim/VirtualDriver.h"

namespace bldcfg::testing {

struct LineKind {
    const char* name;  // ends the test's name
    unsigned baud;     // 0: instant
    // How long a wait for an operation's outcome may take before the test gives up on it:
    // WaitUntil's default, longer where the line is slow.
    std::chrono::milliseconds deadline;

    bool Paced() const { return baud > 0; }
    // The instant line takes any rate; the core's port keeps 115200 there.
    unsigned PortBaud() const { return Paced() ? baud : 115200; }
    // The virtual driver on this line, with its default turnaround of 1 ms.
    VirtualDriverOptions Options(VirtualDriverOptions options = {}) const {
        options.line.baud = baud;
        return options;
    }
    // On the paced line the master never talked over the driver.
    void ExpectNoCollision(VirtualDriver& driver) const {
        if (Paced()) {
            EXPECT_EQ(driver.Server().Collisions(), 0u) << "collisions on the " << name << " line";
        }
    }
};

inline const LineKind LineKinds[] = {
    {"Instant", 0, std::chrono::seconds(5)},
    {"Paced9600", 9600, std::chrono::seconds(5)},
    // A block read exchange takes 650 ms here, an upload of 24 writes about 4 s.
    {"Paced1200", 1200, std::chrono::seconds(20)},
};

inline void PrintTo(const LineKind& line, std::ostream* out) { *out << line.name; }

inline std::string LineName(const ::testing::TestParamInfo<LineKind>& info) { return info.param.name; }

}  // namespace bldcfg::testing
