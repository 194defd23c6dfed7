#pragma once
// What every entry of a setting shares, on the main window, in the input-mode dialogs and on the
// command line: the key filter, and the one conversion of a typed value in the setting's unit to
// the raw register value, with the refusal of a value that does not fit its register and the
// current limit's cap by model.

#include <cstdint>
#include <optional>
#include <string>

#include "ops/OperatorView.h"
#include "params/ModelTable.h"
#include "params/ParameterTable.h"

namespace bldcfg {

constexpr char16_t BackspaceKey = 8;
constexpr char16_t EnterKey = 13;

// Backspace, Enter and the digits pass; the point too where the field takes decimals.
bool IsAcceptedKey(char16_t key, bool allowPoint);

// The current limit and the ramp times are typed with decimals; everything else in whole numbers.
bool TakesDecimals(Scale scale);

struct EntryValue {
    std::optional<std::uint16_t> raw;    // empty: refused, the value does not fit the register
    std::string largest;                 // when refused: the largest value in the setting's unit
    std::optional<CurrentLimitCap> cap;  // set when the model's cap lowered the value to cap->largest
};

// Text in the unit of a numeric setting to its raw value. Throws ConversionError for text that
// is not a number of the kind the setting takes.
EntryValue ConvertEntry(Scale scale, const std::string& text, const std::optional<CurrentLimitCap>& cap = std::nullopt);
// The same with the setting's cap for the model in `modelCode`.
EntryValue ConvertEntry(const ParameterInfo& setting, const std::string& text, std::uint16_t modelCode);

// The field's caption, then "输入值超出范围(0 ~ largest)": "速度限制: 输入值超出范围(0 ~ 39321)".
OperatorText OutOfRangeMessage(const char* caption, const std::string& largest);
// The window's messages for an entry into the field of `caption`, the cap's before the
// refusal's; the value to send, if any.
std::optional<std::uint16_t> ShowEntryMessages(const EntryValue& value, const char* caption, OperatorView& view);

// A whole number of RPM typed into the speed field of `caption`, as the raw value to write.
// Throws ConversionError for text that is not a whole number; refuses speeds above 39321 RPM.
std::optional<std::uint16_t> SpeedEntry(const std::string& text, const char* caption, OperatorView& view);

}  // namespace bldcfg
