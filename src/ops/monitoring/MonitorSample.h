#pragma once
// One sample of live monitoring: the driver's whole register block as one read returned it,
// and when.

#include <chrono>

#include "params/Registers.h"

namespace bldcfg {

struct MonitorSample {
    std::chrono::system_clock::time_point time;  // wall clock, for the record
    double seconds;                              // since monitoring started, steady clock
    ParameterImage words;                        // the 32 registers as read
};

}  // namespace bldcfg
