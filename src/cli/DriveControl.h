#pragma once
// The save to EEPROM as the commands save-eeprom and upload --save-eeprom share it.

#include "cli/CommandContext.h"

namespace bldcfg {

// Writes the save command when `justRead`, a fresh read of the block, shows the drive stopped,
// or with --force. Throws CliError(Refused) while the drive runs.
void SaveToEeprom(CommandContext& context, const ParameterImage& justRead);

}  // namespace bldcfg
