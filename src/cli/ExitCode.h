#pragma once
// The exit codes of bldcfg-cli, each with one meaning, and the failure that ends a command with one.

#include <stdexcept>
#include <string>

namespace bldcfg {

enum class ExitCode : int {
    Success = 0,
    Usage = 1,      // the command line is wrong
    NoReply = 2,    // the port cannot be opened or the driver gives no valid reply
    Mismatch = 3,   // verification or diff found a difference
    Refused = 4,    // a value out of range, a save while the drive runs
    FileError = 5,  // a parameter or CSV file cannot be read or written
    NotReached = 6, // the step test ran, but the motor did not reach the start or the target speed
};

// Ends the command; the message goes to stderr.
class CliError : public std::runtime_error {
public:
    CliError(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};

}  // namespace bldcfg
