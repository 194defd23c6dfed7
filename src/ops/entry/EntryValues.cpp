#include "ops/entry/EntryValues.h"

#include <algorithm>
#include <stdexcept>

#include "params/Conversions.h"

namespace bldcfg {
namespace {

constexpr long long LargestWord = 0xFFFF;

// A decimal entry times its scale, rounded. Clamped first, far outside 16 bits, so that a huge
// pasted number still counts as too large instead of overflowing the conversion to an integer.
long long ScaledDecimal(const std::string& text, int scale) {
    constexpr long double Bound = 1e15L;
    return RoundToNearest(std::clamp(StrToFloat(text) * scale, -Bound, Bound));
}

long long RawEntry(Scale scale, const std::string& text) {
    switch (scale) {
    case Scale::Count:
        return StrToInt(text);
    case Scale::Speed:
        return RpmToRawValue(StrToInt(text));
    case Scale::CentiAmps:
        return ScaledDecimal(text, 100);
    case Scale::DoubleMs: {
        // Two milliseconds a unit, the remainder dropped; a negative time is refused rather
        // than truncated to 0.
        const long long ms = StrToInt(text);
        return ms < 0 ? ms : ms / 2;
    }
    case Scale::Tenths:
        return ScaledDecimal(text, 10);
    default:
        throw std::logic_error("a monitored value or a choice is not typed in");
    }
}

}  // namespace

bool IsAcceptedKey(char16_t key, bool allowPoint) {
    return key == BackspaceKey || key == EnterKey || (key >= u'0' && key <= u'9') || (allowPoint && key == u'.');
}

bool TakesDecimals(Scale scale) { return scale == Scale::CentiAmps || scale == Scale::Tenths; }

EntryValue ConvertEntry(Scale scale, const std::string& text, const std::optional<CurrentLimitCap>& cap) {
    EntryValue entry;
    long long raw = RawEntry(scale, text);
    // The cap applies to the full value, so a number too large for the register is capped like
    // any other value above the model's limit.
    if (cap && raw > cap->largest) {
        entry.cap = cap;
        raw = cap->largest;
    }
    if (raw >= 0 && raw <= LargestWord)
        entry.raw = static_cast<std::uint16_t>(raw);
    else
        entry.largest = LargestEntryText(scale);
    return entry;
}

EntryValue ConvertEntry(const ParameterInfo& setting, const std::string& text, std::uint16_t modelCode) {
    return ConvertEntry(setting.scale, text, setting.cappedByModel ? CurrentLimitCapFor(modelCode) : std::nullopt);
}

OperatorText OutOfRangeMessage(const char* caption, const std::string& largest) {
    return OperatorText::Plain("%1: %2")
        .Arg(OperatorText::CaptionName(caption))
        .Arg(OperatorText(QT_TRANSLATE_NOOP("OperatorText", "输入值超出范围(0 ~ %1)")).Arg(largest));
}

std::optional<std::uint16_t> ShowEntryMessages(const EntryValue& value, const char* caption, OperatorView& view) {
    if (value.cap) view.ShowMessage(value.cap->message);
    if (!value.raw) view.ShowMessage(OutOfRangeMessage(caption, value.largest));
    return value.raw;
}

std::optional<std::uint16_t> SpeedEntry(const std::string& text, const char* caption, OperatorView& view) {
    return ShowEntryMessages(ConvertEntry(Scale::Speed, text), caption, view);
}

}  // namespace bldcfg
