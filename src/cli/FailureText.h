#pragma once
// What the command line says when an operation got no good reply: which request, how its last
// attempt ended (no reply, a reply cut short, a damaged one, an exception with its code, the
// port gone), after how many attempts of how long, and whether a command took effect anyway.

#include <chrono>
#include <string>

#include "cli/CliDriver.h"
#include "ops/OperationResult.h"
#include "params/FileResult.h"

namespace bldcfg {

std::string FailureText(const OperationResult& result, const LinkSettings& link, std::chrono::milliseconds timeout);

// Why a file could not be read or written, in English: the system's own words, or what the
// problem the operations named means.
std::string FileFailureText(const FileResult& result);

// "read of the register block", "write of register 0x8006", "write of registers 0x8014 to 0x8017".
std::string RequestText(const Request& request);

}  // namespace bldcfg
