#pragma once
// The entry fields and selection lists of the main window's settings tab. Each change is one
// single-register write; the image takes an entered value only when the driver has echoed it.

#include <cstdint>
#include <string>

#include "link/ModbusMaster.h"
#include "link/Seams.h"
#include "params/Registers.h"

namespace bldcfg {

enum class EntryField { Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10 };

// Edit5, Edit8 and Edit9 hold decimal numbers and take the point.
bool TakesPoint(EntryField field);

class ParameterEntry {
public:
    ParameterEntry(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view);

    // The key filter of every field: a character the field does not take becomes 0 (discarded).
    // Enter passes and sends the field's text.
    void KeyPress(EntryField field, char16_t& key, const std::string& text);

    // Converts the text, refuses a value that does not fit the register, caps the current limit
    // by model, then writes the register and defers the image update to the echo. Text that is
    // not a number throws ConversionError before anything is sent.
    void EnterPressed(EntryField field, const std::string& text);

    // MotorConfig from both lists: hall spacing index * 256 + pole-pair code. Sends nothing while
    // either list has no selection (-1).
    void MotorConfigSelect(int hallIndex, int poleIndex);

    // InputMode 0 to 4; no selection (-1) sends and records nothing.
    void ComboBox4Change(int index);

    // SignalPolarity: the list's bit changes in the image at once, then the whole word is sent.
    void ComboBox5Click(int index);  // bit 0, enable
    void ComboBox6Click(int index);  // bit 2, direction
    void ComboBox7Click(int index);  // bit 1, brake

private:
    void SendDeferred(std::size_t word, std::uint16_t value);
    void SendPolarityBit(std::uint16_t mask, int index);

    ModbusMaster& Master;
    ParameterImage& ServoPra;
    OperatorView& View;
};

}  // namespace bldcfg
