#pragma once
// The commands of bldcfg-cli: one row each, with the options that belong to it and the function
// that runs it. A new command is one more row and one more function.

#include <vector>

#include "cli/ExitCode.h"

namespace bldcfg {

class CommandContext;

struct OptionSpec {
    const char* name;
    const char* valueName;  // empty: a flag
    const char* description;
};

struct Command {
    const char* name;
    const char* arguments;  // as shown in the help: "NAME...", "FILE.esp"
    const char* summary;
    bool needsPort;
    int fewestArguments;
    int mostArguments;  // -1: no limit
    std::vector<OptionSpec> options;
    ExitCode (*run)(CommandContext& context);
};

// The options every command takes: the line, the output.
const std::vector<OptionSpec>& CommonOptions();
const std::vector<Command>& Commands();

ExitCode RunPorts(CommandContext& context);
ExitCode RunRead(CommandContext& context);
ExitCode RunGet(CommandContext& context);
ExitCode RunSet(CommandContext& context);
ExitCode RunDisable(CommandContext& context);
ExitCode RunEnable(CommandContext& context);
ExitCode RunClearAlarms(CommandContext& context);
ExitCode RunSaveEeprom(CommandContext& context);
ExitCode RunDownload(CommandContext& context);
ExitCode RunUpload(CommandContext& context);
ExitCode RunDiff(CommandContext& context);
ExitCode RunMonitor(CommandContext& context);
ExitCode RunScan(CommandContext& context);
ExitCode RunStep(CommandContext& context);

}  // namespace bldcfg
