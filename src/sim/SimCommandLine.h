#pragma once
// The command line of the bldcfg-sim program.

#include <stdexcept>
#include <string>
#include <vector>

#include "sim/VirtualDriver.h"

namespace bldcfg {

struct SimCommandLine {
    VirtualDriverOptions options;
    bool help = false;
    bool version = false;
};

class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Takes the arguments after the program name; "--name value" and "--name=value" both work.
// Throws UsageError with a message that names the offending option.
SimCommandLine ParseSimCommandLine(const std::vector<std::string>& args);

std::string SimUsage();

}  // namespace bldcfg
