/*
 * Turns the main window's key presses and list selections into single-register writes. KeyPress
 * filters each character by whether the field's setting takes decimals and hands Enter to
 * EnterPressed. EnterPressed converts the text with the model code from the image, lets
 * ShowEntryMessages show any cap or refusal, and sends only the value it returns. The list
 * selections build their word from the choice tables and pass it through SendDeferred and
 * WriteWord to the link, with an end that only reports the result. Polarity changes instead update
 * the image's word first and send the whole word with SendRepeated.
 */
#include "ops/entry/ParameterEntry.h"

#include <array>
#include <optional>

#include "ops/entry/EntryValues.h"
#include "params/ParameterTable.h"

namespace bldcfg {
namespace {

// The setting each field enters, in the order of EntryField.
constexpr std::array<ParameterId, 9> FieldSetting = {
    ParameterId::SpeedKp,
    ParameterId::SpeedKi,
    ParameterId::SpeedLimit,
    ParameterId::CurrentLimit,
    ParameterId::OverCurrentTime,
    ParameterId::CurrentLimitGain,
    ParameterId::AccelTime,
    ParameterId::DecelTime,
    ParameterId::ThresholdSpeed,
};

// FieldSetting is indexed by the enum's value, so its order must follow EntryField's; a field
// added to EntryField needs its setting at the same position here.
const ParameterInfo& SettingOf(EntryField field) { return Parameter(FieldSetting[static_cast<std::size_t>(field)]); }

}  // namespace

bool TakesPoint(EntryField field) { return TakesDecimals(SettingOf(field).scale); }

ParameterEntry::ParameterEntry(OperatorLink& link, ParameterImage& image, OperatorView& view)
    : link_(link), image_(image), view_(view) {}

void ParameterEntry::KeyPress(EntryField field, char16_t& key, const std::string& text) {
    // Setting the key to 0 through the reference is how the caller learns to drop the character;
    // an accepted digit or point returns here without sending anything.
    if (!IsAcceptedKey(key, TakesPoint(field))) {
        key = 0;
        return;
    }
    if (key == EnterKey) EnterPressed(field, text);
}

void ParameterEntry::EnterPressed(EntryField field, const std::string& text) {
    const ParameterInfo& setting = SettingOf(field);
    // The image's model code picks the current limit's cap. ShowEntryMessages returns nothing for
    // a refused value, so nothing is sent. A ConversionError from ConvertEntry leaves this method
    // before any message or write.
    const std::optional<std::uint16_t> value = ShowEntryMessages(ConvertEntry(setting, text, image_[ModelCode]), setting.caption, view_);
    if (value) SendDeferred(setting.word, *value);
}

void ParameterEntry::SelectMotorConfig(int hallIndex, int poleIndex) {
    const ParameterInfo& hallAngle = Parameter(ParameterId::HallAngle);
    const ParameterInfo& polePairs = Parameter(ParameterId::PolePairs);
    // A selection with no choice behind it, such as -1 from an empty list, gives a null pointer,
    // and the method returns before anything is sent.
    const Choice* hall = ChoiceAt(hallAngle, hallIndex);
    const Choice* poles = ChoiceAt(polePairs, poleIndex);
    if (!hall || !poles) return;
    // The word is built from both lists alone: hall index in the high byte, pole pairs in the low.
    SendDeferred(MotorConfig, WithField(polePairs, WithField(hallAngle, 0, hall->value), poles->value));
}

void ParameterEntry::SelectInputMode(int index) {
    if (const Choice* mode = ChoiceAt(Parameter(ParameterId::InputMode), index)) SendDeferred(InputMode, mode->value);
}

void ParameterEntry::SelectEnablePolarity(int index) { SendPolarity(ParameterId::EnablePolarity, index); }
void ParameterEntry::SelectDirectionPolarity(int index) { SendPolarity(ParameterId::DirectionPolarity, index); }
void ParameterEntry::SelectBrakePolarity(int index) { SendPolarity(ParameterId::BrakePolarity, index); }

void ParameterEntry::WriteWord(std::size_t word, std::uint16_t value, Repetitions repetitions, OperationEnd end) {
    // Each write opens a new chain with Begin(). An upload checks IsCurrent against its own chain,
    // so a write from here stops a running upload after the entry already on the line.
    link_.SendDeferred(link_.Begin(), word, value, repetitions, std::move(end));
}

void ParameterEntry::SendDeferred(std::size_t word, std::uint16_t value) {
    WriteWord(word, value, {}, [this](const OperationResult& result) { link_.Report(result); });
}

// The image takes the bit before the write goes out, whatever the reply.
void ParameterEntry::SendPolarity(ParameterId polarity, int index) {
    const ParameterInfo& bit = Parameter(polarity);
    std::uint16_t& word = image_[bit.word];
    // Any nonzero list index sets the bit and index 0 clears it. The other bits stay as the image
    // holds them; with word 0b001, index 1 in the brake list (bit 1) gives 0b011.
    word = WithField(bit, word, index != 0 ? 1 : 0);
    // The whole word goes out, so the other two polarity bits are rewritten with the image's
    // values.
    link_.SendRepeated(link_.Begin(), WriteRequest(RegisterAddress(bit.word), word), {}, {},
                       [this](const OperationResult& result) { link_.Report(result); });
}

}  // namespace bldcfg
