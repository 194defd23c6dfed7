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
    SpeedKp,           // Edit2
    SpeedKi,           // Edit3
    SpeedLimit,        // Edit4
    CurrentLimit,      // Edit5
    OverCurrentTime,   // Edit6
    CurrentLimitGain,  // Edit7
    AccelTime,         // Edit8
    DecelTime,         // Edit9
    ThresholdSpeed,    // Edit10
};

// A decimal entry times its scale, rounded. Clamped first, far outside 16 bits, so that a huge
// pasted number still counts as too large instead of overflowing the conversion to an integer.
long long ScaledDecimal(const std::string& text, int scale) {
    constexpr long double Bound = 1e15L;
    return RoundToNearest(std::clamp(StrToFloat(text) * scale, -Bound, Bound));
}

}  // namespace

bool TakesPoint(EntryField field) {
    return field == EntryField::Edit5 || field == EntryField::Edit8 || field == EntryField::Edit9;
}

ParameterEntry::ParameterEntry(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view)
    : Master(master), ServoPra(servoPra), View(view) {}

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
    case EntryField::Edit2:
    case EntryField::Edit3:
    case EntryField::Edit7:
        value = FitRegister(StrToInt(text), IntegerText(LargestWord), View);
        break;
    case EntryField::Edit4:
    case EntryField::Edit10:
        value = SpeedEntry(text, View);
        break;
    case EntryField::Edit5: {
        // The model's cap applies to the full value, so a number too large for the register
        // is capped like any other value above the model's limit.
        long long hundredths = ScaledDecimal(text, 100);
        const auto cap = CurrentLimitCapFor(ServoPra[ModelCode]);
        if (cap && hundredths > cap->largest) {
            View.ShowMessage(cap->message);
            hundredths = cap->largest;
        }
        value = FitRegister(hundredths, GeneralText(LargestWord, 100), View);
        break;
    }
    case EntryField::Edit6: {
        // Two milliseconds a unit, the remainder dropped; a negative time is refused rather
        // than truncated to 0.
        const long long ms = StrToInt(text);
        value = FitRegister(ms < 0 ? ms : ms / 2, IntegerText(2 * LargestWord + 1), View);
        break;
    }
    case EntryField::Edit8:
    case EntryField::Edit9:
        value = FitRegister(ScaledDecimal(text, 10), GeneralText(LargestWord, 10), View);
        break;
    }
    if (value) SendDeferred(FieldRegister[static_cast<std::size_t>(field)], *value);
}

void ParameterEntry::MotorConfigSelect(int hallIndex, int poleIndex) {
    if (hallIndex < 0 || hallIndex > 3) return;
    if (poleIndex < 0 || poleIndex >= static_cast<int>(PolePairCodes.size())) return;
    SendDeferred(MotorConfig, static_cast<std::uint16_t>(hallIndex * 256 + PolePairCodes[poleIndex]));
}

void ParameterEntry::ComboBox4Change(int index) {
    if (index < 0 || index > 4) return;
    SendDeferred(InputMode, static_cast<std::uint16_t>(index));
}

void ParameterEntry::ComboBox5Click(int index) { SendPolarityBit(0x0001, index); }
void ParameterEntry::ComboBox6Click(int index) { SendPolarityBit(0x0004, index); }
void ParameterEntry::ComboBox7Click(int index) { SendPolarityBit(0x0002, index); }

void ParameterEntry::SendDeferred(std::size_t word, std::uint16_t value) {
    Master.ModbusSetSigReg(RegisterAddress(word), value);
    Master.DeferImageUpdate(ServoPra[word], value);
}

// The image takes the bit before the write goes out, whatever the reply.
void ParameterEntry::SendPolarityBit(std::uint16_t mask, int index) {
    std::uint16_t& word = ServoPra[SignalPolarity];
    word = static_cast<std::uint16_t>(index != 0 ? word | mask : word & ~mask);
    Master.ModbusSetSigReg(RegisterAddress(SignalPolarity), word);
}

}  // namespace bldcfg
