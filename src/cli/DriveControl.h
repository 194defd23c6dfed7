#pragma once
// The save to EEPROM as the commands save-eeprom and upload --save-eeprom word it.

#include "cli/ExitCode.h"

namespace bldcfg {

// The refusal to save while the drive runs, exit code 4.
[[noreturn]] void RefuseSaveWhileRunning();

}  // namespace bldcfg
