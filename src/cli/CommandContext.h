#pragma once
// What a command works with: its command line, the output, and the driver session, whose port is
// opened when the command first needs it.

#include <memory>

#include "cli/CommandLine.h"
#include "cli/DriverSession.h"
#include "cli/Output.h"

namespace bldcfg {

class CommandContext {
public:
    CommandContext(const CommandLine& line, const Output& output) : line(line), out(output) {}

    const CommandLine& line;
    const Output& out;

    DriverSession& Session() {
        if (!session_) {
            session_ = std::make_unique<DriverSession>(line.link);
            session_->Open();
        }
        return *session_;
    }

private:
    std::unique_ptr<DriverSession> session_;
};

}  // namespace bldcfg
