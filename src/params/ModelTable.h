#pragma once
// What the model byte, the high byte of ModelCode, selects: the edition in the window title and
// the largest current limit that the driver accepts.

#include <cstdint>
#include <optional>
#include <string>

#include "params/OperatorText.h"

namespace bldcfg {

constexpr std::uint8_t ModelByte(std::uint16_t modelCode) { return static_cast<std::uint8_t>(modelCode >> 8); }

char ModelEdition(std::uint16_t modelCode);  // 'A' or 'B'
OperatorText EditionTitle(std::uint16_t modelCode);
// The edition's name as the title shows it: "Zorvel_A" or "Zorvel_B".
std::string EditionName(std::uint16_t modelCode);

struct CurrentLimitCap {
    std::uint16_t largest;   // raw, 0.01 A
    const char* message;     // shown when an entry is larger; an OperatorText source
};
// No cap for model bytes 0x06 and above.
std::optional<CurrentLimitCap> CurrentLimitCapFor(std::uint16_t modelCode);

}  // namespace bldcfg
