#pragma once
// The driver's settings: their factory values, which registers they are, and the state file that
// stands in for the driver's EEPROM.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "params/Registers.h"

namespace bldcfg {

// The registers the driver keeps in its EEPROM; the only ones a write changes directly.
bool IsSetting(std::size_t word);

// A block as the driver comes from the factory: settings, a resting motor, 24 V supply.
ParameterImage FactoryBlock(std::uint16_t modelCode);

class StateFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copies the settings stored in `path` into the block. A missing file leaves the block as it is;
// a file that cannot be read or is not a state file throws StateFileError.
void LoadSettings(const std::string& path, ParameterImage& block);

// Writes the settings of the block to `path` through a temporary file in the same folder and a
// rename, so that the file is always either the old or the new state. False on failure.
bool SaveSettings(const std::string& path, const ParameterImage& block);

}  // namespace bldcfg
