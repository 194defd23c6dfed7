#include "ops/ParameterEntry.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ops/EntryValues.h"
#include "params/Conversions.h"
#include "params/ModelTable.h"

namespace bldcfg {
namespace {

constexpr long long LargestWord = 0xFFFF;

// The register each field writes, in the order of EntryField.
constexpr std::array<Register, 9> FieldRegister = {
    SpeedKp,
    SpeedKi,
    SpeedLimit,
    CurrentLimit,
    OverCurrentTime,
    CurrentLimitGain,
    AccelTime,
    DecelTime,
    ThresholdSpeed,
};

// A decimal entry times its scale, rounded. Clamped first, far outside 16 bits, so that a huge
// pasted number still counts as too large instead of overflowing the conversion to an integer.
long long ScaledDecimal(const std::string& text, int scale) {
    constexpr long double Bound = 1e15L;
    return RoundToNearest(std::clamp(StrToFloat(text) * scale, -Bound, Bound));
}

}  // namespace

bool TakesPoint(EntryField field) {
    return field == EntryField::CurrentLimit || field == EntryField::AccelTime || field == EntryField::DecelTime;
}

ParameterEntry::ParameterEntry(ModbusMaster& master, ParameterImage& image, OperatorView& view)
    : master_(master), image_(image), view_(view) {}

void ParameterEntry::KeyPress(EntryField field, char16_t& key, const std::string& text) {
    if (!IsAcceptedKey(key, TakesPoint(field))) {
        key = 0;
        return;
    }
    if (key == EnterKey) EnterPressed(field, text);
}

void ParameterEntry::EnterPressed(EntryField field, const std::string& text) {
    std::optional<std::uint16_t> value;
    switch (field) {
    case EntryField::SpeedKp:
    case EntryField::SpeedKi:
    case EntryField::CurrentLimitGain:
        value = FitRegister(StrToInt(text), IntegerText(LargestWord), view_);
        break;
    case EntryField::SpeedLimit:
    case EntryField::ThresholdSpeed:
        value = SpeedEntry(text, view_);
        break;
    case EntryField::CurrentLimit: {
        // The model's cap applies to the full value, so a number too large for the register
        // is capped like any other value above the model's limit.
        long long hundredths = ScaledDecimal(text, 100);
        const auto cap = CurrentLimitCapFor(image_[ModelCode]);
        if (cap && hundredths > cap->largest) {
            view_.ShowMessage(cap->message);
            hundredths = cap->largest;
        }
        value = FitRegister(hundredths, GeneralText(LargestWord, 100), view_);
        break;
    }
    case EntryField::OverCurrentTime: {
        // Two milliseconds a unit, the remainder dropped; a negative time is refused rather
        // than truncated to 0.
        const long long ms = StrToInt(text);
        value = FitRegister(ms < 0 ? ms : ms / 2, IntegerText(2 * LargestWord + 1), view_);
        break;
    }
    case EntryField::AccelTime:
    case EntryField::DecelTime:
        value = FitRegister(ScaledDecimal(text, 10), GeneralText(LargestWord, 10), view_);
        break;
    }
    if (value) SendDeferred(FieldRegister[static_cast<std::size_t>(field)], *value);
}

void ParameterEntry::SelectMotorConfig(int hallIndex, int poleIndex) {
    if (hallIndex < 0 || hallIndex > 3) return;
    if (poleIndex < 0 || poleIndex >= static_cast<int>(PolePairCodes.size())) return;
    SendDeferred(MotorConfig, static_cast<std::uint16_t>(hallIndex * 256 + PolePairCodes[poleIndex]));
}

void ParameterEntry::SelectInputMode(int index) {
    if (index < 0 || index > 4) return;
    SendDeferred(InputMode, static_cast<std::uint16_t>(index));
}

void ParameterEntry::SelectEnablePolarity(int index) { SendPolarityBit(0x0001, index); }
void ParameterEntry::SelectDirectionPolarity(int index) { SendPolarityBit(0x0004, index); }
void ParameterEntry::SelectBrakePolarity(int index) { SendPolarityBit(0x0002, index); }

void ParameterEntry::SendDeferred(std::size_t word, std::uint16_t value) {
    master_.WriteRegister(RegisterAddress(word), value);
    master_.DeferImageUpdate(image_[word], value);
}

// The image takes the bit before the write goes out, whatever the reply.
void ParameterEntry::SendPolarityBit(std::uint16_t mask, int index) {
    std::uint16_t& word = image_[SignalPolarity];
    word = static_cast<std::uint16_t>(index != 0 ? word | mask : word & ~mask);
    master_.WriteRegister(RegisterAddress(SignalPolarity), word);
}

}  // namespace bldcfg
