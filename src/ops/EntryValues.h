#pragma once
// What every entry field shares, on the main window and in the input-mode dialogs: the key
// filter, and the refusal of a typed value that does not fit its 16-bit register.

#include <cstdint>
#include <optional>
#include <string>

#include "link/Seams.h"

namespace bldcfg {

constexpr char16_t BackspaceKey = 8;
constexpr char16_t EnterKey = 13;

// Backspace, Enter and the digits pass; the point too where the field takes decimals.
bool IsAcceptedKey(char16_t key, bool allowPoint);

// The value when it fits 0 to 65535; otherwise shows "输入值超出范围(0 ~ largest)", with the
// largest value written in the field's own unit, and gives nothing.
std::optional<std::uint16_t> FitRegister(long long value, const std::string& largest, OperatorView& view);

// A whole number of RPM typed into a speed field, as the raw value to write. Throws
// ConversionError for text that is not a whole number; refuses speeds above 39321 RPM.
std::optional<std::uint16_t> SpeedEntry(const std::string& text, OperatorView& view);

}  // namespace bldcfg
