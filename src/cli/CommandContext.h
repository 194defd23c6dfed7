#pragma once
// What a command works with: its command line, the output, and the driver, whose port is opened
// when the command first needs it.

#include <memory>

#include "cli/CommandLine.h"
#include "cli/CliDriver.h"
#include "cli/Output.h"

namespace bldcfg {

class CommandContext {
public:
    CommandContext(const CommandLine& line, const Output& output) : line(line), out(output) {}

    const CommandLine& line;
    const Output& out;

    CliDriver& Driver() {
        if (!driver_) {
            driver_ = std::make_unique<CliDriver>(line.link);
            driver_->Open();
        }
        return *driver_;
    }

private:
    std::unique_ptr<CliDriver> driver_;
};

}  // namespace bldcfg
