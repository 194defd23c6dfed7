#pragma once
// The entry fields and selection lists of the main window's settings tab. Each change is one
// single-register write; the image takes an entered value only when the driver has echoed it.

#include <cstdint>
#include <string>

#include "ops/OperatorLink.h"
#include "params/ParameterTable.h"
#include "params/Registers.h"

namespace bldcfg {

// The nine entry fields of the main window, named for the setting they enter.
enum class EntryField {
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

// The current limit and the two ramp times hold decimal numbers and take the point.
bool TakesPoint(EntryField field);

class ParameterEntry {
public:
    ParameterEntry(OperatorLink& link, ParameterImage& image, OperatorView& view);

    // The key filter of every field: a character the field does not take becomes 0 (discarded).
    // Enter passes and sends the field's text.
    void KeyPress(EntryField field, char16_t& key, const std::string& text);

    // Converts the text, refuses a value that does not fit the register, caps the current limit
    // by model, then writes the register; the image takes the value from its echo. Text that is
    // not a number throws ConversionError before anything is sent.
    void EnterPressed(EntryField field, const std::string& text);

    // MotorConfig from both lists: hall spacing index * 256 + pole-pair code. Sends nothing while
    // either list has no selection (-1).
    void SelectMotorConfig(int hallIndex, int poleIndex);

    // InputMode 0 to 4; no selection (-1) sends and records nothing.
    void SelectInputMode(int index);

    // Writes one word of the image's registers, confirmed by its echo and repeated as
    // `repetitions` allows; the image takes the value from the echo.
    void WriteWord(std::size_t word, std::uint16_t value, Repetitions repetitions, OperationEnd end);

    // SignalPolarity: the list's bit changes in the image at once, then the whole word is sent.
    void SelectEnablePolarity(int index);  // bit 0, enable
    void SelectDirectionPolarity(int index);  // bit 2, direction
    void SelectBrakePolarity(int index);  // bit 1, brake

private:
    void SendDeferred(std::size_t word, std::uint16_t value);
    void SendPolarity(ParameterId polarity, int index);

    OperatorLink& link_;
    ParameterImage& image_;
    OperatorView& view_;
};

}  // namespace bldcfg
