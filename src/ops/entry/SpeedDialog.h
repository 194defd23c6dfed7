#pragma once
// The logic of the five input-mode dialogs. Each dialog edits speeds in RPM that drive
// consecutive words of the image: Enter in an edit writes that one register and lets the echo
// update the image; "确定" stores every edit into the image, then writes them in one request.

#include <cstddef>
#include <string>
#include <vector>

#include "ops/OperatorLink.h"
#include "params/Registers.h"

namespace bldcfg {

// The request that "确定" sends.
enum class ConfirmWrite { SingleRegister, MultipleRegisters };

// Edit k of a dialog drives image word firstWord + k.
struct SpeedDialogRegisters {
    std::size_t firstWord;
    std::size_t editCount;
    ConfirmWrite confirmWrite;
};

// The analog and the PWM input share the speed that full scale of the input stands for.
constexpr SpeedDialogRegisters AnalogInputSpeeds{AnalogPwmMaxSpeed, 1, ConfirmWrite::SingleRegister};
constexpr SpeedDialogRegisters PwmInputSpeeds{AnalogPwmMaxSpeed, 1, ConfirmWrite::SingleRegister};
constexpr SpeedDialogRegisters InternalSetpointSpeeds{InternalSpeed, 1, ConfirmWrite::SingleRegister};
// Multi-speed mode 1: X1 X2 X3 decoded as a number select one of eight segments.
constexpr SpeedDialogRegisters DecodedSegmentSpeeds{SegmentSpeed, SegmentCount, ConfirmWrite::MultipleRegisters};
// Multi-speed mode 2: segments 0 to 2 and the default speed in segment 3.
constexpr SpeedDialogRegisters IndependentSegmentSpeeds{SegmentSpeed, 4, ConfirmWrite::MultipleRegisters};

class SpeedDialog {
public:
    SpeedDialog(const SpeedDialogRegisters& words, OperatorLink& link, ParameterImage& image, OperatorView& view);

    std::size_t EditCount() const { return registers_.editCount; }

    // What the edits show when the dialog opens: the image's speeds in RPM.
    std::vector<std::string> OpeningTexts() const;

    // The key filter of every edit: digits, backspace and Enter; no sign, no point.
    static bool AcceptsKey(char16_t key);

    // Enter in edit `edit` (0 for the first). Throws ConversionError for text that is not a whole
    // number; a speed above the largest one shows a message. Either way nothing is sent.
    void EnterSpeed(std::size_t edit, const std::string& text);

    // "确定" with the texts of all edits in order. Every text is converted before anything is
    // stored, so one bad entry (message or ConversionError) leaves the image and the line untouched.
    void Confirm(const std::vector<std::string>& texts);

private:
    const SpeedDialogRegisters registers_;
    OperatorLink& link_;
    ParameterImage& image_;
    OperatorView& view_;
};

}  // namespace bldcfg
