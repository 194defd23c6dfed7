#pragma once
// The reference for sample rates: libmodbus's modbus_read_registers of the whole block (or of
// `count` registers from `address`) back to back on a device, as a polling loop of its own would
// read it. libmodbus sends the next request as soon as a reply is in; with `quiet`, the loop waits
// that long first, as Modbus asks of a master on a half-duplex line.

#include <modbus.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "PacedLine.h"
#include "params/Registers.h"

namespace bldcfg::bench {

struct PollRun {
    double perSecond;
    double cpuShare;  // of one core, the polling thread
    long reads;
};

// Reads for `milliseconds` at `baud`; throws when the device cannot be opened or a read fails.
inline PollRun LibmodbusPoll(const std::string& device, int milliseconds,
                             std::chrono::microseconds quiet = std::chrono::microseconds(0), unsigned baud = Baud,
                             std::uint16_t address = BlockStart, std::uint16_t count = BlockWords) {
    modbus_t* ctx = modbus_new_rtu(device.c_str(), static_cast<int>(baud), 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        if (ctx) modbus_free(ctx);
        throw std::runtime_error("libmodbus cannot open " + device);
    }
    std::uint16_t registers[BlockWords];
    long reads = 0;
    int failures = 0;
    const double cpuBefore = ThreadCpuMicroseconds();
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::milliseconds(milliseconds);
    Clock::time_point last = start;
    while (last < end) {
        if (quiet.count() > 0) std::this_thread::sleep_for(quiet);
        if (modbus_read_registers(ctx, address, count, registers) == static_cast<int>(count))
            ++reads;
        else
            ++failures;
        last = Clock::now();
    }
    const double cpu = ThreadCpuMicroseconds() - cpuBefore;
    modbus_close(ctx);
    modbus_free(ctx);
    if (failures != 0) throw std::runtime_error("libmodbus: " + std::to_string(failures) + " reads failed");
    const double wall = MicrosecondsBetween(start, last);
    return {reads / (wall / 1e6), cpu / wall, reads};
}

}  // namespace bldcfg::bench
