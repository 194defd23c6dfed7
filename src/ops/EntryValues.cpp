/*
 * Filters keys and range-checks typed values for entry fields, telling the operator the field's
 * largest value when one does not fit.
 */
#include "ops/EntryValues.h"

#include "params/Conversions.h"

namespace bldcfg {

bool IsAcceptedKey(char16_t key, bool allowPoint) {
    return key == BackspaceKey || key == EnterKey || (key >= u'0' && key <= u'9') || (allowPoint && key == u'.');
}

std::optional<std::uint16_t> FitRegister(long long value, const std::string& largest, OperatorView& view) {
    // Example: 70000 fails this check, so the message shows and nothing is returned.
    if (value >= 0 && value <= 0xFFFF) return static_cast<std::uint16_t>(value);
    view.ShowMessage("输入值超出范围(0 ~ " + largest + ")");
    return std::nullopt;
}

std::optional<std::uint16_t> SpeedEntry(const std::string& text, OperatorView& view) {
    return FitRegister(RpmToRawValue(StrToInt(text)), IntegerText(MaxRpm), view);
}

}  // namespace bldcfg
