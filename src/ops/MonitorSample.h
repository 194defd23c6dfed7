#pragma once
// One sample of the monitor: the whole register block as read, and when.

#include <chrono>

#include "params/Registers.h"

namespace bldcfg {

struct MonitorSample {
    std::chrono::system_clock::time_point time;
    double seconds = 0;  // since monitoring started
    ParameterImage words{};
};

}  // namespace bldcfg
